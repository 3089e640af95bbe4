#pragma once
// How the process asks the system for memory.
//
// A recording allocates a few large pictures a frame (a GIF recorder keeps every frame it takes:
// 48 of 640 × 360 for a 6 s clip), and each 4 KB page of them costs a fault when first written:
// 11,000 faults, a sixth of a one-core `record --gif`. Transparent huge pages make that a few
// dozen, but this system gives them only to memory that asks (madvise mode).
#include <cstddef>

namespace gr {

// Once, at the start of main and before any thread: keeps allocations below 32 MB on the main
// heap (not a mapping each, so freed pictures are reused), grows that heap by `bytes` at once and
// asks for huge pages on that stretch. Does nothing in sanitizer builds (their allocator has its
// own heap) or when the heap is not where it expects. Physical memory is taken only when touched.
void use_huge_pages_for_main_heap(std::size_t bytes);

}  // namespace gr
