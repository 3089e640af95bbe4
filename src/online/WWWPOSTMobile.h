#pragma once
// Graph action `WWWPOSTMobile`: a general web request. With no `postKeys` it sends a GET to `url`;
// otherwise a form POST whose fields are `postKeys`[i] = `postValues`[i]: a texture becomes a binary
// field holding it as PNG, a value of unknown kind, a material or another engine object is left
// out, anything else becomes a text field with the value's text form. An empty `url` finishes at
// once and fires nothing.
//
// While its state is current it watches the request each frame: an error (a transport failure, or
// a reply status of 400 or more as "<code> <reason>") goes to `errorString` and fires `isError`;
// otherwise `progress` follows the download and, once it is 1, the reply lands in `storeText`, in
// `storeTexture` when it is a picture, and in `storeAudio` (when bound) as a sound clip decoded
// with `audioType`, `audio3d` and `audioStream` (at most SoundClip::kMaxSamples samples); then
// `isDone`. The decoding runs as a background job, so the reply lands a few frames after it came. Events fire before the action
// finishes. Values the form cannot carry are listed as warnings when the graph is loaded
// ("material not supported").
#include <string>
#include <vector>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"
#include "platform/net/WebRequest.h"

namespace gr {

class WWWPOSTMobile : public Action {
 public:
  StringParam url;
  StringArrayParam post_keys;
  VariantArrayParam post_values;
  StringParam store_text;
  TextureParam store_texture;
  AssetParam store_audio;
  BoolParam positional_audio;
  BoolParam streamed_audio;
  std::string audio_type = "unknown";
  StringParam error_text;
  FloatParam progress;
  EventParam is_done;
  EventParam is_error;

  void reset() override;
  std::string check() const override;
  void on_enter() override;
  void on_update() override;

  // "<kind> not supported" for each value of `postValues` the form leaves out, in order.
  std::vector<std::string> unsupported_values() const;
  // The text a value is sent as ("" for a value the form leaves out).
  static std::string text_form(const Value& value);

 private:
  // Decodes the arrived reply off the main thread, stores it, fires and finishes.
  Routine store_reply();
  WebRequest request_;
  bool sent_ = false;
  bool storing_ = false;
};

}  // namespace gr
