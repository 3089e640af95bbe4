#pragma once
// Graph action `checkUpdate`: asks the maker's update service for the newest version code of a
// package and fires exactly one of `updateNow` (the service knows a newer version than
// `versionOld`), `noUpdate` (equal or older) or `failed` (the request failed in transport). It
// fires without finishing; the graph leaves the state on the event.
//
// The request is a form POST to `urlPost` with one field, "PackageID" = `packID`. The reply is
// read as a decimal integer (white space around it and a leading sign allowed); any other reply,
// an HTTP error page included, reads as 0. Replies over 1 MB end as a transport failure.
//
// The setting "update_url", when set, is the service's address; `urlPost` (scene data) is the
// address without it.
#include <cstdint>
#include <string_view>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"
#include "platform/net/WebRequest.h"

namespace gr {

class checkUpdate : public Action {
 public:
  StringParam service_address;
  StringParam package_id;
  IntParam installed_version;
  IntParam newest_version;
  EventParam update_now;
  EventParam no_update;
  EventParam failed;

  static constexpr const char* kAddressSetting = "update_url";

  void reset() override;
  void on_enter() override;

  // The version code a reply names, 0 when it is not a whole decimal number in the 32-bit range.
  static std::int32_t parse_version(std::string_view reply);

 private:
  Routine check();
  WebRequest request_;
};

}  // namespace gr
