/*
 * Helpers for commands that make a file: they draw progress on the terminal, settle which file a
 * stopped command leaves behind, and copy the result to the user's path. copy_out works out the
 * target with copy_target, has the session check it and only then copies, turning a failure at
 * either step into one message.
 */
#include "app/CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "app/Session.h"
#include "board/BoardNames.h"
#include "platform/engine/Engine.h"
#include "platform/graph/Board.h"
#include "platform/process/StopSignals.h"
#include "platform/services/SafeFileCopy.h"
#include "recording/Recorder.h"

namespace gr::app {

ProgressLine::ProgressLine(std::ostream& err) : err_(err), enabled_(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(const std::string& text) {
  if (!enabled_ || text == last_) return;
  // Goes back to the line's start and clears it, so a shorter text leaves no tail of a longer one.
  err_ << "\r\033[K" << text << std::flush;
  last_ = text;
  shown_ = true;
}

void ProgressLine::done() {
  if (shown_) err_ << "\r\033[K" << std::flush;
  shown_ = false;
  last_.clear();  // the next show draws again, even the same text
}

std::string stop_saves_keeping_finished(Engine& engine, bool finished) {
  std::string saved;
  for (Recorder* recorder : engine.find_all_of_type<Recorder>(true))
    for (const std::string& file : recorder->stop_saves()) saved = file;
  // The published path replaces whatever the recorders gave; the check below then drops a path
  // with no file behind it.
  if (finished) saved = engine.service<Board>().get_string(board_names::kPublishedPath)->as_string();
  std::error_code ec;
  if (!saved.empty() && !std::filesystem::exists(saved, ec)) saved.clear();
  return saved;
}

std::string stopped_message(const std::string& command, int signal, const std::string& saved_file) {
  const std::string stopped = "glyphreel " + command + ": stopped by " + std::string(StopSignals::name(signal));
  if (saved_file.empty()) return stopped + "; nothing was saved\n";
  return stopped + ", after its file was saved: " + saved_file + "\n";
}

std::string bar(float fraction) {
  const int width = 30;
  // Clamping keeps both lengths within the width for fractions outside 0 to 1; 0.5 gives 15 '#'
  // and 15 '.'.
  const int filled = static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * width));
  return "[" + std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(width - filled), '.') + "]";
}

std::filesystem::path copy_target(const std::string& file, std::filesystem::path out) {
  std::error_code ec;
  // A path that does not exist is no folder, so it is kept as the copy's own name.
  if (std::filesystem::is_directory(out, ec)) out /= std::filesystem::path(file).filename();
  return out;
}

void copy_out(Session& session, const std::string& what, const std::string& file, const std::string& out) {
  auto failed = [&](const std::string& why) {
    return std::runtime_error(what + " is saved at " + file + ", but copying it to " + out + " failed: " + why);
  };
  std::filesystem::path target;
  try {
    target = session.checked_output_target(copy_target(file, out), "-o");
  } catch (const std::exception& e) {
    throw failed(e.what());
  }
  auto copied = copy_file_over(file, target.string());
  if (!copied) throw failed(copied.error());
}

}  // namespace gr::app
