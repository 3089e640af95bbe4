#pragma once
// Copying a file into another folder so that no file is lost if the process dies at any moment,
// and nothing is overwritten: the migration of the work folder into the data folder rests on it.
//
// copy_file_safely(source, destination):
//   1. refuses when something already exists at `destination` (an error of kind ErrorKind::Exists);
//   2. copies into a temporary file in the destination's folder and checks that its size equals
//      the source's;
//   3. publishes it at `destination` without replacing anything (publish_file, Keep: fsync, link,
//      folder fsync).
// The source is never touched. Killed before step 3 the destination does not exist (a temporary
// may be left behind, hidden); after it the destination is whole. So a caller that deletes the
// source only after a successful result always has each file whole in at least one folder.
//
// Dangers: the size check guards against short copies, not against a source written to while it
// is copied. A temporary left by a killed copy is removed by the next publish into that folder.
#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Result.h"

namespace gr {

// Points inside a copy, for tests that stop the process there and for callers that stop a long
// copy: a hook that throws ends the copy there (the temporary is removed, the exception goes on
// to the caller). ChunkWritten comes after each megabyte written.
enum class SafeCopyStage { TemporaryCreated, ChunkWritten, HalfWritten, Synced, Renamed };

// Errors name the file; a destination that exists is an error of kind ErrorKind::Exists.
Result<void> copy_file_safely(
    const std::string& source, const std::string& destination,
    const std::function<void(SafeCopyStage)>& at_stage = {});

// The same copy onto a file the user named: an older regular file at `destination` is replaced
// (keeping its permissions, as cp does), a symbolic link there is followed to the file it names,
// and anything else there is refused. Returns the path written.
Result<std::filesystem::path> copy_file_over(const std::string& source, const std::string& destination);

}  // namespace gr
