#pragma once
// Registers the bundle layer's scene-file support: a font field may name a font of an asset
// bundle in the streaming-assets folder as "<bundle>/<asset>", for instance
//   "font": "fonts/fonts (4)"
// The bundle is loaded through the engine's AssetBundleCache (version 1, the version the font
// catalogue loads) and the font is shared by every field that names it while anything uses it.
// Needs the StreamingAssets and AssetBundleCache services. Once per process; also registers the
// text layer's types.
namespace gr {

void register_bundle_types();

}  // namespace gr
