#include "platform/process/UsableProcessors.h"

#include <sched.h>

#include <thread>

namespace gr {

unsigned usable_processor_count() {
  // A mask large enough for any machine (cpu_set_t holds only 1024 processors).
  constexpr int kMaxProcessors = 8192;
  cpu_set_t* mask = CPU_ALLOC(kMaxProcessors);
  unsigned count = 0;
  if (mask) {
    const std::size_t size = CPU_ALLOC_SIZE(kMaxProcessors);
    CPU_ZERO_S(size, mask);
    if (::sched_getaffinity(0, size, mask) == 0) count = static_cast<unsigned>(CPU_COUNT_S(size, mask));
    CPU_FREE(mask);
  }
  if (count == 0) count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

}  // namespace gr
