#pragma once
// Thumbnails of the app's videos: `startGetThumb(path)` asks the maker's Java thumbnailer
// (vantor.get.thumb.GetThumbnail, one object for the component's life) for the thumbnail of an
// existing video; its report reaches `pickMethod` as a message to this component's object by name
// (so the object must carry the thumbnailer's receiver name). On "1" the state graph on this
// object gets the video's path in its variable "pathpath" at once and, two frames later, the
// picture in its variable "tex", then `behavior` gets "new"; any other report (the thumbnailer's
// reason: a video it cannot read, a thumbnail it cannot write) is logged as a warning naming the
// video, and sends "failed".
//
// One video at a time: a report always applies to the path of the latest `startGetThumb` whose
// file existed. A missing file is ignored; a Java failure while asking is dropped (no event).
// Bytes that do not decode still give "new", with the texture as the decoder left it (its
// fallback picture). Main thread only.
//
// `myByteConvert` holds the picture shown for GIF files (scene data, see getThumbnailGif).
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/java/JavaHandle.h"

namespace gr {

class StateGraph;
class TextAsset;
class getlistFile;

class creatThumb : public Component {
 public:
  Ref<StateGraph> behavior;
  std::shared_ptr<TextAsset> gif_picture;  // encoded PNG or JPEG
  Ref<getlistFile> file_lister;            // scene reference; its list is not used here
  bool succeeded = false;                  // the last report was "1"

  void start() override;

  void start_get_thumb(std::string path);
  void pick_method(std::string result);

 private:
  void ensure_thumbnailer();
  Routine show_thumbnail();

  JavaHandle thumbnailer_;
  std::string video_path_;
};

}  // namespace gr
