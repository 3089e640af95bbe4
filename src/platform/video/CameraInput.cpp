#include "platform/video/CameraInput.h"

#include <cstddef>
#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/video/FrameSink.h"
#include "platform/video/RecordingClock.h"

namespace gr {
namespace {

// Hook on a camera's object: hands each rendered picture to the sink.
class CameraInputTap final : public Component {
 public:
  FrameSink* sink = nullptr;
  const RecordingClock* clock = nullptr;
  Camera* camera = nullptr;
  int width = 0, height = 0;
  std::shared_ptr<long> frames;

  void on_post_render(Camera& rendered) override {
    if (&rendered != camera || !sink || rerendering_) return;
    const RenderTexture* source = &rendered.render_target();
    if (source->width() != width || source->height() != height) {
      if (!own_) own_ = RenderTexture::create(width, height, 24);
      RenderTexturePtr previous = rendered.target_texture;
      rerendering_ = true;
      rendered.target_texture = own_;
      try {
        rendered.render();
      } catch (...) {
        rendered.target_texture = previous;
        rerendering_ = false;
        throw;
      }
      rendered.target_texture = previous;
      rerendering_ = false;
      source = own_.get();
    }
    // A picture the renderer kept (its version has not moved) is the frame handed over before.
    if (source->version() == last_version_) sink->next_frame_repeats();
    const Bitmap& picture = source->pixels();
    const int w = picture.width(), h = picture.height();
    // Stored bottom row first; recorders take the top row first. The rows go over where they lie
    // (top row last in memory, a negative step), so the sink's own copy is the only one.
    const auto* top_row = h > 0 ? reinterpret_cast<const std::uint8_t*>(picture.row(h - 1)) : nullptr;
    const Result<void> status =
        sink->commit_rows(top_row, -static_cast<std::ptrdiff_t>(w) * 4, w, h, clock->seconds());
    if (!status) {
      if (!reported_) Log::error("camera input: " + status.error());
      reported_ = true;
      last_version_ = 0;
      return;
    }
    last_version_ = source->version();
    ++*frames;
  }

 private:
  RenderTexturePtr own_;
  std::uint64_t last_version_ = 0;  // of the picture handed over last (0: none)
  bool rerendering_ = false;
  bool reported_ = false;
};

}  // namespace

CameraInput::CameraInput(FrameSink& sink, const RecordingClock& clock, const std::vector<Camera*>& cameras,
                         int width, int height) {
  for (Camera* camera : cameras) {
    if (!camera) continue;
    auto& tap = camera->game_object().add_component<CameraInputTap>();
    tap.sink = &sink;
    tap.clock = &clock;
    tap.camera = camera;
    tap.width = width;
    tap.height = height;
    tap.frames = frames_;
    taps_.push_back(tap.ref());
  }
}

CameraInput::~CameraInput() { dispose(); }

void CameraInput::dispose() {
  Engine* engine = Engine::current();
  for (ComponentRef ref : taps_) {
    auto* tap = engine ? dynamic_cast<CameraInputTap*>(engine->find_component(ref.id)) : nullptr;
    if (!tap) continue;
    tap->sink = nullptr;  // no more frames, even before the end-of-frame destroy
    engine->destroy(*tap);
  }
  taps_.clear();
}

}  // namespace gr
