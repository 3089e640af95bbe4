/*
 * Turns the encoded picture held by a creatThumb component into a texture parameter, in one
 * routine spread over two frame waits.
 */
#include "media/getThumbnailGif.h"

#include <stdexcept>

#include "media/creatThumb.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ResourceFolders.h"
#include "platform/render/Texture2D.h"

namespace gr {

void getThumbnailGif::reset() {
  input_url = ObjectRef{};
  thumbnail_out = AssetPtr{};
}

void getThumbnailGif::on_enter() { start_routine(decode_picture()); }

Routine getThumbnailGif::decode_picture() {
  GameObject* holder = ObjectHandle(input_url.get()).get();
  creatThumb* thumbs = holder ? holder->get_component<creatThumb>() : nullptr;
  if (!thumbs) throw std::runtime_error("inputUrl names no object with a creatThumb");
  if (!thumbs->gif_picture) throw std::runtime_error("the creatThumb on '" + holder->name() + "' has no myByteConvert picture");
  // The bytes are copied before the first wait, so the routine no longer depends on the holder or
  // its creatThumb, either of which may be gone a frame later.
  const std::string bytes = thumbs->gif_picture->bytes;
  co_await next_frame();

  auto texture = Texture2D::create(1, 1);
  (void)texture->load_image({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "the GIF thumbnail");
  co_await next_frame();

  thumbnail_out.set(AssetPtr(texture));
}

}  // namespace gr
