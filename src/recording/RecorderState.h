#pragma once

namespace gr {

// What the GIF frame recorder is doing.
enum class RecorderState { Recording = 0, Paused = 1, PreProcessing = 2 };

}  // namespace gr
