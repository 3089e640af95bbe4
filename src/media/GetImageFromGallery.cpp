#include "media/GetImageFromGallery.h"

#include <filesystem>
#include <stdexcept>

#include "platform/engine/BackgroundJob.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/Log.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/Texture2D.h"
#include "platform/services/GalleryPicker.h"

namespace gr {
namespace {

constexpr int kMaxPictureSize = 1920;
// Larger files are no picture the renderer could take anyway (TextureLimits, 4 bytes a pixel).
constexpr std::uint64_t kMaxFileBytes = 512u << 20;

void free_unused_assets(Engine& engine) {
  if (auto* pool = engine.find_service<RenderTexturePool>()) pool->release_unused();
}

}  // namespace

void GetImageFromGallery::reset() {
  loaded_texture = AssetPtr{};
  picked_audio = AssetPtr{};
  audio_only = false;
}

void GetImageFromGallery::on_enter() {
  if (audio_only.get()) return;
  free_unused_assets(engine());
  // The callback comes later, on the main thread; the action lives as long as its graph.
  const Ref<StateGraph> graph_ref(graph());
  auto picked = [this, graph_ref](std::optional<std::string> path) {
    if (graph_ref.get()) on_picked(std::move(path));
  };
  const GalleryPermission answer =
      engine().service<GalleryPicker>().pick_image(picked, "Select your image", "image/*", kMaxPictureSize);
  Log::info("Permission result: " + std::string(permission_name(answer)));
}

void GetImageFromGallery::on_picked(std::optional<std::string> path) {
  Log::info("Image path: " + path.value_or("null"));
  if (!path) {
    fire(failed);
    finish();
    return;
  }
  graph().start_routine(load_picture(std::move(*path)));
}

Routine GetImageFromGallery::load_picture(std::string path) {
  auto read = [path]() -> Result<std::string> {
    if (path.empty()) return Result<std::string>::failure("the gallery picker gave an empty path, which names no file");
    return read_input_file(path, "picture", kMaxFileBytes);
  };
  Result<std::string> bytes = co_await background("picture-read", read);
  if (!bytes) throw std::runtime_error("GetImageFromGallery cannot load the picked picture: " + bytes.error());
  co_await next_frame();

  auto decode = [bytes = std::move(bytes).value(), path] {
    return ImageCodec::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path);
  };
  Result<DecodedPicture> picture = co_await background("picture-decode", decode);
  // Bytes that are no picture are the failure the graph waits for: `loaded` would report it as
  // success and put a placeholder into the composition.
  if (!picture) {
    Log::error("GetImageFromGallery cannot load the picked picture: " + picture.error());
    fire(failed);
    finish();
    co_return;
  }
  auto texture = Texture2D::from_bitmap(std::move(picture.value().bitmap));
  texture->wrap_mode = WrapMode::Clamp;
  texture->name = std::filesystem::path(path).filename().string();
  texture->apply();
  co_await next_frame();

  loaded_texture.set(AssetPtr(texture));
  fire(loaded);
  free_unused_assets(engine());
  finish();
}

}  // namespace gr
