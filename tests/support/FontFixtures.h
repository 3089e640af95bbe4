#pragma once
// The system fonts the text and UI tests use (Debian's fonts-dejavu-core, fonts-liberation2,
// fonts-hosny-amiri and fonts-lohit-deva, installed by scripts/setup; fonts-noto-core and
// fonts-noto-color-emoji are found by SystemFonts as the last fallbacks).
#include <filesystem>

namespace gr::testing {

inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::filesystem::path kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const std::filesystem::path kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
inline const std::filesystem::path kLohitDevanagari = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
inline const std::filesystem::path kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

}  // namespace gr::testing
