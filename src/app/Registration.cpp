/*
 * Runs the registration function of every layer under a once flag, so several sessions in one
 * process share a single pass. Session::start calls it before it builds the engine.
 */
#include "app/Registration.h"

#include <mutex>

#include "board/BoardRegistration.h"
#include "canvas/CanvasRegistration.h"
#include "editor/EditorRegistration.h"
#include "media/myView.h"
#include "online/OnlineRegistration.h"
#include "platform/anim/Animator.h"
#include "platform/fonts/TextRegistration.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/render/RenderRegistration.h"
#include "platform/ui/UiRegistration.h"
#include "platform/video/VideoPlayer.h"
#include "recording/Record.h"
#include "text/FontRegistration.h"

namespace gr::app {

void register_all_types() {
  // If a registration function throws, call_once leaves the flag unset and passes the exception
  // on, so the next call starts the list again from the top.
  static std::once_flag once;
  std::call_once(once, [] {
    // One line a layer; each layer's function registers its own types.
    register_render_types();
    register_text_types();
    register_ui_types();
    register_anim_types();
    register_graph_types();
    register_video_types();
    register_board_types();
    register_recording_types();
    register_media_types();
    register_online_types();
    register_font_types();
    register_canvas_types();
    register_editor_types();
  });
}

}  // namespace gr::app
