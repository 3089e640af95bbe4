#pragma once
// The names that several components, the scene files and the command line share: state-board
// variables and the events that graphs are sent. Scene data sees these exact strings, so a name
// changes here and in the scenes together, never in one component alone.
#include <string_view>

namespace gr::board_names {

// ---- state-board variables -----------------------------------------------------------------------
// The path of the file a recording (or a conversion) has just published (string).
inline constexpr std::string_view kPublishedPath = "pp";
// A 1:1 recording instead of 16:9 (bool).
inline constexpr std::string_view kSquare = "square";
// A 9:16 recording (720 × 1280) instead of 16:9, when "square" is false (bool; scenes that have no
// story shape do not declare it).
inline constexpr std::string_view kStory = "story";
// A GIF recording instead of an MP4 (bool).
inline constexpr std::string_view kGif = "gif";
// The screen value the capture target and the recording controller log when they start (float).
inline constexpr std::string_view kScreen = "screen";
// The splash has already run once in this run of the app (bool).
inline constexpr std::string_view kStarted = "started";

// ---- stored settings (the engine's key-value store) ---------------------------------------------
// The remembered storage-permission answer (int): non-zero granted, zero refused.
inline constexpr std::string_view kPermissionSetting = "permission";

// ---- events --------------------------------------------------------------------------------------
// An MP4 recording is finished and its path is in "pp".
inline constexpr std::string_view kMp4Saved = "t";
// A GIF recording is finished and its path is in "pp".
inline constexpr std::string_view kGifSaved = "ok";
// A video has been converted into a GIF and the GIF's path is in "pp" (to the converter's graph).
inline constexpr std::string_view kVideoConverted = "isGif";
// Sent to the stop step when there is no GIF recorder to stop.
inline constexpr std::string_view kNothingToStop = "y";

}  // namespace gr::board_names
