#pragma once
// Component `fontCache`: warms the glyphs of the text label on its own object (FontUtils) and
// then puts a text on it.
//
// cacheFontNow(ffont)  starts, on this component, the pre-cache for the label's font, size and
//                      style; when it ends (the end of the 95th frame after the call) the label's
//                      text becomes `ffont`. Until then the label keeps its old text. Each call
//                      runs a routine of its own: two calls both end, the later call's text last.
// cache                a routine the scene starts: polls once per frame until the label has a
//                      text that is not empty, then calls cacheFontNow with that text.
//
// Both fail with an error in the log when the object has no text label. Deactivating the object
// stops the routines without their callback.
#include <string>

#include "platform/engine/Component.h"

namespace gr {

class Text;

class fontCache : public Component {
 public:
  void cache_font_now(std::string ffont);
  Routine cache();

 private:
  Text& label() const;
};

}  // namespace gr
