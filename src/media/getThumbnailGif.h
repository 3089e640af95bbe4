#pragma once
// Graph action `getThumbnailGif`: the fixed thumbnail of GIF files. On entering its state it
// takes the encoded picture `myByteConvert` of the `creatThumb` on the object `inputUrl` names,
// decodes it into a new texture a frame later, and a frame after that stores it in `thumbOut`.
// It fires no event and never finishes: the graph leaves the state by its own means. Without a
// `creatThumb` (or its picture) there, the routine stops with the reason in the log.
//
// Parameters: inputUrl (scene object: the one carrying creatThumb), thumbOut (texture).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class getThumbnailGif : public Action {
 public:
  ObjectParam input_url;
  TextureParam thumbnail_out;

  void reset() override;
  void on_enter() override;

 private:
  Routine decode_picture();
};

}  // namespace gr
