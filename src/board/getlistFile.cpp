#include "board/getlistFile.h"

#include <filesystem>
#include <system_error>

#include "board/WorkFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/SafeFileCopy.h"
#include "platform/services/Storage.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

std::string data_folder_of(Engine& engine) { return engine.service<Storage>().data_folder(); }

// The size of a regular file, or -1 when there is none.
std::intmax_t size_of(const std::string& file) {
  std::error_code ec;
  const auto size = fs::file_size(fs::path(file), ec);
  return ec ? -1 : static_cast<std::intmax_t>(size);
}

}  // namespace

void getlistFile::start() {
  path = work_folder(data_folder_of(engine())) + "/";
  getting_now();
}

void getlistFile::getting_now() {
  Result<std::vector<std::string>> files = list_files(path);
  if (!files) throw std::runtime_error(files.error());  // the error guard logs it
  list_texture = std::move(files).value();
  Log::info("getlistFile: " + std::to_string(list_texture.size()) + " file(s) in " + path);
}

Routine getlistFile::copy_old_file() { return copyOldfileFrom(data_folder_of(engine())); }

Routine getlistFile::copyOldfileFrom(std::string data) {
  const std::string slash = work_folder_slash(data);
  if (!folder_exists(slash)) {
    co_await end_of_frame();
    getting_now();
    co_return;
  }
  Result<std::vector<std::string>> files = list_files(slash);
  if (!files) throw std::runtime_error(files.error());
  for (const std::string& file : files.value()) {
    const std::string destination = migration_destination(data, file);
    const Result<void> copied = copy_file_safely(file, destination);
    if (copied.error_kind() == ErrorKind::Exists) {
      Log::warning("getlistFile: " + destination + " already exists; the migration stops at " + file +
                   " (nothing is overwritten)");
      co_return;
    }
    if (!copied.ok()) {
      Log::error("getlistFile: the migration stops at " + file + ": " + copied.error());
      co_return;
    }
    // Named before the co_await: GCC 12 destroys a lambda written inside one twice.
    auto copy_seen = [&destination] { return file_exists(destination); };
    co_await until(copy_seen);
    // The source goes only while the copy is whole: a copy changed or cut short since keeps it.
    const std::intmax_t source_size = size_of(file);
    if (source_size < 0 || size_of(destination) != source_size) {
      Log::error("getlistFile: " + destination + " does not have the size of " + file +
                 "; the source is kept and the migration stops");
      co_return;
    }
    std::error_code ec;
    if (!fs::remove(fs::path(file), ec) || ec) {
      Log::error("getlistFile: cannot delete " + file + " after copying it: " +
                 (ec ? ec.message() : std::string("it is gone")) + "; the migration stops");
      co_return;
    }
  }
  const std::string work = work_folder(data);
  // A work folder that is the data folder itself is never removed, even when empty.
  if (work != data && !remove_empty_folder(work) && folder_exists(work)) {
    Log::warning("getlistFile: " + work + " still holds a subfolder; it is kept");
    co_return;
  }
  co_await end_of_frame();
  getting_now();
}

}  // namespace gr
