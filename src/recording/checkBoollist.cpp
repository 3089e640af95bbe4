/*
 * Gathers flags in `bbb` and turns them into graph events. The add operations fill the list, then
 * a check routine reduces it to `record_ok`, waits a frame and sends the event for that verdict.
 */
#include "recording/checkBoollist.h"

#include "platform/graph/StateGraph.h"

namespace gr {

void checkBoollist::awake() { startlist(); }

void checkBoollist::startlist() { bbb = std::vector<bool>(); }

void checkBoollist::addbool(bool b) {
  bbb.push_back(b);
  behavior->send_event("next");
}

void checkBoollist::addbool1(bool b) {
  bbb.push_back(b);
  behavior->send_event("next1");
}

// An empty list gives false, so `check_now()` without flags ends in "recordChk".
bool checkBoollist::isAlert(const std::vector<bool>& flags) {
  for (bool flag : flags)
    if (flag) return true;
  return false;
}

void checkBoollist::checkAgain() {
  // Emptied before the event, so flags added in response to it are kept.
  startlist();
  behavior->send_event("recordChk");
}

void checkBoollist::checkAgain1() {
  startlist();
  behavior->send_event("!recordChk");
}

Routine checkBoollist::check_now() {
  record_ok = isAlert(bbb);
  co_await next_frame();
  if (record_ok)
    behavior->send_event("y");
  else
    checkAgain();
}

Routine checkBoollist::checks_now() {
  record_ok = isAlert(bbb);
  co_await next_frame();
  if (record_ok)
    checkAgain1();
  else
    behavior->send_event("yy");
}

}  // namespace gr
