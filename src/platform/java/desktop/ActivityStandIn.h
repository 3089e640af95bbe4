#pragma once
// Desktop stand-in for the host activity (org.glyphreel.player.GlyphreelActivity), the object in
// the player class's static field `currentActivity`.
//
// It answers getApplicationContext (always the same application object), getPackageName,
// getPackageManager (always the same package manager) and startActivity(Intent), which hands the
// intent to the desktop's IntentRouter (opener, share sheet, or refused with
// android.content.ActivityNotFoundException; without a router every intent is refused).
// It also answers startActivityForResult(intent, requestCode).
//
// Activity results: the activity started for a result is answered by the result chooser (the
// window installs a file dialog) or, without one, by the next queued answer (headless runs and
// tests queue them with queue_result; none queued is a cancel). Answers may arrive on any thread;
// deliver_results, which the platform runs once per frame on the main thread, hands each to every
// live proxy of "android.app.Activity" (JavaBridge::proxies) as onActivityResult(requestCode,
// resultCode, data intent). So a result always arrives in a later frame than its request, as on
// the phone.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/java/StandInObject.h"
#include "platform/java/desktop/ApplicationContextStandIn.h"
#include "platform/java/desktop/IntentRouter.h"
#include "platform/java/desktop/IntentStandIn.h"
#include "platform/java/desktop/PackageManagerStandIn.h"

namespace gr {

class JavaBridge;

struct ActivityResult {
  static constexpr int kOk = -1;        // Activity.RESULT_OK
  static constexpr int kCanceled = 0;   // Activity.RESULT_CANCELED
  int result_code = kCanceled;
  std::string data;  // the URI of what was chosen ("file:///..."); empty: no data
};

class ActivityStandIn : public StandInObject {
 public:
  explicit ActivityStandIn(std::string package_name,
                           std::shared_ptr<PackageManagerStandIn> package_manager = nullptr,
                           std::shared_ptr<IntentRouter> router = nullptr);

  const std::shared_ptr<ApplicationContextStandIn>& application_context() const {
    return application_;
  }

  // Decides the answer to an intent started for a result and calls `answer` once, from any
  // thread.
  using ResultChooser =
      std::function<void(std::shared_ptr<IntentStandIn> intent, std::function<void(ActivityResult)> answer)>;
  void set_result_chooser(ResultChooser chooser);
  // An answer for the next activity started for a result while no chooser is set.
  void queue_result(ActivityResult result);
  // Hands every result that has arrived to the proxies of "android.app.Activity" through
  // `bridge`. A proxy that throws does not keep the others from their result; the failures are
  // thrown together afterwards as one std::runtime_error.
  void deliver_results(JavaBridge& bridge);
  // Results arrived and not yet delivered.
  std::size_t pending_results() const;

 private:
  struct Arrived {
    int request_code;
    ActivityResult result;
  };
  JavaData start_for_result(std::span<const JavaData> args);

  mutable std::mutex mutex_;  // guards arrived_: answers come from any thread
  std::deque<Arrived> arrived_;
  std::deque<ActivityResult> queued_;
  ResultChooser chooser_;
  std::shared_ptr<ApplicationContextStandIn> application_;
  std::shared_ptr<IntentRouter> router_;
  std::shared_ptr<PackageManagerStandIn> package_manager_;
};

}  // namespace gr
