// make --batch, run as a person runs it: the glyphreel executable in a process of its own, its rows
// in processes of theirs. Clips are GIFs of the small square size, of the shortest template.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "app/Cli.h"
#include "platform/engine/WorkerThread.h"
#include "platform/process/ChildProcess.h"
#include "recording/gif/GifTestSupport.h"
#include "support/TempFolder.h"

namespace gr::app {
namespace {

namespace fs = std::filesystem;
using gr::testing::read_file;
using gr::testing::TempFolder;
using gr::testing::write_file;

// The quick clip every test row makes (the typewriter's one line, square GIF).
const std::vector<std::string> kQuickClip = {"--template", "typewriter", "--gif", "--square", "--jobs", "2"};

struct Finished {
  int status;
  std::string out, err;
};

// A test of its own: the batch's work folders go under the test's folder, not the machine's /tmp.
class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(tmp());
    if (const char* old = std::getenv("TMPDIR")) old_tmpdir_ = old;
    ::setenv("TMPDIR", tmp().c_str(), 1);
  }
  void TearDown() override {
    if (old_tmpdir_) ::setenv("TMPDIR", old_tmpdir_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  fs::path tmp() const { return t_ / "tmp"; }

  ChildProcess start(std::vector<std::string> args, bool own_group = false) {
    args.insert(args.begin(), "make");
    ChildStart how{GLYPHREEL_BINARY, args, (t_ / "batch.out").string(), (t_ / "batch.err").string()};
    how.own_process_group = own_group;
    return ChildProcess::start(how).value();
  }
  Finished run(std::vector<std::string> args) {
    ChildProcess batch = start(std::move(args));
    const int status = batch.wait();
    return {status, read_file(t_ / "batch.out"), read_file(t_ / "batch.err")};
  }
  Finished run_quick(const fs::path& rows, const fs::path& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--batch", rows.string(), "-o", out.string()};
    args.insert(args.end(), kQuickClip.begin(), kQuickClip.end());
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }

  TempFolder t_;
  std::optional<std::string> old_tmpdir_;
};

// The files of a folder, by name, with their bytes.
std::map<std::string, std::string> files_in(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out[entry.path().filename().string()] = read_file(entry.path());
  return out;
}

std::set<std::string> names_of(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

// A whole GIF (of the square GIF size unless said): its header, its size, its trailer.
void expect_whole_gif(const std::string& name, const std::string& bytes, int width = 360, int height = 360) {
  ASSERT_GT(bytes.size(), 13u) << name;
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a") << name;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  EXPECT_EQ(byte(6) | byte(7) << 8, width) << name;
  EXPECT_EQ(byte(8) | byte(9) << 8, height) << name;
  EXPECT_EQ(byte(bytes.size() - 1), 0x3B) << name << " ends before its trailer";
}

std::string numbered_rows(int count) {
  std::string csv = "line\n";
  for (int r = 1; r <= count; ++r) csv += "Row " + std::to_string(r) + "\n";
  return csv;
}

TEST_F(Batch, ADozenRowsWithABadOneWritesTheOthersAndNamesTheBadRow) {
  write_file(t_ / "rows.csv",
             "name,line,color,format\n"
             "\"Hello, world\",\"A \"\"quoted\"\" line\",,\n"
             ",Second,,\n"
             "third,Third,#ffcc00,\n"
             ",\"Two\nlines\",,\n"
             "fifth.gif,Fifth,,gif\n"
             ",Sixth,white,story\n"
             ",Seventh,nocolour,\n"
             ",Eighth,,\n"
             "ninth,Ninth,,\n"
             ",Tenth,,\n"
             ",Eleventh,,\n"
             "twelfth,-starts with a dash,,\n");
  const fs::path out = t_ / "clips";
  const Finished first = run_quick(t_ / "rows.csv", out);
  EXPECT_EQ(first.status, kExitFailure) << first.err;
  // The bad row is named by its number and line (row 4's quoted line break moves the lines on).
  EXPECT_NE(first.err.find("row 7 (line 9): --color 'nocolour' is no colour"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("11 written, 0 skipped (there already), 1 failed"), std::string::npos) << first.err;
  const std::set<std::string> expected = {"Hello, world.gif", "row-0002.gif", "third.gif", "row-0004.gif", "fifth.gif",
                                          "row-0006.gif", "row-0008.gif", "ninth.gif", "row-0010.gif", "row-0011.gif",
                                          "twelfth.gif"};
  const auto files = files_in(out);
  EXPECT_EQ(names_of(files), expected);  // nothing else: no temporary, nothing of row 7
  // Row 6's format keeps the default kind (GIF) and takes the story shape.
  for (const auto& [name, bytes] : files) expect_whole_gif(name, bytes, 360, name == "row-0006.gif" ? 640 : 360);
  // Each written clip's path is a line of the standard output, as each finished.
  std::set<std::string> printed;
  std::istringstream lines(first.out);
  for (std::string line; std::getline(lines, line);) printed.insert(fs::path(line).filename().string());
  EXPECT_EQ(printed, expected);

  // A rerun makes only what is missing: the bad row fails again, the rest is there.
  const Finished again = run_quick(t_ / "rows.csv", out);
  EXPECT_EQ(again.status, kExitFailure);
  EXPECT_NE(again.err.find("0 written, 11 skipped (there already), 1 failed"), std::string::npos) << again.err;
  EXPECT_EQ(files_in(out), files);
  EXPECT_TRUE(fs::is_empty(tmp() / "glyphreel-batch")) << "the work folders are removed";
}

// Rows the batch refuses before making anything fail one by one, each saying why; the good row of
// the list is made all the same.
TEST_F(Batch, RowsThatCannotBeMadeFailEachWithItsReason) {
  write_file(t_ / "rows.jsonl",
             "{\"name\": \"../up\", \"line\": \"a\"}\n"
             "{\"name\": \"/etc/x\", \"line\": \"a\"}\n"
             "{\"name\": \".hidden\", \"line\": \"a\"}\n"
             "{\"name\": \"tab\\there\", \"line\": \"a\"}\n"
             "{\"name\": \"good\", \"line\": \"a\"}\n"
             "{\"name\": \"good\", \"line\": \"b\"}\n"
             "{\"file\": \"row-0005\", \"line\": \"c\"}\n"
             "{\"line\": \"a\", \"tagline\": \"no such slot here\"}\n"
             "{\"line\": \"a\", \"template\": \"nope\"}\n"
             "{\"line\": \"a\", \"format\": \"webm\"}\n"
             "{\"line\": \"\"}\n"
             "{\"line\": \"a\", \"format\": \"gif landscape mp4\"}\n");
  const fs::path out = t_ / "clips";
  const Finished r = run_quick(t_ / "rows.jsonl", out);
  EXPECT_EQ(r.status, kExitFailure);
  for (const std::string expected : {
           "row 1 (line 1): name '../up' would put the clip outside the output folder",
           "row 2 (line 2): name '/etc/x' would put the clip outside the output folder",
           "row 3 (line 3): name '.hidden' starts with '.'",
           "row 4 (line 4): name 'tab\there' holds a control character",
           "row 6 (line 6): the clip's name good.gif is row 5's already",
           "row 8 (line 8): 'tagline' is not a slot of the template 'typewriter' (line)",
           "row 9 (line 9): template 'nope' is not a template (",
           "row 10 (line 10): format 'webm' is not a format: give mp4 or gif, and landscape, square or story",
           "row 11 (line 11): no text for the template 'typewriter'",
           "row 12 (line 12): format 'gif landscape mp4' is not a format",
           "2 written, 0 skipped (there already), 10 failed"})
    EXPECT_NE(r.err.find(expected), std::string::npos) << expected << "\n" << r.err;
  EXPECT_EQ(names_of(files_in(out)), (std::set<std::string>{"good.gif", "row-0005.gif"}));
  EXPECT_TRUE(fs::exists(t_ / "tmp")) << "nothing was written outside the output folder";
  EXPECT_FALSE(fs::exists(t_ / "up.gif"));
}

// Killed outright (the whole process group, as a scheduler or the OOM killer does) part way
// through: the folder holds only whole clips, and a rerun makes the rest.
TEST_F(Batch, AKilledBatchResumesToTheSameFilesWithNothingPartial) {
  write_file(t_ / "rows.csv", numbered_rows(8));
  const fs::path out = t_ / "clips";
  std::vector<std::string> args = {"--batch", (t_ / "rows.csv").string(), "-o", out.string()};
  args.insert(args.end(), kQuickClip.begin(), kQuickClip.end());
  ChildProcess batch = start(args, true);
  const auto visible = [&] {
    std::size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string()[0] != '.') ++n;
    return n;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (visible() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(::kill(-batch.id(), SIGKILL), 0);
  EXPECT_EQ(batch.wait(), 128 + SIGKILL);
  std::map<std::string, std::string> before;
  for (const auto& [name, bytes] : files_in(out)) {
    if (name[0] == '.') continue;  // a copy under way, hidden: never a clip's name
    expect_whole_gif(name, bytes);
    before[name] = bytes;
  }
  EXPECT_GE(before.size(), 2u);
  EXPECT_LT(before.size(), 8u) << "killed too late to show anything";

  const Finished resumed = run_quick(t_ / "rows.csv", out);
  EXPECT_EQ(resumed.status, kExitOk) << resumed.err;
  EXPECT_NE(resumed.err.find(std::to_string(8 - before.size()) + " written, " + std::to_string(before.size()) + " skipped"),
            std::string::npos)
      << resumed.err;
  const auto after = files_in(out);
  std::set<std::string> expected;
  for (int r = 1; r <= 8; ++r) expected.insert("row-000" + std::to_string(r) + ".gif");
  EXPECT_EQ(names_of(after), expected);  // the killed run's hidden temporary is gone too
  for (const auto& [name, bytes] : after) expect_whole_gif(name, bytes);
  for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name << " was made again";
  EXPECT_TRUE(fs::is_empty(tmp() / "glyphreel-batch")) << "the killed run's work folder is removed by the next";
}

// The processes whose command line names `folder` (a row's storage lies in the batch's work
// folder, under the test's own temporary folder).
std::vector<pid_t> processes_naming(const fs::path& folder) {
  std::vector<pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream file(entry.path() / "cmdline");  // a /proc file tells no size: read to its end
    std::stringstream command;
    command << file.rdbuf();
    if (command.str().find(folder.string()) != std::string::npos) out.push_back(std::stoi(name));
  }
  return out;
}

// The batch alone killed outright: its rows end at once (stopped, they save nothing), instead of
// working on for nobody. The rows run on the wall clock, so that each takes the seconds of its clip.
TEST_F(Batch, RowsEndWhenTheirBatchIsKilledAlone) {
  write_file(t_ / "rows.csv", numbered_rows(4));
  std::vector<std::string> args = {"--batch", (t_ / "rows.csv").string(), "-o", (t_ / "clips").string(), "--realtime"};
  args.insert(args.end(), kQuickClip.begin(), kQuickClip.end());
  ChildProcess batch = start(args, true);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (processes_naming(tmp()).size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(processes_naming(tmp()).size(), 2u);
  batch.signal(SIGKILL);
  EXPECT_EQ(batch.wait(), 128 + SIGKILL);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!processes_naming(tmp()).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(processes_naming(tmp()).empty());
  // A row that had worked on would have saved its clip in its storage.
  for (const auto& entry : fs::recursive_directory_iterator(tmp()))
    EXPECT_NE(entry.path().extension(), ".gif") << entry.path() << ": a row worked on for a batch that is gone";
  EXPECT_TRUE(!fs::exists(t_ / "clips") || fs::is_empty(t_ / "clips"));
}

// SIGTERM (or Ctrl-C) to the batch: the rows that run are stopped and waited for, nothing of them
// is kept, the work folder goes, and the batch says what a rerun does.
TEST_F(Batch, AStoppedBatchStopsItsRowsAndKeepsNothingOfThem) {
  write_file(t_ / "rows.csv", numbered_rows(4));
  std::vector<std::string> args = {"--batch", (t_ / "rows.csv").string(), "-o", (t_ / "clips").string(), "--realtime"};
  args.insert(args.end(), kQuickClip.begin(), kQuickClip.end());
  ChildProcess batch = start(args, true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (processes_naming(tmp()).size() < 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(processes_naming(tmp()).size(), 2u);
  // Each of the two rows at once is given half the processors for its encoders.
  const std::string share = std::string(WorkerThread::kThreadsVariable) + "=" + std::to_string(std::max(1u, WorkerThread::hardware_threads() / 2));
  for (const pid_t row : processes_naming(tmp())) {
    std::ifstream file("/proc/" + std::to_string(row) + "/environ");
    std::stringstream environment;
    environment << file.rdbuf();
    std::set<std::string> variables;
    for (std::string v; std::getline(environment, v, '\0');) variables.insert(v);
    EXPECT_TRUE(variables.count(share)) << share;
  }
  batch.signal(SIGTERM);
  EXPECT_EQ(batch.wait(), 128 + SIGTERM);
  EXPECT_TRUE(processes_naming(tmp()).empty()) << "the batch ended before its rows";
  const std::string err = read_file(t_ / "batch.err");
  EXPECT_NE(err.find("stopped by SIGTERM: 0 written, 0 skipped (there already), 0 failed; a rerun makes the rest"), std::string::npos)
      << err;
  EXPECT_TRUE(fs::is_empty(t_ / "clips"));
  EXPECT_TRUE(fs::is_empty(tmp() / "glyphreel-batch"));
}

// N machines each given one share of one list make, together, exactly the clips of the whole
// list, byte for byte, each clip once.
TEST_F(Batch, ThreeShardsTogetherMakeExactlyTheWholeBatch) {
  write_file(t_ / "rows.csv", numbered_rows(7));
  const Finished whole = run_quick(t_ / "rows.csv", t_ / "whole");
  ASSERT_EQ(whole.status, kExitOk) << whole.err;
  const auto expected = files_in(t_ / "whole");
  ASSERT_EQ(expected.size(), 7u);
  std::map<std::string, std::string> together;
  for (int k = 1; k <= 3; ++k) {
    const fs::path share = t_ / ("share-" + std::to_string(k));
    const Finished r = run_quick(t_ / "rows.csv", share, {"--shard", std::to_string(k) + "/3"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    for (const auto& [name, bytes] : files_in(share)) {
      const int row = std::stoi(name.substr(4, 4));
      EXPECT_EQ((row - 1) % 3, k - 1) << name << " is not of share " << k;
      EXPECT_TRUE(together.emplace(name, bytes).second) << name << " made twice";
    }
  }
  EXPECT_EQ(together, expected);
}

struct UsageCase {
  const char* what;
  std::vector<std::string> args;  // after "make"; ROWS and OUT stand for the rows file and folder
  std::string rows;               // the rows file's text
  std::string said;               // what stderr says
};

// Everything wrong with the list or the command line is a usage error (exit 2) before any row
// runs, naming what is wrong.
// The options after the list are every row's: --seconds lengthens each row's clip (the quick
// clip's animation lasts 2.83 s; a GIF's frames are an eighth of a second, its last one shown
// once, so 4 s come to a frame or two less).
TEST_F(Batch, SecondsReachesEveryRow) {
  write_file(t_ / "rows.csv", numbered_rows(2));
  const Finished r = run_quick(t_ / "rows.csv", t_ / "clips", {"--seconds", "4"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  for (const std::string name : {"row-0001.gif", "row-0002.gif"}) {
    const gr::test::DecodedGif clip = gr::test::DecodeWithGiflib(t_ / "clips" / name);
    const int hundredths = std::accumulate(clip.delays.begin(), clip.delays.end(), 0);
    EXPECT_NEAR(hundredths, 400, 25) << name;
  }
}

// On a terminal (a pseudo-terminal that `script` gives the batch) one bar shows the rows done,
// redrawn in place, each clip's path on a line of its own between, and the bar's last state is
// every row before the summary; the plain lines a row ("row 1: ...") are for output that is no
// terminal only.
TEST_F(Batch, OnATerminalOneBarShowsTheRowsDone) {
  const fs::path script = "/usr/bin/script";
  if (!fs::exists(script)) GTEST_SKIP() << "no " << script << " (bsdutils) to give the batch a terminal";
  write_file(t_ / "rows.csv", numbered_rows(3));
  std::string command = std::string("'") + GLYPHREEL_BINARY + "' make --batch '" + (t_ / "rows.csv").string() +
                        "' -o '" + (t_ / "clips").string() + "'";
  for (const std::string& a : kQuickClip) command += " " + a;
  ChildStart how{script.string(), {"-qec", command, "/dev/null"}, (t_ / "terminal").string(),
                 (t_ / "terminal.err").string()};
  ChildProcess batch = ChildProcess::start(how).value();
  ASSERT_EQ(batch.wait(), kExitOk) << read_file(t_ / "terminal") << read_file(t_ / "terminal.err");
  const std::string seen = read_file(t_ / "terminal");
  const std::string redraw = "\r\033[K";
  EXPECT_NE(seen.find(redraw + "batch [..............................] 0/3 rows"), std::string::npos) << seen;
  const std::string last_bar = redraw + "batch [##############################] 3/3 rows";
  const std::string summary = redraw + "glyphreel make: 3 written, 0 skipped (there already), 0 failed";
  const auto at_last_bar = seen.rfind(last_bar);
  ASSERT_NE(at_last_bar, std::string::npos) << seen;
  EXPECT_EQ(seen.find(summary), at_last_bar + last_bar.size()) << seen;
  // A path starts a line: right after the bar was cleared, or after the path before it when two
  // rows finished together.
  for (const std::string name : {"row-0001.gif", "row-0002.gif", "row-0003.gif"}) {
    const std::string line = (t_ / "clips" / name).string() + "\r\n";
    const auto at = seen.find(line);
    ASSERT_NE(at, std::string::npos) << name << " in " << seen;
    const bool line_start = (at >= redraw.size() && seen.compare(at - redraw.size(), redraw.size(), redraw) == 0) ||
                            (at >= 2 && seen.compare(at - 2, 2, "\r\n") == 0);
    EXPECT_TRUE(line_start) << name << " in " << seen;
  }
  EXPECT_EQ(seen.find("row 1:"), std::string::npos) << seen;

  // Without a terminal: no bar, a line a row written.
  const Finished plain = run_quick(t_ / "rows.csv", t_ / "plain");
  ASSERT_EQ(plain.status, kExitOk) << plain.err;
  EXPECT_EQ(plain.err.find("batch ["), std::string::npos) << plain.err;
  for (int row = 1; row <= 3; ++row)
    EXPECT_NE(plain.err.find("row " + std::to_string(row) + ": " + (t_ / "plain").string()), std::string::npos) << plain.err;
}

TEST_F(Batch, BadListsAndOptionsAreUsageErrorsNamingThem) {
  const std::vector<UsageCase> cases = {
      {"no header", {"--batch", "ROWS", "-o", "OUT"}, "", "the file is empty"},
      {"unknown column", {"--batch", "ROWS", "-o", "OUT"}, "titel\nx\n", "unknown column 'titel'"},
      {"malformed CSV", {"--batch", "ROWS", "-o", "OUT"}, "line\n\"open\n", "line 2: the quoted field that starts here has no closing quote"},
      {"unreadable file", {"--batch", "MISSING", "-o", "OUT"}, "", "cannot open the rows file"},
      {"a folder as the list", {"--batch", "OUT", "-o", "OUT"}, "", "a folder"},
      {"shard counted from 0", {"--batch", "ROWS", "-o", "OUT", "--shard", "0/3"}, "line\nx\n", "JOB_COMPLETION_INDEX + 1"},
      {"shard past its count", {"--batch", "ROWS", "-o", "OUT", "--shard", "4/3"}, "line\nx\n", "--shard wants K/N"},
      {"shard without a count", {"--batch", "ROWS", "-o", "OUT", "--shard", "2"}, "line\nx\n", "--shard wants K/N"},
      {"shard of no number", {"--batch", "ROWS", "-o", "OUT", "--shard", "a/b"}, "line\nx\n", "--shard wants K/N"},
      {"no jobs", {"--batch", "ROWS", "-o", "OUT", "--jobs", "0"}, "line\nx\n", "--jobs wants 1 to"},
      {"no folder", {"--batch", "ROWS"}, "line\nx\n", "--batch needs -o DIR"},
      {"a file as the folder", {"--batch", "ROWS", "-o", "ROWS"}, "line\nx\n", "is no folder the clips can go into"},
      {"a storage", {"--batch", "ROWS", "-o", "OUT", "--storage", "OUT"}, "line\nx\n", "--storage does not go with --batch"},
      {"lines on the command line", {"--batch", "ROWS", "-o", "OUT", "Hello"}, "line\nx\n", "takes its lines from the rows file"},
      {"an unknown default template", {"--batch", "ROWS", "-o", "OUT", "--template", "nope"}, "line\nx\n", "--template 'nope' is not a template"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(t_ / "rows.csv", c.rows);
    fs::create_directories(t_ / "out");
    std::vector<std::string> args;
    for (const std::string& a : c.args)
      args.push_back(a == "ROWS" ? (t_ / "rows.csv").string() : a == "OUT" ? (t_ / "out").string() : a == "MISSING" ? (t_ / "none.csv").string() : a);
    const Finished r = run(args);
    EXPECT_EQ(r.status, kExitUsage) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(t_ / "out"));
  }
}

}  // namespace
}  // namespace gr::app
