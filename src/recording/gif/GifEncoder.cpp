#include "recording/gif/GifEncoder.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "recording/gif/FrameDelay.h"
#include "recording/gif/GifIoError.h"
#include "recording/gif/LzwEncoder.h"

namespace gr {
namespace {

constexpr int kMaxSide = 65535;
constexpr int kMaxDelay = 65535;  // hundredths of a second: the field is 16 bits

void Put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void PutString(std::vector<std::uint8_t>& out, const char* text) {
  while (*text) out.push_back(static_cast<std::uint8_t>(*text++));
}

// A colour table of 256 entries: the 128 colours, then black for the entries no index uses.
void PutPalette(std::vector<std::uint8_t>& out, const NeuQuant::ColourMap& palette) {
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), 3 * 256 - palette.size(), 0);
}

// The stream does not say why it failed; errno holds the reason of the system call that did.
std::string Reason() {
  const int error = errno;
  return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

// The number of pixels of a frame that can be encoded; refuses a size outside 1..65535 and a frame
// whose colours do not fill its size.
std::size_t CheckedPixelCount(const GifFrame& frame) {
  if (frame.Width < 1 || frame.Width > kMaxSide || frame.Height < 1 || frame.Height > kMaxSide)
    throw std::invalid_argument("Can't add a frame of " + std::to_string(frame.Width) + " x " +
                                std::to_string(frame.Height) +
                                " pixels; width and height must be 1 to 65535.");
  const std::size_t width = static_cast<std::size_t>(frame.Width);
  const std::size_t height = static_cast<std::size_t>(frame.Height);
  const std::size_t count = width * height;
  if (frame.Data.size() != count)
    throw std::invalid_argument("The frame says " + std::to_string(frame.Width) + " x " +
                                std::to_string(frame.Height) + " pixels but holds " +
                                std::to_string(frame.Data.size()) + " colours.");
  return count;
}

}  // namespace

GifEncoder::GifEncoder() = default;

GifEncoder::GifEncoder(int repeat, int quality) {
  if (repeat >= 0) m_Repeat = repeat;
  m_SampleInterval = std::clamp(quality, 1, 100);
}

GifEncoder::~GifEncoder() = default;
GifEncoder::GifEncoder(GifEncoder&&) noexcept = default;
GifEncoder& GifEncoder::operator=(GifEncoder&&) noexcept = default;

void GifEncoder::SetDelay(int ms) {
  if (ms < 0 || RoundHalfEven(ms / 10.0) > kMaxDelay)
    throw std::invalid_argument("A frame delay of " + std::to_string(ms) +
                                " ms does not fit a GIF; use 0 to 655354 ms.");
  m_FrameDelay = static_cast<int>(RoundHalfEven(ms / 10.0));
}

void GifEncoder::SetFrameRate(float fps) {
  if (!(fps > 0.0f)) return;
  const long long delay = RoundHalfEven(100.0f / fps);
  if (delay > kMaxDelay)
    throw std::invalid_argument("A frame rate of " + std::to_string(fps) +
                                " gives a delay that does not fit a GIF; use at least 0.0016 fps.");
  m_FrameDelay = static_cast<int>(delay);
}

void GifEncoder::SetSize(int w, int h) {
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide)
    throw std::invalid_argument("A gif of " + std::to_string(w) + " x " + std::to_string(h) +
                                " pixels is not possible; width and height must be 1 to 65535.");
  if (m_HasStarted && !m_IsFirstFrame)
    throw std::logic_error("Can't change the size of a gif after its first frame.");
  m_Width = w;
  m_Height = h;
  m_IsSizeSet = true;
}

void GifEncoder::Start(const std::filesystem::path& file) {
  if (m_HasStarted) throw std::logic_error("Call Finish() before starting another gif.");
  auto owned = std::make_unique<std::ofstream>();
  errno = 0;
  owned->open(file, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!owned->is_open())
    throw GifIoError("Could not open " + file.string() + " for writing: " + Reason());
  Start(owned.get());
  m_OwnedFile = std::move(owned);
  m_ShouldCloseStream = true;
}

void GifEncoder::Start(std::ostream* stream) {
  if (stream == nullptr) throw std::invalid_argument("Stream is null.");
  if (m_HasStarted) throw std::logic_error("Call Finish() before starting another gif.");
  m_FileStream = stream;
  m_ShouldCloseStream = false;
  std::vector<std::uint8_t> header;
  PutString(header, "GIF89a");
  try {
    WriteBytes(header);
  } catch (...) {
    m_FileStream = nullptr;
    throw;
  }
  m_HasStarted = true;
}

void GifEncoder::AddFrame(const GifFrame* frame) {
  if (frame == nullptr) throw std::invalid_argument("Can't add a null frame to the gif.");
  if (!m_HasStarted) throw std::logic_error("Call Start() before adding frames to the gif.");
  WriteFrame(EncodeImage(*frame, m_SampleInterval, m_Path, m_Buffers));
}

EncodedFrame GifEncoder::EncodeImage(const GifFrame& frame, int sampleInterval, Path path) {
  EncodeBuffers buffers;
  return EncodeImage(frame, sampleInterval, path, buffers);
}

EncodedFrame GifEncoder::EncodeImage(const GifFrame& frame, int sampleInterval, Path path,
                                     EncodeBuffers& buffers) {
  const std::size_t count = CheckedPixelCount(frame);
  std::vector<std::uint8_t>& indexed = buffers.indexed;
  indexed.resize(count);
  EncodedFrame encoded;
  encoded.ColorTab = Quantise(frame, sampleInterval, path, buffers, indexed.data());
  encoded.Width = frame.Width;
  encoded.Height = frame.Height;
  encoded.ImageData = Compress(indexed.data(), count, path, buffers);
  return encoded;
}

NeuQuant::ColourMap GifEncoder::Quantise(const GifFrame& frame, int sampleInterval, Path path,
                                         EncodeBuffers& buffers, std::uint8_t* indexed) {
  const std::size_t count = CheckedPixelCount(frame);
  const std::size_t width = static_cast<std::size_t>(frame.Width);
  const std::size_t height = static_cast<std::size_t>(frame.Height);
  const int sample = std::clamp(sampleInterval, 1, 100);

  if (path == Path::Reference) {
    // As the steps are written: RGB bytes top row first (the frame's rows are stored bottom-up,
    // alpha is dropped), learn one neuron at a time, search each pixel.
    std::vector<std::uint8_t>& pixels = buffers.pixels;
    pixels.resize(count * 3);
    std::uint8_t* out = pixels.data();
    for (std::size_t row = height; row-- > 0;) {
      const Color32* in = frame.Data.data() + row * width;
      for (std::size_t x = 0; x < width; ++x, out += 3) {
        out[0] = in[x].r;
        out[1] = in[x].g;
        out[2] = in[x].b;
      }
    }
    NeuQuant quantiser(pixels.data(), pixels.size(), sample, NeuQuant::Contest::Plain);
    const NeuQuant::ColourMap palette = quantiser.process();
    for (std::size_t i = 0; i < count; ++i)
      indexed[i] = static_cast<std::uint8_t>(
          quantiser.map(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]));
    return palette;
  }
  // The same picture read in place, sixteen neurons at a time, each colour searched once.
  NeuQuant quantiser(frame, sample, NeuQuant::Contest::Vector);
  const NeuQuant::ColourMap palette = quantiser.process();
  quantiser.map_frame(frame, indexed, buffers.memo);
  return palette;
}

std::vector<std::uint8_t> GifEncoder::Compress(const std::uint8_t* indexed, std::size_t count,
                                               Path path, EncodeBuffers& buffers) {
  // The compressor writes into room for the worst case; the frame keeps only what was written.
  const std::size_t room = LzwEncoder::MaxEncodedSize(count);
  if (buffers.compressed_size < room) {
    buffers.compressed.reset(new std::uint8_t[room]);
    buffers.compressed_size = room;
  }
  const std::size_t size =
      LzwEncoder(indexed, count, 8,
                 path == Path::Reference ? LzwEncoder::Mode::Plain : LzwEncoder::Mode::Runs)
          .Encode(buffers.compressed.get());
  return {buffers.compressed.get(), buffers.compressed.get() + size};
}

void GifEncoder::WriteFrame(const EncodedFrame& frame) {
  if (!m_HasStarted) throw std::logic_error("Call Start() before adding frames to the gif.");
  if (!m_IsSizeSet) {
    m_Width = frame.Width;
    m_Height = frame.Height;
    m_IsSizeSet = true;
  } else if (frame.Width != m_Width || frame.Height != m_Height) {
    throw std::invalid_argument("Can't add a frame of " + std::to_string(frame.Width) + " x " +
                                std::to_string(frame.Height) + " pixels to a gif of " +
                                std::to_string(m_Width) + " x " + std::to_string(m_Height) +
                                "; every frame must have the size of the first.");
  }
  m_ColorTab = frame.ColorTab;
  m_ColorDepth = 8;
  m_PaletteSize = 7;

  std::vector<std::uint8_t> out;
  out.reserve(2 * 768 + 64);
  if (m_IsFirstFrame) {
    // Logical screen descriptor: global table of 2^(7+1) entries, 8-bit colour resolution.
    Put16(out, m_Width);
    Put16(out, m_Height);
    out.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | 0x00 | m_PaletteSize));
    out.push_back(0);  // background colour index
    out.push_back(0);  // pixel aspect ratio
    PutPalette(out, m_ColorTab);
    if (m_Repeat >= 0) {
      out.insert(out.end(), {0x21, 0xFF, 0x0B});
      PutString(out, "NETSCAPE2.0");
      out.insert(out.end(), {0x03, 0x01});
      Put16(out, m_Repeat);
      out.push_back(0);
    }
  }
  // Graphic control extension: no disposal method, no user input, no transparency.
  out.insert(out.end(), {0x21, 0xF9, 0x04, 0x00});
  Put16(out, m_FrameDelay);
  out.push_back(0);  // transparent colour index
  out.push_back(0);  // block terminator
  // Image descriptor: the first frame uses the global table, later ones a local table.
  out.push_back(0x2C);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, m_Width);
  Put16(out, m_Height);
  out.push_back(m_IsFirstFrame ? 0x00 : static_cast<std::uint8_t>(0x80 | m_PaletteSize));
  if (!m_IsFirstFrame) PutPalette(out, m_ColorTab);
  WriteBytes(out);
  WriteBytes(frame.ImageData);
  m_IsFirstFrame = false;
}

Result<void> GifEncoder::Finish() {
  if (!m_HasStarted) throw std::logic_error("Can't finish a non-started gif.");
  m_HasStarted = false;
  Result<void> finished;
  try {
    WriteBytes({0x3B});
    errno = 0;
    m_FileStream->flush();
    if (!*m_FileStream) throw GifIoError("Could not flush the gif: " + Reason());
    if (m_ShouldCloseStream && m_OwnedFile) {
      errno = 0;
      m_OwnedFile->close();
      if (!*m_OwnedFile) throw GifIoError("Could not close the gif: " + Reason());
    }
  } catch (const GifIoError& e) {
    finished = Error{e.what()};
  }
  Reset();
  return finished;
}

void GifEncoder::Abandon() {
  m_HasStarted = false;
  Reset();
}

void GifEncoder::Reset() {
  m_FileStream = nullptr;
  m_OwnedFile.reset();  // closes a file that is still open
  m_ShouldCloseStream = false;
  m_ColorTab = {};
  m_IsFirstFrame = true;
}

void GifEncoder::WriteBytes(const std::uint8_t* bytes, std::size_t count) {
  errno = 0;
  m_FileStream->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  if (!*m_FileStream) throw GifIoError("Could not write the gif: " + Reason());
}

}  // namespace gr
