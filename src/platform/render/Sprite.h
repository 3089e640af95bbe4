#pragma once
// A picture prepared for UI images: a texture, the rectangle of it that the sprite shows (pixels,
// y from the bottom), a pivot (normalised inside that rectangle) and pixels per unit.
//
// The sprite shares its texture; changing the texture's pixels changes every sprite of it.
#include <memory>

#include "platform/render/Texture.h"

namespace gr {

class Sprite : public Asset {
 public:
  static constexpr float kDefaultPixelsPerUnit = 100;

  // Throws RenderError when `texture` is null or `rect` does not lie inside it.
  static std::shared_ptr<Sprite> create(TexturePtr texture, RectF rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixels_per_unit = kDefaultPixelsPerUnit);
  // A sprite showing the whole texture.
  static std::shared_ptr<Sprite> whole(TexturePtr texture, Vec2 pivot = {0.5f, 0.5f});

  std::string_view asset_kind() const override { return "sprite"; }

  const TexturePtr& texture() const { return texture_; }
  const RectF& rect() const { return rect_; }
  Vec2 pivot() const { return pivot_; }
  float pixels_per_unit() const { return pixels_per_unit_; }
  // The rectangle as normalised texture coordinates.
  RectF uv() const;

 private:
  TexturePtr texture_;
  RectF rect_;
  Vec2 pivot_;
  float pixels_per_unit_ = kDefaultPixelsPerUnit;
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace gr
