#include "platform/render/ContentVersion.h"

#include <atomic>

namespace gr {

std::uint64_t ContentVersion::next() {
  // Pictures are made on worker threads too (decoded pictures, video frames), so the sequence is
  // shared safely; numbers start at 1, so 0 is never a version.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace gr
