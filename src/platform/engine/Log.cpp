/*
 * Sends each log line to every open LogCapture and then, if the console settings allow it, to
 * standard error. A LogCapture enters itself in a shared list when built and leaves it when
 * destroyed, and Log::write walks that list under the registry mutex. Each capture guards its own
 * lines with a second mutex, so locks are taken in the order registry, then capture.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/process/TerminalText.h"

namespace gr {
namespace {

// Guards g_captures and also keeps whole log lines in one order across threads.
std::mutex g_registry_mutex;
std::vector<LogCapture*> g_captures;
std::atomic<int> g_console_level{static_cast<int>(LogLevel::Info)};
std::atomic<bool> g_console_enabled{true};

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

}  // namespace

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::write(LogLevel level, std::string_view text) {
  // Held to the end of the print: a capture cannot be destroyed while it is being pushed to, and
  // console lines come out in the order the captures got them. Code that runs under this lock must
  // not log, since the mutex is not recursive.
  std::lock_guard lock(g_registry_mutex);
  for (LogCapture* capture : g_captures) capture->push(level, text);
  // With the console level at Warning (1), an Info line (0) stops here, having already reached the
  // captures.
  if (g_console_enabled && static_cast<int>(level) >= g_console_level) {
    const std::string shown = terminal_text(text);
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(shown.size()), shown.data());
  }
}

void Log::set_console_level(LogLevel level) { g_console_level = static_cast<int>(level); }
void Log::set_console_enabled(bool enabled) { g_console_enabled = enabled; }

LogCapture::LogCapture() {
  std::lock_guard lock(g_registry_mutex);
  g_captures.push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_registry_mutex);
  // Removes by address, so captures may end in any order.
  g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

void LogCapture::push(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

// Returns a copy, so the caller can read it without the lock while other threads go on logging.
std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& line : lines_)
    if (line.level == level) out.push_back(line.text);
  return out;
}

bool LogCapture::contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

std::size_t LogCapture::count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace gr
