/*
 * Gives each aspect a pixel size and a name, and keeps the choice on a board as two flags, with
 * landscape as neither set. Writing leaves at most one flag on; reading tries square first.
 */
#include "recording/Aspect.h"

#include "board/BoardNames.h"
#include "platform/graph/Board.h"

namespace gr {

Vec2 aspect_size(Aspect aspect) {
  switch (aspect) {
    case Aspect::Square: return {720, 720};
    case Aspect::Story: return {720, 1280};
    default: return {1280, 720};
  }
}

std::string_view aspect_name(Aspect aspect) {
  switch (aspect) {
    case Aspect::Square: return "square";
    case Aspect::Story: return "story";
    default: return "landscape";
  }
}

std::optional<Aspect> aspect_named(std::string_view name) {
  for (Aspect a : {Aspect::Landscape, Aspect::Square, Aspect::Story})
    if (name == aspect_name(a)) return a;
  return std::nullopt;
}

namespace {

bool board_flag(const Board& board, std::string_view name) {
  // A variable the board lacks counts as false, so a board with neither flag reads as landscape.
  const VariablePtr v = board.find(name);
  return v && v->as_bool();
}

}  // namespace

Aspect aspect_on_board(const Board& board) {
  if (board_flag(board, board_names::kSquare)) return Aspect::Square;
  if (board_flag(board, board_names::kStory)) return Aspect::Story;
  return Aspect::Landscape;
}

void set_aspect_on_board(Board& board, Aspect aspect) {
  bool created = false;
  board.variables().define_or_keep(std::string(board_names::kSquare), VariableKind::Bool, VariableKind::Variant, created)
      ->set(aspect == Aspect::Square);
  // The story flag is created only for a story, but an existing one is always rewritten: left
  // true, it would make a later landscape choice read back as story.
  if (aspect == Aspect::Story || board.find(board_names::kStory))
    board.variables().define_or_keep(std::string(board_names::kStory), VariableKind::Bool, VariableKind::Variant, created)
        ->set(aspect == Aspect::Story);
}

}  // namespace gr
