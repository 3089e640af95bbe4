/*
 * Writes the text to the log at the level named by a plain string, then finishes.
 */
#include "platform/graph/actions/WriteLog.h"

#include "platform/engine/Log.h"

namespace gr {

void WriteLog::reset() {
  text = std::string();
  level = "info";
}

std::string WriteLog::check() const {
  if (level == "info" || level == "warning" || level == "error") return {};
  return "unknown log level '" + level + "' (levels: info, warning, error)";
}

void WriteLog::on_enter() {
  // Names other than "error" and "warning" become Info here; check() reports the unknown ones.
  const LogLevel l = level == "error" ? LogLevel::Error : level == "warning" ? LogLevel::Warning : LogLevel::Info;
  Log::write(l, text.get());
  finish();
}

}  // namespace gr
