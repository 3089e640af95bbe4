#include <iostream>

#include "app/Cli.h"
#include "platform/engine/CpuPath.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/ProcessMemory.h"
#include "platform/process/StandardOutput.h"

int main(int argc, char** argv) {
  // A row of a batch ends when its batch does, even one killed outright.
  gr::ChildProcess::end_with_parent_if_asked();
  // The recorded frames and the pictures a scene draws live on the main heap, in huge pages.
  gr::use_huge_pages_for_main_heap(std::size_t{128} << 20);
  // stderr is not tied to stdout here: each message would flush stdout first, and a failed write
  // there would then be noticed (and its reason lost) in the middle of the command. Interleaving
  // on a terminal is unchanged: stdout is line-buffered there.
  std::cerr.tie(nullptr);
  // A per-processor path that this processor cannot run ends the run before any work.
  if (const auto path = gr::select_cpu_path(); !path) {
    std::cerr << "glyphreel: " << path.error() << "\n";
    return gr::app::kExitUsage;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status = gr::app::run_cli(args, {std::cout, std::cerr});
  // What the command printed (a path, a GIF) must have arrived for it to count as done.
  const std::string why = gr::close_standard_output();
  // A command that failed has said why already (a GIF to stdout reports the failed write itself).
  if (why.empty() || status != gr::app::kExitOk) return status;
  std::cerr << "glyphreel: could not write the output to stdout: " << why << "\n";
  return gr::app::kExitFailure;
}
