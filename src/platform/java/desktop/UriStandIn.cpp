/*
 * Answers the android.net.Uri calls from one stored string. The constructor binds Java method
 * names to lambdas that cut the text anew on each call: path() builds on scheme_specific_part(),
 * which builds on scheme(). make_class() supplies the static factories, which wrap their text in a
 * new object.
 */
#include "platform/java/desktop/UriStandIn.h"

#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"

namespace gr {

UriStandIn::UriStandIn(std::string text) : StandInObject(std::string(java_names::kUri)), text_(std::move(text)) {
  method("toString", 0, [this](auto) { return JavaData(text_); });
  // Java sees null for a missing scheme, while the C++ method returns an empty string.
  method("getScheme", 0, [this](auto) { return scheme().empty() ? JavaData() : JavaData(scheme()); });
  method("getSchemeSpecificPart", 0, [this](auto) { return JavaData(scheme_specific_part()); });
  method("getPath", 0, [this](auto) { return JavaData(path()); });
}

std::string UriStandIn::scheme() const {
  const auto colon = text_.find(':');
  const auto slash = text_.find('/');
  // A slash before the colon means the colon belongs to a path: "a/b:c" has no scheme, nor has
  // ":x".
  if (colon == std::string::npos || colon == 0 || (slash != std::string::npos && slash < colon)) return {};
  return text_.substr(0, colon);
}

std::string UriStandIn::scheme_specific_part() const {
  const std::string s = scheme();
  return s.empty() ? text_ : text_.substr(s.size() + 1);
}

std::string UriStandIn::path() const {
  const std::string part = scheme_specific_part();
  if (part.rfind("//", 0) != 0) return scheme().empty() ? part : std::string();
  // Searching from index 2 skips the "//": "//host/a" gives "/a", "///s/a.gif" gives "/s/a.gif",
  // and "//host" gives nothing.
  const auto start = part.find('/', 2);
  return start == std::string::npos ? std::string() : part.substr(start);
}

std::shared_ptr<StandInClass> UriStandIn::make_class() {
  auto java_class = std::make_shared<StandInClass>(std::string(java_names::kUri));
  java_class->static_method("parse", 1, [](std::span<const JavaData> args) {
    if (args[0].is_null()) throw JavaException("java.lang.NullPointerException", "Uri.parse: uriString is null");
    return JavaData(std::static_pointer_cast<JavaObject>(std::make_shared<UriStandIn>(args[0].as_string())));
  });
  java_class->static_method("fromParts", 3, [](std::span<const JavaData> args) {
    if (args[0].is_null() || args[1].is_null())
      throw JavaException("java.lang.NullPointerException", "Uri.fromParts: scheme and ssp must not be null");
    std::string text = args[0].as_string() + ":" + args[1].as_string();
    if (!args[2].is_null()) text += "#" + args[2].as_string();
    return JavaData(std::static_pointer_cast<JavaObject>(std::make_shared<UriStandIn>(std::move(text))));
  });
  return java_class;
}

}  // namespace gr
