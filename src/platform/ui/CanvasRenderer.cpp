/*
 * Gathers root canvases by render mode and camera, then walks their objects either to draw them or
 * to find the graphic under a point. Drawing sorts canvases ascending, so later ones cover earlier
 * ones; raycast() sorts descending and reads the graphics of a canvas backwards. Both use
 * for_each_graphic(), so visiting order and visibility rules stay the same for picture and
 * pointer. Canvases that are not in world space are fitted to the pixel size of the target or
 * screen before they are walked.
 */
#include "platform/ui/CanvasRenderer.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectLayers.h"
#include "platform/render/RenderServices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiDrawContext.h"
#include "platform/ui/UiGeometry.h"

namespace gr {

CanvasRenderer::CanvasRenderer(Engine& engine) : engine_(engine) { engine.service<RenderPipeline>().add_layer(*this); }

// The pipeline is looked up without insisting on it, so destruction also works when the service is
// no longer registered.
CanvasRenderer::~CanvasRenderer() {
  if (auto* p = engine_.find_service<RenderPipeline>()) p->remove_layer(*this);
}

void CanvasRenderer::for_each_graphic(GameObject& o, const std::function<void(Graphic&)>& fn, int layers) {
  if (!o.active_self() || o.destroy_pending()) return;
  if ((layers & layer_bit(o.layer())) == 0) return;
  for (const auto& c : o.components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled()) fn(*g);
  // The loop runs over a copy of the child list, so a callback that adds or reparents children
  // cannot invalidate it.
  for (GameObject* child : std::vector<GameObject*>(o.children())) for_each_graphic(*child, fn, layers);
}

std::vector<Canvas*> CanvasRenderer::canvases(int mode, Camera* camera) const {
  std::vector<Canvas*> out;
  // A null camera means no camera filter. Nested canvases are left out because the walk from their
  // root already passes through their objects; listing them too would visit those graphics twice.
  for (Canvas* c : engine_.find_all_of_type<Canvas>())
    if (static_cast<int>(c->render_mode()) == mode && c->is_root() && (!camera || c->world_camera.get() == camera))
      out.push_back(c);
  return out;
}

bool CanvasRenderer::describe_camera(Camera& camera, const RenderTexture& target, DrawList& list) {
  std::vector<Canvas*> world = canvases(static_cast<int>(RenderMode::WorldSpace), &camera);
  const Mat4 view = camera.transform().world_to_local();
  std::stable_sort(world.begin(), world.end(), [&](Canvas* a, Canvas* b) {
    if (a->sorting_order != b->sorting_order) return a->sorting_order < b->sorting_order;
    // With equal sorting orders the larger view depth goes first: a canvas at depth 8 is drawn
    // before one at depth 3, which then covers it. Only the canvas's own position counts, not its
    // extent.
    return view.transform_point(a->transform().position()).z > view.transform_point(b->transform().position()).z;
  });
  const int layers = camera.layers_drawn_into(target);
  UiDrawContext ctx(list, target, &camera);
  for (Canvas* c : world) for_each_graphic(c->game_object(), [&](Graphic& g) { g.draw(ctx); }, layers);

  std::vector<Canvas*> screen = canvases(static_cast<int>(RenderMode::ScreenSpaceCamera), &camera);
  std::stable_sort(screen.begin(), screen.end(), [](Canvas* a, Canvas* b) { return a->sorting_order < b->sorting_order; });
  // This context has no camera because these canvases are fitted to the target's pixel size. They
  // enter the list after the world-space ones and so lie on top.
  UiDrawContext flat(list, target, nullptr);
  for (Canvas* c : screen) {
    c->fit_to(target.width(), target.height());
    for_each_graphic(c->game_object(), [&](Graphic& g) { g.draw(flat); }, layers);
  }
  return true;
}

void CanvasRenderer::draw_overlay(RenderTexture& screen) {
  std::vector<Canvas*> overlay = canvases(static_cast<int>(RenderMode::ScreenSpaceOverlay), nullptr);
  if (overlay.empty()) return;  // leave the screen untouched (its version tells the pipeline it is still clear)
  std::stable_sort(overlay.begin(), overlay.end(), [](Canvas* a, Canvas* b) { return a->sorting_order < b->sorting_order; });
  // Described again while a graphic drew into a picture an earlier one samples (as a camera's
  // render is, RenderPipeline::describe).
  DrawList list;
  // Round 0 runs unconditionally, rounds 1 and 2 only while a sampled picture is out of date. The
  // limit keeps graphics that go on changing each other's pictures from looping forever; the last
  // list is then drawn as it is.
  for (int round = 0; round < 3 && (round == 0 || !list.sources_current()); ++round) {
    list.clear();
    UiDrawContext ctx(list, screen, nullptr);
    for (Canvas* c : overlay) {
      c->fit_to(screen.width(), screen.height());
      for_each_graphic(c->game_object(), [&](Graphic& g) { g.draw(ctx); });
    }
  }
  list.draw_into(screen.pixels(), nullptr);
}

UiHit CanvasRenderer::raycast(Vec2 point) {
  Screen& screen = engine_.service<Screen>();
  auto topmost = [&](Canvas* c, const Camera* cam) -> Graphic* {
    std::vector<Graphic*> order;
    for_each_graphic(c->game_object(), [&](Graphic& g) {
      if (g.raycast_target) order.push_back(&g);
    }, cam ? cam->culling_mask : -1);
    // The graphics were collected in draw order, so the first match from the back is the one drawn
    // last.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (rect_contains_screen_point((*it)->transform(), point, cam)) return *it;
    return nullptr;
  };
  auto by_order_desc = [](Canvas* a, Canvas* b) { return a->sorting_order > b->sorting_order; };

  std::vector<Canvas*> overlay = canvases(static_cast<int>(RenderMode::ScreenSpaceOverlay), nullptr);
  std::stable_sort(overlay.begin(), overlay.end(), by_order_desc);
  for (Canvas* c : overlay) {
    // Fitted here as well as in drawing, because input can arrive before this frame has been
    // drawn.
    c->fit_to(screen.width(), screen.height());
    if (Graphic* g = topmost(c, nullptr)) return {g, nullptr};
  }
  std::vector<Canvas*> flat = canvases(static_cast<int>(RenderMode::ScreenSpaceCamera), nullptr);
  std::stable_sort(flat.begin(), flat.end(), by_order_desc);
  for (Canvas* c : flat) {
    Camera* cam = c->world_camera.get();
    if (!cam || cam->target_texture) continue;  // only what is on the screen can be touched
    c->fit_to(screen.width(), screen.height());
    // The rectangle test gets no camera, as the canvas lies flat on the screen; the camera is only
    // reported in the hit.
    if (Graphic* g = topmost(c, nullptr)) return {g, cam};
  }
  std::vector<Canvas*> world = canvases(static_cast<int>(RenderMode::WorldSpace), nullptr);
  // Canvases without a camera must go before the sort, whose comparison dereferences it.
  std::erase_if(world, [](Canvas* c) { return !c->world_camera.get(); });
  std::stable_sort(world.begin(), world.end(), [](Canvas* a, Canvas* b) {
    if (a->sorting_order != b->sorting_order) return a->sorting_order > b->sorting_order;
    const Mat4 view = a->world_camera.get()->transform().world_to_local();
    return view.transform_point(a->transform().position()).z < view.transform_point(b->transform().position()).z;
  });
  for (Canvas* c : world)
    if (Graphic* g = topmost(c, c->world_camera.get())) return {g, c->world_camera.get()};
  return {};
}

}  // namespace gr
