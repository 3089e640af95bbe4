#pragma once
// Desktop stand-in for the app's android.app.Application, the context the host activity hands
// out through getApplicationContext. Answers getPackageName with the app's package id.
#include <string>

#include "platform/java/StandInObject.h"

namespace gr {

class ApplicationContextStandIn : public StandInObject {
 public:
  explicit ApplicationContextStandIn(std::string package_name);

  const std::string& package_name() const { return package_name_; }

 private:
  std::string package_name_;
};

}  // namespace gr
