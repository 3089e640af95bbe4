#pragma once
// The error the GIF encoder raises when its output cannot be opened, written, flushed or closed.
// Its message names what failed and the system's reason (e.g. "No space left on device"), so that
// it can be logged as it is.
#include <stdexcept>
#include <string>

namespace gr {

class GifIoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace gr
