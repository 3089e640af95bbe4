#pragma once
// Runs the cameras: once a frame in engine phase 7 (the "render" system), and on demand
// (Camera::render, render_with_shader). See Camera.h for what one camera render does and what its
// hooks see. After every camera the layers draw the screen overlay.
//
// The screen is cleared to opaque black at the start of a frame unless a camera that clears with
// a colour draws to it (or it is still black from the last such clear: nothing wrote to it since).
//
// Unchanged renders are not drawn. A camera render first asks each layer what it would draw
// (RenderLayer::describe_camera, a DrawList: every quad with the content version of its picture
// and its material's values). The pipeline keeps, for each target, the description of the render
// that made its pixels: the clear colour, the replacement shader and the layers' lists, and the
// target's version right after. A render that clears with a colour, whose description equals the
// kept one, into a target whose version has not moved since (nothing else wrote to it: every
// writer goes through the non-const pixels(), which bumps it), would draw the same bytes again:
// the target keeps its pixels and the version stays, so whoever reads the target can tell its
// picture is the one before (CameraInput hands that on to the MP4 recorder). The after-render
// hooks run either way. A render that does not clear, or in which a layer draws its own way,
// is always drawn.
//
// `pass_reuse` turns this off (every render drawn: the renderer benchmark, byte-for-byte tests),
// or has every kept picture drawn again and compared (Check: a difference is an error in the
// log). Its default comes from GLYPHREEL_PASS_REUSE = on | off | check.
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/DrawList.h"
#include "platform/render/RenderValues.h"
#include "platform/render/Shader.h"

namespace gr {

class Camera;
class Engine;
class RenderLayer;
class RenderTexture;
class Screen;

enum class PassReuse { On, Off, Check };

class RenderPipeline {
 public:
  explicit RenderPipeline(Engine& engine);
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  void add_layer(RenderLayer& layer);
  void remove_layer(RenderLayer& layer);

  void render_frame();
  void render_camera(Camera& camera, const ShaderPtr& replacement);

  // Camera renders since the pipeline was made (tests and the benchmark read it), and those of
  // them that kept their target's pixels instead of drawing.
  std::int64_t camera_renders() const { return camera_renders_; }
  std::int64_t renders_reused() const { return renders_reused_; }

  PassReuse pass_reuse() const { return reuse_; }
  void set_pass_reuse(PassReuse reuse);

 private:
  // What one render draws: a list a layer (in layer order); `described[i]` false when layer i
  // draws its own way.
  struct Description {
    RenderTexture* target = nullptr;
    std::vector<RenderLayer*> layers;
    Rgba8 clear{};
    ShaderPtr replacement;
    std::vector<DrawList> lists;
    std::vector<bool> described;
    bool all_described() const;
    bool same_drawing(const Description& other) const;
  };
  // The description that made a target's pixels, and the target's version right after.
  struct Kept {
    std::weak_ptr<RenderTexture> target;
    std::uint64_t version = 0;
    Description description;
  };

  void clear_screen(Screen& screen);
  void describe(Camera& camera, RenderTexture& target, Description& out);
  Kept* kept_for(const std::shared_ptr<RenderTexture>& target);
  bool keeps_pixels(const Kept* kept, const RenderTexture& target, const Description& now) const;
  void check_kept(const Camera& camera, const RenderTexture& target, const Description& now);

  Engine& engine_;
  std::vector<RenderLayer*> layers_;
  // The framebuffer this last cleared to black and its version right after.
  std::weak_ptr<RenderTexture> cleared_screen_;
  std::uint64_t cleared_version_ = 0;
  std::int64_t camera_renders_ = 0;
  std::int64_t renders_reused_ = 0;
  PassReuse reuse_ = PassReuse::On;
  std::vector<Kept> kept_;
};

}  // namespace gr
