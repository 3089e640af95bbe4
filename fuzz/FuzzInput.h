#pragma once
// What the fuzz targets share. Each target is one LLVMFuzzerTestOneInput calling the app's own
// code; the same sources build into libFuzzer executables (GLYPHREEL_FUZZ, scripts/fuzz) and into
// the normal test run, which replays the seeds and the regression corpus through them.
//
// A target accepts what the code is meant to do with bad input: a refusal whose message names the
// input. Any other outcome (an exception that escapes, a message that does not say which input it
// is about) is a finding: `finding` prints it and aborts, as a sanitizer's report does.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace gr::fuzz {

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void finding(std::string_view what) {
  std::fprintf(stderr, "FUZZ FINDING: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// A refusal must name the input it refuses.
inline void expect_names(std::string_view message, std::string_view input) {
  if (message.find(input) == std::string_view::npos)
    finding("the refusal does not name \"" + std::string(input) + "\": " + std::string(message));
}

// The log stays off the terminal (millions of inputs); set GLYPHREEL_FUZZ_LOG=1 to see it.
inline void quiet_log() {
  static const bool once = [] {
    const char* show = std::getenv("GLYPHREEL_FUZZ_LOG");
    Log::set_console_enabled(show && *show == '1');
    return true;
  }();
  (void)once;
}

// A folder of this process under the temporary folder, removed when the process ends normally.
class Scratch {
 public:
  static const std::filesystem::path& folder() {
    static Scratch scratch;
    return scratch.path_;
  }
  // Writes `bytes` to the file `name` of the folder (replacing it) and returns its path.
  static std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) {
    const std::filesystem::path file = folder() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) finding("cannot write the input to " + file.string());
    return file;
  }
  // Empties the folder `name` of the scratch folder (and makes it).
  static std::filesystem::path fresh(const std::filesystem::path& name) {
    const std::filesystem::path dir = folder() / name;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    return dir;
  }

 private:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glyphreel-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) finding("cannot make a scratch folder");
    path_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::filesystem::path path_;
};

}  // namespace gr::fuzz
