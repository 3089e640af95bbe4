#include "editor/ItemPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gr {
namespace {

constexpr float kStep = 20;  // canvas units between the points tried

float overlap(const PlacementBox& a, const PlacementBox& b) {
  const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
  const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

PlacementBox item_box(const ComposedItem& item) {
  const float hw = std::abs(item.size.x * item.scale.x) / 2;
  const float hh = std::abs(item.size.y * item.scale.y) / 2;
  const float c = std::abs(std::cos(item.angle * kDegToRad));
  const float s = std::abs(std::sin(item.angle * kDegToRad));
  const Vec2 half{hw * c + hh * s, hw * s + hh * c};
  return {item.position - half, item.position + half};
}

Vec2 place_item(Vec2 size, Vec2 canvas, const std::vector<PlacementBox>& taken) {
  // How far the centre may go each way and stay inside (nothing when the item is wider).
  const float room_x = std::max(0.0f, (canvas.x - size.x) / 2);
  const float room_y = std::max(0.0f, (canvas.y - size.y) / 2);
  std::vector<Vec2> points;
  const int nx = static_cast<int>(room_x / kStep), ny = static_cast<int>(room_y / kStep);
  for (int j = -ny; j <= ny; ++j)
    for (int i = -nx; i <= nx; ++i) points.push_back({static_cast<float>(i) * kStep, static_cast<float>(j) * kStep});
  // Nearest the centre first; among equals, higher first, then left first (a reading order).
  std::stable_sort(points.begin(), points.end(), [](Vec2 a, Vec2 b) {
    const float da = a.x * a.x + a.y * a.y, db = b.x * b.x + b.y * b.y;
    if (da != db) return da < db;
    if (a.y != b.y) return a.y > b.y;
    return a.x < b.x;
  });
  Vec2 best{};
  float least = std::numeric_limits<float>::infinity();
  for (Vec2 p : points) {
    const PlacementBox box{p - size * 0.5f, p + size * 0.5f};
    float covered = 0;
    for (const PlacementBox& t : taken) covered += overlap(box, t);
    if (covered == 0) return p;
    if (covered < least) {
      least = covered;
      best = p;
    }
  }
  return best;
}

}  // namespace gr
