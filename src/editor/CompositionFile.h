#pragma once
// A composition as a scene file, and back.
//
// The file is an ordinary scene (docs/scene-format.md) that `glyphreel record FILE` records:
//
//   {"format": 1, "name": "my-clip",
//    "include": ["recording", "record-now"],    // the standard recording rig, by name
//    "board": {"square": {"kind": "bool", "value": false}},  // and "story": true for a story one
//    "assets": [{"name": "picture 1", "type": "sprite", "file": "my-clip-1.png"}],
//    "clips": {"composition": {...every item's preset...}},
//    "objects": [{"name": "Composition", ... "children": [Background, Text 1, Picture 2, ...]}]}
//
// Items are plain labels and images (back to front) with an `EditorItem` naming their preset;
// every picture is written beside the file as "<name>-<n>.png" (the file can be moved with
// them); fonts of the catalogue are named "<bundle>/<asset>", other fonts by their file. All files
// are written through publish_file (temporary name, then renamed into place).
//
// Reading loads the file's objects without its include (nothing of a recording rig is made) into
// a scene of its own, takes the composition from them and unloads that scene again.
#include <filesystem>
#include <string>
#include <vector>

#include "editor/Composition.h"
#include "platform/engine/Result.h"

namespace gr {

class Engine;
class GameObject;
class EditorItem;

// The name of the standard recording rig a saved composition includes (scenes/include/).
inline constexpr const char* kRecordingRig = "recording";
// The part that records once when the scene starts.
inline constexpr const char* kRecordNow = "record-now";
// The rig's capture target, whose stopNow the saved clip sets.
inline constexpr const char* kRigCaptureView = "/Recording Camera";

struct CompositionFileWriter {
  std::string font_bundle = "fonts";
  std::string state_name = "Play";
  // The clip lasts at least this many seconds, holding its last pose (0: as long as its presets
  // play, AnimationPresets.h).
  double shortest_seconds = 0;

  // `names[i]` is the object name of item i. Returns the path written.
  Result<std::filesystem::path> write(const Composition& composition, const std::vector<std::string>& names,
                                      const std::filesystem::path& path) const;
};

// The composition of a file written by CompositionFileWriter. Item ids are 0.
Result<Composition> read_composition_file(Engine& engine, const std::filesystem::path& path);

// The items (children with an EditorItem) and background of a composition canvas object.
Composition read_composition_objects(const GameObject& canvas);
ComposedItem read_composed_item(const GameObject& object, const EditorItem& marker);

}  // namespace gr
