// Replays the fuzz corpora through the fuzz targets in the sanitized test build: every seed
// (fuzz/seeds/<target>) and every input a fuzzing run once found faulty (fuzz/regressions/
// <target>) must go through without a crash, a sanitizer report or a finding of the target itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

extern "C" int gr_fuzz_scene(const std::uint8_t* data, std::size_t size);
extern "C" int gr_fuzz_input(const std::uint8_t* data, std::size_t size);
extern "C" int gr_fuzz_settings(const std::uint8_t* data, std::size_t size);
extern "C" int gr_fuzz_picture(const std::uint8_t* data, std::size_t size);
extern "C" int gr_fuzz_xml(const std::uint8_t* data, std::size_t size);
extern "C" int gr_fuzz_catalogue(const std::uint8_t* data, std::size_t size);
extern "C" int gr_fuzz_bundle(const std::uint8_t* data, std::size_t size);
extern "C" int gr_fuzz_video(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*one_input)(const std::uint8_t*, std::size_t);
};

const Target kTargets[] = {
    {"scene", gr_fuzz_scene},         {"input", gr_fuzz_input}, {"settings", gr_fuzz_settings},
    {"picture", gr_fuzz_picture},     {"xml", gr_fuzz_xml},     {"catalogue", gr_fuzz_catalogue},
    {"bundle", gr_fuzz_bundle},       {"video", gr_fuzz_video},
};

// Names the target in test names and messages.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EverySeedAndRegressionGoesThrough) {
  const Target& target = GetParam();
  const fs::path root = GR_FUZZ_FOLDER;
  const auto seeds = files_in(root / "seeds" / target.name);
  // A target without seeds would replay nothing and pass unseen.
  ASSERT_FALSE(seeds.empty()) << "no seeds in " << (root / "seeds" / target.name);
  std::vector<fs::path> inputs = seeds;
  for (const auto& found : files_in(root / "regressions" / target.name)) inputs.push_back(found);
  for (const auto& file : inputs) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A crash ends the process: the last line on stderr names the input that caused it.
    std::fprintf(stderr, "replaying %s\n", file.string().c_str());
    EXPECT_EQ(target.one_input(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
