#pragma once
// A sound decoded into memory: interleaved float samples in [-1, 1], with the flags a sound clip
// of the engine carries (positional, streamed). Decoded from the bytes of a web reply through
// FFmpeg's libraries.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"
#include "platform/engine/Value.h"

namespace gr {

// The container a sound comes in; Unknown lets the decoder find out from the bytes.
enum class SoundFormat { Unknown, Aac, Aiff, It, Mod, Mpeg, OggVorbis, S3m, Wav, Xm, Xma, Vag, AudioQueue };

// "unknown", "aac", "aiff", "it", "mod", "mpeg", "oggvorbis", "s3m", "wav", "xm", "xma", "vag",
// "audioqueue"; and back (nothing for another name).
std::string_view sound_format_name(SoundFormat format);
std::optional<SoundFormat> parse_sound_format(std::string_view name);

class SoundClip : public Asset {
 public:
  std::string_view asset_kind() const override { return "sound clip"; }

  int sample_rate = 0;
  int channels = 0;
  std::vector<float> samples;  // frames × channels, interleaved
  bool positional = false;     // played in 3D space
  bool streamed = false;       // played while it loads

  std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double seconds() const { return sample_rate ? static_cast<double>(frames()) / sample_rate : 0; }

  // The most samples a decoded sound keeps, counted over all its channels (seconds × rate ×
  // channels): 120 s of 48 kHz stereo, about 46 MB of floats; a 192 kHz 7.1 sound keeps 3.75 s.
  static constexpr std::size_t kMaxSamples = std::size_t{120} * 48000 * 2;

  // The first audio stream of `bytes`, read from memory only (no file or network protocol is ever
  // opened). Decoding stops once `max_samples` samples (all channels counted) are kept. Errors
  // name `what` and say what is wrong.
  static Result<std::shared_ptr<SoundClip>> decode(std::span<const std::uint8_t> bytes, SoundFormat format,
                                                   std::string_view what, std::size_t max_samples = kMaxSamples);
};

}  // namespace gr
