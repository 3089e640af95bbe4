/*
 * Settles which instruction-set path a run uses, from the processor's features and the environment
 * variable GLYPHREEL_CPU_PATH. Probing builds a list of runnable paths, narrowest first, and a
 * choice function matches the requested name against that list or takes its last entry. The
 * outcome, a path or an error, is stored once in a function-local static, so later calls get the
 * same answer; one accessor returns it as a Result, the other throws its error.
 */
#include "platform/engine/CpuPath.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace gr {
namespace {

struct Selection {
  std::once_flag once;
  // Empty until the call_once body has run; afterwards it holds a refusal just as well as a path.
  std::optional<Result<CpuPath>> chosen;
};

Selection& selection() {
  static Selection s;
  return s;
}

std::string names_of(const std::vector<CpuPath>& paths) {
  std::string names;
  // Goes from the last (widest) path down; testing before the decrement ends the unsigned index at
  // 0. Three paths give "avx512, avx2 or baseline", one gives "baseline".
  for (std::size_t i = paths.size(); i-- > 0;) {
    if (!names.empty()) names += i == 0 ? " or " : ", ";
    names += cpu_path_name(paths[i]);
  }
  return names;
}

}  // namespace

const char* cpu_path_name(CpuPath path) {
  switch (path) {
    case CpuPath::Baseline: return "baseline";
    case CpuPath::Avx2: return "avx2";
    case CpuPath::Avx512: return "avx512";
  }
  return "baseline";
}

bool cpu_has_path(CpuPath path) {
#if defined(__x86_64__)
  // The compiler's processor check also asks the system whether it saves the wider registers.
  switch (path) {
    case CpuPath::Baseline: return true;
#if defined(__clang__) && __clang_major__ < 16
    // Older clang knows the features one by one, not the levels: those the kernels are built for.
    case CpuPath::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2");
    case CpuPath::Avx512:
      return cpu_has_path(CpuPath::Avx2) && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512cd") &&
             __builtin_cpu_supports("avx512vl");
#else
    case CpuPath::Avx2: return __builtin_cpu_supports("x86-64-v3");
    case CpuPath::Avx512: return __builtin_cpu_supports("x86-64-v4");
#endif
  }
  return false;
#else
  return path == CpuPath::Baseline;
#endif
}

std::vector<CpuPath> cpu_paths() {
  std::vector<CpuPath> paths;
  for (CpuPath path : {CpuPath::Baseline, CpuPath::Avx2, CpuPath::Avx512})
    if (cpu_has_path(path)) paths.push_back(path);
  return paths;
}

std::string cpu_model() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line)) {
    // With start position 0, rfind can match only at the beginning of the line, so this is a
    // prefix test.
    if (line.rfind("model name", 0) != 0) continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) break;
    const auto start = line.find_first_not_of(" \t", colon + 1);
    if (start != std::string::npos) return line.substr(start);
  }
  return "unknown processor";
}

Result<CpuPath> choose_cpu_path(std::string_view requested, const std::vector<CpuPath>& available) {
  // The last entry is the widest only because cpu_paths appends in ascending order.
  if (requested.empty()) return available.empty() ? CpuPath::Baseline : available.back();
  for (CpuPath path : {CpuPath::Baseline, CpuPath::Avx2, CpuPath::Avx512}) {
    if (requested != cpu_path_name(path)) continue;
    for (CpuPath have : available)
      if (have == path) return path;
    return Error{"GLYPHREEL_CPU_PATH=" + std::string(requested) + " asks for a path that this processor (" +
                 cpu_model() + ") does not have; it runs " + names_of(available) + "."};
  }
  return Error{"GLYPHREEL_CPU_PATH is '" + std::string(requested) +
               "', which is no path; use avx512, avx2 or baseline (or leave it unset for the widest the "
               "processor has)."};
}

Result<CpuPath> select_cpu_path() {
  Selection& s = selection();
  std::call_once(s.once, [&] {
    const char* requested = std::getenv("GLYPHREEL_CPU_PATH");
    // A variable that is set but empty counts as unset.
    s.chosen = choose_cpu_path(requested ? requested : "", cpu_paths());
  });
  // call_once returns only after the choice is stored, even when another thread made it, so the
  // optional is filled here.
  return *s.chosen;
}

CpuPath cpu_path() {
  Result<CpuPath> chosen = select_cpu_path();
  if (!chosen) throw std::runtime_error(chosen.error());
  return chosen.value();
}

}  // namespace gr
