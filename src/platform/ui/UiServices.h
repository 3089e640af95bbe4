#pragma once
// The UI layer's engine services: the canvas renderer (a render layer of the RenderPipeline), the
// pointer and keyboard input queues, and the input system that hands the queues to the current
// EventSystem at the start of each frame (pointer input first). Installed by the Session (or a
// test) before a scene with a canvas loads; reached with `service<CanvasRenderer>()`,
// `service<PointerInput>()` and `service<KeyboardInput>()`.
namespace gr {

class CanvasRenderer;
class Engine;
class KeyboardInput;
class PointerInput;

class UiServices {
 public:
  // Installs the services once (a later call does nothing). Needs the render services.
  static void install(Engine& engine);
};

}  // namespace gr
