/*
 * Turns a file of rows into one clip a row by running the program's own `make` as a child process
 * for each. The options are parsed, the rows read and every row planned into a file name and an
 * argument list before any child starts, so a duplicate name shows up whichever shard is run. The
 * shard's plans then go to a poll loop that keeps a limited number of children alive, copies each
 * finished clip into the output folder and counts it as written, skipped or failed. A clip that is
 * already there is skipped, so the same command can be run again to make only what is left.
 * Running rows point into the plans and options, which must stay in place until the run ends.
 */
#include "app/MakeBatch.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <thread>

#include "app/BatchRows.h"
#include "app/CommandOutput.h"
#include "app/Commands.h"
#include "app/TemplateLibrary.h"
#include "platform/engine/PublishFile.h"
#include "platform/engine/WorkerThread.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/StopSignals.h"
#include "platform/process/TerminalText.h"
#include "platform/services/PrivateFolder.h"
#include "platform/services/SafeFileCopy.h"

namespace gr::app {
namespace {

namespace fs = std::filesystem;

// The columns that are no slot: what each row may set besides its text.
constexpr const char* kFileColumn = "file";
constexpr const char* kNameColumn = "name";  // also the slot of a template that has one (lower-third)
constexpr const char* kTemplateColumn = "template";
constexpr const char* kFontColumn = "font";
constexpr const char* kColorColumn = "color";
constexpr const char* kBackgroundColumn = "background";
constexpr const char* kFormatColumn = "format";
// A column listed here is never refused as a foreign slot in plan_row. `name` is both: it names
// the file, and where the template has a slot of that name it is also a line of text.
const std::vector<std::string> kOptionColumns = {kFileColumn, kNameColumn, kTemplateColumn, kFontColumn, kColorColumn, kBackgroundColumn, kFormatColumn};

// A clip's name in bytes, leaving room for the extension within a file name's 255.
constexpr std::size_t kMaxNameBytes = 200;
// At most this many rows at once, whatever --jobs asks.
constexpr unsigned kMaxJobs = 1024;
// How often the running rows are looked at.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Landscape doubles as "no shape asked for" in parse: giving --square twice is fine, while
// --square with --story is refused.
enum class Shape { Landscape, Square, Story };

// The command line's value is the default. Each row works on a copy, in which apply_format changes
// only the half the row names: "gif" over a square default stays square.
struct Format {
  bool gif = false;
  Shape shape = Shape::Landscape;
};

// What the command line says, filled by parse and left unchanged afterwards. BatchRun keeps a
// reference to it.
struct BatchOptions {
  std::string rows_file;
  std::string folder;
  unsigned jobs = 0;  // 0: one a usable processor
  unsigned shard = 1, shards = 1;
  // What a row that does not say takes.
  std::string template_name = TemplateLibrary::kDefault;
  std::string font, colour, background;
  Format format;
  std::vector<std::string> record_options;  // passed to every row as given
};

// `what` is the whole error message, not a label. The text must be digits from end to end: an
// empty text, a sign, a blank, trailing letters or a number too large for unsigned are all
// refused.
unsigned whole_number(const std::string& text, const std::string& what) {
  unsigned n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) throw UsageError(what);
  return n;
}

// "K/N": the K-th of N shares, counted from 1.
void parse_shard(const std::string& text, BatchOptions& o) {
  const std::string why = "--shard wants K/N, the K-th of N shares counted from 1 (1/3, 2/3, 3/3), got '" + text +
                          "' (a Kubernetes completion index counts from 0: give $((JOB_COMPLETION_INDEX + 1))/N)";
  const auto slash = text.find('/');
  if (slash == std::string::npos) throw UsageError(why);
  o.shard = whole_number(text.substr(0, slash), why);
  o.shards = whole_number(text.substr(slash + 1), why);
  // Refuses 0/3, 4/3 and 1/0. A share count of zero must not get past here, since
  // make_batch_command divides by it.
  if (o.shards < 1 || o.shard < 1 || o.shard > o.shards) throw UsageError(why);
}

BatchOptions parse(const std::vector<std::string>& args) {
  BatchOptions o;
  // Takes the argument after the option and moves the loop's own `i` onto it, so the value is not
  // read again as an option. The value is taken as it stands, even when it starts with "-". The
  // result refers into `args`.
  const auto value = [&](std::size_t& i, const std::string& what) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs " + what);
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--batch") {
      o.rows_file = value(i, "a file of rows (CSV with a header, or JSON lines)");
    } else if (a == "-o" || a == "--output") {
      o.folder = value(i, "the folder the clips go into");
    } else if (a == "--jobs" || a == "-j") {
      const std::string& v = value(i, "a number of rows to run at once");
      o.jobs = whole_number(v, "--jobs wants a whole number of rows to run at once, got '" + v + "'");
      if (o.jobs < 1 || o.jobs > kMaxJobs)
        throw UsageError("--jobs wants 1 to " + std::to_string(kMaxJobs) + " rows at once, got '" + v + "'");
    } else if (a == "--shard") {
      parse_shard(value(i, "K/N (the K-th of N shares)"), o);
    } else if (a == "--template" || a == "-t") {
      o.template_name = value(i, "a template name (glyphreel templates lists them)");
    } else if (a == "--font") {
      o.font = value(i, "a font of the catalogue, by number or name");
    } else if (a == "--color" || a == "--colour") {
      o.colour = value(i, "a colour");
    } else if (a == "--background") {
      o.background = value(i, "a colour");
    } else if (a == "--gif") {
      o.format.gif = true;
    } else if (a == "--square" || a == "--story") {
      const Shape shape = a == "--square" ? Shape::Square : Shape::Story;
      if (o.format.shape != Shape::Landscape && o.format.shape != shape)
        throw UsageError("--square and --story ask for two shapes; give one");
      o.format.shape = shape;
    } else if (a == "--max-seconds" || a == "--seconds") {
      // Flag and value stay two separate arguments, as the child's command line needs them. The
      // number itself is not checked here.
      o.record_options.push_back(a);
      o.record_options.push_back(value(i, "a number of seconds"));
    } else if (a == "--realtime") {
      o.record_options.push_back(a);
    } else if (a == "--storage") {
      throw UsageError("--storage does not go with --batch: each row records in a storage of its own, and its clip goes into -o DIR");
    } else if (a == "--scene") {
      throw UsageError("--scene does not go with --batch: a batch records its rows into -o DIR");
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      throw UsageError("unknown option '" + a + "' for a batch");
    } else {
      throw UsageError("a batch takes its lines from the rows file, not from the command line (got '" + a + "')");
    }
  }
  if (o.folder.empty()) throw UsageError("--batch needs -o DIR, the folder the clips go into");
  return o;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which the
// bytes of UTF-8 text have where char is signed.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string list_text(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The row's `format` over the defaults: "mp4" or "gif", and "landscape", "square" or "story", one
// or both, in either order, joined by a blank or "-".
std::optional<std::string> apply_format(const std::string& text, Format& format) {
  // Returns the reason for a refusal, or nothing when the text is fine; an empty text leaves the
  // defaults alone. Words are split at blanks, then at "-": in "gif-square" the first piece ends
  // at 3, the next starts at 4, and `start` becomes 11, past the size of 10, which ends the loop.
  std::string word;
  std::istringstream words(lower(text));
  bool kind = false, aspect = false;
  for (std::string w; std::getline(words, w, ' ');) {
    for (std::size_t start = 0; start <= w.size();) {
      std::size_t end = w.find('-', start);
      if (end == std::string::npos) end = w.size();
      word = w.substr(start, end - start);
      start = end + 1;
      if (word.empty()) continue;
      // `kind` and `aspect` let each half be set once. A second word for the same half, as in "gif
      // mp4", falls through to the refusal just like an unknown word.
      if ((word == "mp4" || word == "gif") && !kind) {
        format.gif = word == "gif";
        kind = true;
      } else if ((word == "landscape" || word == "square" || word == "story") && !aspect) {
        format.shape = word == "square" ? Shape::Square : word == "story" ? Shape::Story : Shape::Landscape;
        aspect = true;
      } else {
        return "format '" + text + "' is not a format: give mp4 or gif, and landscape, square or story (such as \"gif square\")";
      }
    }
  }
  return std::nullopt;
}

// Why `name` cannot be a clip's file name in DIR; nothing when it can.
std::optional<std::string> bad_name(const std::string& name) {
  // The name must not be empty, since front() is read below; plan_row calls this only after its
  // own check for that. Bytes from 0x80 up are accepted, so names in UTF-8 pass.
  const std::string shown = "name '" + name + "'";
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
    return shown + " would put the clip outside the output folder: a name is a file name, without folders";
  if (name.front() == '.') return shown + " starts with '.': the clip would be hidden (give a name without the dot)";
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return shown + " holds a control character (a line break, a tab)";
  if (name.size() > kMaxNameBytes)
    return "name '" + name.substr(0, 40) + "...' is " + std::to_string(name.size()) + " bytes long, over " + std::to_string(kMaxNameBytes);
  return std::nullopt;
}

std::string trimmed(const std::string& s) {
  // Strips blanks and tabs at both ends and keeps those inside; a text of nothing else becomes
  // empty. For "  a b " the first kept byte is 2 and the last is 4, giving 3 bytes.
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// One row, made ready to run or refused.
struct PlannedRow {
  // `number` names the row in messages, in its work folder and in the shard choice; `line` is for
  // messages only. `file_name` is set even for a refused row, while `args` is complete only when
  // `refused` is empty.
  std::size_t number = 0, line = 0;
  std::string file_name;          // in DIR
  std::vector<std::string> args;  // make's, less --storage
  std::string refused;            // why the row cannot run; empty when it can
};

PlannedRow plan_row(const BatchRow& row, const BatchRows& rows, const BatchOptions& o, const TemplateLibrary& library) {
  PlannedRow plan;
  plan.number = row.number;
  plan.line = row.line;
  const auto value = [&](const char* column) { return row.value(rows.columns, column); };
  // The format comes first because the extension, and so the file name, depends on it. A refusal
  // found here does not return yet: plan_rows needs the name of a refused row too.
  Format format = o.format;
  if (const auto wrong = apply_format(value(kFormatColumn), format)) plan.refused = *wrong;
  const std::string extension = format.gif ? ".gif" : ".mp4";
  std::string name = trimmed(value(kFileColumn));
  if (name.empty()) name = trimmed(value(kNameColumn));
  // Four digits is the least width, not a limit: row 7 becomes row-0007 and row 12345 becomes
  // row-12345.
  if (name.empty()) {
    std::ostringstream numbered;
    numbered << "row-" << std::setw(4) << std::setfill('0') << row.number;
    name = numbered.str();
  } else if (auto wrong = bad_name(name); wrong && plan.refused.empty()) {
    plan.refused = *wrong;
  }
  // An extension already there is kept in whatever case it was typed: "Intro.MP4" stays as it is
  // for an mp4. Another format's extension counts as part of the name, so "intro.mp4" made as a
  // GIF becomes "intro.mp4.gif".
  plan.file_name = name.size() > extension.size() && lower(name.substr(name.size() - extension.size())) == extension ? name : name + extension;
  if (!plan.refused.empty()) return plan;

  const std::string template_name = value(kTemplateColumn).empty() ? o.template_name : trimmed(value(kTemplateColumn));
  const ClipTemplate* clip = library.find(template_name);
  if (!clip) {
    plan.refused = "template '" + template_name + "' is not a template (" + library.names() + ")";
    return plan;
  }
  // Lines are matched to slots by position, so an empty slot between two filled ones must stay as
  // an empty argument. Only empty ones at the end are dropped: "Hi", "", "" shrinks to "Hi", while
  // "Hi", "", "Bye" stays three lines.
  std::vector<std::string> lines;
  for (const std::string& slot : clip->slots) lines.push_back(value(slot.c_str()));
  // A filled cell for a slot this template lacks is refused, since its text would otherwise be
  // missing from the clip without a word. An empty cell is fine, which lets rows with different
  // templates share one file.
  for (std::size_t c = 0; c < rows.columns.size(); ++c) {
    const std::string& column = rows.columns[c];
    const bool option = std::find(kOptionColumns.begin(), kOptionColumns.end(), column) != kOptionColumns.end();
    if (option || row.values[c].empty() || std::find(clip->slots.begin(), clip->slots.end(), column) != clip->slots.end()) continue;
    plan.refused = "'" + column + "' is not a slot of the template '" + clip->name + "' (" + list_text(clip->slots) + ")";
    return plan;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    plan.refused = "no text for the template '" + clip->name + "' (its slots: " + list_text(clip->slots) + ")";
    return plan;
  }
  std::vector<std::string>& a = plan.args;
  // "make" must stay the first argument: BatchRun::start inserts --storage right behind it.
  a = {"make", "--template", clip->name};
  // The row's cell wins over the command line's value. With neither, the flag is left out, so the
  // child gets no empty value.
  const auto option = [&](const char* flag, const char* column, const std::string& fallback) {
    const std::string given = trimmed(value(column));
    if (!given.empty() || !fallback.empty()) a.insert(a.end(), {flag, given.empty() ? fallback : given});
  };
  option("--font", kFontColumn, o.font);
  option("--color", kColorColumn, o.colour);
  option("--background", kBackgroundColumn, o.background);
  if (format.gif) a.push_back("--gif");
  if (format.shape == Shape::Square) a.push_back("--square");
  if (format.shape == Shape::Story) a.push_back("--story");
  a.insert(a.end(), o.record_options.begin(), o.record_options.end());
  a.push_back("--");  // lines may start with "-"
  a.insert(a.end(), lines.begin(), lines.end());
  return plan;
}

// Every row of the list planned (names are the whole list's, whatever the shard); the second row
// to take a name fails.
std::vector<PlannedRow> plan_rows(const BatchRows& rows, const BatchOptions& o, const TemplateLibrary& library) {
  std::vector<PlannedRow> plans;
  // A refused row takes its name as well, so a later row with the same name fails too. A row
  // already refused keeps its first reason instead of getting the duplicate one.
  std::map<std::string, std::size_t> taken;  // file name -> the row that has it
  for (const BatchRow& row : rows.rows) {
    PlannedRow plan = plan_row(row, rows, o, library);
    const auto [at, fresh] = taken.emplace(plan.file_name, plan.number);
    if (!fresh && plan.refused.empty())
      plan.refused = "the clip's name " + plan.file_name + " is row " + std::to_string(at->second) +
                     "'s already: give each row a name of its own";
    plans.push_back(std::move(plan));
  }
  return plans;
}

// Refuses a column that is neither a slot of some template nor one of the option columns.
void check_columns(const BatchRows& rows, const TemplateLibrary& library, const std::string& file) {
  // An unknown column stops the whole batch before any row runs, unlike the check in plan_row,
  // which knows the row's template and refuses only that row.
  std::set<std::string> slots;
  for (const ClipTemplate& t : library.templates()) slots.insert(t.slots.begin(), t.slots.end());
  for (const std::string& column : rows.columns) {
    if (slots.count(column) || std::find(kOptionColumns.begin(), kOptionColumns.end(), column) != kOptionColumns.end()) continue;
    throw UsageError(file + ": unknown column '" + column + "': a column is a slot of a template (" +
                     list_text({slots.begin(), slots.end()}) + ") or one of " + list_text(kOptionColumns));
  }
}

// The reason a row's make gave: its last "glyphreel make: ..." line, else its last line.
std::string failure_of(const fs::path& error_file, int status) {
  // A file that cannot be opened reads as empty, which leaves just the exit status to report.
  std::ifstream in(error_file);
  std::string line, reason, last;
  const std::string prefix = "glyphreel make: ";
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    last = line;
    if (line.rfind(prefix, 0) == 0) reason = line.substr(prefix.size());
  }
  if (reason.empty()) reason = last;
  // A status above 128 is read as 128 plus a signal number: 143 gives 15, SIGTERM. Whatever the
  // child wrote is then added in brackets.
  if (status > 128) {
    const std::string ended = "ended by " + StopSignals::name(status - 128);
    return reason.empty() ? ended : ended + " (" + reason + ")";
  }
  return reason.empty() ? "make failed with exit status " + std::to_string(status) : reason;
}

// Gives an empty string for a missing or blank file. BatchRun::finish takes the result as the
// clip's path, so `make` must print that path last on its standard output.
std::string last_line_of(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// A child under way. `plan` points into the caller's list of plans, and `folder` holds the child's
// storage and its two output files until finish removes it.
struct RunningRow {
  const PlannedRow* plan;
  fs::path folder;
  ChildProcess child;
};

// Runs one shard. A row goes from run's waiting list through start into `running_`, then through
// finish out of it; a row that cannot start goes straight to fail.
class BatchRun {
 public:
  BatchRun(const BatchOptions& o, CommandIo io, std::string program) : o_(o), io_(io), program_(std::move(program)), progress_(io.err) {}

  int run(std::vector<const PlannedRow*> rows);

 private:
  void start(const PlannedRow& row);
  void finish(RunningRow& row, int status);
  void fail(const PlannedRow& row, const std::string& why);
  void show_progress();

  const BatchOptions& o_;
  CommandIo io_;
  std::string program_;
  ProgressLine progress_;
  // Stays empty when no row is waiting, so start may be called only after run has made it. Being
  // declared before `running_`, it is destroyed after it.
  std::optional<PrivateFolder> work_;
  std::deque<RunningRow> running_;
  // Each row ends in just one of the last three. They add up to `total_` unless a stop signal cuts
  // the run short.
  std::size_t total_ = 0, written_ = 0, skipped_ = 0, failed_ = 0;
  // Processors divided by the rows that can really run together, at least 1. With 16 processors
  // and 4 jobs, ten waiting rows get 4 threads each, but two waiting rows get 8 each.
  unsigned threads_per_row_ = 1;
  const bool plain_ = ::isatty(STDERR_FILENO) != 1;
};

void BatchRun::show_progress() {
  // Failed rows count as done, so the bar still reaches its end: 3 written and 1 failed of 8 show
  // as half. An empty shard shows a full bar instead of dividing by zero.
  const std::size_t done = written_ + skipped_ + failed_;
  std::ostringstream line;
  line << "batch " << bar(total_ ? static_cast<float>(done) / static_cast<float>(total_) : 1.0f) << " " << done << "/" << total_
       << " rows";
  if (failed_) line << ", " << failed_ << " failed";
  if (!running_.empty()) line << " (" << running_.size() << " running)";
  progress_.show(line.str());
}

// The one place where failures are counted, and that count decides the exit status. The progress
// line is closed first so that the message gets a line of its own.
void BatchRun::fail(const PlannedRow& row, const std::string& why) {
  ++failed_;
  progress_.done();
  io_.err << "row " << row.number << " (line " << row.line << "): " << terminal_text(why) << "\n";
}

void BatchRun::start(const PlannedRow& row) {
  const fs::path folder = work_->path() / ("row-" + std::to_string(row.number));
  std::error_code ec;
  fs::create_directories(folder / "storage", ec);
  if (ec) return fail(row, "cannot make its work folder " + folder.string() + ": " + ec.message());
  std::vector<std::string> args = row.args;
  // The plan is shared and constant, so the storage goes into a copy. It has to come before the
  // "--" in the row's arguments, behind which it would be taken for a line of text.
  args.insert(args.begin() + 1, {"--storage", (folder / "storage").string()});
  ChildStart how{program_, args, (folder / "out").string(), (folder / "err").string(), true};
  // Tells the child how many threads to use, since by itself it cannot know how many other rows
  // share the processors.
  how.environment.push_back(std::string(WorkerThread::kThreadsVariable) + "=" + std::to_string(threads_per_row_));
  Result<ChildProcess> child = ChildProcess::start(how);
  // finish is never called for a child that did not start, so its folder is removed here.
  if (!child) {
    fs::remove_all(folder, ec);
    return fail(row, child.error());
  }
  running_.push_back({&row, folder, std::move(child).value()});
}

void BatchRun::finish(RunningRow& row, int status) {
  const PlannedRow& plan = *row.plan;
  if (status != kExitOk) {
    fail(plan, failure_of(row.folder / "err", status));
  } else {
    // Both output files lie in the row's folder, so they are read, and the clip copied, before the
    // folder is removed at the end.
    const std::string made = last_line_of(row.folder / "out");
    const fs::path target = fs::path(o_.folder) / plan.file_name;
    const Result<void> copied = copy_file_safely(made, target.string());
    if (copied) {
      ++written_;
      progress_.done();  // standard output may be the same terminal: the path on a line of its own
      // std::endl flushes, so a program reading the paths through a pipe gets each one as soon as
      // its clip is in place.
      io_.out << target.string() << std::endl;
      if (plain_) io_.err << "row " << plan.number << ": " << terminal_text(target.string()) << "\n";
    } else if (copied.error_kind() == ErrorKind::Exists) {
      ++skipped_;  // another run made it meanwhile
    } else {
      fail(plan, "the clip was made, but " + copied.error());
    }
  }
  // Done after success and failure alike, so the disk holds the work of the running rows only,
  // however long the list is.
  std::error_code ignored;
  fs::remove_all(row.folder, ignored);
}

int BatchRun::run(std::vector<const PlannedRow*> rows) {
  StopSignals signals;
  std::error_code ec;
  fs::create_directories(o_.folder, ec);
  // The folder's state decides, not the error from creating it.
  if (!fs::is_directory(o_.folder, ec)) throw UsageError("-o " + o_.folder + " is no folder the clips can go into");
  // A copy under way when a run was killed left a hidden temporary: making a temporary there
  // removes those of ended runs, even when this run has nothing to copy.
  if (Result<PublishTemporary> probe = PublishTemporary::beside(fs::path(o_.folder) / "clip")) probe.value().discard();
  total_ = rows.size();
  // Rows whose clip is there already are done; rows refused by the plan have failed.
  std::deque<const PlannedRow*> waiting;
  // The order of the tests matters: a refused row fails even when a file of its name exists.
  // symlink_status does not follow links, so a dangling link counts as there and fails the row,
  // while a link to a regular file counts as a clip already made.
  for (const PlannedRow* row : rows) {
    const fs::path target = fs::path(o_.folder) / row->file_name;
    if (!row->refused.empty()) {
      fail(*row, row->refused);
    } else if (fs::exists(fs::symlink_status(target, ec))) {
      if (fs::is_regular_file(target, ec)) ++skipped_;
      else fail(*row, target.string() + " is there and is no file");
    } else {
      waiting.push_back(row);
    }
  }
  if (!waiting.empty()) {
    Result<PrivateFolder> work = PrivateFolder::inside(fs::temp_directory_path() / "glyphreel-batch");
    if (!work) throw std::runtime_error(work.error());
    work_.emplace(std::move(work).value());
  }
  const unsigned processors = WorkerThread::hardware_threads();  // the affinity mask's count
  const unsigned jobs = o_.jobs ? o_.jobs : processors;
  // Each row's encoders take its share of the processors: a thread a processor in every row
  // would only take turns, and x264 keeps frames for each of its threads.
  threads_per_row_ = std::max(1u, processors / std::max(1u, std::min<unsigned>(jobs, static_cast<unsigned>(waiting.size()))));
  int stopped_by = 0;
  while (!waiting.empty() || !running_.empty()) {
    // The first signal is kept and later ones do not replace it, so the message and the exit
    // status agree on one.
    if (!stopped_by) stopped_by = signals.received();
    // A row that fails to start does not join `running_`, so the loop tries the next one at once
    // instead of leaving a place free.
    while (!stopped_by && !waiting.empty() && running_.size() < jobs) {
      start(*waiting.front());
      waiting.pop_front();
    }
    show_progress();
    if (stopped_by) {
      // The rows still running are ended cleanly; what they made is not kept.
      for (RunningRow& row : running_) row.child.signal(SIGTERM);
      // All children are signalled before any is waited for, so they wind down side by side. Their
      // rows, and those still waiting, enter none of the counts.
      for (RunningRow& row : running_) row.child.wait();
      running_.clear();
      break;
    }
    std::this_thread::sleep_for(kPollInterval);
    for (auto it = running_.begin(); it != running_.end();) {
      if (const std::optional<int> status = it->child.poll()) {
        // finish uses the entry by reference, so it comes before the erase, which returns the next
        // entry to look at.
        finish(*it, *status);
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (!stopped_by) show_progress();  // every row done: the bar's last state before the summary
  progress_.done();
  std::ostringstream summary;
  summary << written_ << " written, " << skipped_ << " skipped (there already), " << failed_ << " failed";
  if (o_.shards > 1) summary << " of the " << total_ << " rows of shard " << o_.shard << "/" << o_.shards;
  if (stopped_by) {
    io_.err << "glyphreel make: stopped by " << StopSignals::name(stopped_by) << ": " << summary.str()
            << "; a rerun makes the rest\n";
    return StopSignals::exit_status(stopped_by);
  }
  io_.err << "glyphreel make: " << summary.str() << "\n";
  // Skipped rows are no failure: a rerun that finds every clip in place ends with success.
  return failed_ ? kExitFailure : kExitOk;
}

}  // namespace

// Looks no further than "--", because what follows it is text for a clip, even if it reads
// "--batch".
bool is_batch(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--batch") return true;
  }
  return false;
}

int make_batch_command(const std::vector<std::string>& args, CommandIo io, const std::string& program) {
  const BatchOptions o = parse(args);
  const TemplateLibrary library;
  // The default template is checked even if every row names its own, so a mistyped option stops
  // the batch once instead of failing row after row.
  if (!library.find(o.template_name))
    throw UsageError("--template '" + o.template_name + "' is not a template (" + library.names() + ")");
  Result<BatchRows> read = read_batch_rows(o.rows_file);
  if (!read) throw UsageError(read.error());
  const BatchRows rows = std::move(read).value();
  check_columns(rows, library, o.rows_file);
  // `mine` and the running rows hold pointers into this vector, so it must not grow or be
  // reordered once they are taken.
  const std::vector<PlannedRow> plans = plan_rows(rows, o, library);
  // The shard: every N-th row from the K-th.
  std::vector<const PlannedRow*> mine;
  // Row numbers count from 1 here. For shard 2/3, row 5 gives (5 - 1) % 3 = 1, which equals 2 - 1,
  // so the shard takes rows 2, 5, 8 and so on. Each row falls into exactly one shard, so separate
  // runs can share the list without talking to each other.
  for (const PlannedRow& plan : plans)
    if ((plan.number - 1) % o.shards == o.shard - 1) mine.push_back(&plan);
  BatchRun run(o, io, program);
  return run.run(std::move(mine));
}

}  // namespace gr::app
