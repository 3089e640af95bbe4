#pragma once
// Registers the font and text components and actions: setfontlist, fontSelector, fontCache,
// setfontUgui, setPara. Once per process; also registers the layers they use.
namespace gr {

void register_font_types();

}  // namespace gr
