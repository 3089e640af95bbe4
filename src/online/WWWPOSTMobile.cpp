/*
 * Sends a web request on entering a state, follows it frame by frame and hands the reply to graph
 * variables. Entering builds the request, the per-frame update waits for it to end, and a routine
 * then decodes the body in the background and stores the results. Two flags link these steps:
 * sent_ says that a request went out, and storing_ says that the routine has taken over, so the
 * update keeps its hands off. The same sorting of values decides both what goes into the form and
 * what is warned about beforehand.
 */
#include "online/WWWPOSTMobile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <span>

#include "platform/engine/BackgroundJob.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebForm.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/render/Texture2D.h"
#include "platform/video/SoundClip.h"

namespace gr {
namespace {

std::string number_text(float v) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// How a posted value travels: as a text field, as a PNG file field, or not at all.
enum class FormPart { Text, Picture, Left };

// Sorts a value by its kind. An asset that is null or no texture is left out. A scene object falls
// to the default and is sent as text, namely its name.
FormPart part_of(const Value& value) {
  switch (value.kind()) {
    case ValueKind::None:
    case ValueKind::Component:
      return FormPart::Left;
    case ValueKind::Asset: {
      const AssetPtr& asset = value.as_asset();
      if (asset && dynamic_cast<const Texture*>(asset.get())) return FormPart::Picture;
      return FormPart::Left;
    }
    default:
      return FormPart::Text;
  }
}

// Meant for values that part_of leaves out. A null asset fails the cast and is called "object", as
// are components and assets other than materials.
std::string unsupported_name(const Value& value) {
  if (value.kind() == ValueKind::None) return "unknown";
  if (value.kind() == ValueKind::Asset && dynamic_cast<const Material*>(value.as_asset().get())) return "material";
  return "object";
}

}  // namespace

void WWWPOSTMobile::reset() {
  url = std::string();
  post_keys = std::vector<std::string>();
  post_values = Value::Array();
  store_text = std::string();
  store_texture = AssetPtr();
  store_audio = AssetPtr();
  positional_audio = false;
  streamed_audio = false;
  audio_type = "unknown";
  error_text = std::string();
  progress = 0.0f;
  is_done = EventParam();
  is_error = EventParam();
}

// Goes through the values, not the keys, so a value without a matching key is reported too.
std::vector<std::string> WWWPOSTMobile::unsupported_values() const {
  std::vector<std::string> found;
  for (const Value& value : post_values.get())
    if (part_of(value) == FormPart::Left) found.push_back(unsupported_name(value) + " not supported");
  return found;
}

// A non-empty return value is the error text, given for an unknown sound format. Values the form
// cannot carry only cause warnings, because the request can still be sent without them.
std::string WWWPOSTMobile::check() const {
  if (!parse_sound_format(audio_type))
    return "audioType '" + audio_type + "' is not a sound format (unknown, aac, aiff, it, mod, mpeg, oggvorbis, "
           "s3m, wav, xm, xma, vag, audioqueue)";
  for (const std::string& line : unsupported_values()) Log::warning(describe() + ": " + line);
  return {};
}

std::string WWWPOSTMobile::text_form(const Value& value) {
  switch (value.kind()) {
    case ValueKind::Bool: return value.as_bool() ? "True" : "False";
    case ValueKind::Int: return std::to_string(value.as_int());
    // Vectors use the same number text, so a Vec2 of 1 and 0.5 becomes "(1, 0.5)".
    case ValueKind::Float: return number_text(value.as_float());
    case ValueKind::String: return value.as_string();
    case ValueKind::Vec2: {
      const Vec2 v = value.as_vec2();
      return "(" + number_text(v.x) + ", " + number_text(v.y) + ")";
    }
    case ValueKind::Vec3: {
      const Vec3 v = value.as_vec3();
      return "(" + number_text(v.x) + ", " + number_text(v.y) + ", " + number_text(v.z) + ")";
    }
    case ValueKind::Color: {
      const Color c = value.as_color();
      char buffer[96];
      // Colours have three fixed decimals, unlike the other numbers: opaque red is "RGBA(1.000,
      // 0.000, 0.000, 1.000)". A text too long for the buffer is cut, not overrun.
      std::snprintf(buffer, sizeof buffer, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
      return buffer;
    }
    case ValueKind::Object: {
      // The handle is looked up at sending time; an object that no longer exists is sent as
      // "null".
      GameObject* object = ObjectHandle(value.as_object()).get();
      return object ? object->name() : "null";
    }
    default: return value.to_string();
  }
}

void WWWPOSTMobile::on_enter() {
  // The state can be entered again, so what the last run left goes first; a storing_ still set
  // would make on_update return at once on every frame.
  sent_ = false;
  storing_ = false;
  request_ = WebRequest();
  if (url.get().empty()) {
    finish();
    return;
  }
  const std::vector<std::string> keys = post_keys.get();
  // The keys alone choose the method: without them a GET goes out, even if values are present.
  if (keys.empty()) {
    request_ = engine().service<WebClient>().send(HttpRequest::get(url.get()));
  } else {
    const Value::Array values = post_values.get();
    WebForm form;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Keys and values pair up by index. A key past the end of the values gets a default Value,
      // and values past the last key are ignored.
      const Value value = i < values.size() ? values[i] : Value();
      switch (part_of(value)) {
        case FormPart::Left: break;
        case FormPart::Picture: {
          const auto& texture = static_cast<const Texture&>(*value.as_asset());
          const Result<std::vector<std::uint8_t>> png = ImageCodec::encode_png(texture.pixels());
          if (!png) throw std::runtime_error(png.error());  // the error guard logs it; the action stops
          // The key also names the file: a texture under "shot" is sent as "shot.png".
          form.add_binary(keys[i], std::string(png.value().begin(), png.value().end()), keys[i] + ".png", "image/png");
          break;
        }
        case FormPart::Text: form.add_field(keys[i], text_form(value)); break;
      }
    }
    request_ = engine().service<WebClient>().send(HttpRequest::post(url.get(), form));
  }
  // Set last, so an exception while the form is built leaves it false.
  sent_ = true;
}

void WWWPOSTMobile::on_update() {
  // A finished action must not fire again, and once storing has begun the routine alone reports
  // the result; without the second test each further frame would start another routine.
  if (finished() || storing_) return;
  if (!sent_ || !request_.sent()) {
    error_text.set("WWW Object is Null!");
    fire(is_error);
    finish();
    return;
  }
  // Written on every watched frame, so an error text from an earlier run is cleared while the
  // request is going well.
  error_text.set(request_.error());
  if (!request_.error().empty()) {
    fire(is_error);
    finish();
    return;
  }
  // The transfer thread may have every byte before the reply is handed over: only a request that
  // is done counts as complete.
  const float received = request_.download_progress();
  // Held below 1 until the request is done, so a graph that waits for progress 1 does not react
  // before the reply is there.
  progress.set(request_.done() ? received : std::min(received, 0.999f));
  if (!request_.done() || received != 1.0f) return;
  // Set before the routine starts, so the next update already sees it.
  storing_ = true;
  start_routine(store_reply());
}

Routine WWWPOSTMobile::store_reply() {
  // Decoding the reply as a picture and a sound may take a while: a background job does it on a
  // copy of the reply, and the variables are set here, on the main thread, once it is done.
  const bool wants_sound = store_audio.is_bound();
  const SoundFormat format = parse_sound_format(audio_type).value_or(SoundFormat::Unknown);
  struct Decoded {
    Result<DecodedPicture> picture;
    // Empty when no sound was asked for, which keeps that case apart from a decoding that was
    // tried and failed.
    std::optional<Result<std::shared_ptr<SoundClip>>> sound;
  };
  // Everything the job needs is captured here, so it does not use the action's members from
  // another thread.
  auto decode = [body = request_.body(), wants_sound, format] {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    Decoded decoded{ImageCodec::decode(bytes, "the reply"), std::nullopt};
    if (wants_sound) decoded.sound = SoundClip::decode(bytes, format, "the reply");
    return decoded;
  };
  Decoded decoded = co_await background("web-reply", decode);

  store_text.set(request_.body());
  // Only a reply that is a picture becomes a texture; any other reply leaves the variable as it was.
  if (decoded.picture) store_texture.set(AssetPtr(Texture2D::from_bitmap(std::move(decoded.picture.value().bitmap))));
  if (decoded.sound) {
    if (Result<std::shared_ptr<SoundClip>>& clip = *decoded.sound; clip) {
      // Both settings are read now, after the decoding, so a change made while the job ran still
      // counts.
      clip.value()->positional = positional_audio.get();
      clip.value()->streamed = streamed_audio.get();
      store_audio.set(clip.value());
    } else {
      // A reply that is no sound only gives a warning: the text is stored all the same and the
      // event below does not depend on it.
      Log::warning(describe() + ": " + clip.error());
    }
  }
  error_text.set(request_.error());
  fire(request_.error().empty() ? is_done : is_error);
  finish();
}

}  // namespace gr
