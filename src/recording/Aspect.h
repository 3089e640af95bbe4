#pragma once
// The three shapes a clip is composed and recorded in, and how the state board says which one:
//
//   Landscape  1280 × 720  ("square" false, "story" false or not declared)
//   Square      720 × 720  ("square" true; it wins over "story", so square scenes stay as they are)
//   Story       720 × 1280 ("story" true, "square" false)
//
// A GIF is recorded at half the size in each direction (640 × 360, 360 × 360, 360 × 640). The
// board's "story" is optional: scenes that know only "square" never declare it and read as before.
#include <optional>
#include <string_view>

#include "platform/engine/Math.h"

namespace gr {

class Board;

enum class Aspect { Landscape, Square, Story };

// The capture size of an aspect in pixels, which is also the composition canvas's size in units.
Vec2 aspect_size(Aspect aspect);

// "landscape", "square", "story".
std::string_view aspect_name(Aspect aspect);
// The aspect of a name aspect_name gives; none for any other text.
std::optional<Aspect> aspect_named(std::string_view name);

// The aspect the board's "square" and "story" choose (Landscape when neither is declared).
Aspect aspect_on_board(const Board& board);
// Sets the board's "square" and, when it is declared, "story" for `aspect`. Story on a board
// without "story" declares it.
void set_aspect_on_board(Board& board, Aspect aspect);

}  // namespace gr
