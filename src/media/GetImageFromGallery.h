#pragma once
// Graph action `GetImageFromGallery`: lets the user pick one picture in the gallery and hands it
// to the graph as a texture.
//
// On entering its state (unless `isAudio`, which makes it do nothing at all) it calls the gallery
// picker ("Select your image", "image/*", at most 1920) and logs "Permission result: " with the
// state's name. Only a granted picker calls back (on the main thread): "Image path: " and the path
// go to the log; no path fires `failed` and finishes; a path (an empty one too) starts the image
// loader on the graph's object: the file is read (a frame), decoded off the main thread and put
// into a new texture (clamped) on it (a frame), then `LoadedTexture` gets it and `loaded` fires
// and the action finishes. A file that cannot be read stops the loader with the reason in the log
// and no event. Bytes that are no picture still give `loaded`, with the texture showing the
// decoder's fallback picture (a warning names the file and the reason); pictures over the
// renderer's limit count as such bytes.
//
// Parameters: LoadedTexture (texture), pickedAudio (engine object; not written), loaded, failed
// (events), isAudio (bool).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class GetImageFromGallery : public Action {
 public:
  TextureParam LoadedTexture;
  AssetParam pickedAudio;
  EventParam loaded;
  EventParam failed;
  BoolParam isAudio;

  void reset() override;
  void on_enter() override;

 private:
  void on_picked(std::optional<std::string> path);
  Routine load_picture(std::string path);
};

}  // namespace gr
