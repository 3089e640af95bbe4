#pragma once
// Screen points against UI rectangles: where the line of sight through a screen point meets the
// plane of an element's rectangle. With a camera the line is the camera's ray through the pixel
// (it must meet the plane in front of the camera); without one (overlay canvases) it runs straight
// along z through (x, y), since overlay world units are screen pixels.
#include <optional>

#include "platform/engine/Math.h"

namespace gr {

class Camera;
class Transform;

// The world point of the rectangle's plane under `screen`, or nothing when the line misses it.
std::optional<Vec3> screen_point_to_world_in_rect(const Transform& rect, Vec2 screen, const Camera* camera);
// The same point in the element's local units.
std::optional<Vec2> screen_point_to_local_in_rect(const Transform& rect, Vec2 screen, const Camera* camera);
// Whether the point falls inside the element's rectangle.
bool rect_contains_screen_point(const Transform& rect, Vec2 screen, const Camera* camera);

}  // namespace gr
