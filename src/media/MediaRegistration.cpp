// Registration of the media side's components with the reflection table.
#include "board/getlistFile.h"
#include "media/GetImageFromGallery.h"
#include "media/WWWSprite.h"
#include "media/creatThumb.h"
#include "media/getThumbnailGif.h"
#include "media/myView.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Camera.h"
#include "platform/render/ResourceFolders.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/video/VideoPlayer.h"
#include "recording/Record.h"
#include "recording/Recorder.h"

namespace gr {

// Each chained call ties a registered string to a C++ member, and the two often differ: "output"
// reaches output_image and "m_Recorder" reaches gif_recorder. A member can be renamed in C++ as
// long as its string stays, because scenes and graphs go by the string. A field or op belongs to
// the add that opens its chain, so a new one goes into the chain of its own type.
void register_media_types() {
  // The capture target's fields and operations ("cam", "stopNow", "height", "width", "init") come
  // from CaptureTarget; the converter's own are added here.
  ComponentRegistry::instance()
      .add<myView, CaptureTarget>("myView")
      .field("output", &myView::output_image)
      .field("rec", &myView::recording_controller)
      .field("m_Recorder", &myView::gif_recorder)
      .field("vidPlayer", &myView::video_player)
      .field("offRec", &myView::hidden_while_converting)
      .field("sli", &myView::slider)
      .field("m_LastFile", &myView::last_file)
      .op("convertVidToGif", &myView::convert_video_to_gif)
      .op("clearNow", &myView::clear_now)
      .op("OnFileSaved", &myView::on_file_saved)
      .op("refreshDB", &myView::refresh_db);
  // "progress" is bound to the bool succeeded, so it tells the outcome of the last report and is
  // no percentage. "pickMethod" must keep this spelling, since the Java thumbnailer's report
  // arrives as a message to that name.
  ComponentRegistry::instance()
      .add<creatThumb>("creatThumb")
      .field("behavior", &creatThumb::behavior)
      .field("myByteConvert", &creatThumb::gif_picture)
      .field("GetList", &creatThumb::file_lister)
      .field("progress", &creatThumb::succeeded)
      .op("startGetThumb", &creatThumb::start_get_thumb)
      .op("pickMethod", &creatThumb::pick_method);
  ActionRegistry::instance()
      .add<GetImageFromGallery>("GetImageFromGallery")
      .param("LoadedTexture", &GetImageFromGallery::loaded_texture, {.output = true})
      .param("pickedAudio", &GetImageFromGallery::picked_audio)
      .param("loaded", &GetImageFromGallery::loaded)
      .param("failed", &GetImageFromGallery::failed)
      .param("isAudio", &GetImageFromGallery::audio_only);
  // The two parameters marked as output are the ones load() writes. "progress" carries no mark:
  // only reset() sets it, to 0.
  ActionRegistry::instance()
      .add<WWWSprite>("WWWSprite")
      .param("url", &WWWSprite::url)
      .param("pivot", &WWWSprite::pivot)
      .param("pixelsToUnit", &WWWSprite::pixels_to_unit)
      .param("storeSprite", &WWWSprite::store_sprite, {.output = true})
      .param("errorString", &WWWSprite::error_text, {.output = true})
      .param("progress", &WWWSprite::progress)
      .param("isDone", &WWWSprite::is_done)
      .param("isError", &WWWSprite::is_error);
  // "inputUrl" takes a scene object, not an address, in spite of its name.
  ActionRegistry::instance()
      .add<getThumbnailGif>("getThumbnailGif")
      .param("inputUrl", &getThumbnailGif::input_url)
      .param("thumbOut", &getThumbnailGif::thumbnail_out);
}

}  // namespace gr
