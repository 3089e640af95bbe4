#pragma once
// Text from outside (a scene file's bytes, a file name) on its way to a terminal: a message that
// quotes it must not pass raw bytes through, since a stray byte garbles the line and an escape
// sequence can make the terminal do things. Valid UTF-8 stays as it is; each byte that is not part
// of a valid UTF-8 sequence, and each control character other than tab and newline, becomes \xNN.
#include <string>
#include <string_view>

namespace gr {

std::string terminal_text(std::string_view text);

}  // namespace gr
