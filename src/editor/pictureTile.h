#pragma once
// `pictureTile`: a tap on a tile of the picture picker (loadspriteandcreat's tiles) adds the
// tile's picture to the composition through `editor`, as a new selected item.
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

class CompositionEditor;

class pictureTile : public Component, public IPointerClickHandler {
 public:
  Ref<CompositionEditor> editor;

  void on_pointer_click(PointerEventData& event) override;
};

}  // namespace gr
