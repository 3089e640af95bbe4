#include "platform/engine/CpuPath.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace gr {
namespace {

struct ChoiceCase {
  const char* requested;
  std::vector<CpuPath> available;
  bool accepted;
  CpuPath path;             // when accepted
  const char* message_has;  // when refused
};

// Unset means the widest path there is; a name is taken only when the processor runs it; anything
// else is refused with a message that says what to use.
TEST(CpuPath, TheVariableCapsThePathAndIsRefusedBeyondTheProcessor) {
  const std::vector<CpuPath> avx2 = {CpuPath::Baseline, CpuPath::Avx2};
  const std::vector<CpuPath> all = {CpuPath::Baseline, CpuPath::Avx2, CpuPath::Avx512};
  const std::vector<CpuPath> plain = {CpuPath::Baseline};
  const ChoiceCase cases[] = {
      {"", avx2, true, CpuPath::Avx2, ""},
      {"", all, true, CpuPath::Avx512, ""},
      {"", plain, true, CpuPath::Baseline, ""},
      {"baseline", all, true, CpuPath::Baseline, ""},
      {"avx2", all, true, CpuPath::Avx2, ""},
      {"avx512", all, true, CpuPath::Avx512, ""},
      {"avx512", avx2, false, {}, "GLYPHREEL_CPU_PATH=avx512 asks for a path that this processor"},
      {"avx512", avx2, false, {}, "it runs avx2 or baseline."},
      {"avx2", plain, false, {}, "it runs baseline."},
      {"AVX2", all, false, {}, "GLYPHREEL_CPU_PATH is 'AVX2', which is no path; use avx512, avx2 or baseline"},
      {"sse2", all, false, {}, "'sse2'"},
  };
  for (const auto& c : cases) {
    const Result<CpuPath> chosen = choose_cpu_path(c.requested, c.available);
    ASSERT_EQ(chosen.ok(), c.accepted) << "'" << c.requested << "': " << chosen.error();
    if (c.accepted)
      EXPECT_EQ(chosen.value(), c.path) << "'" << c.requested << "'";
    else
      EXPECT_NE(chosen.error().find(c.message_has), std::string::npos) << chosen.error();
  }
}

// The paths reported are narrowest first, always start with the baseline, and are the ones the
// processor check answers yes to; the run's path is one of them.
TEST(CpuPath, ThisProcessorsPathsAreConsistent) {
  const std::vector<CpuPath> paths = cpu_paths();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), CpuPath::Baseline);
  for (std::size_t i = 1; i < paths.size(); ++i) EXPECT_LT(paths[i - 1], paths[i]);
  for (CpuPath p : {CpuPath::Baseline, CpuPath::Avx2, CpuPath::Avx512})
    EXPECT_EQ(cpu_has_path(p), std::find(paths.begin(), paths.end(), p) != paths.end()) << cpu_path_name(p);
  // A wider path implies the narrower ones.
  if (cpu_has_path(CpuPath::Avx512)) EXPECT_TRUE(cpu_has_path(CpuPath::Avx2));
  EXPECT_FALSE(cpu_model().empty());
}

}  // namespace
}  // namespace gr
