#pragma once
// How many processors this process may run on: its affinity mask (as taskset, a container's cpuset
// or a batch scheduler's allocation sets it), not the machine's count, so a job given 4 of 64
// cores runs 4 things at once. At least 1.
namespace gr {

unsigned usable_processor_count();

}  // namespace gr
