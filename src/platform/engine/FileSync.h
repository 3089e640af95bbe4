#pragma once
// Pushing a finished file to the disk before it is renamed into place, so that after a crash or a
// power loss the name never points at an empty or partial file.
#include <filesystem>
#include <string>

namespace gr {

// fsync of the file; empty on success, else the reason (naming the file).
std::string sync_file_to_disk(const std::filesystem::path& file);
// fsync of a folder, so a rename inside it is on the disk too; empty on success.
std::string sync_folder_to_disk(const std::filesystem::path& folder);

}  // namespace gr
