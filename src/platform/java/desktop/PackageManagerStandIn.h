#pragma once
// Desktop stand-in for the package manager the host activity hands out (getPackageManager).
//
//   PackageInfo getPackageInfo(String packageName, int flags)
//       the app's own package, or one listed as installed; its int field versionCode and String
//       field versionName. Any other name throws PackageManager$NameNotFoundException.
//   Intent getLaunchIntentForPackage(String packageName)
//       a launch intent (android.intent.action.MAIN) for an installed package, null otherwise.
//
// What counts as installed on the desktop is configuration (the setting "installed_packages",
// a comma-separated list of package ids) plus the app itself. A null name throws
// java.lang.NullPointerException, as Android does.
#include <cstdint>
#include <set>
#include <string>

#include "platform/java/StandInObject.h"

namespace gr {

struct InstalledApp {
  std::string package_name;
  std::int32_t version_code = 0;
  std::string version_name;
};

class PackageManagerStandIn : public StandInObject {
 public:
  // `self` is the app's own package; `others` the ids of the other installed packages.
  PackageManagerStandIn(InstalledApp self, std::set<std::string, std::less<>> others);

  bool installed(std::string_view package_name) const;

 private:
  InstalledApp self_;
  std::set<std::string, std::less<>> others_;
};

// The ids of a comma-separated list, trimmed of blanks; empty entries dropped.
std::set<std::string, std::less<>> parse_package_list(std::string_view list);

}  // namespace gr
