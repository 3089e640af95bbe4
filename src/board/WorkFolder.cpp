/*
 * Derives the app's folder and file names from the data folder and the local clock, and does the
 * file work around them: clearing the scratch folder, listing, probing and removing folders, and
 * asking for a media scan. The functions that build folder paths only edit text and touch no disk.
 * Preparing the scratch folder and listing a folder report failures as a Result that names the
 * path, while the probes answer a plain yes or no.
 */
#include "board/WorkFolder.h"

#include <filesystem>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

// Resumes after each match, so inserted text is not searched again and matches do not overlap:
// replacing `aa` by `b` in `aaa` gives `ba`. An empty `from` is tested first and returns the text
// unchanged; it would otherwise match forever without advancing.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t at; !from.empty() && (at = text.find(from, start)) != std::string_view::npos;
       start = at + from.size()) {
    out.append(text.substr(start, at - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

// Pads to at least two digits, so 7 gives `07`. A longer value is not cut, which is why the year
// is reduced modulo 100 before it comes here.
std::string two(int value) {
  std::ostringstream out;
  out << std::setw(2) << std::setfill('0') << value;
  return out.str();
}

// MMddHHmmss, shared by both name forms.
std::string month_to_second(const LocalDateTime& t) {
  // 3 July at 09:05:02 gives `0703090502`.
  return two(t.month) + two(t.day) + two(t.hour) + two(t.minute) + two(t.second);
}

}  // namespace

std::string work_folder(std::string_view data_folder) {
  return replace_all(data_folder, kDataFolderMarker, "Glyphreel");
}

// The marker has no trailing slash, so a data folder of `/sd/` plus the marker becomes
// `/sd/Glyphreel/`, a prefix that migration_destination() can strip whole.
std::string work_folder_slash(std::string_view data_folder) {
  return replace_all(data_folder, kDataFolderMarker, "Glyphreel/");
}

std::string scratch_folder(std::string_view data_folder) {
  return std::string(data_folder) + "/temp/";
}

Result<void> prepare_scratch_folder(std::string_view data_folder) {
  // An empty data folder would make the scratch folder "/temp/" at the root of the disk.
  if (data_folder.empty())
    throw std::invalid_argument("cannot prepare the scratch folder: the data folder is empty");
  // Without the trailing slash: "x/" names no file when x is a file, which would hide that case.
  const fs::path folder = std::string(data_folder) + "/temp";
  std::error_code ec;
  // Follows links, so a link to a folder is accepted as the scratch folder itself.
  const auto status = fs::status(folder, ec);
  if (!fs::exists(status)) {
    // Creates missing parents as well, so the data folder need not exist yet.
    fs::create_directories(folder, ec);
    if (ec)
      return Error{"cannot create the scratch folder " + folder.string() + ": " + ec.message()};
    return Result<void>::success();
  }
  if (!fs::is_directory(status))
    return Error{"the scratch folder " + folder.string() + " is not a folder: remove or rename that file"};
  fs::directory_iterator it(folder, ec);
  if (ec)
    return Error{"cannot read the scratch folder " + folder.string() + ": " + ec.message()};
  for (const auto& entry : it) {
    if (entry.path().filename().empty()) continue;
    // symlink_status: a link is a file here, whatever it points to.
    if (fs::is_directory(entry.symlink_status(ec))) continue;
    // remove() returns false with `ec` clear when the entry has already vanished; that is no
    // failure, so both conditions are needed.
    if (!fs::remove(entry.path(), ec) && ec)
      return Error{"cannot delete " + entry.path().string() + " from the scratch folder: " + ec.message()};
  }
  return Result<void>::success();
}

std::string gif_capture_name(const LocalClock& clock) {
  // The clock is read once, so the whole name describes one instant even if a second or a year
  // turns meanwhile.
  const LocalDateTime t = clock.now();
  return "GifCapture-" + two(t.year % 100) + month_to_second(t) + ".gif";
}

std::string proposed_output_name(bool gif, const LocalClock& clock) {
  const LocalDateTime t = clock.now();
  std::ostringstream year;
  year << std::setw(4) << std::setfill('0') << t.year;
  return "Glyphreel-" + year.str() + month_to_second(t) + (gif ? ".gif" : ".mp4");
}

bool file_exists(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  const auto status = fs::status(fs::path(path), ec);
  return fs::exists(status) && !fs::is_directory(status);
}

bool folder_exists(std::string_view path) {
  if (path.empty()) return false;
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

Result<std::vector<std::string>> list_files(std::string_view folder) {
  std::vector<std::string> out;
  if (!folder_exists(folder)) return out;
  std::string prefix(folder);
  // folder_exists() has already turned away an empty path, so back() has a character to read.
  if (prefix.back() != '/') prefix += '/';
  std::error_code ec;
  fs::directory_iterator it(fs::path(folder), ec);
  if (ec) return Error{"cannot list " + std::string(folder) + ": " + ec.message()};
  for (const auto& entry : it) {
    // An entry whose type cannot be read counts as a file and is listed; it does not fail the
    // whole listing.
    std::error_code entry_ec;
    if (entry.is_directory(entry_ec)) continue;
    out.push_back(prefix + entry.path().filename().string());
  }
  return out;
}

std::string migration_destination(std::string_view data_folder, std::string_view file) {
  // With the slash form `/sd/Glyphreel/`, the file `/sd/Glyphreel/a.gif` is reduced to `a.gif`
  // before it is joined to the data folder.
  return std::string(data_folder) + "/" + replace_all(file, work_folder_slash(data_folder), "");
}

bool remove_empty_folder(std::string_view folder) {
  if (!folder_exists(folder)) return false;
  std::error_code ec;
  // fs::remove removes a folder only when it is empty.
  return fs::remove(fs::path(folder), ec);
}

void request_media_scan(JavaBridge& bridge, std::string_view path) {
  if (!file_exists(path)) return;
  // Locals are released in reverse order of taking, on every way out.
  HostActivity host = HostActivity::read(bridge);
  JavaHandle context = host.activity().call_object("getApplicationContext");
  JavaHandle scanner = bridge.find_class(java_names::kMediaScannerConnection);
  scanner.call_static("scanFile", {JavaData(context), std::vector<std::string>{std::string(path)},
                                   nullptr, nullptr});
}

}  // namespace gr
