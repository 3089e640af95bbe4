#include "app/Registration.h"

#include <mutex>

#include "board/BoardTypes.h"
#include "canvas/CanvasTypes.h"
#include "editor/EditorTypes.h"
#include "media/myView.h"
#include "online/OnlineTypes.h"
#include "platform/anim/Animator.h"
#include "platform/graph/GraphTypes.h"
#include "platform/media/VideoPlayer.h"
#include "platform/render/RenderRegistration.h"
#include "platform/text/TextRegistration.h"
#include "platform/ui/UiRegistration.h"
#include "recording/Record.h"
#include "text/FontTypes.h"

namespace gr::app {

void register_all_types() {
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
