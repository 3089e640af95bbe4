#pragma once
// Frames for the GIF worker, read while earlier ones are encoded: a ring of reused frames that a
// reading thread fills (platform/engine/ReadAheadRing.h), so that however long the input, at most
// the ring's slots of frames are in memory. The encoder takes them by number and gives each back
// once it no longer needs its pixels.
#include "platform/engine/ReadAheadRing.h"
#include "recording/gif/GifFrame.h"

namespace gr {

using FrameRing = ReadAheadRing<GifFrame>;

}  // namespace gr
