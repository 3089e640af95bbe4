#pragma once
// Where a picture goes in a window without being stretched: the largest rectangle of the
// picture's aspect that fits the area, centred, with bars on the two sides it does not fill
// (left and right for a tall picture in a wide window, top and bottom for a wide one). Its size is
// the picture's scaled and rounded to whole pixels, so the aspect is kept within a pixel.
//
// It also maps back: a point of the area (window pixels from the top-left, y down; a pixel's
// centre is x + 0.5) to picture pixels from the bottom-left, y up, the screen's own coordinates.
// Points in the bars map to points outside the picture. An empty area or picture gives an empty
// rectangle, and every point then maps to the picture's centre.
#include "platform/engine/Math.h"

namespace gr {

class Letterbox {
 public:
  static Letterbox fit(int picture_width, int picture_height, int area_width, int area_height);

  // The picture's rectangle in the area, in area pixels from the top-left.
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }

  Vec2 to_picture(double area_x, double area_y) const;

 private:
  int picture_width_ = 0, picture_height_ = 0;
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

}  // namespace gr
