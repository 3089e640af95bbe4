/*
 * Sizes and centres the picture's rectangle, then maps area points back by undoing the offset and
 * the scale and turning y over.
 */
#include "platform/window/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace gr {

Letterbox Letterbox::fit(int picture_width, int picture_height, int area_width, int area_height) {
  Letterbox box;
  box.picture_width_ = std::max(0, picture_width);
  box.picture_height_ = std::max(0, picture_height);
  // Comes after the picture's size is stored, since to_picture needs it to answer with the centre.
  if (picture_width <= 0 || picture_height <= 0 || area_width <= 0 || area_height <= 0) return box;
  // A 720x1280 picture in a 1000x800 area scales by min(1.39, 0.625) to 450x800, with x at 275.
  const double scale = std::min(static_cast<double>(area_width) / picture_width,
                                static_cast<double>(area_height) / picture_height);
  // The side that fills the area fills it exactly; the other is rounded.
  box.width_ = std::clamp(static_cast<int>(std::lround(picture_width * scale)), 1, area_width);
  box.height_ = std::clamp(static_cast<int>(std::lround(picture_height * scale)), 1, area_height);
  box.x_ = (area_width - box.width_) / 2;
  box.y_ = (area_height - box.height_) / 2;
  return box;
}

Vec2 Letterbox::to_picture(double area_x, double area_y) const {
  if (width_ == 0 || height_ == 0)
    return {static_cast<float>(picture_width_) / 2, static_cast<float>(picture_height_) / 2};
  // Dividing by the rounded width, not the scale, lands the rectangle's edges on the picture's.
  const double px = (area_x - x_) * picture_width_ / width_;
  const double py = picture_height_ - (area_y - y_) * picture_height_ / height_;
  return {static_cast<float>(px), static_cast<float>(py)};
}

}  // namespace gr
