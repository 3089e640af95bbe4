#include "platform/render/RenderPipeline.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/ReadsRenderImage.h"
#include "platform/render/RenderLayer.h"
#include "platform/render/RenderServices.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/Screen.h"

namespace gr {

namespace {

// What the components on the camera's object need from a render nobody sees (Component.h).
Component::RenderNeed unseen_render_need(const Camera& camera) {
  Component::RenderNeed need = Component::RenderNeed::None;
  for (const auto& c : camera.game_object().components()) {
    if (c.get() == &camera || !c->is_active_and_enabled()) continue;
    if (dynamic_cast<const ReadsRenderImage*>(c.get())) return Component::RenderNeed::Picture;
    need = std::max(need, c->unseen_render_need(camera));
  }
  return need;
}

// The components whose hooks a render of the camera runs: handles, not pointers, for a hook may
// destroy or add components.
std::vector<ComponentRef> hooked_components(const Camera& camera) {
  std::vector<ComponentRef> refs;
  for (const auto& c : camera.game_object().components())
    if (c.get() != &camera && c->is_active_and_enabled()) refs.push_back(c->ref());
  return refs;
}

// Runs on_render_skipped for the camera's components, as render_camera runs the hooks.
void run_skipped_hooks(Engine& engine, Camera& camera) {
  for (const ComponentRef& r : hooked_components(camera))
    if (Component* c = Ref<Component>(r).get()) engine.guarded(c->describe(), [&] { c->on_render_skipped(camera); });
}

PassReuse reuse_from_environment() {
  const char* value = std::getenv("GLYPHREEL_PASS_REUSE");
  if (!value || !*value || std::string(value) == "on") return PassReuse::On;
  if (std::string(value) == "off") return PassReuse::Off;
  if (std::string(value) == "check") return PassReuse::Check;
  Log::warning(std::string("GLYPHREEL_PASS_REUSE='") + value + "' is not on, off or check: renders are reused (on)");
  return PassReuse::On;
}

// How often a render's layers describe it before it is drawn as it stands (see describe).
constexpr int kMaxDescribeRounds = 3;

}  // namespace

RenderPipeline::RenderPipeline(Engine& engine) : engine_(engine), reuse_(reuse_from_environment()) {}

void RenderPipeline::set_pass_reuse(PassReuse reuse) {
  reuse_ = reuse;
  if (reuse == PassReuse::Off) kept_.clear();
}

bool RenderPipeline::Description::all_described() const {
  return std::all_of(described.begin(), described.end(), [](bool d) { return d; });
}

bool RenderPipeline::Description::same_drawing(const Description& other) const {
  return target == other.target && clear == other.clear && replacement == other.replacement && lists == other.lists &&
         described == other.described && all_described();
}

void RenderPipeline::add_layer(RenderLayer& layer) {
  if (std::find(layers_.begin(), layers_.end(), &layer) == layers_.end()) layers_.push_back(&layer);
}

void RenderPipeline::remove_layer(RenderLayer& layer) { std::erase(layers_, &layer); }

void RenderPipeline::render_frame() {
  std::vector<Camera*> cameras = engine_.find_all_of_type<Camera>();
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  Screen& screen = engine_.service<Screen>();
  // Nobody looks at the screen: a camera is worth its render only when someone takes its picture
  // (or may: one that draws into a texture nobody disowned); one whose components need only their
  // hooks runs on_render_skipped in its place.
  struct Pass {
    Camera* camera;
    bool draws;
  };
  std::vector<Pass> passes;
  for (Camera* c : cameras) {
    if (screen.watched()) {
      passes.push_back({c, true});
      continue;
    }
    const Component::RenderNeed need = unseen_render_need(*c);
    if (need == Component::RenderNeed::Picture || (c->target_texture && need == Component::RenderNeed::None))
      passes.push_back({c, true});
    else if (need == Component::RenderNeed::Hooks)
      passes.push_back({c, false});
  }
  const bool screen_cleared = std::any_of(passes.begin(), passes.end(), [](const Pass& p) {
    return p.draws && !p.camera->target_texture && p.camera->clearFlags == CameraClearFlags::SolidColor;
  });
  // A camera that draws to the unwatched screen sees it cleared as always.
  const bool screen_drawn = screen.watched() || std::any_of(passes.begin(), passes.end(), [](const Pass& p) {
                              return p.draws && !p.camera->target_texture;
                            });
  if (!screen_cleared && screen_drawn) clear_screen(screen);
  for (const Pass& pass : passes) {
    const Ref<Camera> ref(pass.camera);
    engine_.guarded(pass.camera->describe(), [&] {
      Camera* live = ref.get();
      if (!live) return;
      if (pass.draws)
        render_camera(*live, nullptr);
      else
        run_skipped_hooks(engine_, *live);
    });
  }
  if (!screen.watched()) return;
  for (RenderLayer* layer : std::vector<RenderLayer*>(layers_))
    engine_.guarded("render overlay", [&] { layer->draw_overlay(*screen.framebuffer()); });
}

void RenderPipeline::clear_screen(Screen& screen) {
  // Nothing has written to the screen since this cleared it (no screen camera, no overlay: a
  // headless recording): it is still black, and clearing 1080 × 1920 pixels again costs 8 MB of
  // stores a frame. Every writer goes through the non-const pixels(), which bumps the version.
  const RenderTexturePtr& framebuffer = screen.framebuffer();
  if (framebuffer->has_storage() && cleared_screen_.lock() == framebuffer && framebuffer->version() == cleared_version_)
    return;
  framebuffer->clear({0, 0, 0, 1});
  cleared_screen_ = framebuffer;
  cleared_version_ = framebuffer->version();
}

void RenderPipeline::describe(Camera& camera, RenderTexture& target, Description& out) {
  out.target = &target;
  // A graphic may draw a glyph into an atlas that an earlier one of this render samples: then the
  // earlier quads would be drawn from another picture than the one they were described from, so
  // the layers describe again (their layouts are made now) until every picture is as described.
  for (int round = 0; round < kMaxDescribeRounds; ++round) {
    bool current = true;
    out.layers = layers_;
    out.lists.resize(out.layers.size());
    out.described.assign(out.layers.size(), false);
    for (std::size_t i = 0; i < out.layers.size(); ++i) {
      out.lists[i].clear();
      out.described[i] = out.layers[i]->describe_camera(camera, target, out.lists[i]);
    }
    for (const DrawList& list : out.lists) current = current && list.sources_current();
    if (current) return;
  }
}

RenderPipeline::Kept* RenderPipeline::kept_for(const RenderTexturePtr& target) {
  std::erase_if(kept_, [](const Kept& k) { return k.target.expired(); });
  for (Kept& k : kept_)
    if (k.target.lock() == target) return &k;
  return nullptr;
}

bool RenderPipeline::keeps_pixels(const Kept* kept, const RenderTexture& target, const Description& now) const {
  return reuse_ != PassReuse::Off && kept && target.has_storage() && kept->version == target.version() &&
         now.same_drawing(kept->description);
}

void RenderPipeline::check_kept(const Camera& camera, const RenderTexture& target, const Description& now) {
  std::optional<Material> replacement;
  if (now.replacement) replacement.emplace(now.replacement);
  Bitmap drawn(target.width(), target.height(), now.clear);
  for (const DrawList& list : now.lists) list.draw_into(drawn, replacement ? &*replacement : nullptr);
  if (!(drawn == target.pixels()))
    Log::error(camera.describe() + ": the picture kept from the render before differs from the one drawn now");
}

void RenderPipeline::render_camera(Camera& camera, const ShaderPtr& replacement) {
  ++camera_renders_;
  // Hold the target for the whole render: a hook may replace the camera's target texture.
  RenderTexturePtr target = camera.target_texture ? camera.target_texture : engine_.service<Screen>().framebuffer();
  const bool clears = camera.clearFlags == CameraClearFlags::SolidColor;
  Description now;
  now.clear = to_rgba8(camera.background_color);
  now.replacement = replacement;
  describe(camera, *target, now);

  Kept* kept = kept_for(target);
  if (clears && keeps_pixels(kept, *target, now)) {
    ++renders_reused_;
    if (reuse_ == PassReuse::Check) check_kept(camera, *target, now);
  } else {
    std::optional<Material> replacement_material;
    if (replacement) replacement_material.emplace(replacement);
    if (clears) target->clear(camera.background_color);
    for (std::size_t i = 0; i < now.lists.size(); ++i) {
      if (now.described[i]) {
        if (!now.lists[i].empty())
          now.lists[i].draw_into(target->pixels(), replacement_material ? &*replacement_material : nullptr);
      } else {
        now.layers[i]->draw_camera(camera, *target, replacement);
      }
    }
    if (clears && reuse_ != PassReuse::Off && now.all_described()) {
      if (!kept) kept = &kept_.emplace_back();
      kept->target = target;
      kept->version = target->version();
      kept->description = std::move(now);
    } else if (kept) {
      std::erase_if(kept_, [&](const Kept& k) { return &k == kept; });
    }
  }

  GameObject& object = camera.game_object();
  if (object.destroy_pending()) return;
  const std::vector<ComponentRef> refs = hooked_components(camera);
  if (refs.empty()) return;
  for (const ComponentRef& r : refs)
    if (Component* c = Ref<Component>(r).get()) engine_.guarded(c->describe(), [&] { c->on_post_render(camera); });
  // A copy of the picture only for components that read it (ReadsRenderImage.h); the others get
  // the target itself as the source.
  const bool copy_wanted = std::any_of(refs.begin(), refs.end(), [](const ComponentRef& r) {
    return dynamic_cast<const ReadsRenderImage*>(Ref<Component>(r).get()) != nullptr;
  });
  RenderTexturePool& pool = engine_.service<RenderTexturePool>();
  RenderTexturePtr copy;
  if (copy_wanted) {
    copy = pool.get_temporary(target->width(), target->height(), target->depth());
    Graphics::copy_texture(*target, *copy);
  }
  RenderTexture& source = copy ? *copy : *target;
  for (const ComponentRef& r : refs)
    if (Component* c = Ref<Component>(r).get()) engine_.guarded(c->describe(), [&] { c->on_render_image(source, *target); });
  if (copy) pool.release_temporary(copy);
}

}  // namespace gr
