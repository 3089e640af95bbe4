// Times the GIF worker on raw RGBA frames (top row first, as ffmpeg's rawvideo rgba writes them).
//
//   gr_bench_gif --size WxH [--quality Q] [--fps F] [--threads 1,4,15] [--runs R] INPUT OUTDIR
//
// For each thread count it encodes all frames R times (the frames are copied before the clock
// starts; the time runs from start to the saved notification, so it covers quantising, compressing,
// writing and renaming the file) and prints the best and the median run:
//   threads=N seconds=S fps=F median_seconds=S median_fps=F bytes=B file=OUTDIR/ours-tN.gif
// then "identical=yes" when every output has the same bytes as the one-thread output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <optional>
#include <vector>

#include "RawFrames.h"

#include "platform/engine/Log.h"
#include "recording/gif/FrameDelay.h"
#include "recording/gif/GifEncoder.h"
#include "recording/gif/Worker.h"

namespace {

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "gr_bench_gif: " << why
            << "\nusage: gr_bench_gif --size WxH [--quality Q] [--fps F] [--threads 1,4,15] "
               "[--runs R] INPUT OUTDIR\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, quality = 20, fps = 8, runs = 3;
  std::vector<int> thread_counts = {1};
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &width, &height) != 2) Usage("bad --size");
    } else if (arg == "--quality") {
      quality = std::stoi(value());
    } else if (arg == "--fps") {
      fps = std::stoi(value());
    } else if (arg == "--runs") {
      runs = std::max(1, std::stoi(value()));
    } else if (arg == "--threads") {
      thread_counts.clear();
      std::stringstream list(value());
      for (std::string item; std::getline(list, item, ',');) thread_counts.push_back(std::stoi(item));
    } else {
      files.push_back(arg);
    }
  }
  if (width <= 0 || height <= 0 || files.size() != 2) Usage("need --size, INPUT and OUTDIR");

  std::string why;
  std::optional<std::vector<gr::GifFrame>> read = gr::bench::read_raw_frames(files[0], width, height, why);
  if (!read) Usage(why);
  std::vector<gr::GifFrame> frames = std::move(*read);

  std::string first_bytes;
  bool identical = true;
  for (int threads : thread_counts) {
    const std::string out = files[1] + "/ours-t" + std::to_string(threads) + ".gif";
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      gr::GifEncoder encoder(0, quality);
      encoder.set_delay(gr::recorder_frame_delay_ms(fps));
      gr::Worker worker(gr::ThreadPriority::Normal);
      worker.set_encoder(std::move(encoder));
      worker.set_frames(frames);  // copied before the clock starts
      worker.set_file_path(out);
      worker.set_thread_count(threads);
      // The clock stops when the saved notification arrives: the file is complete and in place.
      // (The worker gives the frames' memory back after that, before its thread ends.)
      std::chrono::steady_clock::time_point saved;
      worker.set_on_file_saved([&saved](int, const std::string&) { saved = std::chrono::steady_clock::now(); });
      const auto start = std::chrono::steady_clock::now();
      worker.start();
      worker.wait();
      const double s = std::chrono::duration<double>(saved - start).count();
      if (!worker.saved()) {
        std::cerr << "gr_bench_gif: " << worker.error() << "\n";
        return 1;
      }
      times.push_back(s);
    }
    std::sort(times.begin(), times.end());
    const double best = times.front();
    const double median = times[times.size() / 2];
    std::ifstream in(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (first_bytes.empty()) first_bytes = bytes;
    else if (bytes != first_bytes) identical = false;
    std::printf("threads=%d seconds=%.4f fps=%.1f median_seconds=%.4f median_fps=%.1f bytes=%zu file=%s\n",
                threads, best, static_cast<double>(frames.size()) / best, median,
                static_cast<double>(frames.size()) / median, bytes.size(), out.c_str());
  }
  std::printf("identical=%s\n", identical ? "yes" : "no");
  return identical ? 0 : 1;
}
