#pragma once
// The app's folders and file names, and the media-scan request.
//
//   data folder      the platform's per-app folder, given (Storage::data_folder on the desktop)
//   work folder      the data folder with every "Android/data/org.quillon.reels/files" replaced by
//                    "Glyphreel": normally "Glyphreel" in the root of shared storage. When the
//                    data folder does not contain that text, work folder == data folder; nothing
//                    checks for that.
//   slash form       the same replacement with "Glyphreel/"
//   scratch folder   the data folder + "/temp/", cleared at the start of every recording
//
// Paths are plain strings with "/" as separator. Output names use the local time: GIFs
// "GifCapture-yyMMddHHmmss.gif" (12 digits), the recording controller's proposal
// "Glyphreel-yyyyMMddHHmmss.mp4" or ".gif" (14 digits); two names made in one second are equal.
//
// Only prepare_scratch_folder creates a folder here; the GIF recorder and the recording
// controller create the work and data folders themselves when they find them missing.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/services/LocalClock.h"

namespace gr {

class JavaBridge;

inline constexpr std::string_view kDataFolderMarker = "Android/data/org.quillon.reels/files";

std::string work_folder(std::string_view data_folder);
std::string work_folder_slash(std::string_view data_folder);
std::string scratch_folder(std::string_view data_folder);

// If the scratch folder exists, deletes every file directly inside it (subfolders and what they
// hold stay; a link is removed, never its target); otherwise creates it. Fails naming the file or
// folder it could not handle; an empty data folder is a misuse (std::invalid_argument).
Result<void> prepare_scratch_folder(std::string_view data_folder);

// "GifCapture-" + yyMMddHHmmss + ".gif".
std::string gif_capture_name(const LocalClock& clock = {});
// "Glyphreel-" + yyyyMMddHHmmss + (gif ? ".gif" : ".mp4").
std::string proposed_output_name(bool gif, const LocalClock& clock = {});

// Something that is not a folder exists at `path` (a file, or a link to one).
bool file_exists(std::string_view path);
bool folder_exists(std::string_view path);

// Full paths of the files directly inside `folder` (no subfolders, any name), in the order the
// file system gives them; `folder` may end in "/" or not. A missing folder (or a path that is not
// a folder) lists as empty. Fails naming the folder when it cannot be read.
Result<std::vector<std::string>> list_files(std::string_view folder);

// Where the migration puts `file` (a file of the work folder): the data folder, "/", and `file`
// with every occurrence of the slash form removed.
std::string migration_destination(std::string_view data_folder, std::string_view file);
// Removes `folder` if it is an empty folder; true when it was removed.
bool remove_empty_folder(std::string_view folder);

// Asks the media scanner to index the file at `path`, through the bridge: nothing when no file
// is there; otherwise the host activity, its getApplicationContext(), and the static
// android.media.MediaScannerConnection.scanFile(context, {path}, null, null). Every handle is
// released in reverse order of taking, also when a call throws; a bridge failure is not caught
// (JavaException): it ends the caller's routine. Does not wait for the scan.
void request_media_scan(JavaBridge& bridge, std::string_view path);

}  // namespace gr
