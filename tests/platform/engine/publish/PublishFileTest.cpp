/*
 * Tests publishing a file: the content goes into a temporary beside the target, which is then
 * given its final name. The publish() helper takes the whole path, from PublishTemporary::beside
 * through write_all to publish_file, under one of the modes Replace, Keep and KeepNumbered. A hook
 * that is called at named steps lets tests throw, or end the process, partway through. The tests
 * then look at what is on disk: whole old or whole new content under the target's name, and no
 * temporaries left behind.
 */
#include "platform/engine/PublishFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// A view and not a copy, so the string must outlive the span; a temporary string will do only
// within the same full expression.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Looks at one folder without descending, so subfolders have to be asked about separately.
std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (is_publish_temporary(e.path().filename().string())) names.push_back(e.path().filename().string());
  return names;
}

// Writes `content` through a temporary beside `target` and publishes it.
Result<fs::path> publish(const fs::path& target, const std::string& content, PublishMode mode,
                              const PublishHook& hook = {}) {
  // Owned by this function: on each early return its destructor removes the temporary file.
  auto temp = PublishTemporary::beside(target, hook);
  if (!temp) return temp.take_error();
  if (auto written = temp.value().write_all(bytes_of(content)); !written) return written.take_error();
  return publish_file(temp.value(), target, mode, hook);
}

TEST(PublishFileTest, EachModeWritesOrRefusesAsItSays) {
  TempFolder tmp;
  // Holds the files that links point to, which shows whether a publish wrote through the link or
  // replaced it.
  const fs::path elsewhere = tmp / "elsewhere";
  fs::create_directories(elsewhere);
  struct Case {
    const char* name;
    std::function<void(const fs::path& target)> prepare;
    PublishMode mode;
    bool ok;
    const char* written;      // name the new content is found under (relative to tmp)
    const char* untouched;    // name that still holds "old" afterwards, if any
  };
  const fs::path target = tmp / "clip.gif";
  auto old_file = [](const fs::path& t) { write_file(t, "old"); };
  // Replace writes through a link, even a dangling one, but refuses folders and fifos. Keep
  // refuses once the name exists, and a dangling link counts as existing. KeepNumbered moves on to
  // the next free number: with clip.gif and a folder clip_1.gif in the way, the file becomes
  // clip_2.gif.
  const Case cases[] = {
      {"replace, nothing there", [](const fs::path&) {}, PublishMode::Replace, true, "clip.gif", nullptr},
      {"replace, an older file", old_file, PublishMode::Replace, true, "clip.gif", nullptr},
      {"replace, a link to a file elsewhere",
       [&](const fs::path& t) {
         write_file(elsewhere / "real.gif", "old");
         fs::create_symlink(elsewhere / "real.gif", t);
       },
       PublishMode::Replace, true, "elsewhere/real.gif", nullptr},
      {"replace, a dangling link",
       [&](const fs::path& t) { fs::create_symlink(elsewhere / "new.gif", t); },
       PublishMode::Replace, true, "elsewhere/new.gif", nullptr},
      {"replace, a folder", [](const fs::path& t) { fs::create_directory(t); }, PublishMode::Replace, false,
       nullptr, nullptr},
      {"replace, a fifo", [](const fs::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }, PublishMode::Replace,
       false, nullptr, nullptr},
      {"replace, a link to a folder",
       [&](const fs::path& t) { fs::create_symlink(elsewhere, t); }, PublishMode::Replace, false, nullptr,
       nullptr},
      {"keep, nothing there", [](const fs::path&) {}, PublishMode::Keep, true, "clip.gif", nullptr},
      {"keep, an older file", old_file, PublishMode::Keep, false, nullptr, "clip.gif"},
      {"keep, a dangling link", [&](const fs::path& t) { fs::create_symlink(elsewhere / "x", t); },
       PublishMode::Keep, false, nullptr, nullptr},
      {"numbered, nothing there", [](const fs::path&) {}, PublishMode::KeepNumbered, true, "clip.gif", nullptr},
      {"numbered, two taken",
       [&](const fs::path& t) {
         write_file(t, "old");
         fs::create_directory(tmp / "clip_1.gif");
       },
       PublishMode::KeepNumbered, true, "clip_2.gif", "clip.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so it is emptied first. remove_all deletes a link itself and not
    // what it points to; elsewhere is removed here as well and made again below.
    for (const auto& e : fs::directory_iterator(tmp.path())) fs::remove_all(e.path());
    fs::create_directories(elsewhere);
    c.prepare(target);
    const auto result = publish(target, "new", c.mode);
    ASSERT_EQ(result.ok(), c.ok) << result.error();
    if (c.ok) {
      // Resolving both sides lets the result name either the link or the file behind it.
      EXPECT_EQ(fs::weakly_canonical(result.value()), fs::weakly_canonical(tmp / c.written));
      EXPECT_EQ(read_file(tmp / c.written), "new");
    } else {
      // A refusal has to name the path that the caller asked for.
      EXPECT_NE(result.error().find(target.string()), std::string::npos) << result.error();
    }
    if (c.untouched) {
      EXPECT_EQ(read_file(tmp / c.untouched), "old");
    }
    EXPECT_TRUE(temporaries_in(tmp.path()).empty());
    // A publish through a link may put its temporary beside the real file, so this folder is
    // checked as well.
    EXPECT_TRUE(temporaries_in(elsewhere).empty());
  }
}

TEST(PublishFileTest, KeepSaysTheNameIsTakenAndReplaceKeepsTheOldPermissions) {
  TempFolder tmp;
  const fs::path target = tmp / "settings.db";
  write_file(target, "old");
  const auto kept = publish(target, "new", PublishMode::Keep);
  ASSERT_FALSE(kept.ok());
  EXPECT_EQ(kept.error_kind(), ErrorKind::Exists) << kept.error();
  // A missing folder is reported as Failed, so callers can tell it from a name that is taken.
  EXPECT_EQ(publish(tmp / "no-folder" / "x", "new", PublishMode::Keep).error_kind(), ErrorKind::Failed);

  ::chmod(target.c_str(), 0640);
  // The new content arrives in a newly created file, so the old mode 0640 survives only if Replace
  // carries it over.
  ASSERT_TRUE(publish(target, "new", PublishMode::Replace).ok());
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A failure injected at each step before the file has its name leaves the old file as it was and
// no temporary; one injected after it still reports the file, which is there.
TEST(PublishFileTest, AFailureAtAnyStepLeavesTheOldFileOrTheNewOneAndNoTemporary) {
  TempFolder tmp;
  const fs::path target = tmp / "clip.gif";
  const PublishStep steps[] = {PublishStep::Created, PublishStep::Synced, PublishStep::Placed,
                               PublishStep::TemporaryRemoved, PublishStep::FolderSynced};
  // The old file stays in place in both modes: Replace overwrites it, and KeepNumbered has to step
  // aside to clip_1.gif.
  for (PublishMode mode : {PublishMode::Replace, PublishMode::KeepNumbered}) {
    for (PublishStep failing : steps) {
      SCOPED_TRACE(static_cast<int>(failing));
      for (const auto& e : fs::directory_iterator(tmp.path())) fs::remove_all(e.path());
      write_file(target, "old");
      // The hook also goes to PublishTemporary::beside, so the earliest step can fail too. The
      // exception must come back as an error in the result and not escape from publish().
      const auto result = publish(target, "new", mode, [failing](PublishStep at) {
        if (at == failing) throw std::runtime_error("injected failure");
      });
      // Relies on the enumerators being declared in the order in which the steps happen. A throw
      // at Synced, for example, gives an error and the old content, while one at FolderSynced
      // gives success and the new content.
      const bool placed = failing >= PublishStep::Placed;
      EXPECT_EQ(result.ok(), placed) << result.error();
      if (!placed) {
        EXPECT_NE(result.error().find("injected failure"), std::string::npos);
      }
      if (mode == PublishMode::Replace) {
        EXPECT_EQ(read_file(target), placed ? "new" : "old");
      } else {
        // The numbered file must exist exactly when the publish got as far as placing it.
        EXPECT_EQ(fs::exists(tmp / "clip_1.gif"), placed);
      }
      EXPECT_TRUE(temporaries_in(tmp.path()).empty());
    }
  }
}

// The process is killed at each step of a publish (the child _exits there, without any clean-up).
// The target then holds the old file or the new one, whole; the next publish into the folder
// removes the dead run's temporary.
TEST(PublishFileTest, APublishKilledAtAnyStepLeavesTheOldFileOrTheNewOneAndNoTemporaryAfterTheNext) {
  TempFolder tmp;
  const fs::path target = tmp / "clip.gif";
  // The two contents differ in letter and in length, so a truncated or mixed file can equal
  // neither.
  const std::string old_content(300'000, 'o');
  const std::string new_content(400'000, 'n');
  const PublishStep steps[] = {PublishStep::Created, PublishStep::Synced, PublishStep::Placed,
                               PublishStep::TemporaryRemoved, PublishStep::FolderSynced};
  for (PublishMode mode : {PublishMode::Replace, PublishMode::Keep}) {
    for (PublishStep killed : steps) {
      SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " killed at " + std::to_string(static_cast<int>(killed)));
      for (const auto& e : fs::directory_iterator(tmp.path())) fs::remove_all(e.path());
      // For Keep the target must be absent, or the publish would be refused before it reached the
      // later steps.
      if (mode == PublishMode::Replace) write_file(target, old_content);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      // In the child, _exit skips destructors and exit handlers, so the temporary stays behind as
      // it would after a kill. The exit code tells the parent how far it got: 0 means it ended at
      // the wanted step, 3 that the step never came, 4 that there was no temporary.
      if (child == 0) {
        // Gets no hook, because the Created step is played out below by leaving after half of the
        // bytes.
        auto temp = PublishTemporary::beside(target);
        if (!temp) ::_exit(4);
        // Half the bytes, then the process dies when the step is "created": a partial temporary.
        (void)temp.value().write_all(bytes_of(new_content.substr(0, new_content.size() / 2)));
        if (killed == PublishStep::Created) ::_exit(0);
        (void)temp.value().write_all(bytes_of(new_content.substr(new_content.size() / 2)));
        (void)publish_file(temp.value(), target, mode, [killed](PublishStep at) {
          if (at == killed) ::_exit(0);
        });
        ::_exit(3);  // the step was never reached
      }
      int status = 0;
      // Also reaps the child. Until then its process id would still exist, and its temporary could
      // pass for that of a running process.
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      ASSERT_EQ(WEXITSTATUS(status), 0);

      const bool placed = killed >= PublishStep::Placed;
      const std::string now = read_file(target);
      if (placed) {
        EXPECT_EQ(now, new_content);
      } else if (mode == PublishMode::Replace) {
        EXPECT_EQ(now, old_content);
      } else {
        EXPECT_FALSE(fs::exists(target));
      }
      // Under Replace a leftover is expected only before Placed. Under Keep it is expected at
      // Placed as well, where the final name and the temporary exist side by side until the
      // temporary is removed.
      if (killed < PublishStep::TemporaryRemoved && (mode == PublishMode::Keep || !placed)) {
        EXPECT_EQ(temporaries_in(tmp.path()).size(), 1u);
      }

      // Uses another name, so that the clean-up is seen to cover the folder and not just one
      // target.
      ASSERT_TRUE(publish(tmp / "next.gif", "next", PublishMode::KeepNumbered).ok());
      EXPECT_TRUE(temporaries_in(tmp.path()).empty());
      // Removing the leftover must not change what the interrupted publish left under the target's
      // name.
      EXPECT_EQ(read_file(target), now);
    }
  }
}

TEST(PublishFileTest, OnlyTheTemporariesOfEndedRunsAreRemoved) {
  TempFolder tmp;
  // Yields a process id that belongs to no running process, once the child has exited and been
  // waited for.
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  // The name consists of a fixed prefix, the id of the process that made it, six characters and
  // .tmp.
  const std::string stale = ".glyphreel-" + std::to_string(ended) + "-aB3dE9.tmp";
  // The parent of the test process is still running, so a temporary with its id counts as in use.
  const std::string live = ".glyphreel-" + std::to_string(::getppid()) + "-aB3dE9.tmp";
  // Files a user could have, some of them close to the app's names.
  const std::vector<std::string> kept = {
      live,
      ".glyphreel-" + std::to_string(ended) + "-aB3dE.tmp",
      ".glyphreel-" + std::to_string(ended) + "-aB3dE99.tmp",
      ".glyphreel-" + std::to_string(ended) + "-aB3dE9.tmp.gif",
      ".glyphreel-x" + std::to_string(ended) + "-aB3dE9.tmp",
      "glyphreel-" + std::to_string(ended) + "-aB3dE9.tmp",
      ".glyphreel-notes.tmp",
      "clip.gif.part",
      ".clip.gif.part-123456",
      "notes.tmp",
  };
  write_file(tmp / stale, "left by a killed run");
  // Apart from the live one, these names miss the pattern narrowly or widely: five or seven
  // characters instead of six, a further extension, a letter before the id, no leading dot.
  for (const auto& name : kept) write_file(tmp / name, "mine");
  fs::create_directory(tmp / (".glyphreel-" + std::to_string(ended) + "-zzzzzz.tmp"));

  // The clean-up has no call of its own here; it happens as part of an ordinary publish into the
  // folder.
  ASSERT_TRUE(publish(tmp / "clip.gif", "new", PublishMode::KeepNumbered).ok());
  EXPECT_FALSE(fs::exists(tmp / stale));
  for (const auto& name : kept) EXPECT_EQ(read_file(tmp / name), "mine") << name;
  // Its name fits the pattern and its process has ended, but a folder must be left alone.
  EXPECT_TRUE(fs::is_directory(tmp / (".glyphreel-" + std::to_string(ended) + "-zzzzzz.tmp")));
}

TEST(PublishFileTest, TemporaryNamesAreShortWhateverTheTargetsName) {
  TempFolder tmp;
  // 250 letters and the extension make 254 characters, just below the usual limit of 255 bytes, so
  // a temporary that added to this name could not be created.
  const fs::path target = tmp / (std::string(250, 'n') + ".gif");
  auto temp = PublishTemporary::beside(target);
  ASSERT_TRUE(temp.ok()) << temp.error();
  EXPECT_LE(temp.value().path().filename().string().size(), 32u);
  EXPECT_TRUE(publish_file(temp.value(), target, PublishMode::Keep).ok());
}

TEST(PublishFileTest, PublishersRacingForOneNameEachKeepTheirFile) {
  TempFolder tmp;
  const fs::path target = tmp / "GifCapture-240101120000.gif";
  constexpr int kPublishers = 8;
  // Sized up front, and each thread writes only its own element, so no lock is needed.
  std::vector<std::string> written(kPublishers);
  {
    // A jthread joins in its destructor, so the end of this scope waits for the publishers before
    // the results are read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kPublishers; ++i)
      threads.emplace_back([&, i] {
        const auto result = publish(target, "file " + std::to_string(i), PublishMode::KeepNumbered);
        // A failed publish leaves its element empty, which the main thread checks after the join.
        if (result) written[i] = result.value().string();
      });
  }
  std::vector<std::string> contents;
  for (int i = 0; i < kPublishers; ++i) {
    ASSERT_FALSE(written[i].empty());
    EXPECT_EQ(read_file(written[i]), "file " + std::to_string(i));
  }
  // std::unique compares neighbours only, hence the sort; if it returns the end, no two publishers
  // were given the same name.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(std::unique(written.begin(), written.end()), written.end());
  EXPECT_TRUE(temporaries_in(tmp.path()).empty());
}

TEST(PublishFileTest, ADiscardedOrAbandonedTemporaryIsRemoved) {
  TempFolder tmp;
  {
    // Never handed to publish_file, so leaving the scope is what has to remove it.
    auto temp = PublishTemporary::beside(tmp / "a.png");
    ASSERT_TRUE(temp.ok());
    // Shows that the file was there, so that the empty list after the scope means it was removed.
    EXPECT_EQ(temporaries_in(tmp.path()).size(), 1u);
  }
  EXPECT_TRUE(temporaries_in(tmp.path()).empty());
  const auto missing = PublishTemporary::beside(tmp / "no-such-folder" / "a.png");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("no-such-folder"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace gr
