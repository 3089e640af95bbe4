/*
 * Answers image requests from a queue of prepared picks, a default pick or a chooser, in that
 * order. Each request is recorded with its permission answer, and a choice reaches the callback
 * through the engine's queue, not from inside pick_image.
 */
#include "platform/services/GalleryPicker.h"

#include <unistd.h>

#include "platform/engine/Engine.h"

namespace gr {

std::string_view permission_name(GalleryPermission permission) {
  switch (permission) {
    case GalleryPermission::Denied: return "Denied";
    case GalleryPermission::Granted: return "Granted";
    case GalleryPermission::ShouldAsk: return "ShouldAsk";
  }
  return "Denied";
}

GalleryPicker::GalleryPicker(Engine& engine, std::filesystem::path storage_root)
    : engine_(engine), storage_root_(std::move(storage_root)) {}

// A forced answer wins. Otherwise the folder must be both readable and searchable, and a missing
// one counts as Denied.
GalleryPermission GalleryPicker::permission() const {
  if (forced_) return *forced_;
  return ::access(storage_root_.c_str(), R_OK | X_OK) == 0 ? GalleryPermission::Granted : GalleryPermission::Denied;
}

void GalleryPicker::queue_pick(std::optional<std::string> path) { queued_.push_back(std::move(path)); }

GalleryPermission GalleryPicker::pick_image(Callback on_picked, std::string title, std::string mime_type,
                                            int max_size) {
  const GalleryPermission answer = permission();
  // Recorded before the permission check, so refused requests appear too. A refused request leaves
  // the queue untouched and its callback is not called.
  journal_.push_back({std::move(title), std::move(mime_type), max_size, answer});
  if (answer != GalleryPermission::Granted) return answer;
  // Whichever answers, the callback runs from the main-thread queue.
  auto deliver = [&engine = engine_, on_picked = std::move(on_picked)](std::optional<std::string> choice) {
    // The callback is copied into the job, which therefore does not depend on this call's locals.
    engine.post([on_picked, choice = std::move(choice)] { on_picked(choice); });
  };
  if (!queued_.empty()) {
    std::optional<std::string> choice = std::move(queued_.front());
    queued_.pop_front();
    deliver(std::move(choice));
  } else if (default_pick_ || !chooser_) {
    // Without a chooser or a default pick, this delivers an empty choice.
    deliver(default_pick_);
  } else {
    chooser_(journal_.back(), deliver);
  }
  return answer;
}

}  // namespace gr
