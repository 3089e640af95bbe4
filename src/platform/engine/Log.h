#pragma once
// The engine's log: plain lines at three levels, safe to call from any thread.
//
// Every line goes to the installed sinks (by default standard error, from `info` up). Tests open a
// `LogCapture` to collect the lines written while it lives; the captured text is exactly the line
// the system wrote, without level or time decoration, so tests can compare it with the texts the
// system is known to log.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  static void info(std::string_view text);
  static void warning(std::string_view text);
  static void error(std::string_view text);
  static void write(LogLevel level, std::string_view text);

  // Lines below `level` are not printed to standard error (they still reach captures).
  static void set_console_level(LogLevel level);
  // Turns printing to standard error off or on (captures still receive every line).
  static void set_console_enabled(bool enabled);
};

// Collects every line logged (from any thread) while it lives. Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  std::vector<std::string> texts(LogLevel level) const;
  // True when some captured line at `level` contains `fragment`.
  bool contains(std::string_view fragment) const;
  bool contains(LogLevel level, std::string_view fragment) const;
  std::size_t count(LogLevel level) const;
  void clear();

 private:
  friend class Log;
  void push(LogLevel level, std::string_view text);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace gr
