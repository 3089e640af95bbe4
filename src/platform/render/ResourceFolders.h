#pragma once
// The app's built-in resource folders: folders of pictures and other files under the shipped
// assets/ folder, loaded as assets by folder name ("pictures", "pictures/tiles").
//
// load_all(folder) gives every file directly in that folder, sorted by file name (hidden files
// and subfolders are left out): PNG and JPEG pictures as sprites showing the whole picture (the
// sprite and its texture are named after the file without its extension), every other file as a
// TextAsset with its bytes. The same file gives the same asset object on every call. A missing
// folder gives nothing; a folder name that is absolute or climbs out of the root ("..") is refused
// with a RenderError, and a picture that does not decode is left out with an error in the log
// naming it. Main thread only; installed by the session, reached with
// `engine.service<ResourceFolders>()`.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Value.h"

namespace gr {

// A file of the resource folders that is not a picture: its bytes, as text or data.
class TextAsset : public Asset {
 public:
  std::string bytes;
  std::string_view asset_kind() const override { return "text"; }
};

class ResourceFolders {
 public:
  explicit ResourceFolders(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  std::vector<AssetPtr> load_all(std::string_view folder);

 private:
  AssetPtr load_file(const std::filesystem::path& file);

  std::filesystem::path root_;
  std::map<std::filesystem::path, AssetPtr> loaded_;
};

}  // namespace gr
