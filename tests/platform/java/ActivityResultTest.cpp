/*
 * Follows a result from a started activity back to whoever listens: start() launches a request
 * through the bridge, the desktop activity pairs it with an answer from its queue or from a
 * chooser, and deliver_results passes it to the registered proxies as onActivityResult. Starting
 * and answering report nothing by themselves; only a delivery does. Each probe keeps what it heard
 * as a line of text.
 */
#include <gtest/gtest.h>

#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"
#include "platform/java/desktop/DesktopJava.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// A proxy of android.app.Activity that records what it is told (or fails when asked to).
struct ResultProbe : StandInObject {
  // A failing probe throws before it records anything, so its own list stays empty.
  explicit ResultProbe(bool fail = false) : StandInObject(std::string(java_names::kAndroidActivity)) {
    method("onActivityResult", 3, [this, fail](std::span<const JavaData> a) -> JavaData {
      if (fail) throw JavaException("java.lang.IllegalStateException", "probe fails");
      auto intent = std::dynamic_pointer_cast<IntentStandIn>(a[2].as_object());
      // A line holds the request code, the result code and the data, with "-" for a missing intent
      // or empty data. A cancelled request 7 reads "7 0 -".
      seen.push_back(std::to_string(a[0].as_int()) + " " + std::to_string(a[1].as_int()) + " " +
                     (intent && !intent->data().empty() ? intent->data() : "-"));
      return {};
    });
  }
  std::vector<std::string> seen;
};

struct ActivityResults : ::testing::Test {
  // The order of these members matters. They are built from top to bottom and destroyed in
  // reverse: desktop needs the folder's path and the bridge, and activity refers to an object
  // obtained from desktop.
  testing::TempFolder tmp;
  JavaBridge bridge;
  DesktopJava desktop{bridge, DesktopJavaOptions{tmp.path()}};
  ActivityStandIn& activity = *desktop.activity();

  void start(int request_code) {
    JavaHandle intent = bridge.new_object("android.content.Intent", {std::string("android.intent.action.GET_CONTENT")});
    HostActivity::read(bridge).activity().call("startActivityForResult", {JavaData(intent), request_code});
  }
};

TEST_F(ActivityResults, QueuedAnswersGoToEveryLiveProxyWhenDeliveredAndNoneQueuedIsACancel) {
  auto first = std::make_shared<ResultProbe>();
  auto second = std::make_shared<ResultProbe>();
  bridge.register_proxy(std::string(java_names::kAndroidActivity), first);
  bridge.register_proxy(std::string(java_names::kAndroidActivity), second);
  // One answer for two requests: request 1 takes it and reports -1 (kOk) with the file, while
  // request 7 finds the queue empty and reports 0.
  activity.queue_result({ActivityResult::kOk, "file:///home/me/My Font.ttf"});
  start(1);
  start(7);
  EXPECT_TRUE(first->seen.empty()) << "nothing arrives before the delivery";
  EXPECT_EQ(activity.pending_results(), 2u);
  second.reset();  // a proxy nobody keeps hears nothing
  activity.deliver_results(bridge);
  EXPECT_EQ(first->seen, (std::vector<std::string>{"1 -1 file:///home/me/My Font.ttf", "7 0 -"}));
  EXPECT_EQ(activity.pending_results(), 0u);
  // No handle may be left over, neither from the intents made in start() nor from the delivery.
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(ActivityResults, AFailingProxyDoesNotKeepTheOthersFromTheirResult) {
  auto failing = std::make_shared<ResultProbe>(true);
  auto fine = std::make_shared<ResultProbe>();
  bridge.register_proxy(std::string(java_names::kAndroidActivity), failing);
  bridge.register_proxy(std::string(java_names::kAndroidActivity), fine);
  start(1);
  // The failing proxy is registered first, so the delivery has to get past its exception to reach
  // the other one. The error is not swallowed: the caller still receives it.
  EXPECT_THROW(activity.deliver_results(bridge), std::runtime_error);
  EXPECT_EQ(fine->seen, std::vector<std::string>{"1 0 -"});
}

TEST_F(ActivityResults, AChooserAnswersInsteadOfTheQueueAndMayAnswerLater) {
  std::function<void(ActivityResult)> later;
  std::string asked_type;
  activity.set_result_chooser([&](std::shared_ptr<IntentStandIn> intent, std::function<void(ActivityResult)> answer) {
    asked_type = intent->action();
    // Keeps the callback and returns without an answer, like a file dialog that is still open.
    later = std::move(answer);
  });
  auto probe = std::make_shared<ResultProbe>();
  bridge.register_proxy(std::string(java_names::kAndroidActivity), probe);
  start(1);
  // An unanswered request is skipped by the delivery and not reported as cancelled, although the
  // queue is empty too.
  activity.deliver_results(bridge);
  EXPECT_TRUE(probe->seen.empty());
  EXPECT_EQ(asked_type, "android.intent.action.GET_CONTENT");
  later({ActivityResult::kOk, "file:///x.otf"});
  // Answering only makes the result ready, so a second delivery is needed to carry it to the
  // proxy.
  activity.deliver_results(bridge);
  EXPECT_EQ(probe->seen, std::vector<std::string>{"1 -1 file:///x.otf"});
}

}  // namespace
}  // namespace gr
