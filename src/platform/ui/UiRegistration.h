#pragma once
// Registers the UI component types — Canvas, Image, RawImage, Text, Slider, EventSystem — with
// their fields (the names scene files use) and the text and render layers' types. Once per
// process; later calls do nothing.
namespace gr {

void register_ui_types();

}  // namespace gr
