#pragma once
// Desktop stand-in for android.net.Uri: an immutable address text. The class answers the static
// parse(String) (the text as given) and fromParts(scheme, schemeSpecificPart, fragment)
// ("package:org.quillon.reels"); objects answer toString, getScheme, getPath and
// getSchemeSpecificPart. A null argument to parse throws java.lang.NullPointerException, as on
// Android; fromParts with a null scheme or part does the same.
#include <memory>
#include <string>

#include "platform/java/StandInClass.h"
#include "platform/java/StandInObject.h"

namespace gr {

class UriStandIn : public StandInObject {
 public:
  explicit UriStandIn(std::string text);

  static std::shared_ptr<StandInClass> make_class();

  const std::string& text() const { return text_; }
  // The part before the first ':' ("file"); empty when there is none.
  std::string scheme() const;
  // The part after "scheme:" ("///s/a.gif" for "file:///s/a.gif").
  std::string scheme_specific_part() const;
  // The path of a hierarchical address: after "scheme://authority" ("/s/a.gif").
  std::string path() const;

 private:
  std::string text_;
};

}  // namespace gr
