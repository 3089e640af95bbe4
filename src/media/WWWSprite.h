#pragma once
// Graph action `WWWSprite`: downloads a picture and hands it to the graph as a sprite.
//
// An empty `url` finishes at once without an event. Otherwise the texture download runs (the
// reply decoded off the main thread): a transfer that failed puts its error text in
// `errorString`, fires `isError` and finishes; a reply that is a picture becomes, a frame later,
// a sprite over the whole texture with its pivot at the bottom-left corner and the default pixels
// per unit, stored in `storeSprite`, and `isDone` fires; a reply that is no picture sets
// `errorString` to "Data is not a Texture" (the decoder's reason goes to the log as a warning) and
// fires `isError`. The request is let go on every way out, leaving the state while it is in
// flight included (the transfer is cancelled). `pivot`, `pixelsToUnit` and
// `progress` are declared for the graphs and not used.
//
// Parameters (registered names): url (string), pivot (vector2), pixelsToUnit (int, 1), storeSprite
// (engine object), errorString (string), progress (float), isDone, isError (events).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"
#include "platform/net/TextureDownload.h"

namespace gr {

class WWWSprite : public Action {
 public:
  StringParam url;
  Vec2Param pivot;
  IntParam pixels_to_unit;
  AssetParam store_sprite;
  StringParam error_text;
  FloatParam progress;
  EventParam is_done;
  EventParam is_error;

  void reset() override;
  void on_enter() override;
  // Leaving the state lets the request go: an unfinished transfer is cancelled.
  void on_exit() override;

 private:
  Routine load();
  TextureDownload download_;  // the request in flight
};

}  // namespace gr
