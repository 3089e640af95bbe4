// Times the stages of encoding one GIF frame, frames already in memory, on one thread: NeuQuant's
// learning (with unbiasing and the green index), the nearest-colour mapping and the LZW
// compression, each summed over every frame of the input, on each instruction-set path the
// processor has (or the one GLYPHREEL_CPU_PATH names). Each stage runs `--runs` times over all
// frames, the paths in turn, and the best of each is printed with nanoseconds a pixel:
//
//   gr_bench_gif_stages --size WxH [--quality Q] [--runs R] INPUT
//   path=avx2 learn_s=0.0412 map_s=0.0120 lzw_s=0.0233 learn_ns_px=2.24 map_ns_px=0.65 lzw_ns_px=1.26
//
// The compressed bytes of every path are compared with the first path's (a difference is an
// error, exit 1).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <optional>
#include <vector>

#include "RawFrames.h"

#include "platform/engine/CpuPath.h"
#include "recording/gif/GifFrame.h"
#include "recording/gif/LzwEncoder.h"
#include "recording/gif/NeuQuant.h"

namespace {

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "gr_bench_gif_stages: " << why
            << "\nusage: gr_bench_gif_stages --size WxH [--quality Q] [--runs R] INPUT\n";
  std::exit(2);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0, quality = 20, runs = 5;
  std::string input;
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
    } else if (arg == "--runs") {
      runs = std::max(1, std::stoi(value()));
    } else {
      input = arg;
    }
  }
  if (width <= 0 || height <= 0 || input.empty()) Usage("need --size and INPUT");

  std::string why;
  std::optional<std::vector<gr::GifFrame>> read = gr::bench::read_raw_frames(input, width, height, why);
  if (!read) Usage(why);
  std::vector<gr::GifFrame> frames = std::move(*read);
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const double pixels = static_cast<double>(frames.size() * w * h);

  std::vector<gr::CpuPath> paths;
  if (std::getenv("GLYPHREEL_CPU_PATH")) {
    paths.push_back(gr::cpu_path());
  } else {
    paths = gr::cpu_paths();
    std::reverse(paths.begin(), paths.end());  // widest first
  }
  struct Best {
    double learn = 1e9, map = 1e9, lzw = 1e9;
  };
  std::vector<Best> best(paths.size());
  std::vector<std::vector<std::uint8_t>> indices(frames.size(), std::vector<std::uint8_t>(w * h));
  std::vector<std::vector<std::uint8_t>> first_output;
  std::vector<std::uint8_t> out(gr::LzwEncoder::max_encoded_size(w * h));
  std::vector<std::uint32_t> memo;
  bool same = true;
  for (int run = 0; run < runs; ++run) {
    for (std::size_t k = 0; k < paths.size(); ++k) {
      double learn = 0, map = 0, lzw = 0;
      for (std::size_t f = 0; f < frames.size(); ++f) {
        auto t0 = std::chrono::steady_clock::now();
        gr::NeuQuant quantiser(frames[f], quality, gr::NeuQuant::Contest::Vector, paths[k]);
        quantiser.process();
        learn += Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        quantiser.map_frame(frames[f], indices[f].data(), memo);
        map += Seconds(t0);
        t0 = std::chrono::steady_clock::now();
        const std::size_t size = gr::LzwEncoder(indices[f].data(), w * h, 8).encode(out.data());
        lzw += Seconds(t0);
        std::vector<std::uint8_t> bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size));
        if (first_output.size() < frames.size()) first_output.push_back(std::move(bytes));
        else if (bytes != first_output[f]) same = false;
      }
      best[k].learn = std::min(best[k].learn, learn);
      best[k].map = std::min(best[k].map, map);
      best[k].lzw = std::min(best[k].lzw, lzw);
    }
  }
  for (std::size_t k = 0; k < paths.size(); ++k)
    std::printf("path=%s learn_s=%.4f map_s=%.4f lzw_s=%.4f learn_ns_px=%.2f map_ns_px=%.2f lzw_ns_px=%.2f\n",
                gr::cpu_path_name(paths[k]), best[k].learn, best[k].map, best[k].lzw,
                1e9 * best[k].learn / pixels, 1e9 * best[k].map / pixels, 1e9 * best[k].lzw / pixels);
  std::printf("same_bytes=%s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
