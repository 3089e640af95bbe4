#pragma once
// The phone's gallery picker on the desktop: one call picks one file.
//
//   auto state = service<GalleryPicker>().pick_image(callback, "Select your image", "image/*", 1920);
//
// The call returns the storage-permission state at once: Denied (0), Granted (1) or ShouldAsk (2).
// Only when it is Granted does the picker "open"; the callback then runs once, on the main thread
// (queued through the engine, so never inside the call), with the chosen file's full path, or
// with nothing when the user left without a choice. When the permission is not granted the
// callback never runs.
//
// Where the choice comes from on the desktop (there is no gallery): the next of the picks queued
// with `queue_pick` (tests), else the default pick (the command line's --pick FILE), else the
// chooser when one is set (the window sets the desktop's file chooser, which answers from a thread
// of its own; its answer is queued for the main thread like any other), else no choice. The permission is Granted while the shared-storage root can be read, Denied otherwise;
// `set_permission` overrides it (tests). The maximum size is accepted as the phone's picker takes
// it; the desktop hands over the original file (pictures keep the renderer's own size limits when
// decoded). Every call is journalled. Main thread only (the chooser's answer excepted).
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

class Engine;

enum class GalleryPermission { Denied = 0, Granted = 1, ShouldAsk = 2 };

// "Denied", "Granted", "ShouldAsk".
std::string_view permission_name(GalleryPermission permission);

class GalleryPicker {
 public:
  using Callback = std::function<void(std::optional<std::string> path)>;

  struct Request {
    std::string title;
    std::string mime_type;
    int max_size = 0;
    GalleryPermission answered = GalleryPermission::Denied;
  };

  // Shows a chooser for `request` and calls `answer` once, from any thread.
  using Chooser = std::function<void(const Request& request, std::function<void(std::optional<std::string>)> answer)>;

  GalleryPicker(Engine& engine, std::filesystem::path storage_root);

  GalleryPermission pick_image(Callback on_picked, std::string title, std::string mime_type, int max_size);

  // The next pick returns `path` (nothing: the user cancels).
  void queue_pick(std::optional<std::string> path);
  void set_default_pick(std::optional<std::string> path) { default_pick_ = std::move(path); }
  void set_permission(std::optional<GalleryPermission> permission) { forced_ = permission; }
  void set_chooser(Chooser chooser) { chooser_ = std::move(chooser); }
  bool has_chooser() const { return static_cast<bool>(chooser_); }

  const std::vector<Request>& journal() const { return journal_; }

 private:
  GalleryPermission permission() const;

  Engine& engine_;
  std::filesystem::path storage_root_;
  std::deque<std::optional<std::string>> queued_;
  std::optional<std::string> default_pick_;
  std::optional<GalleryPermission> forced_;
  Chooser chooser_;
  std::vector<Request> journal_;
};

}  // namespace gr
