/*
 * Loads the files of one folder under a fixed root as sprites or text assets. load_all checks the
 * folder name, gathers and sorts the paths, and passes them to load_file, which keeps loaded
 * assets in loaded_ for the object's lifetime. Files that fail are logged and skipped, so one bad
 * file doesn't cost the caller the rest.
 */
#include "platform/render/ResourceFolders.h"

#include <algorithm>
#include <system_error>

#include "platform/engine/InputFile.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderValues.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"

namespace gr {
namespace {

bool is_picture(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

ResourceFolders::ResourceFolders(std::filesystem::path root) : root_(std::move(root)) {}

std::vector<AssetPtr> ResourceFolders::load_all(std::string_view folder) {
  // Normalised first so that inner ".." steps cancel: "pictures/../tiles" becomes "tiles" and is
  // accepted, while "pictures/../../x" becomes "../x" and is refused. An empty name means the root
  // itself, and must not reach the dereference of begin().
  const std::filesystem::path relative = std::filesystem::path(folder).lexically_normal();
  if (relative.is_absolute() || (!relative.empty() && *relative.begin() == ".."))
    throw RenderError("the resource folder \"" + std::string(folder) +
                      "\" is outside the built-in resources: name a folder under " + root_.string());
  const std::filesystem::path dir = root_ / relative;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return {};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.' || !entry.is_regular_file(ec)) continue;
    files.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting gives callers the same sequence on each platform.
  std::sort(files.begin(), files.end());
  std::vector<AssetPtr> out;
  for (const auto& file : files)
    if (AssetPtr a = load_file(file)) out.push_back(std::move(a));
  return out;
}

// A hit returns the stored object without reading the disk, so later changes to the file are not
// seen. Failures are not stored: the next call tries the file and logs the error again.
AssetPtr ResourceFolders::load_file(const std::filesystem::path& file) {
  if (auto it = loaded_.find(file); it != loaded_.end()) return it->second;
  AssetPtr asset;
  if (is_picture(file)) {
    Result<Texture2DPtr> picture = Texture2D::load_file(file);
    if (!picture) {
      Log::error("resource folder: " + file.string() + " is left out: " + picture.error());
      return nullptr;
    }
    auto sprite = Sprite::whole(std::move(picture).value());
    sprite->name = file.stem().string();
    asset = sprite;
  } else {
    Result<std::string> bytes = read_input_file(file, "resource file");
    if (!bytes) {
      Log::error("resource folder: " + bytes.error() + "; it is left out");
      return nullptr;
    }
    auto text = std::make_shared<TextAsset>();
    text->bytes = std::move(bytes).value();
    text->name = file.stem().string();
    asset = text;
  }
  loaded_[file] = asset;
  return asset;
}

}  // namespace gr
