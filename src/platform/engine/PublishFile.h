#pragma once
// Publishing a file: every file the app writes is written under a temporary name in its target's
// folder and given its real name only once it is whole and on the disk, so that no reader, crash
// or power loss ever finds a partial file under a name the app gives out.
//
// Use:
//   auto temp = PublishTemporary::beside(target);         // creates the temporary file
//   if (!temp) return temp.take_error();
//   ... write the bytes into temp.value().path() (or write_all) ...
//   auto published = publish_file(temp.value(), target, PublishMode::Keep);
//   if (!published) return published.take_error();        // the temporary is gone already
//   use(published.value());                               // the path that was written
//
// publish_file(temp, target, mode):
//   1. fsyncs the temporary file;
//   2. puts it at `target`: Replace renames over an older regular file (a symbolic link at the
//      target is followed to the file it names); Keep links it to the name, so that no race can
//      replace a file that is there, and fails when the name is taken; KeepNumbered takes the
//      first free name of "<stem>.<ext>", "<stem>_1.<ext>", "<stem>_2.<ext>"...;
//   3. removes the temporary name (Keep) and fsyncs the folder.
// On every failure the temporary file is removed and the target is as it was. A target that
// exists and is not a regular file (a folder, a device, a socket) is refused in every mode.
//
// Temporary names: ".glyphreel-<pid>-<6 letters or digits>.tmp", short whatever the target's name
// is, hidden, and never mistaken for a user's file. `PublishTemporary::beside` first removes
// those temporaries in the folder whose process is no longer running (left by a killed run); a
// temporary of a live process, and every other file, is never touched. A PublishTemporary removes
// its file when it goes, unless it was published.
//
// Threads: any thread; two publishers into one folder never share a temporary name. Dangers: the
// temporary and the target must be in one folder (one file system); publish_file refuses a target
// in another folder with std::logic_error.
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "platform/engine/Result.h"

namespace gr {

enum class PublishMode { Replace, Keep, KeepNumbered };

// Points inside a publish, for tests that stop the process or inject a failure there.
enum class PublishStep { Created, Synced, Placed, TemporaryRemoved, FolderSynced };
// Called at each step; a hook that throws makes that step fail (the publish then cleans up).
using PublishHook = std::function<void(PublishStep)>;

class PublishTemporary {
 public:
  // Creates an empty temporary file in the folder of `target` (of the file a symbolic link at
  // `target` names), after removing the stale temporaries there.
  static Result<PublishTemporary> beside(const std::filesystem::path& target,
                                              const PublishHook& hook = {});
  PublishTemporary(PublishTemporary&& other) noexcept;
  PublishTemporary& operator=(PublishTemporary&& other) noexcept;
  ~PublishTemporary();

  const std::filesystem::path& path() const { return path_; }
  // The temporary file, open for reading and writing; valid until published or discarded.
  int descriptor() const { return fd_; }
  // Appends bytes (for writers that have them in memory).
  Result<void> write_all(std::span<const std::uint8_t> bytes);
  // Removes the file now (no-op once published or removed).
  void discard();

 private:
  friend Result<std::filesystem::path> publish_file(PublishTemporary&, const std::filesystem::path&,
                                                         PublishMode, const PublishHook&);
  PublishTemporary(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  void close_descriptor();
  std::filesystem::path path_;
  int fd_ = -1;  // kept open for the fsync; writers may write through their own descriptors
};

// Returns the path written (for KeepNumbered: the name taken; for Replace through a link: the
// file it names). A taken name in Keep mode is an error of kind ErrorKind::Exists.
Result<std::filesystem::path> publish_file(PublishTemporary& temp, const std::filesystem::path& target,
                                                PublishMode mode, const PublishHook& hook = {});

// The file a Replace publish at `target` writes: a symbolic link there is followed (through further
// links) to the name it points at; anything else is `target` itself.
std::filesystem::path replace_target_of(const std::filesystem::path& target);

// True for a file name the app gave a temporary file.
bool is_publish_temporary(const std::string& file_name);

// Removes the temporaries in `folder` whose process has ended (left by a killed run): regular
// files named as above only, never one of a running process, never anything else. A missing or
// unreadable folder is left alone. `beside` does this in the folder it writes into; a start of
// the app does it in each of its own folders.
void remove_ended_runs_temporaries(const std::filesystem::path& folder);

}  // namespace gr
