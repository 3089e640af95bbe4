#pragma once
// Desktop stand-in for android.media.MediaScannerConnection: the static
// scanFile(Context, String[] paths, String[] mimeTypes, OnScanCompletedListener) records each path
// in the media index (MediaIndex) of the data folder.
//
// As on Android: a null context or a null path array throws java.lang.NullPointerException; a
// MIME type array, when given, names the type of each path; a path without a file drops its row.
// The scan is done before scanFile returns (Android scans later; callers do not wait either way).
// The completion listener is accepted and not called: nothing in the system passes one.
// The index is opened on the first scan, so a run that scans nothing writes no file.
#include <filesystem>
#include <memory>

#include "platform/java/StandInClass.h"
#include "platform/java/desktop/MediaIndex.h"

namespace gr {

class MediaScannerStandIn : public StandInClass {
 public:
  explicit MediaScannerStandIn(std::filesystem::path data_folder);

  // The index, opened on first use (fails as MediaIndex::open does; a later call tries again).
  Result<MediaIndex*> index();

 private:
  JavaData scan_file(std::span<const JavaData> args);

  std::filesystem::path data_folder_;
  std::unique_ptr<MediaIndex> index_;
};

}  // namespace gr
