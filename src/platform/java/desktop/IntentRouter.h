#pragma once
// What the host activity's startActivity does with an intent on the desktop.
//
//   view (android.intent.action.VIEW)       the data's file (file://P -> P) or address goes to the
//                                           desktop's opener (DesktopOpener: argument vector, no
//                                           shell)
//   send (android.intent.action.SEND)       the share sheet keeps it (ShareSheet)
//   the app's settings page                 android.settings.APPLICATION_DETAILS_SETTINGS with
//   ("package:<this app>")                  "package:<our package>": the app's data folder goes to
//                                           the opener
//   anything else                           refused
//
// A refused intent throws android.content.ActivityNotFoundException ("No Activity found to handle
// Intent { ... }"), as a phone does when no app accepts it: also a view or settings intent when
// there is no opener. Every intent, accepted or not, is kept in `started()`.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/java/desktop/DesktopOpener.h"
#include "platform/java/desktop/ShareSheet.h"

namespace gr {

class IntentStandIn;

struct StartedIntent {
  std::string action;
  std::string data;
  std::string type;
  std::string handled_by;  // "opener", "share", or "refused: <why>"
};

struct IntentRouterOptions {
  std::optional<std::string> opener;  // see DesktopOpener
  std::filesystem::path data_folder;
  std::string package_name;
};

class IntentRouter {
 public:
  explicit IntentRouter(IntentRouterOptions options);

  // Throws JavaException (ActivityNotFoundException) for an intent nothing accepts.
  void start(const IntentStandIn& intent);

  const std::vector<StartedIntent>& started() const { return started_; }
  ShareSheet& share_sheet() { return share_; }
  DesktopOpener& opener() { return opener_; }

 private:
  [[noreturn]] void refuse(const IntentStandIn& intent, StartedIntent& record, const std::string& why);
  void open(const IntentStandIn& intent, StartedIntent& record, const std::string& target);

  IntentRouterOptions options_;
  DesktopOpener opener_;
  ShareSheet share_;
  std::vector<StartedIntent> started_;
};

}  // namespace gr
