#include "recording/CaptureTarget.h"

#include <sstream>

#include "board/BoardNames.h"
#include "platform/engine/Engine.h"
#include "platform/graph/Board.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderServices.h"
#include "platform/render/RenderTexturePool.h"

namespace gr {

void CaptureTarget::on_enable() {
  // The first enabling comes before start(), which initialises; later ones re-initialise.
  if (started_once_) init();
  started_once_ = true;
}

void log_screen_value(Board& board) {
  std::ostringstream line;
  line << board.get_float(board_names::kScreen)->as_float();
  Log::info(line.str());
}

void CaptureTarget::init() {
  Board& board = service<Board>();
  const bool square = board.get_bool(board_names::kSquare)->as_bool();
  log_screen_value(board);
  rt = service<RenderTexturePool>().get_temporary(square ? 720 : 1280, 720, 24);
  height = 1080;
  width = square ? 1080 : 1920;
  rt->use_mipmap = false;
  rt->auto_generate_mips = false;
  cam->set_target_texture(rt);
}

}  // namespace gr
