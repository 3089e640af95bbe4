#include "platform/java/desktop/MediaScannerStandIn.h"

#include "platform/engine/Log.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"

namespace gr {

MediaScannerStandIn::MediaScannerStandIn(std::filesystem::path data_folder)
    : StandInClass(std::string(java_names::kMediaScannerConnection)),
      data_folder_(std::move(data_folder)) {
  static_method("scanFile", 4, [this](std::span<const JavaData> args) { return scan_file(args); });
}

Result<MediaIndex*> MediaScannerStandIn::index() {
  if (!index_) index_ = GR_TRY(MediaIndex::open(data_folder_));
  return index_.get();
}

JavaData MediaScannerStandIn::scan_file(std::span<const JavaData> args) {
  if (!args[0].as_object())
    throw JavaException("java.lang.NullPointerException", "scanFile: the context is null");
  if (args[1].is_null())
    throw JavaException("java.lang.NullPointerException", "scanFile: the path array is null");
  const auto& paths = args[1].as_string_array();
  const std::vector<std::string>* mime_types =
      args[2].is_null() ? nullptr : &args[2].as_string_array();
  (void)args[3].as_object();  // the listener must be an object or null
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::optional<std::string> mime;
    if (mime_types && i < mime_types->size()) mime = (*mime_types)[i];
    // Android indexes in the background and tells the caller nothing; here a failed index write
    // is a warning too, never a failure of the file that is already saved.
    Result<MediaIndex*> opened = index();
    Result<void> scanned = opened ? opened.value()->scan(paths[i], mime) : opened.take_error();
    if (!scanned)
      Log::warning("the media index did not record " + paths[i] + " (the file itself is saved): " + scanned.error());
  }
  return {};
}

}  // namespace gr
