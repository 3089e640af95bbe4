/*
 * Turns frames into a GIF89a byte stream in two stages: palette learning and LZW compression,
 * which touch no encoder state, then writing, which does. `start` sends the signature, the first
 * written frame brings the screen descriptor and global table with it, and `finish` sends the
 * trailer. The writing calls share the stream, the image size and the first-frame flag, so they
 * must run one at a time. Output failures travel as GifIoError, which `finish` turns into a failed
 * Result.
 */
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

// Low byte first, as GIF stores its 16-bit fields: 640 (0x0280) goes out as 80 02.
void put16(std::vector<std::uint8_t>& out, int value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put_string(std::vector<std::uint8_t>& out, const char* text) {
  while (*text) out.push_back(static_cast<std::uint8_t>(*text++));
}

// A colour table of 256 entries: the 128 colours, then black for the entries no index uses.
void put_palette(std::vector<std::uint8_t>& out, const NeuQuant::ColourMap& palette) {
  out.insert(out.end(), palette.begin(), palette.end());
  // The 384 palette bytes are followed by 384 zeros, giving the 768 bytes that a size field of 7
  // announces.
  out.insert(out.end(), 3 * 256 - palette.size(), 0);
}

// The stream does not say why it failed; errno holds the reason of the system call that did.
std::string reason() {
  // Callers clear errno before the operation, so zero means that it left no cause, and an older
  // failure is not blamed.
  const int error = errno;
  return error != 0 ? std::generic_category().message(error) : std::string("unknown error");
}

// The number of pixels of a frame that can be encoded; refuses a size outside 1..65535 and a frame
// whose colours do not fill its size.
std::size_t checked_pixel_count(const GifFrame& frame) {
  if (frame.width < 1 || frame.width > kMaxSide || frame.height < 1 || frame.height > kMaxSide)
    throw std::invalid_argument("Can't add a frame of " + std::to_string(frame.width) + " x " +
                                std::to_string(frame.height) +
                                " pixels; width and height must be 1 to 65535.");
  const std::size_t width = static_cast<std::size_t>(frame.width);
  const std::size_t height = static_cast<std::size_t>(frame.height);
  // Multiplied as size_t because 65535 × 65535 = 4,294,836,225 is more than a 32-bit int holds.
  const std::size_t count = width * height;
  if (frame.pixels.size() != count)
    throw std::invalid_argument("The frame says " + std::to_string(frame.width) + " x " +
                                std::to_string(frame.height) + " pixels but holds " +
                                std::to_string(frame.pixels.size()) + " colours.");
  return count;
}

}  // namespace

GifEncoder::GifEncoder() = default;

GifEncoder::GifEncoder(int repeat, int quality) {
  // A negative count keeps the default of -1, for which `write_frame` leaves the looping block
  // out.
  if (repeat >= 0) repeat_ = repeat;
  sample_interval_ = std::clamp(quality, 1, 100);
}

GifEncoder::~GifEncoder() = default;
GifEncoder::GifEncoder(GifEncoder&&) noexcept = default;
GifEncoder& GifEncoder::operator=(GifEncoder&&) noexcept = default;

void GifEncoder::set_delay(int ms) {
  // The rounded value is what has to fit: 655354 ms rounds to 65535, but 655355 ms lies halfway
  // and goes to the even 65536, which is refused.
  if (ms < 0 || round_half_even(ms / 10.0) > kMaxDelay)
    throw std::invalid_argument("A frame delay of " + std::to_string(ms) +
                                " ms does not fit a GIF; use 0 to 655354 ms.");
  frame_delay_ = static_cast<int>(round_half_even(ms / 10.0));
}

void GifEncoder::set_frame_rate(float fps) {
  // The negated test turns away NaN as well as zero and negatives; the delay then stays as it was.
  if (!(fps > 0.0f)) return;
  const long long delay = round_half_even(100.0f / fps);
  if (delay > kMaxDelay)
    throw std::invalid_argument("A frame rate of " + std::to_string(fps) +
                                " gives a delay that does not fit a GIF; use at least 0.0016 fps.");
  frame_delay_ = static_cast<int>(delay);
}

void GifEncoder::set_size(int w, int h) {
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide)
    throw std::invalid_argument("A gif of " + std::to_string(w) + " x " + std::to_string(h) +
                                " pixels is not possible; width and height must be 1 to 65535.");
  // Between `start` and the first frame a change is still possible, since only the signature has
  // been written by then.
  if (has_started_ && !is_first_frame_)
    throw std::logic_error("Can't change the size of a gif after its first frame.");
  width_ = w;
  height_ = h;
  is_size_set_ = true;
}

void GifEncoder::start(const std::filesystem::path& file) {
  // Tested before the open, which would truncate the file even though the call is refused.
  if (has_started_) throw std::logic_error("Call Finish() before starting another gif.");
  auto owned = std::make_unique<std::ofstream>();
  errno = 0;
  owned->open(file, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!owned->is_open())
    throw GifIoError("Could not open " + file.string() + " for writing: " + reason());
  // This overload clears `should_close_stream_`, so ownership is recorded after it. If the
  // signature can't be written, `owned` closes the file on the way out.
  start(owned.get());
  owned_file_ = std::move(owned);
  should_close_stream_ = true;
}

void GifEncoder::start(std::ostream* stream) {
  if (stream == nullptr) throw std::invalid_argument("Stream is null.");
  if (has_started_) throw std::logic_error("Call Finish() before starting another gif.");
  file_stream_ = stream;
  should_close_stream_ = false;
  std::vector<std::uint8_t> header;
  put_string(header, "GIF89a");
  try {
    write_bytes(header);
  } catch (...) {
    // The file overload destroys its stream when this throws, so no pointer to it may stay behind.
    file_stream_ = nullptr;
    throw;
  }
  has_started_ = true;
}

void GifEncoder::add_frame(const GifFrame* frame) {
  if (frame == nullptr) throw std::invalid_argument("Can't add a null frame to the gif.");
  if (!has_started_) throw std::logic_error("Call start() before adding frames to the gif.");
  // Encoding comes first, so a malformed frame is refused before any of its bytes reach the
  // stream.
  write_frame(encode_image(*frame, sample_interval_, path_, buffers_));
}

EncodedFrame GifEncoder::encode_image(const GifFrame& frame, int sample_interval, Path path) {
  EncodeBuffers buffers;
  return encode_image(frame, sample_interval, path, buffers);
}

EncodedFrame GifEncoder::encode_image(const GifFrame& frame, int sample_interval, Path path,
                                     EncodeBuffers& buffers) {
  // Checked here although `quantise` checks again: the count sizes the buffer that `quantise`
  // fills through a bare pointer.
  const std::size_t count = checked_pixel_count(frame);
  std::vector<std::uint8_t>& indexed = buffers.indexed;
  indexed.resize(count);
  EncodedFrame encoded;
  encoded.palette = quantise(frame, sample_interval, path, buffers, indexed.data());
  encoded.width = frame.width;
  encoded.height = frame.height;
  encoded.image_data = compress(indexed.data(), count, path, buffers);
  return encoded;
}

NeuQuant::ColourMap GifEncoder::quantise(const GifFrame& frame, int sample_interval, Path path,
                                         EncodeBuffers& buffers, std::uint8_t* indexed) {
  const std::size_t count = checked_pixel_count(frame);
  const std::size_t width = static_cast<std::size_t>(frame.width);
  const std::size_t height = static_cast<std::size_t>(frame.height);
  // Clamped here too, since a caller of the static functions has not been through the constructor.
  const int sample = std::clamp(sample_interval, 1, 100);

  if (path == Path::Reference) {
    // As the steps are written: RGB bytes top row first (the frame's rows are stored bottom-up,
    // alpha is dropped), learn one neuron at a time, search each pixel.
    std::vector<std::uint8_t>& pixels = buffers.pixels;
    pixels.resize(count * 3);
    std::uint8_t* out = pixels.data();
    // The test comes before the decrement, so the unsigned counter stops after row 0 instead of
    // wrapping. A height of 3 visits the stored rows 2, 1, 0.
    for (std::size_t row = height; row-- > 0;) {
      const Color32* in = frame.pixels.data() + row * width;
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
  if (path == Path::Best) return BestPalette::quantise(frame, sample, buffers.best, indexed);
  // The same picture read in place, a vector of neurons at a time, each colour searched once.
  NeuQuant quantiser(frame, sample, NeuQuant::Contest::Vector);
  // Learning has to come before mapping, which looks up the colours learned here.
  const NeuQuant::ColourMap palette = quantiser.process();
  quantiser.map_frame(frame, indexed, buffers.memo);
  return palette;
}

std::vector<std::uint8_t> GifEncoder::compress(const std::uint8_t* indexed, std::size_t count,
                                               Path path, EncodeBuffers& buffers) {
  // The compressor writes into room for the worst case; the frame keeps only what was written.
  const std::size_t room = LzwEncoder::max_encoded_size(count);
  // The buffer only grows, so smaller frames reuse it. A 640 × 360 frame asks for 347,313 bytes.
  if (buffers.compressed_size < room) {
    buffers.compressed.reset(new std::uint8_t[room]);
    // Noted after the allocation: if that throws, the old buffer and its size still agree.
    buffers.compressed_size = room;
  }
  // Depth 8 matches the 256-entry tables written with the frame, although only 128 colours are
  // used.
  const std::size_t size =
      LzwEncoder(indexed, count, 8,
                 path == Path::Reference ? LzwEncoder::Mode::Plain : LzwEncoder::Mode::Runs)
          .encode(buffers.compressed.get());
  return {buffers.compressed.get(), buffers.compressed.get() + size};
}

void GifEncoder::write_frame(const EncodedFrame& frame) {
  if (!has_started_) throw std::logic_error("Call start() before adding frames to the gif.");
  // Without `set_size` the first frame written fixes the size; `reset` leaves it alone, so it
  // holds for later files too.
  if (!is_size_set_) {
    width_ = frame.width;
    height_ = frame.height;
    is_size_set_ = true;
  } else if (frame.width != width_ || frame.height != height_) {
    // Refused before anything is written, so the stream is still whole and other frames can
    // follow.
    throw std::invalid_argument("Can't add a frame of " + std::to_string(frame.width) + " x " +
                                std::to_string(frame.height) + " pixels to a gif of " +
                                std::to_string(width_) + " x " + std::to_string(height_) +
                                "; every frame must have the size of the first.");
  }
  color_tab_ = frame.palette;
  color_depth_ = 8;
  palette_size_ = 7;

  std::vector<std::uint8_t> out;
  // Holds only the blocks around the image data, at most 812 bytes for a first frame, so it never
  // has to grow.
  out.reserve(2 * 768 + 64);
  if (is_first_frame_) {
    // Logical screen descriptor: global table of 2^(7+1) entries, 8-bit colour resolution.
    put16(out, width_);
    put16(out, height_);
    // 0x80 announces the global table, 0x70 means 7 + 1 bits per primary colour, and 0x00 an
    // unsorted table; with size 7 the byte is 0xF7.
    out.push_back(static_cast<std::uint8_t>(0x80 | 0x70 | 0x00 | palette_size_));
    out.push_back(0);  // background colour index
    out.push_back(0);  // pixel aspect ratio
    put_palette(out, color_tab_);
    if (repeat_ >= 0) {
      // The application extension that players read as the loop count: 0x0B is the length of the
      // name, 0x03 that of the data (a 1 and the 16-bit count), and the zero ends the block.
      out.insert(out.end(), {0x21, 0xFF, 0x0B});
      put_string(out, "NETSCAPE2.0");
      out.insert(out.end(), {0x03, 0x01});
      put16(out, repeat_);
      out.push_back(0);
    }
  }
  // Graphic control extension: no disposal method, no user input, no transparency.
  out.insert(out.end(), {0x21, 0xF9, 0x04, 0x00});
  // Read for each frame, so a delay set between two frames counts from the next one on.
  put16(out, frame_delay_);
  out.push_back(0);  // transparent colour index
  out.push_back(0);  // block terminator
  // Image descriptor: the first frame uses the global table, later ones a local table.
  out.push_back(0x2C);
  // Left and top offsets are zero because every image covers the whole screen.
  put16(out, 0);
  put16(out, 0);
  put16(out, width_);
  put16(out, height_);
  // Later frames get 0x87. This flag and the table on the next line must agree, or a decoder would
  // take palette bytes for image data.
  out.push_back(is_first_frame_ ? 0x00 : static_cast<std::uint8_t>(0x80 | palette_size_));
  if (!is_first_frame_) put_palette(out, color_tab_);
  write_bytes(out);
  write_bytes(frame.image_data);
  // Reached only when both writes went through. After a failed one the stream may hold part of a
  // frame, and `abandon` is the way to give it up.
  is_first_frame_ = false;
}

Result<void> GifEncoder::finish() {
  if (!has_started_) throw std::logic_error("Can't finish a non-started gif.");
  // Cleared before any output, so a second `finish` is refused even when this one fails.
  has_started_ = false;
  Result<void> finished;
  try {
    write_bytes({0x3B});
    errno = 0;
    // Stream output is buffered, so a full disk may show only at the flush or the close; both are
    // checked for that reason.
    file_stream_->flush();
    if (!*file_stream_) throw GifIoError("Could not flush the gif: " + reason());
    if (should_close_stream_ && owned_file_) {
      errno = 0;
      // Closed explicitly because the destructor of an ofstream would hide a failure.
      owned_file_->close();
      if (!*owned_file_) throw GifIoError("Could not close the gif: " + reason());
    }
  } catch (const GifIoError& e) {
    // Kept as a value so that the reset below still runs and the file is let go.
    finished = Error{e.what()};
  }
  reset();
  return finished;
}

// What was written so far stays in the file; nothing here deletes it.
void GifEncoder::abandon() {
  has_started_ = false;
  reset();
}

// Size, delay, repeat count and path survive, so the next file starts with the same settings.
void GifEncoder::reset() {
  file_stream_ = nullptr;
  owned_file_.reset();  // closes a file that is still open
  should_close_stream_ = false;
  color_tab_ = {};
  is_first_frame_ = true;
}

void GifEncoder::write_bytes(const std::uint8_t* bytes, std::size_t count) {
  errno = 0;
  file_stream_->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
  // A failed stream stays failed until its state is cleared, so later writes throw too, often with
  // no system reason left; the first message is the useful one.
  if (!*file_stream_) throw GifIoError("Could not write the gif: " + reason());
}

}  // namespace gr
