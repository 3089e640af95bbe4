#include "recording/CaptureTarget.h"

#include <sstream>

#include "board/BoardNames.h"
#include "recording/Aspect.h"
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
  restore();
  Board& board = service<Board>();
  board.get_bool(board_names::kSquare);  // the scene must declare "square" ("story" is optional)
  const Aspect aspect = aspect_on_board(board);
  log_screen_value(board);
  const Vec2 size = aspect_size(aspect);
  texture_ = service<RenderTexturePool>().get_temporary(static_cast<int>(size.x), static_cast<int>(size.y), 24);
  nominal_height_ = aspect == Aspect::Story ? 1920 : 1080;
  nominal_width_ = aspect == Aspect::Landscape ? 1920 : 1080;
  texture_->use_mipmap = false;
  texture_->auto_generate_mips = false;
  texture_->capture = true;  // what is drawn here is recorded: nothing editor-only
  Camera& capture_camera = *camera_;
  // The scene sizes the camera's view for a 720-high target; a taller one sees as much more of the
  // canvas, at the same units per pixel.
  if (!orthographic_size_720_) orthographic_size_720_ = capture_camera.orthographic_size;
  capture_camera.orthographic_size = size.y == 720 ? *orthographic_size_720_ : *orthographic_size_720_ * size.y / 720;
  capture_camera.target_texture = texture_;
}

const RenderTexturePtr& CaptureTarget::use_half_size(Camera& camera) {
  restore();
  if (!texture_) throw std::logic_error("the capture target has no texture to halve: it has not started");
  full_size_ = texture_;
  texture_ = service<RenderTexturePool>().get_temporary(full_size_->width() / 2, full_size_->height() / 2, 24);
  texture_->capture = true;
  half_size_camera_ = Ref<Camera>(camera);
  camera_target_before_ = camera.target_texture;
  camera.target_texture = texture_;
  return texture_;
}

void CaptureTarget::restore() {
  if (!full_size_) return;
  if (Camera* camera = half_size_camera_.get()) camera->target_texture = std::move(camera_target_before_);
  half_size_camera_ = nullptr;
  camera_target_before_.reset();
  if (auto* pool = engine().find_service<RenderTexturePool>()) pool->release_temporary(texture_);
  texture_ = std::move(full_size_);
  full_size_.reset();
}

void CaptureTarget::replace_texture(RenderTexturePtr texture, int nominal_width, int nominal_height) {
  restore();
  texture_ = std::move(texture);
  if (texture_) texture_->capture = true;
  nominal_width_ = nominal_width;
  nominal_height_ = nominal_height;
}

Camera* CaptureTarget::camera() const { return camera_.get(); }

}  // namespace gr
