#pragma once
// The instruction-set path of the per-processor kernels (GIF quantising and mapping): the widest
// one the processor has, or a narrower one that the environment variable GLYPHREEL_CPU_PATH asks
// for ("avx512", "avx2" or "baseline"), so that every path can be run and timed on one machine.
//
//   avx512    AVX-512 F, BW, CD, DQ and VL (the x86-64-v4 level)
//   avx2      AVX2 with FMA, BMI1/2, F16C, LZCNT and MOVBE (x86-64-v3)
//   baseline  what every x86-64 processor has (SSE2)
//
// Each kernel has one dispatch point that takes the path (`cpu_path()` unless a test names one),
// and every path computes the same results. The choice is made once, at the first call; `main`
// calls `select_cpu_path` first so that a path the processor lacks ends the run before any work,
// with the message (exit status 2).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

enum class CpuPath { Baseline, Avx2, Avx512 };

// "baseline", "avx2", "avx512".
const char* cpu_path_name(CpuPath path);
// Whether this processor (and the system, for the wider registers' state) runs `path`.
bool cpu_has_path(CpuPath path);
// The paths this processor runs, narrowest first (always at least the baseline).
std::vector<CpuPath> cpu_paths();
// The processor's model name as the system reports it ("unknown processor" when it does not).
std::string cpu_model();

// The path for a value of GLYPHREEL_CPU_PATH (empty: not set) on a processor that runs the paths
// in `available`: the widest of them, or the one named; an unknown name or a path the processor
// lacks is refused with a message naming the variable, the value and what to use instead.
Result<CpuPath> choose_cpu_path(std::string_view requested, const std::vector<CpuPath>& available);

// Reads GLYPHREEL_CPU_PATH and fixes the path of this run (later calls return the same answer).
Result<CpuPath> select_cpu_path();
// The path of this run; the first call selects it and throws std::runtime_error with the message
// when the variable asks for something this processor cannot run.
CpuPath cpu_path();

}  // namespace gr
