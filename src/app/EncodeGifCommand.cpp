// `glyphreel encode-gif`: raw RGBA frames (as `ffmpeg -f rawvideo -pix_fmt rgba` writes them, top
// row first) into an animated GIF, with the same encoder, settings and delay rule as a canvas
// recording. The frame count is the input size divided by the frame size. OUTPUT `-` writes the
// GIF to stdout.
#include <charconv>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <istream>
#include <memory>
#include <sstream>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>

#include "app/Commands.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/RawInput.h"
#include "platform/engine/WorkerThread.h"
#include "recording/gif/FrameDelay.h"
#include "recording/gif/GifEncoder.h"
#include "recording/gif/Worker.h"

namespace gr::app {
namespace {

struct Options {
  int width = 0;
  int height = 0;
  int fps = 8;       // the canvas recording's settings
  int repeat = 0;
  int quality = 20;
  int threads = 0;   // 0: one per hardware thread
  bool best = false;  // palettes chosen for quality (BestPalette) instead of the recorder's
  std::string input;
  std::string output;
};

int ParseInt(const std::string& option, const std::string& text, int lo, int hi) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || value < lo || value > hi)
    throw UsageError(option + " takes a whole number from " + std::to_string(lo) + " to " +
                     std::to_string(hi) + ", not '" + text + "'");
  return value;
}

void ParseSize(const std::string& text, Options& o) {
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size takes WxH (e.g. 640x360), not '" + text + "'");
  o.width = ParseInt("--size width", text.substr(0, x), 1, 65535);
  o.height = ParseInt("--size height", text.substr(x + 1), 1, 65535);
}

Options Parse(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> positional;
  bool have_size = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--best") {
      o.best = true;
      continue;
    }
    std::string name = arg, value;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      value = args[++i];
    }
    if (name == "--size") {
      ParseSize(value, o);
      have_size = true;
    } else if (name == "--fps") {
      o.fps = ParseInt(name, value, 1, 100);
    } else if (name == "--repeat") {
      o.repeat = ParseInt(name, value, -1, 65535);
    } else if (name == "--quality") {
      o.quality = ParseInt(name, value, 1, 100);
    } else if (name == "--threads") {
      o.threads = ParseInt(name, value, 1, 1024);
    } else {
      throw UsageError("unknown option " + name);
    }
  }
  if (!have_size) throw UsageError("--size WxH is required (the size of the input frames)");
  if (positional.size() != 2)
    throw UsageError("expected INPUT and OUTPUT, got " + std::to_string(positional.size()) +
                     " file argument(s)");
  o.input = positional[0];
  o.output = positional[1];
  return o;
}

std::string FrameShape(const Options& o) {
  return std::to_string(o.width) + "x" + std::to_string(o.height) + " RGBA frames (" +
         std::to_string(4ull * static_cast<unsigned>(o.width) * static_cast<unsigned>(o.height)) + " bytes each)";
}

// Reads whole frames, one at a time, into the frame it is given (the worker's ring reuses them);
// an input that stops inside a frame is refused, since its size would not be a whole number of
// frames. Rows are read straight into place (the encoder takes them bottom-up, as the engine reads
// textures back): from a file in one read a frame with no buffer between, since the reading
// thread's copying competes with the encoding threads for the processor; from standard input
// (std::cin, a pipe) a row at a time.
class FrameReader {
 public:
  FrameReader(RawInput file, const Options& o, std::string name)
      : file_(std::move(file)), o_(o), name_(std::move(name)) {}
  FrameReader(std::istream& in, const Options& o, std::string name) : in_(&in), o_(o), name_(std::move(name)) {}

  bool operator()(GifFrame& frame) {
    const std::size_t w = static_cast<std::size_t>(o_.width), h = static_cast<std::size_t>(o_.height);
    const std::size_t row_bytes = w * 4, frame_bytes = row_bytes * h;
    frame.width = o_.width;
    frame.height = o_.height;
    try {
      frame.pixels.resize(w * h);
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("Not enough memory for a " + std::to_string(o_.width) + "x" +
                               std::to_string(o_.height) + " frame; check --size");
    }
    const std::size_t got = in_ ? read_stream(frame, w, h) : read_file(frame, w, h);
    bytes_ += got;
    if (got == 0) {
      if (frames_ == 0)
        throw std::runtime_error(name_ + " holds no frame; give raw RGBA frames of " + std::to_string(o_.width) +
                                 "x" + std::to_string(o_.height));
      return false;
    }
    if (got < frame_bytes)
      throw std::runtime_error(name_ + " holds " + std::to_string(bytes_) + " bytes, which is not a whole number of " +
                               FrameShape(o_) + "; check --size");
    ++frames_;
    return true;
  }
  std::size_t frames() const { return frames_; }

 private:
  std::size_t read_file(GifFrame& frame, std::size_t w, std::size_t h) {
    rows_.resize(h);
    for (std::size_t y = 0; y < h; ++y) rows_[y] = {frame.pixels.data() + (h - 1 - y) * w, w * 4};
    const Result<std::size_t> read = file_->read(rows_);
    if (!read) throw std::runtime_error("Could not read " + name_ + ": " + read.error());
    return read.value();
  }
  std::size_t read_stream(GifFrame& frame, std::size_t w, std::size_t h) {
    std::size_t got = 0;
    for (std::size_t y = 0; y < h && *in_; ++y) {
      in_->read(reinterpret_cast<char*>(frame.pixels.data() + (h - 1 - y) * w), static_cast<std::streamsize>(w * 4));
      got += static_cast<std::size_t>(in_->gcount());
    }
    if (in_->bad()) throw std::runtime_error("Could not read " + name_);
    return got;
  }

  std::optional<RawInput> file_;
  std::istream* in_ = nullptr;
  const Options& o_;
  std::string name_;
  std::vector<RawInput::Piece> rows_;
  std::size_t frames_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace

int encode_gif_command(const std::vector<std::string>& args, CommandIo io) {
  const Options o = Parse(args);
  const bool to_stdout = o.output == "-";
  // Checked before any reading or encoding: a folder on either side would only fail at the end
  // (reading one gives no reason; the GIF would be encoded whole and then not moved into place).
  std::error_code folder_check;
  if (o.input != "-" && std::filesystem::is_directory(o.input, folder_check))
    throw std::runtime_error(o.input + " is a folder; give a file of raw RGBA frames, or - for stdin");
  if (!to_stdout && std::filesystem::is_directory(o.output, folder_check))
    throw std::runtime_error(o.output + " is a folder; give the GIF's file name");

  const auto frame_bytes = 4ull * static_cast<unsigned>(o.width) * static_cast<unsigned>(o.height);
  std::size_t expected_frames = 0;
  std::shared_ptr<FrameReader> reader;
  if (o.input == "-") {
    reader = std::make_shared<FrameReader>(std::cin, o, "standard input");
  } else {
    // A regular file only: a pipe is read from stdin (-), a device such as /dev/zero never ends.
    const Result<std::uint64_t> size = regular_file_size(o.input, "file of raw RGBA frames");
    if (!size) throw std::runtime_error(size.error() + "; give a file of raw RGBA frames, or - for stdin");
    // A file's size tells at once whether it holds whole frames, before anything is read.
    if (size.value() % frame_bytes != 0)
      throw std::runtime_error(o.input + " holds " + std::to_string(size.value()) +
                               " bytes, which is not a whole number of " + FrameShape(o) + "; check --size");
    expected_frames = static_cast<std::size_t>(size.value() / frame_bytes);
    Result<RawInput> opened = RawInput::open(o.input);
    if (!opened) throw std::runtime_error(opened.error());
    reader = std::make_shared<FrameReader>(std::move(opened).value(), o, o.input);
  }

  GifEncoder encoder(o.repeat, o.quality);
  encoder.set_delay(recorder_frame_delay_ms(o.fps));
  if (o.best) encoder.set_path(GifEncoder::Path::Best);
  const int delay = encoder.frame_delay();
  const int threads =
      o.threads > 0 ? o.threads : static_cast<int>(WorkerThread::hardware_threads());

  // The command is the foreground job here, so it does not lower its own priority.
  Worker worker(ThreadPriority::Normal);
  worker.set_encoder(std::move(encoder));
  // Frames are read while earlier ones are encoded, into a few reused frames: memory stays the same
  // whatever the input's length.
  worker.set_frame_source([reader](GifFrame& frame) { return (*reader)(frame); }, expected_frames);
  if (to_stdout) {
    worker.set_output_stream(&io.out, "standard output");
  } else {
    worker.set_file_path(o.output);
    worker.set_publish_mode(PublishMode::Replace);  // the user named the file: an older one is replaced
  }
  worker.set_thread_count(threads);
  const auto start = std::chrono::steady_clock::now();
  worker.start();
  worker.wait();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!worker.saved()) throw std::runtime_error("Could not save " + o.output + ": " + worker.error());

  const std::size_t count = reader->frames();
  std::ostringstream summary;
  summary << count << " frames of " << o.width << "x" << o.height << ", delay " << delay << "/100 s, "
          << threads << " thread(s): " << std::fixed << std::setprecision(3) << seconds << " s ("
          << std::setprecision(1) << (seconds > 0 ? static_cast<double>(count) / seconds : 0.0) << " frames/s)";
  if (to_stdout) {
    // Standard output holds the GIF: the summary goes to stderr.
    io.err << summary.str() << "\n";
    return kExitOk;
  }
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(o.output, ec);
  io.out << summary.str() << ", " << (ec ? 0 : bytes) << " bytes\n";
  io.out << o.output << "\n";
  return kExitOk;
}

}  // namespace gr::app
