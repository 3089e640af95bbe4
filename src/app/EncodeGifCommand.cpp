// `glyphreel encode-gif`: raw RGBA frames (as `ffmpeg -f rawvideo -pix_fmt rgba` writes them, top
// row first) into an animated GIF, with the same encoder, settings and delay rule as a canvas
// recording. The frame count is the input size divided by the frame size.
#include <cerrno>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <new>
#include <ostream>
#include <system_error>

#include "app/Commands.h"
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

// Reads whole frames until the input ends; an input that stops inside a frame is refused, since
// its size would not be a whole number of frames. Rows are read straight into place: the encoder
// takes them bottom-up, as the engine reads textures back.
std::vector<GifFrame> ReadFrames(std::istream& in, const Options& o, const std::string& name) {
  const std::size_t w = static_cast<std::size_t>(o.width), h = static_cast<std::size_t>(o.height);
  const std::size_t row_bytes = w * 4, frame_bytes = row_bytes * h;
  std::vector<GifFrame> frames;
  std::size_t total = 0;
  for (;;) {
    GifFrame frame{o.width, o.height, {}};
    try {
      frame.Data.resize(w * h);
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("Not enough memory for " + std::to_string(frames.size() + 1) + " " +
                               std::to_string(o.width) + "x" + std::to_string(o.height) +
                               " frames; check --size or give fewer frames");
    }
    std::size_t got = 0;
    for (std::size_t y = 0; y < h && in; ++y) {
      in.read(reinterpret_cast<char*>(frame.Data.data() + (h - 1 - y) * w),
              static_cast<std::streamsize>(row_bytes));
      got += static_cast<std::size_t>(in.gcount());
    }
    total += got;
    if (got == 0) break;
    if (got < frame_bytes)
      throw std::runtime_error(name + " holds " + std::to_string(total) +
                               " bytes, which is not a whole number of " + std::to_string(o.width) +
                               "x" + std::to_string(o.height) + " RGBA frames (" +
                               std::to_string(frame_bytes) + " bytes each); check --size");
    frames.push_back(std::move(frame));
  }
  if (in.bad()) throw std::runtime_error("Could not read " + name);
  if (frames.empty())
    throw std::runtime_error(name + " holds no frame; give raw RGBA frames of " +
                             std::to_string(o.width) + "x" + std::to_string(o.height));
  return frames;
}

}  // namespace

int encode_gif_command(const std::vector<std::string>& args, CommandIo io) {
  const Options o = Parse(args);
  // Checked before any reading or encoding: a folder on either side would only fail at the end
  // (reading one gives no reason; the GIF would be encoded whole and then not moved into place).
  std::error_code folder_check;
  if (o.input != "-" && std::filesystem::is_directory(o.input, folder_check))
    throw std::runtime_error(o.input + " is a folder; give a file of raw RGBA frames, or - for stdin");
  if (std::filesystem::is_directory(o.output, folder_check))
    throw std::runtime_error(o.output + " is a folder; give the GIF's file name");

  std::vector<GifFrame> frames;
  if (o.input == "-") {
    frames = ReadFrames(std::cin, o, "standard input");
  } else {
    std::ifstream file(o.input, std::ios::binary);
    if (!file) {
      std::error_code ec(errno, std::generic_category());
      throw std::runtime_error("Could not open " + o.input + ": " + ec.message());
    }
    // A file's size tells at once whether it holds whole frames, before anything is read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(o.input, ec);
    const auto frame_bytes = 4ull * static_cast<unsigned>(o.width) * static_cast<unsigned>(o.height);
    if (!ec && size % frame_bytes != 0)
      throw std::runtime_error(o.input + " holds " + std::to_string(size) +
                               " bytes, which is not a whole number of " + std::to_string(o.width) +
                               "x" + std::to_string(o.height) + " RGBA frames (" +
                               std::to_string(frame_bytes) + " bytes each); check --size");
    frames = ReadFrames(file, o, o.input);
  }
  const std::size_t count = frames.size();

  GifEncoder encoder(o.repeat, o.quality);
  encoder.SetDelay(RecorderFrameDelayMs(o.fps));
  const int delay = encoder.FrameDelay();
  const int threads =
      o.threads > 0 ? o.threads : static_cast<int>(WorkerThread::hardware_threads());

  // The command is the foreground job here, so it does not lower its own priority.
  Worker worker(ThreadPriority::Normal);
  worker.SetEncoder(std::move(encoder));
  worker.SetFrames(std::move(frames));
  worker.SetFilePath(o.output);
  worker.SetPublishMode(PublishMode::Replace);  // the user named the file: an older one is replaced
  worker.SetThreadCount(threads);
  const auto start = std::chrono::steady_clock::now();
  worker.Start();
  worker.Wait();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!worker.Saved()) throw std::runtime_error("Could not save " + o.output + ": " + worker.Error());

  std::error_code ec;
  const auto bytes = std::filesystem::file_size(o.output, ec);
  io.out << count << " frames of " << o.width << "x" << o.height << ", delay " << delay
         << "/100 s, " << threads << " thread(s): " << std::fixed << std::setprecision(3) << seconds
         << " s (" << std::setprecision(1) << (seconds > 0 ? static_cast<double>(count) / seconds : 0.0)
         << " frames/s), " << (ec ? 0 : bytes) << " bytes\n";
  io.out << o.output << "\n";
  return kExitOk;
}

}  // namespace gr::app
