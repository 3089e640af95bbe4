/*
 * Plays the host activity: it answers simple queries from objects it holds, passes plain intents
 * to the router, and runs the request and answer cycle for activities started for a result. Each
 * answer is parked in arrived_ under the mutex, together with its request code. A later
 * deliver_results call empties that queue and passes the answers to the bridge's proxies.
 */
#include "platform/java/desktop/ActivityStandIn.h"

#include <stdexcept>

#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/desktop/IntentStandIn.h"
#include "platform/java/desktop/UriStandIn.h"

namespace gr {

// package_name is copied into application_ rather than moved, because the fallback package
// manager, initialised later, still reads it.
ActivityStandIn::ActivityStandIn(std::string package_name,
                                 std::shared_ptr<PackageManagerStandIn> package_manager,
                                 std::shared_ptr<IntentRouter> router)
    : StandInObject(std::string(java_names::kActivityClass)),
      application_(std::make_shared<ApplicationContextStandIn>(package_name)),
      router_(std::move(router)),
      package_manager_(package_manager ? std::move(package_manager)
                                       : std::make_shared<PackageManagerStandIn>(
                                             InstalledApp{package_name, 0, "0"},
                                             std::set<std::string, std::less<>>{})) {
  method("getApplicationContext", 0, [this](auto) { return JavaData(application_); });
  method("getPackageName", 0, [this](auto) { return JavaData(application_->package_name()); });
  method("startActivity", 1, [this](std::span<const JavaData> args) {
    if (args[0].is_null()) throw JavaException("java.lang.NullPointerException", "startActivity: the intent is null");
    auto intent = std::dynamic_pointer_cast<IntentStandIn>(args[0].as_object());
    if (!intent) throw JavaException("java.lang.ClassCastException", "startActivity: the argument is not an Intent");
    if (!router_)
      throw JavaException(std::string(java_names::kActivityNotFound), "No Activity found to handle " + intent->describe());
    router_->start(*intent);
    return JavaData();
  });
  method("getPackageManager", 0, [this](auto) { return JavaData(package_manager_); });
  method("startActivityForResult", 2, [this](std::span<const JavaData> args) { return start_for_result(args); });
}

JavaData ActivityStandIn::start_for_result(std::span<const JavaData> args) {
  auto intent = std::dynamic_pointer_cast<IntentStandIn>(args[0].as_object());
  if (!intent) throw JavaException("java.lang.NullPointerException", "startActivityForResult needs an intent");
  const int request_code = args[1].as_int();
  // The callback holds a plain `this`, so the activity must outlive any answer a chooser still
  // owes. The request code is captured too, since an ActivityResult does not carry it.
  auto answer = [this, request_code](ActivityResult result) {
    std::lock_guard lock(mutex_);
    arrived_.push_back({request_code, std::move(result)});
  };
  // A chooser takes precedence and leaves queued_ untouched. Neither chooser_ nor queued_ is
  // covered by the mutex, so set_result_chooser, queue_result and this method belong on one
  // thread.
  if (chooser_) {
    chooser_(intent, answer);
    return {};
  }
  // Left at its defaults when nothing is queued: kCanceled with empty data.
  ActivityResult result;
  if (!queued_.empty()) {
    result = std::move(queued_.front());
    queued_.pop_front();
  }
  answer(std::move(result));
  return {};
}

void ActivityStandIn::set_result_chooser(ResultChooser chooser) { chooser_ = std::move(chooser); }

void ActivityStandIn::queue_result(ActivityResult result) { queued_.push_back(std::move(result)); }

std::size_t ActivityStandIn::pending_results() const {
  std::lock_guard lock(mutex_);
  return arrived_.size();
}

void ActivityStandIn::deliver_results(JavaBridge& bridge) {
  std::deque<Arrived> ready;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the queue under the lock, and the proxies are then called without it. A
    // proxy may start another activity whose answer comes at once, which locks mutex_ again; that
    // answer waits for the next delivery.
    ready.swap(arrived_);
  }
  std::string failures;
  for (Arrived& a : ready) {
    // One intent is built per result and shared by the proxies that receive it. It has no data set
    // when the result names no URI.
    auto data = std::make_shared<IntentStandIn>();
    if (!a.result.data.empty()) {
      const JavaData uri(std::shared_ptr<JavaObject>(std::make_shared<UriStandIn>(a.result.data)));
      data->call("setData", std::span<const JavaData>(&uri, 1));
    }
    for (const auto& proxy : bridge.proxies(java_names::kAndroidActivity)) {
      try {
        bridge.call_proxy(proxy, "onActivityResult",
                          {a.request_code, a.result.result_code, JavaData(std::shared_ptr<JavaObject>(data))});
      } catch (const std::exception& e) {
        failures += std::string(failures.empty() ? "" : "; ") + "onActivityResult: " + e.what();
      }
    }
  }
  // Thrown only after the whole batch is handed out. The results have already left arrived_, so a
  // failed one is not delivered again. Two failures read "onActivityResult: a; onActivityResult:
  // b".
  if (!failures.empty()) throw std::runtime_error(failures);
}

}  // namespace gr
