#include "media/GetImageFromGallery.h"

#include "platform/engine/BackgroundJob.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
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
  LoadedTexture = AssetPtr{};
  pickedAudio = AssetPtr{};
  isAudio = false;
}

void GetImageFromGallery::on_enter() {
  if (isAudio.get()) return;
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
  auto bytes = read_input_file(path, "picture", kMaxFileBytes);
  if (!bytes) throw std::runtime_error(bytes.error());
  co_await next_frame();

  auto decode = [bytes = std::move(bytes).value(), path] {
    return ImageCodec::decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path);
  };
  DecodedPicture picture = co_await background("picture-decode", decode);
  auto texture = Texture2D::create(1, 1);
  texture->wrap_mode = WrapMode::Clamp;
  if (picture.ok()) {
    texture->reinitialize(picture.bitmap.width(), picture.bitmap.height(), TextureFormat::RGBA32);
    texture->pixels() = std::move(picture.bitmap);
  } else {
    Log::warning(picture.error);
    const Bitmap fallback = Texture2D::fallback_bitmap();
    texture->reinitialize(fallback.width(), fallback.height(), TextureFormat::RGBA32);
    texture->pixels() = fallback;
  }
  texture->apply();
  co_await next_frame();

  LoadedTexture.set(AssetPtr(texture));
  fire(loaded);
  free_unused_assets(engine());
  finish();
}

}  // namespace gr
