#pragma once
// Marks a component whose on_render_image(source, destination) reads `source`. For the image hooks
// of a camera whose object holds one, the RenderPipeline copies the camera's target into a pooled
// texture and passes that copy as `source`; every hook on that object then sees the picture as the
// camera drew it, whatever earlier hooks wrote into `destination`.
//
// Without one on the object, `source` IS the target (the same texture as `destination`): that
// saves a full-frame copy per camera per frame for hooks that only look at the target or at
// other textures (the GIF frame recorder, the video camera input).
//
// Danger: a hook that reads `source` without deriving from this sees whatever has been written
// into the target so far, its own writes included. Derive as `class MyEffect : public Component,
// public ReadsRenderImage`.
namespace gr {

class ReadsRenderImage {
 public:
  virtual ~ReadsRenderImage() = default;

 protected:
  ReadsRenderImage() = default;
};

}  // namespace gr
