#include "media/WWWSprite.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/WebClient.h"
#include "platform/render/Sprite.h"

namespace gr {

void WWWSprite::reset() {
  url = std::string();
  pivot = Vec2{};
  pixels_to_unit = 1;
  store_sprite = AssetPtr{};
  error_text = std::string();
  progress = 0.0f;
}

void WWWSprite::on_enter() {
  if (url.get().empty()) {
    finish();
    return;
  }
  start_routine(load());
}

void WWWSprite::on_exit() { download_ = TextureDownload{}; }

Routine WWWSprite::load() {
  co_await download_texture(engine().service<WebClient>(), url.get(), download_);
  if (download_.transport_failed) {
    error_text.set(download_.picture.error());
    // The event goes before the finish: finishing first would let "FINISHED" take the graph out
    // of the state, and the error would reach no one.
    fire(is_error);
    finish();
    download_ = TextureDownload{};
    co_return;
  }
  error_text.set(std::string());
  Texture2DPtr texture = download_.picture.value_or(nullptr);
  co_await next_frame();

  if (texture) {
    store_sprite.set(AssetPtr(Sprite::whole(texture, Vec2{0, 0})));
    error_text.set(std::string());
  } else {
    Log::warning(describe() + ": " + download_.picture.error());
    error_text.set(std::string("Data is not a Texture"));
  }
  if (error_text.get().empty())
    fire(is_done);
  else
    fire(is_error);
  finish();
  download_ = TextureDownload{};
}

}  // namespace gr
