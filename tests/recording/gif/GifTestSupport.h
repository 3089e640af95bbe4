#pragma once
// Helpers of the GIF tests: small synthetic clips, the colours an encoder must have chosen
// (computed with the plain nearest-colour search), a plain one-thread encoding, and decoding a file
// with giflib and with FFmpeg's GIF decoder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "recording/gif/GifFrame.h"

namespace gr::test {

using Rgb = std::vector<std::uint8_t>;  // 3 bytes a pixel, top row first

// A frame from pixels given top row first (GifFrame keeps rows bottom-up).
GifFrame FrameFromTopDown(int width, int height, const std::vector<Color32>& top_down);
// A text-clip-like frame: a gradient with light blocks that move and fade with `t`.
GifFrame TextClipFrame(int width, int height, int t);
// Random colours (many distinct ones, to stress the colour memo).
GifFrame NoiseFrame(int width, int height, unsigned seed);
std::vector<GifFrame> TextClip(int width, int height, int frames);

// The colour every pixel must decode to: its nearest palette colour by the plain search.
Rgb ExpectedColours(const GifFrame& frame, int quality);

// The file a single-threaded encoder writes for these frames (plain search when `reference`).
std::vector<std::uint8_t> EncodePlain(const std::vector<GifFrame>& frames, int repeat, int quality,
                                      int delay_ms, bool reference);

struct DecodedGif {
  int width = 0;
  int height = 0;
  int loop_count = -1;  // -1: no looping block
  std::vector<int> delays;  // hundredths of a second, one per frame
  std::vector<Rgb> frames;
};
DecodedGif DecodeWithGiflib(const std::filesystem::path& file);
// FFmpeg's decoder, as RGB frames.
std::vector<Rgb> DecodeWithFfmpeg(const std::filesystem::path& file);

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

// A fresh empty folder under the system's temporary folder, removed when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace gr::test
