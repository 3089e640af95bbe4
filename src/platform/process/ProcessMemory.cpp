#include "platform/process/ProcessMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace gr {

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr int kLargestOnHeap = 32 << 20;  // the most M_MMAP_THRESHOLD takes
constexpr int kDefaultTopPad = 128 << 10;
constexpr std::size_t kProbe = 1 << 20;

}  // namespace

void use_huge_pages_for_main_heap(std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  (void)bytes;
#else
  if (bytes == 0 || bytes > (std::size_t{1} << 31) - 1) return;
  mallopt(M_MMAP_THRESHOLD, kLargestOnHeap);
  // The heap keeps what is freed (so no trim undoes the advice); the grown stretch stays ours.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes) * 2);
  mallopt(M_TOP_PAD, static_cast<int>(bytes));
  // Larger than what the heap has left at its top, so that it must grow now.
  void* probe = std::malloc(kProbe);
  mallopt(M_TOP_PAD, kDefaultTopPad);
  if (!probe) return;
  const auto start = (reinterpret_cast<std::uintptr_t>(probe) + kProbe + kPage) & ~(kPage - 1);
  const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kPage - 1);
  // Only the main heap just grown by `bytes`: anything else means malloc is not what we think.
  if (top > start && top - start >= bytes / 2 && top - start <= bytes + kPage * 2)
    madvise(reinterpret_cast<void*>(start), top - start, MADV_HUGEPAGE);
  std::free(probe);
#endif
}

}  // namespace gr
