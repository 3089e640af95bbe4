// The desktop's intents: Uri and Intent stand-ins, and what the host activity's startActivity does
// with view, send and settings-page intents.
#include <gtest/gtest.h>

#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"
#include "platform/java/desktop/DesktopJava.h"
#include "platform/java/desktop/PermissionPluginStandIn.h"
#include "platform/ui/Clipboard.h"
#include "support/FakeOpener.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

// The fixture holds what outlives each test's DesktopJava: the temp folder, the clipboard that the
// options point to and the bridge it is built on. Tests create the DesktopJava themselves, because
// the opener differs between them, and must do so before they call view, which looks up the intent
// and uri classes on the bridge.
struct Intents : ::testing::Test {
  DesktopJavaOptions options(std::optional<std::string> opener) {
    DesktopJavaOptions o;
    // The data folder is a child of the storage root, so the settings-page test can name it as
    // folder / "data".
    o.data_folder = folder / "data";
    o.storage_root = folder.path();
    o.opener = std::move(opener);
    // A plain pointer is handed over, so the clipboard has to stay alive for as long as the
    // DesktopJava built from these options.
    o.clipboard = &clipboard;
    return o;
  }
  // A view intent for `path` of `type`, started on the host activity.
  void view(JavaBridge& bridge, const std::string& path, const std::string& type) {
    JavaHandle intent = bridge.new_object(java_names::kIntent, {JavaData("android.intent.action.VIEW")});
    JavaHandle uri = bridge.find_class(java_names::kUri).call_static_object("parse", {JavaData("file://" + path)});
    // Data and type are set in one call because on Android setData clears the type and setType
    // clears the data.
    intent.call("setDataAndType", {JavaData(uri), JavaData(type)});
    HostActivity host = HostActivity::read(bridge);
    host.activity().call("startActivity", {JavaData(intent)});
  }

  testing::TempFolder folder;
  Clipboard clipboard;
  JavaBridge bridge;
};

TEST_F(Intents, UriParseKeepsTheTextAndFromPartsJoinsSchemeAndPart) {
  DesktopJava desktop(bridge, options(""));
  JavaHandle uri_class = bridge.find_class(java_names::kUri);
  JavaHandle parsed = uri_class.call_static_object("parse", {JavaData("file:///s/a b.gif")});
  EXPECT_EQ(parsed.call("toString").as_string(), "file:///s/a b.gif");
  EXPECT_EQ(parsed.call("getScheme").as_string(), "file");
  EXPECT_EQ(parsed.call("getPath").as_string(), "/s/a b.gif");
  // The third argument is the fragment; null means there is none, so the text ends after the
  // package name.
  JavaHandle parts = uri_class.call_static_object("fromParts", {JavaData("package"), JavaData("org.quillon.reels"), nullptr});
  EXPECT_EQ(parts.call("toString").as_string(), "package:org.quillon.reels");
  // A null text has to surface as a Java exception that the caller can catch.
  EXPECT_THROW(uri_class.call_static("parse", {nullptr}), JavaException);
}

TEST_F(Intents, TheIntentClassHasAndroidsStaticFields) {
  DesktopJava desktop(bridge, options(""));
  JavaHandle intent_class = bridge.find_class(java_names::kIntent);
  EXPECT_EQ(intent_class.get_static("ACTION_SEND").as_string(), "android.intent.action.SEND");
  EXPECT_EQ(intent_class.get_static("EXTRA_STREAM").as_string(), "android.intent.extra.STREAM");
  // 268435456 is 0x10000000, the single bit 1 << 28, so callers can combine the flag with others
  // by bitwise or.
  EXPECT_EQ(intent_class.get_static("FLAG_ACTIVITY_NEW_TASK").as_int(), 268435456);
}

// The file name carries two kinds of shell syntax, a command after a semicolon and a command
// substitution, besides a space that would split an unquoted argument.
TEST_F(Intents, AViewIntentStartsTheOpenerWithThePathAsOneArgumentAndNoShell) {
  testing::FakeOpener opener(folder.path());
  DesktopJava desktop(bridge, options(opener.program()));
  // Shell syntax in a file name stays part of the name.
  const std::string path = (folder / "a b;touch hacked;$(touch hacked2).gif").string();
  view(bridge, path, "image/gif");
  // Waiting for the opener comes before the checks for stray files; done earlier, they could pass
  // merely because nothing had run yet.
  EXPECT_EQ(opener.wait_opened(), path + "\n");
  EXPECT_FALSE(fs::exists(folder / "hacked"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "hacked2"));
  ASSERT_EQ(desktop.intents().started().size(), 1u);
  EXPECT_EQ(desktop.intents().started()[0].type, "image/gif");
  EXPECT_EQ(desktop.intents().started()[0].handled_by, "opener");
  // The DesktopJava still exists here, so the count also shows that its journal of started intents
  // keeps no Java handle alive; those made in view went when it returned.
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(Intents, WithoutAnOpenerAViewIntentIsRefusedAsNoAppAcceptsIt) {
  DesktopJava desktop(bridge, options(""));
  try {
    view(bridge, "/s/a.mp4", "video/mp4");
    // FAIL records the failure and returns from the test, so the journal checks after the try
    // block run only when the exception was thrown.
    FAIL() << "the intent was accepted";
  } catch (const JavaException& e) {
    EXPECT_EQ(e.java_class(), "android.content.ActivityNotFoundException");
    EXPECT_NE(e.java_message().find("act=android.intent.action.VIEW dat=file:///s/a.mp4 typ=video/mp4"), std::string::npos)
        << e.java_message();
  }
  ASSERT_EQ(desktop.intents().started().size(), 1u);
  // A refused intent is journalled too. Searching backwards from position 0 can match only at the
  // start, so this is a prefix test that leaves the rest of the text open.
  EXPECT_EQ(desktop.intents().started()[0].handled_by.rfind("refused", 0), 0u);
}

// The opener program itself is usable, so both refusals come from the argument: a leading dash
// could be read as an option instead of a path. The empty launch list shows that the check
// precedes any start of a process.
TEST_F(Intents, AnOptionLikeArgumentIsNeverHandedToTheOpener) {
  testing::FakeOpener opener(folder.path());
  DesktopOpener desktop_opener(opener.program());
  EXPECT_FALSE(desktop_opener.open("--help").ok());
  EXPECT_FALSE(desktop_opener.open("").ok());
  EXPECT_TRUE(desktop_opener.launched().empty());
}

TEST_F(Intents, ASendIntentReachesTheShareSheetAndTheWindowsClipboard) {
  DesktopJava desktop(bridge, options(""));
  std::string desktop_clipboard;
  // The backend is a pair of functions, one that writes and one that reads; a local string takes
  // the place of the real clipboard, so the test can see what was put there.
  clipboard.use_backend({[&](const std::string& t) { desktop_clipboard = t; }, [&] { return desktop_clipboard; }});
  JavaHandle intent_class = bridge.find_class(java_names::kIntent);
  JavaHandle intent = bridge.new_object(java_names::kIntent);
  intent.call("setAction", {JavaData(intent_class.get_static("ACTION_SEND").as_string())});
  JavaHandle uri = bridge.find_class(java_names::kUri).call_static_object("parse", {JavaData("file:///s/Glyphreel/a.gif")});
  intent.call("putExtra", {JavaData(intent_class.get_static("EXTRA_STREAM").as_string()), JavaData(uri)});
  // The stream is a .gif but the type says video/mp4, so the journal check below shows that the
  // type is taken from the intent and not worked out from the file name.
  intent.call("setType", {JavaData("video/mp4")});
  HostActivity::read(bridge).activity().call("startActivity", {JavaData(intent)});
  const auto& shared = desktop.intents().share_sheet().journal();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].type, "video/mp4");
  EXPECT_EQ(shared[0].stream, "file:///s/Glyphreel/a.gif");
  EXPECT_EQ(desktop_clipboard, "/s/Glyphreel/a.gif");
}

TEST_F(Intents, TheSettingsPageOfThisAppOpensItsDataFolderAndAnotherAppsIsRefused) {
  testing::FakeOpener opener(folder.path());
  DesktopJava desktop(bridge, options(opener.program()));
  // Builds the package uri and the intent anew for each call, so the two calls below differ in
  // nothing but the package name.
  auto settings = [&](const std::string& package) {
    JavaHandle uri = bridge.find_class(java_names::kUri).call_static_object("fromParts", {JavaData("package"), JavaData(package), nullptr});
    JavaHandle intent = bridge.new_object(java_names::kIntent, {JavaData(java_names::kApplicationDetailsSettings), JavaData(uri)});
    HostActivity::read(bridge).activity().call("startActivity", {JavaData(intent)});
  };
  // The refused package goes first, so the opener's record read at the end belongs to the accepted
  // one.
  EXPECT_THROW(settings("com.other.app"), JavaException);
  settings("org.quillon.reels");
  EXPECT_EQ(opener.wait_opened(), (folder / "data").string() + "\n");
}

TEST_F(Intents, ThePermissionPluginAnswersFromTheStorageRoot) {
  EXPECT_TRUE(PermissionPluginStandIn(folder.path()).has_permission("android.permission.WRITE_EXTERNAL_STORAGE"));
  EXPECT_TRUE(PermissionPluginStandIn(folder.path()).has_permission("android.permission.READ_EXTERNAL_STORAGE"));
  // Storage permissions follow from the state of the root; a permission that has nothing to do
  // with storage is denied even when the root is usable.
  EXPECT_FALSE(PermissionPluginStandIn(folder.path()).has_permission("android.permission.CAMERA"));
  EXPECT_FALSE(PermissionPluginStandIn(folder / "missing").has_permission("android.permission.WRITE_EXTERNAL_STORAGE"));
  // Existing is not enough for a root: a regular file in its place denies the permission just as a
  // missing path does.
  testing::write_file(folder / "file", "x");
  EXPECT_FALSE(PermissionPluginStandIn(folder / "file").has_permission("android.permission.WRITE_EXTERNAL_STORAGE"));
  DesktopJava desktop(bridge, options(""));
  // The same question asked through the Java class, whose answer rests on the storage root given
  // in the options.
  EXPECT_TRUE(bridge.find_class(java_names::kPermissionPlugin)
                  .call_static("hasPermission", {JavaData("android.permission.WRITE_EXTERNAL_STORAGE")})
                  .as_bool());
}

}  // namespace
}  // namespace gr
