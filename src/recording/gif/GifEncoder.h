#pragma once
// Writes RGBA frames into an animated GIF89a file: each frame gets its own 128-colour palette from
// NeuQuant and LZW-compressed indices; the first frame's palette is the global colour table, later
// frames carry a local one. Every frame has the same delay; a looping block is written when the
// repeat count is 0 or more.
//
// Lifecycle: `Start` (file or stream) → `AddFrame` for each frame → `Finish`, after which the
// encoder is ready for another file (the size stays fixed). Refusals raise errors: std::invalid_argument
// for a missing or malformed argument, std::logic_error for a call in the wrong state, GifIoError when
// the output fails.
//
// Dangers: a stream given to `Start` must outlive `Finish` and is not closed by the encoder. Every
// frame must have the size of the first (or of `SetSize`); a frame of another size is refused, as
// is a frame whose pixel count does not match its size. `Finish` reports an output error as a failed
// Result: the file is then incomplete and must not be treated as a result.
//
// Speed: `AddFrame` is `EncodeImage` (pure; safe on any thread) followed by `WriteFrame` (in display
// order, one writer). The fast path (vector contest while learning, memoised nearest-colour search,
// run shortcut in LZW) writes the same bytes as the plain one; `SetPath(Path::Reference)` selects
// the plain one, as published, to check that.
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
  enum class Path { Fast, Reference };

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
  void SetDelay(int ms);
  // Delay 100 / `fps` hundredths to the nearest integer; nothing when `fps` ≤ 0.
  void SetFrameRate(float fps);
  // Fixes the image size (1..65535 each) instead of taking it from the first frame.
  void SetSize(int w, int h);
  void SetPath(Path path) { m_Path = path; }

  // Opens (creates or truncates) `file` for writing; the encoder closes it in `Finish`.
  void Start(const std::filesystem::path& file);
  // Writes to `stream`, which the caller keeps alive and closes.
  void Start(std::ostream* stream);
  void AddFrame(const GifFrame* frame);
  void AddFrame(const GifFrame& frame) { AddFrame(&frame); }
  // Writes the trailer, flushes, closes the file it opened and resets for a new file. Fails with
  // the output error's message when the output failed.
  Result<void> Finish();
  // Drops the current output without finishing it (closing a file the encoder opened) and resets
  // for a new file. For a caller that gives up after an output error.
  void Abandon();

  // Quantises and compresses one frame; depends on nothing but its arguments. `buffers` is working
  // memory that a thread may keep for its next frame.
  static EncodedFrame EncodeImage(const GifFrame& frame, int sampleInterval, Path path,
                                  EncodeBuffers& buffers);
  static EncodedFrame EncodeImage(const GifFrame& frame, int sampleInterval,
                                  Path path = Path::Fast);
  // The two halves of `EncodeImage`, for callers that run them on different threads. `Quantise`
  // checks the frame, learns its palette and writes Width × Height palette indices (top row first)
  // to `indices`; `Compress` turns `count` such indices into the frame's LZW image data. Both are
  // pure: the same arguments give the same bytes on any thread.
  static NeuQuant::ColourMap Quantise(const GifFrame& frame, int sampleInterval, Path path,
                                      EncodeBuffers& buffers, std::uint8_t* indices);
  static std::vector<std::uint8_t> Compress(const std::uint8_t* indices, std::size_t count, Path path,
                                            EncodeBuffers& buffers);
  // Writes an encoded frame (with the screen descriptor, global table and looping block first
  // when it is the first frame).
  void WriteFrame(const EncodedFrame& frame);

  int Repeat() const { return m_Repeat; }
  int FrameDelay() const { return m_FrameDelay; }
  int SampleInterval() const { return m_SampleInterval; }
  Path GetPath() const { return m_Path; }
  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  bool HasStarted() const { return m_HasStarted; }

 private:
  void WriteBytes(const std::uint8_t* bytes, std::size_t count);
  void WriteBytes(const std::vector<std::uint8_t>& bytes) { WriteBytes(bytes.data(), bytes.size()); }
  void Reset();

  int m_Width = 0;
  int m_Height = 0;
  int m_Repeat = -1;
  int m_FrameDelay = 0;
  bool m_HasStarted = false;
  std::ostream* m_FileStream = nullptr;
  std::unique_ptr<std::ofstream> m_OwnedFile;  // set when the encoder opened the file itself
  int m_ColorDepth = 0;
  NeuQuant::ColourMap m_ColorTab{};  // palette of the last frame written
  int m_PaletteSize = 7;
  int m_DisposalCode = -1;  // not written: the control block always says "no disposal method"
  bool m_ShouldCloseStream = false;
  bool m_IsFirstFrame = true;
  bool m_IsSizeSet = false;
  int m_SampleInterval = 10;
  Path m_Path = Path::Fast;
  EncodeBuffers m_Buffers;  // working memory of AddFrame: the pixels and indices of a frame
};

}  // namespace gr
