/*
 * Journals each request before handing it to the presenter, if any.
 */
#include "platform/video/FullScreenMovie.h"

namespace gr {

void FullScreenMovie::play(const MovieRequest& request) {
  journal_.push_back(request);
  if (presenter_) presenter_(request);
}

}  // namespace gr
