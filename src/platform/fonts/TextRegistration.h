#pragma once
// Registers the text layer's scene-file support: the asset type "font"
//   {"name": "sans", "type": "font", "file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
//    "fallbacks": ["serif"]}
// (fallbacks name font assets declared before it), and fonts named by file path (.ttf, .otf)
// where a font field expects one. Once per process; also registers the render layer's types.
namespace gr {

void register_text_types();

}  // namespace gr
