/*
 * Checks the desktop side of the Java bridge, where C++ objects answer the calls that Android
 * classes answer on a device. A test makes calls through handles taken from a JavaBridge, then
 * looks at the result, at the bridge's journal or at the C++ object behind a handle. Handles are
 * released when they go out of scope, so tests that count live ones keep them in an inner block.
 * Scanned files end up in a media index below the data folder.
 */
#include "platform/java/desktop/DesktopJava.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/java/HostActivity.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaValue.h"
#include "platform/java/desktop/FramewrightVideoStandIn.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

using testing::TempFolder;

// The order of the members matters: java is built from tmp and bridge, so both must be declared
// before it. They are destroyed in reverse order, which ends java first.
class DesktopJavaTest : public ::testing::Test {
 protected:
  TempFolder tmp;
  JavaBridge bridge;
  DesktopJava java{bridge, {tmp / "data"}};
};

TEST_F(DesktopJavaTest, HostActivityIsTheStaticFieldOfOurPlayerClass) {
  {
    // The inner block drops all handles at its end, so the count of live handles below can be
    // expected to be 0.
    HostActivity host = HostActivity::read(bridge);
    EXPECT_EQ(host.activity().java_class(), "org.glyphreel.player.GlyphreelActivity");
    EXPECT_EQ(host.activity().desktop_object(), java.activity());
    EXPECT_EQ(host.activity().call("getPackageName").as_string(), "org.quillon.reels");
    JavaHandle first = host.activity().call_object("getApplicationContext");
    JavaHandle second = host.activity().call_object("getApplicationContext");
    EXPECT_EQ(first.java_class(), "android.app.Application");
    // The two calls give two handles, but both must stand for one Java object.
    EXPECT_TRUE(first.same_as(second));
    EXPECT_EQ(first.call("getPackageName").as_string(), "org.quillon.reels");
  }
  EXPECT_EQ(bridge.live_handles(), 0u);
  const auto texts = bridge.journal().texts();
  // Stops here if the journal is too short for the indexing below. Only the first two entries and
  // the last are fixed: the class handle is taken first and released last.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "take #1 class org.glyphreel.player.GlyphreelPlayer");
  EXPECT_EQ(texts[1], "org.glyphreel.player.GlyphreelPlayer.currentActivity");
  EXPECT_EQ(texts.back(), "release #1 class org.glyphreel.player.GlyphreelPlayer");
}

TEST_F(DesktopJavaTest, ScanFileRecordsEachPathInTheMediaIndex) {
  const std::string a = (tmp / "Glyphreel/a.gif").string();
  const std::string b = (tmp / "Glyphreel/b.mp4").string();
  testing::write_file(a, "gif");
  testing::write_file(b, "mp4!");
  HostActivity host = HostActivity::read(bridge);
  JavaHandle context = host.activity().call_object("getApplicationContext");
  JavaHandle scanner = bridge.find_class("android.media.MediaScannerConnection");
  // The arguments are the context, the paths, their MIME types in the same order, and a listener,
  // which may be null.
  scanner.call_static("scanFile", {context, std::vector<std::string>{a, b},
                                   std::vector<std::string>{"image/gif", "video/x-own"}, nullptr});
  // Opening the index and listing it can each fail, so each gives a result to unwrap. The size of
  // 3 is the byte count of "gif" as written above.
  auto entries = java.media_index().value()->list().value();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, a);
  EXPECT_EQ(entries[0].size, 3);
  EXPECT_EQ(entries[1].mime_type, "video/x-own");  // a given MIME type wins
}

// The index cannot be written (here its folder is a file): the scan is a warning, not a failure
// of the caller, whose file is saved.
TEST(DesktopJavaScan, AMediaIndexThatCannotBeWrittenIsAWarning) {
  TempFolder tmp;
  // The plain file must be in place before DesktopJava is built. It occupies the path of the data
  // folder, so no index can be created under it.
  testing::write_file(tmp / "data", "a file where the data folder should be");
  testing::write_file(tmp / "clip.mp4", "mp4!");
  JavaBridge bridge;
  DesktopJava java{bridge, {tmp / "data"}};
  HostActivity host = HostActivity::read(bridge);
  JavaHandle context = host.activity().call_object("getApplicationContext");
  JavaHandle scanner = bridge.find_class("android.media.MediaScannerConnection");
  // Capturing starts just before the scan, so the expected count of zero errors covers the scan
  // alone and not the setup.
  LogCapture log;
  EXPECT_NO_THROW(scanner.call_static(
      "scanFile", {context, std::vector<std::string>{(tmp / "clip.mp4").string()}, nullptr, nullptr}));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "the media index did not record " + (tmp / "clip.mp4").string()));
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(DesktopJavaTest, ScanFileRefusesWhatAndroidRefuses) {
  testing::write_file(tmp / "a.gif", "gif");
  JavaHandle scanner = bridge.find_class("android.media.MediaScannerConnection");
  const std::vector<std::string> paths{(tmp / "a.gif").string()};
  // The first call lacks a context. The next passes three arguments where the method takes four.
  EXPECT_THROW(scanner.call_static("scanFile", {nullptr, paths, nullptr, nullptr}), JavaException);
  EXPECT_THROW(scanner.call_static("scanFile", {paths, nullptr, nullptr}), JavaException);
  EXPECT_FALSE(std::filesystem::exists(tmp / "data" / MediaIndex::kFileName))
      << "nothing was scanned, so no index file is written";
}

TEST_F(DesktopJavaTest, FramewrightVideoIsMadeAtAnyTimeAndCountsStopRender) {
  {
    JavaHandle helper = bridge.new_object("com.pellam.framewright.FramewrightVideo");
    // Stopping is accepted although nothing was started, and a second time as well; each call is
    // counted.
    helper.call("stopRender");
    helper.call("stopRender");
    auto stand_in = helper.desktop<FramewrightVideoStandIn>();
    ASSERT_TRUE(stand_in);
    EXPECT_EQ(stand_in->stop_render_calls(), 2);
    EXPECT_FALSE(stand_in->rendering());
  }
  // call_texts() lists the calls alone, without the take and release entries that texts() also
  // holds.
  EXPECT_EQ(bridge.journal().call_texts(),
            (std::vector<std::string>{"new com.pellam.framewright.FramewrightVideo()",
                                      "com.pellam.framewright.FramewrightVideo#stopRender()",
                                      "com.pellam.framewright.FramewrightVideo#stopRender()"}));
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(DesktopJavaTest, FramewrightVideoFailuresCanBeInjected) {
  // The failure is set before the object exists, so it is tied to the class and method and not to
  // one instance.
  bridge.fail_on("com.pellam.framewright.FramewrightVideo", "stopRender",
                 "java.lang.IllegalStateException", "surface gone");
  JavaHandle helper = bridge.new_object("com.pellam.framewright.FramewrightVideo");
  EXPECT_THROW(helper.call("stopRender"), JavaException);
  EXPECT_EQ(helper.desktop<FramewrightVideoStandIn>()->stop_render_calls(), 0);
}

}  // namespace
}  // namespace gr
