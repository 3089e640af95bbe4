#pragma once
// The end of a command's standard output. What a command prints (a file's path, a GIF on `-`) sits
// in buffers until the process ends; a full disk, a closed pipe or a lost terminal shows only when
// they are flushed and closed. A command that leaves without this check reports success while its
// output is lost (`glyphreel record > /dev/full` used to exit 0).
#include <string>

namespace gr {

// Flushes std::cout and the C library's stdout, then closes stdout. Empty when everything written
// arrived, else the reason ("No space left on device"). Call once, at the very end.
std::string close_standard_output();

}  // namespace gr
