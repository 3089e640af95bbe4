/*
 * Decides by action where a started intent goes: the desktop opener, the share sheet, or a
 * refusal. A record of the intent is filled in along the way and added to started_ once the
 * outcome is known. Refusals are recorded too, before the exception leaves.
 */
#include "platform/java/desktop/IntentRouter.h"

#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/desktop/IntentStandIn.h"
#include "platform/java/desktop/UriStandIn.h"

namespace gr {

// opener_ reads options_ because the parameter has been moved from, so options_ must be declared
// before opener_.
IntentRouter::IntentRouter(IntentRouterOptions options) : options_(std::move(options)), opener_(options_.opener) {}

// Does not return: it throws after recording. Callers rely on this, as start() uses `uri` right
// after refusing a null one.
void IntentRouter::refuse(const IntentStandIn& intent, StartedIntent& record, const std::string& why) {
  record.handled_by = "refused: " + why;
  started_.push_back(record);
  throw JavaException(std::string(java_names::kActivityNotFound),
                      "No Activity found to handle " + intent.describe() + " (" + why + ")");
}

void IntentRouter::open(const IntentStandIn& intent, StartedIntent& record, const std::string& target) {
  if (Result<void> opened = opener_.open(target); !opened) refuse(intent, record, opened.error());
  record.handled_by = "opener";
  started_.push_back(record);
}

void IntentRouter::start(const IntentStandIn& intent) {
  StartedIntent record{intent.action(), intent.data(), intent.type(), {}};
  const std::shared_ptr<UriStandIn>& uri = intent.data_uri();

  if (intent.action() == IntentStandIn::kActionView) {
    if (!uri) refuse(intent, record, "a view intent without data");
    const std::string target = uri->scheme() == "file" ? uri->path() : uri->text();
    open(intent, record, target);
    return;
  }
  if (intent.action() == IntentStandIn::kActionSend) {
    const auto& extras = intent.extras();
    SharedItem item{intent.type(), {}, {}};
    if (auto it = extras.find(std::string(IntentStandIn::kExtraStream)); it != extras.end()) item.stream = it->second;
    if (auto it = extras.find(std::string(IntentStandIn::kExtraText)); it != extras.end()) item.text = it->second;
    share_.share(std::move(item));
    record.handled_by = "share";
    started_.push_back(record);
    return;
  }
  if (intent.action() == java_names::kApplicationDetailsSettings) {
    // The null test must come first, as the later ones read the URI. Only package:<own package
    // name> passes, and the app's data folder is opened as its settings page.
    if (!uri || uri->scheme() != "package" || uri->scheme_specific_part() != options_.package_name)
      refuse(intent, record, "the settings page of another app");
    open(intent, record, options_.data_folder.string());
    return;
  }
  refuse(intent, record, "no desktop app handles this action");
}

}  // namespace gr
