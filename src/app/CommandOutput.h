#pragma once
// What the commands that make a file share: a progress line on the terminal, a text bar, and the
// copy of the finished file to the user's path.
#include <filesystem>
#include <iosfwd>
#include <string>

namespace gr {
class Engine;
}

namespace gr::app {

class Session;

// One line on a terminal, redrawn in place; silent when stderr is not a terminal.
class ProgressLine {
 public:
  explicit ProgressLine(std::ostream& err);
  ~ProgressLine() { done(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  void show(const std::string& text);
  void done();

 private:
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  std::string last_;
};

// Stops every recorder's saves (each waited for) when a stop signal ends a command, and gives the
// file that was complete by then: the scene's published file when it had `finished`, else the
// file of a save that was already published; "" when there is none.
std::string stop_saves_keeping_finished(Engine& engine, bool finished);

// What a command says when a stop signal ended it: "<command>: stopped by SIGINT; nothing was
// saved", or, when its file was complete before the stop came, where that file is.
std::string stopped_message(const std::string& command, int signal, const std::string& saved_file);

// "[#####.....]" for a fraction from 0 to 1.
std::string bar(float fraction);

// Where -o puts the file: into a folder it names, under the file's own name.
std::filesystem::path copy_target(const std::string& file, std::filesystem::path out);

// Copies the finished file to the user's path `out` (a folder takes the file's own name),
// replacing an older file there as cp would. The file itself stays where it is whatever happens;
// a failure (std::runtime_error) says where `what` ("the recording") is and why the copy failed.
void copy_out(Session& session, const std::string& what, const std::string& file, const std::string& out);

}  // namespace gr::app
