/*
 * Answers package queries from two pieces of fixed configuration: the app's own record and a set
 * of other package ids. The constructor registers both Java methods, which first pass their name
 * through package_argument and then build a fresh result object for each successful query. An
 * unknown name makes getPackageInfo throw but getLaunchIntentForPackage return null.
 * parse_package_list turns a comma-separated setting into a set of the type the constructor takes.
 */
#include "platform/java/desktop/PackageManagerStandIn.h"

#include <memory>

#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/desktop/IntentStandIn.h"

namespace gr {
namespace {

const std::string& package_argument(std::span<const JavaData> args, std::string_view method) {
  if (args[0].is_null())
    throw JavaException("java.lang.NullPointerException", std::string(method) + "(null)");
  return args[0].as_string();
}

// The getters hold their own copies of the values, so the object stays valid apart from the
// manager that made it.
std::shared_ptr<StandInObject> package_info(const std::string& name, std::int32_t code, std::string version) {
  auto info = std::make_shared<StandInObject>(std::string(java_names::kPackageInfoClass));
  info->field("packageName", [name] { return JavaData(name); });
  info->field("versionCode", [code] { return JavaData(code); });
  info->field("versionName", [version = std::move(version)] { return JavaData(version); });
  return info;
}

// The launcher's intent for an installed app, as Android builds it.
std::shared_ptr<IntentStandIn> launch_intent(const std::string& name) {
  // The intent must be owned by a shared_ptr, since the setters called below return the intent
  // itself through shared_from_this.
  auto intent = std::make_shared<IntentStandIn>();
  (void)intent->call("setAction", std::vector<JavaData>{JavaData("android.intent.action.MAIN")});
  (void)intent->call("addCategory", std::vector<JavaData>{JavaData("android.intent.category.LAUNCHER")});
  (void)intent->call("putExtra", std::vector<JavaData>{JavaData("package"), JavaData(name)});
  return intent;
}

}  // namespace

PackageManagerStandIn::PackageManagerStandIn(InstalledApp self, std::set<std::string, std::less<>> others)
    : StandInObject(std::string(java_names::kPackageManagerClass)),
      self_(std::move(self)),
      others_(std::move(others)) {
  method("getPackageInfo", 2, [this](std::span<const JavaData> args) {
    const std::string& name = package_argument(args, "getPackageInfo");
    (void)args[1].as_int();  // the flags: nothing on the desktop depends on them
    // Tested before the other ids, so the app reports its real version even if its own id is also
    // in the list.
    if (name == self_.package_name)
      return JavaData(package_info(name, self_.version_code, self_.version_name));
    // Other installed apps exist only as ids here; they report version 1.
    if (others_.contains(name)) return JavaData(package_info(name, 1, "1"));
    throw JavaException(std::string(java_names::kNameNotFoundException), name);
  });
  method("getLaunchIntentForPackage", 1, [this](std::span<const JavaData> args) {
    const std::string& name = package_argument(args, "getLaunchIntentForPackage");
    return installed(name) ? JavaData(launch_intent(name)) : JavaData();
  });
}

// The set's std::less<> ordering allows lookup by string_view without building a string. Ids must
// match exactly, including case.
bool PackageManagerStandIn::installed(std::string_view package_name) const {
  return package_name == self_.package_name || others_.contains(package_name);
}

// " a.b, ,c.d," gives {"a.b", "c.d"}: blanks around an id are trimmed, empty items skipped, and
// repeated ids kept once.
std::set<std::string, std::less<>> parse_package_list(std::string_view list) {
  std::set<std::string, std::less<>> ids;
  while (!list.empty()) {
    const auto comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    // After the last item the rest becomes empty, which ends the loop.
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (!item.empty()) ids.emplace(item);
  }
  return ids;
}

}  // namespace gr
