#include "media/WWWSprite.h"

#include "platform/engine/Engine.h"
#include "platform/net/WebClient.h"
#include "platform/render/Sprite.h"

namespace gr {

void WWWSprite::reset() {
  url = std::string();
  pivot = Vec2{};
  pixelsToUnit = 1;
  storeSprite = AssetPtr{};
  errorString = std::string();
  progress = 0.0f;
}

void WWWSprite::on_enter() {
  if (url.get().empty()) {
    finish();
    return;
  }
  start_routine(load());
}

Routine WWWSprite::load() {
  co_await download_texture(engine().service<WebClient>(), url.get(), download_);
  errorString.set(download_.error);
  if (!download_.error.empty()) {
    // The event goes before the finish: finishing first would let "FINISHED" take the graph out
    // of the state, and the error would reach no one.
    fire(isError);
    finish();
    download_ = TextureDownload{};
    co_return;
  }
  Texture2DPtr texture = download_.texture;
  co_await next_frame();

  if (texture) {
    storeSprite.set(AssetPtr(Sprite::whole(texture, Vec2{0, 0})));
    errorString.set(download_.error);
  } else {
    errorString.set(std::string("Data is not a Texture"));
  }
  if (errorString.get().empty())
    fire(isDone);
  else
    fire(isError);
  finish();
  download_ = TextureDownload{};
}

}  // namespace gr
