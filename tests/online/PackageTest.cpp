#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"
#include "platform/java/desktop/PackageManagerStandIn.h"

namespace gr {
namespace {

struct Packages : testing::OnlineFixture {
  // The stray spaces and empty entries are deliberate: the list must still come out as exactly two
  // ids.
  Packages() : OnlineFixture(R"({"installed_packages": " com.maker.one ,com.maker.two,, "})") {}
};

TEST_F(Packages, GetVersionCodeStoresTheAppsOwnVersionCode) {
  StateGraph& graph = run_graph(R"({
      "variables": {"code": "int"},
      "states": [{"name": "Read", "actions": [{"type": "getVersionCode", "versionCode": {"var": "code"}}],
                  "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]})", 2);
  EXPECT_EQ(graph.current_state(), "Done");
  EXPECT_EQ(graph.variables().find("code")->value().as_int(), GLYPHREEL_VERSION_CODE);
  EXPECT_GT(GLYPHREEL_VERSION_CODE, 0);
}

TEST_F(Packages, TheInstalledSettingListsWhatHasALaunchIntent) {
  JavaHandle activity = JavaBridge::current().find_class(java_names::kPlayerClass).get_static_object("currentActivity");
  JavaHandle manager = activity.call_object("getPackageManager");
  struct Case {
    const char* package;
    bool installed;
  };
  // org.quillon.reels is found although the setting does not name it. "com.maker" is only a prefix
  // of listed ids, so it shows that whole ids are compared.
  for (const Case& c : {Case{"com.maker.one", true}, Case{"com.maker.two", true}, Case{"org.quillon.reels", true},
                        Case{"com.maker.three", false}, Case{"", false}, Case{"com.maker", false}}) {
    JavaValue intent = manager.call("getLaunchIntentForPackage", {JavaData(c.package)});
    EXPECT_EQ(!intent.is_null(), c.installed) << c.package;
  }
  EXPECT_THROW(manager.call("getPackageInfo", {JavaData("com.maker.three"), JavaData(0)}), JavaException);
  // An empty id merely yields a null intent, as above, while a default JavaData throws.
  EXPECT_THROW(manager.call("getLaunchIntentForPackage", {JavaData()}), JavaException);
}

TEST(PackageList, IdsAreTrimmedAndEmptyEntriesDropped) {
  EXPECT_EQ(parse_package_list(""), (std::set<std::string, std::less<>>{}));
  EXPECT_EQ(parse_package_list(" a , b,,a\t"), (std::set<std::string, std::less<>>{"a", "b"}));
}

}  // namespace
}  // namespace gr
