#pragma once
// Reading a whole file the app was told to read (a scene, a picture, a font, the settings file).
//
// The file must be a regular file: a folder, a device, a pipe or a socket is refused by name
// before anything is read (a folder's "size" is no size, and /dev/zero never ends). It is opened
// without waiting (a pipe with no writer would block the open) and checked on the open descriptor,
// so what is checked is what is read. A file over `max_bytes` is refused with the limit in the
// message, before it is read; one that grows while it is read stops at the limit and is refused.
//
// Messages begin with the file's name: "<file>: cannot open the <what>: <reason>",
// "<file>: a folder, not a <what>", "<file>: the <what> is N bytes, over the limit of L".
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace gr {

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// The whole file. `what` names the kind of file for the messages ("scene file", "font file").
Result<std::string> read_input_file(const std::filesystem::path& file, std::string_view what,
                          std::uint64_t max_bytes = kNoSizeLimit);

// The size of a file that is to be read piece by piece; refused as above when it is not a regular
// file (or cannot be examined).
Result<std::uint64_t> regular_file_size(const std::filesystem::path& file, std::string_view what);

// `path` made absolute against the working folder (unchanged when it is absolute already). The
// working folder can be gone (removed while a shell still stood in it): a relative path then has no
// meaning, and the error says so, naming `what` ("--storage st").
Result<std::filesystem::path> absolute_path(const std::filesystem::path& path, std::string_view what);

// "8 MB", "1.5 KB": a byte count for a message.
std::string byte_size_text(std::uint64_t bytes);

}  // namespace gr
