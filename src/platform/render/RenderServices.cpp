/*
 * Sets up the render services on an engine and hooks the pipeline and the texture pool into its
 * frame phases; an existing Screen is the sole mark that this was done.
 */
#include "platform/render/RenderServices.h"

#include "platform/engine/Engine.h"

namespace gr {

void RenderServices::install(Engine& engine, const ScreenSettings& s) {
  if (Screen* screen = engine.find_service<Screen>()) {
    screen->set_resolution(s.width, s.height, screen->full_screen());
    screen->set_dpi(s.dpi);
    return;
  }
  engine.install_service(std::make_unique<Screen>(s.width, s.height, s.dpi));
  engine.install_service(std::make_unique<GraphicsDevice>());
  engine.install_service(std::make_unique<RenderTexturePool>());
  RenderPipeline& pipeline = engine.install_service(std::make_unique<RenderPipeline>(engine));
  // Both systems capture plain references, so the two services must outlive the systems that call
  // them.
  engine.add_system(SystemPhase::Render, "render", [&pipeline] { pipeline.render_frame(); });
  RenderTexturePool& pool = *engine.find_service<RenderTexturePool>();
  engine.add_system(SystemPhase::Present, "render texture pool", [&pool] { pool.end_frame(); });
}

bool RenderServices::installed(const Engine& engine) { return engine.find_service<Screen>() != nullptr; }

}  // namespace gr
