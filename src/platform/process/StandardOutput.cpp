#include "platform/process/StandardOutput.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <system_error>

namespace gr {

std::string close_standard_output() {
  // std::cout keeps no buffer of its own (it is synchronised with stdio): flushing stdout is the
  // write that can fail, and its errno is the reason.
  int error = 0;
  errno = 0;
  if (std::fflush(stdout) != 0) error = errno;
  const bool stream_failed = !std::cout;
  const bool write_failed = stream_failed || std::ferror(stdout) != 0;
  errno = 0;
  const bool close_failed = std::fclose(stdout) != 0;
  if (close_failed && error == 0) error = errno;
  // A stdout that was never open (`>&-`) fails its close with EBADF; that loses nothing unless
  // something was written, which the write check above has already caught.
  if (!write_failed && (!close_failed || error == EBADF)) return {};
  return error != 0 ? std::generic_category().message(error) : std::string("write error");
}

}  // namespace gr
