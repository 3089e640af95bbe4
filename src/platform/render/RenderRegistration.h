#pragma once
// Registers the render layer's component types (Camera) and its scene-file support: the "assets"
// section with the types texture, sprite, material and renderTexture; built-in shaders and picture
// files by name; and the "screen" section ({"size": [w, h], "dpi": d, "fullScreen": b}) that sets
// the virtual screen for headless runs. Once per process; later calls do nothing.
namespace gr {

void register_render_types();

}  // namespace gr
