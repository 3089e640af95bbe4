#pragma once
// Layers of scene objects: each object is on one of 32 layers (0 by default), and every camera
// draws only the layers of its culling mask (Camera::cullingMask, all by default).
//
// One layer has a meaning of its own: what lies on `kEditorOnlyLayer` (handles, selection
// frames, notices over a composition) is drawn on the screen and into ordinary textures, but
// never into a texture marked as a capture (RenderTexture::capture): a recording holds the
// composition only, however the scene wires its cameras.
//
// Scene files name a layer by its number or by one of the names below (docs/scene-format.md).
#include <optional>
#include <string_view>

namespace gr {

inline constexpr int kDefaultLayer = 0;
inline constexpr int kUiLayer = 5;
inline constexpr int kEditorOnlyLayer = 6;
inline constexpr int kLayerCount = 32;
inline constexpr int kAllLayers = -1;  // a culling mask with every layer

constexpr int layer_bit(int layer) { return static_cast<int>(1u << static_cast<unsigned>(layer)); }

// "Default", "UI", "EditorOnly" -> their number; nothing for other names.
std::optional<int> layer_named(std::string_view name);

}  // namespace gr
