#pragma once
// A folder of this process's own inside a shared one, for files that only this run may touch and
// that must not outlive it (a conversion's copy of its video in the scratch folder, which other
// runs into the same storage use at the same time).
//
//   auto made = PrivateFolder::inside(scratch);
//   if (!made) fail(made.error());
//   const std::filesystem::path copy = made.value().path() / "clip.mp4";
//   ...                                  // the folder and all it holds go with `made`
//
// Name: ".glyphreel-<pid>-<6 letters or digits>" (hidden; created with mkdtemp, so two runs never
// share one). Making one first creates the parent folder when it is missing, and removes the
// private folders there whose process is no longer running (left by a killed run); those of
// running processes, and everything else, are never touched. Removal never follows a symbolic link.
//
// Dangers: the parent's other users must leave folders alone (the scratch folder's clearing
// deletes only files).
#include <filesystem>

#include "platform/engine/Result.h"

namespace gr {

class PrivateFolder {
 public:
  static Result<PrivateFolder> inside(const std::filesystem::path& parent);
  // Removes the private folders in `parent` whose process has ended, as `inside` does first.
  static void remove_ended_runs(const std::filesystem::path& parent);
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  ~PrivateFolder();

  const std::filesystem::path& path() const { return path_; }
  // Removes the folder and what it holds now (no-op when done already).
  void remove();

 private:
  explicit PrivateFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace gr
