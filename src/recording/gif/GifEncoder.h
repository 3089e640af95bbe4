#pragma once
// Writes RGBA frames into an animated GIF89a file: each frame gets its own 128-colour palette from
// NeuQuant and LZW-compressed indices; the first frame's palette is the global colour table, later
// frames carry a local one. Every frame has the same delay; a looping block is written when the
// repeat count is 0 or more.
//
// Lifecycle: `start` (file or stream) → `add_frame` for each frame → `finish`, after which the
// encoder is ready for another file (the size stays fixed). Refusals raise errors: std::invalid_argument
// for a missing or malformed argument, std::logic_error for a call in the wrong state, GifIoError when
// the output fails.
//
// Dangers: a stream given to `start` must outlive `finish` and is not closed by the encoder. Every
// frame must have the size of the first (or of `set_size`); a frame of another size is refused, as
// is a frame whose pixel count does not match its size. `finish` reports an output error as a failed
// Result: the file is then incomplete and must not be treated as a result.
//
// Speed: `add_frame` is `encode_image` (pure; safe on any thread) followed by `write_frame` (in display
// order, one writer). The fast path (vector contest while learning, memoised nearest-colour search,
// run shortcut in LZW) writes the same bytes as the plain one; `set_path(Path::Reference)` selects
// the plain one, as published, to check that. `Path::Best` trades time for palettes that serve the
// frame's pixels better (BestPalette: NeuQuant refined by k-means, nearest colours by squared
// distance); it writes other bytes, the same on any thread.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/Result.h"
#include "recording/gif/EncodeBuffers.h"
#include "recording/gif/EncodedFrame.h"
#include "recording/gif/GifFrame.h"
#include "recording/gif/NeuQuant.h"

namespace gr {

class GifEncoder {
 public:
  // Fast: NeuQuant's palettes with the per-processor kernels; Reference: the same bytes the plain
  // way, as published, to check them; Best: palettes chosen for quality (BestPalette), other bytes.
  enum class Path { Fast, Reference, Best };

  // Repeat -1 (no looping block), quality 10.
  GifEncoder();
  // `repeat` ≥ 0 is the loop count (0 = forever); a negative one writes no looping block.
  // `quality`: NeuQuant sampling factor, clamped to 1..100 (1 = best palette, slowest).
  GifEncoder(int repeat, int quality);
  ~GifEncoder();
  GifEncoder(GifEncoder&&) noexcept;
  GifEncoder& operator=(GifEncoder&&) noexcept;

  // Delay of every frame: `ms` / 10 hundredths of a second to the nearest integer, halves to the
  // even neighbour (125 ms gives 12). Refused outside 0..655354 ms.
  void set_delay(int ms);
  // Delay 100 / `fps` hundredths to the nearest integer; nothing when `fps` ≤ 0.
  void set_frame_rate(float fps);
  // Fixes the image size (1..65535 each) instead of taking it from the first frame.
  void set_size(int w, int h);
  void set_path(Path path) { path_ = path; }

  // Opens (creates or truncates) `file` for writing; the encoder closes it in `finish`.
  void start(const std::filesystem::path& file);
  // Writes to `stream`, which the caller keeps alive and closes.
  void start(std::ostream* stream);
  void add_frame(const GifFrame* frame);
  void add_frame(const GifFrame& frame) { add_frame(&frame); }
  // Writes the trailer, flushes, closes the file it opened and resets for a new file. Fails with
  // the output error's message when the output failed.
  Result<void> finish();
  // Drops the current output without finishing it (closing a file the encoder opened) and resets
  // for a new file. For a caller that gives up after an output error.
  void abandon();

  // Quantises and compresses one frame; depends on nothing but its arguments. `buffers` is working
  // memory that a thread may keep for its next frame.
  static EncodedFrame encode_image(const GifFrame& frame, int sample_interval, Path path,
                                  EncodeBuffers& buffers);
  static EncodedFrame encode_image(const GifFrame& frame, int sample_interval,
                                  Path path = Path::Fast);
  // The two halves of `encode_image`, for callers that run them on different threads. `quantise`
  // checks the frame, learns its palette and writes Width × Height palette indices (top row first)
  // to `indices`; `compress` turns `count` such indices into the frame's LZW image data. Both are
  // pure: the same arguments give the same bytes on any thread.
  static NeuQuant::ColourMap quantise(const GifFrame& frame, int sample_interval, Path path,
                                      EncodeBuffers& buffers, std::uint8_t* indices);
  static std::vector<std::uint8_t> compress(const std::uint8_t* indices, std::size_t count, Path path,
                                            EncodeBuffers& buffers);
  // Writes an encoded frame (with the screen descriptor, global table and looping block first
  // when it is the first frame).
  void write_frame(const EncodedFrame& frame);

  int repeat() const { return repeat_; }
  int frame_delay() const { return frame_delay_; }
  int sample_interval() const { return sample_interval_; }
  Path path() const { return path_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool started() const { return has_started_; }

 private:
  void write_bytes(const std::uint8_t* bytes, std::size_t count);
  void write_bytes(const std::vector<std::uint8_t>& bytes) { write_bytes(bytes.data(), bytes.size()); }
  void reset();

  int width_ = 0;
  int height_ = 0;
  int repeat_ = -1;
  int frame_delay_ = 0;
  bool has_started_ = false;
  std::ostream* file_stream_ = nullptr;
  std::unique_ptr<std::ofstream> owned_file_;  // set when the encoder opened the file itself
  int color_depth_ = 0;
  NeuQuant::ColourMap color_tab_{};  // palette of the last frame written
  int palette_size_ = 7;
  int disposal_code_ = -1;  // not written: the control block always says "no disposal method"
  bool should_close_stream_ = false;
  bool is_first_frame_ = true;
  bool is_size_set_ = false;
  int sample_interval_ = 10;
  Path path_ = Path::Fast;
  EncodeBuffers buffers_;  // working memory of add_frame: the pixels and indices of a frame
};

}  // namespace gr
