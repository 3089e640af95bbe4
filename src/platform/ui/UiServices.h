#pragma once
// The UI layer's engine services: the canvas renderer (a render layer of the RenderPipeline), the
// pointer input queue, and the input system that hands the queue to the current EventSystem at
// the start of each frame. Installed by the first Canvas or EventSystem that wakes, or by hand.
namespace gr {

class CanvasRenderer;
class Engine;
class PointerInput;

class UiServices {
 public:
  static void install(Engine& engine);
  static CanvasRenderer& canvas_renderer(Engine& engine);
  static PointerInput& pointer_input(Engine& engine);
};

}  // namespace gr
