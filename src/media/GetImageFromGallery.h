#pragma once
// Graph action `GetImageFromGallery`: lets the user pick one picture in the gallery and hands it
// to the graph as a texture.
//
// On entering its state (unless `isAudio`, which makes it do nothing at all) it calls the gallery
// picker ("Select your image", "image/*", at most 1920) and logs "Permission result: " with the
// state's name. Only a granted picker calls back (on the main thread): "Image path: " and the path
// go to the log; no path fires `failed` and finishes; a path (an empty one too) starts the image
// loader on the graph's object (it goes on when the state is left; it stops when the object goes
// or is deactivated, and a read or decode still running then is dropped): the file is read off
// the main thread (a regular file of at most 512 MB), a frame; it is decoded off the main thread
// (PNG or JPEG; a picture over the renderer's limits is refused before its pixels are allocated)
// and put into a new texture (clamped) on the main thread, a frame; then `LoadedTexture` gets it,
// `loaded` fires and the action finishes.
//
// A file that cannot be read ends the loader with an error in the log that names the file and
// what is wrong, and no event. Bytes that are no picture (a text file, a zero-byte or a truncated
// file, a picture too large) log such an error too and fire `failed`, never `loaded`, and the
// action finishes. Either way `LoadedTexture` keeps what it had, so a broken file never enters
// the composition as if it were a picture.
//
// Parameters (registered names): LoadedTexture (texture), pickedAudio (engine object; not written),
// loaded, failed (events: `failed` also for a cancelled pick), isAudio (bool).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class GetImageFromGallery : public Action {
 public:
  TextureParam loaded_texture;
  AssetParam picked_audio;
  EventParam loaded;
  EventParam failed;
  BoolParam audio_only;

  void reset() override;
  void on_enter() override;

 private:
  void on_picked(std::optional<std::string> path);
  Routine load_picture(std::string path);
};

}  // namespace gr
