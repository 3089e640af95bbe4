#pragma once
// Component `setfontlist`: loads the built-in font catalogue into the graph variable "fontList"
// when its object is first enabled, then sends "c01".
//
//   behavior    the graph that owns "fontList" and hears "c01"; the first graph on this object
//               when the scene leaves it empty (taken and stored at the first enable)
//   folderName  the bundle's file name in the streaming-assets folder, and the stem of its font
//               asset names: "<folderName> (1)" ... "<folderName> (<countFont>)"
//   countFont   how many fonts; "fontList" gets exactly this many elements
//
// Steps: "fontList" is resized to countFont (kept elements keep their fonts), the routine waits
// for the end of the frame, loads the bundle "<streaming assets>/<folderName>" through the
// engine's AssetBundleCache with version 1 (a later frame; in real time a background read), puts font k into
// element k - 1 (a missing or unreadable font leaves that element empty; a warning names it),
// sends "c01", and at the end of that frame unloads the bundle; the fonts stay in "fontList".
// The loaded fonts also become default fallbacks of every font (Font::add_default_fallbacks), so a
// character the chosen font lacks comes from another font of the bundle before the system's.
//
// A bundle that cannot be loaded fills nothing (a warning names it and why); "c01" is sent all
// the same. A negative countFont is logged as an error and taken as 0. Without any graph,
// "fontList" is the board's and "c01" goes nowhere.
#include <string>

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/graph/StateGraph.h"

namespace gr {

class setfontlist : public Component {
 public:
  static constexpr std::string_view kListName = "fontList";
  static constexpr std::string_view kReadyEvent = "c01";
  static constexpr std::uint32_t kBundleVersion = 1;

  Ref<StateGraph> behavior;
  std::string folder_name;
  int count_fonts = 0;

  void on_enable() override;

  // "<folderName> (<number>)".
  std::string asset_name(int number) const;

 private:
  Routine load_fonts();
  VariablePtr font_list() const;

  bool ran_ = false;
  AssetBundlePtr bundle_;
};

}  // namespace gr
