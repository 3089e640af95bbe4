#pragma once
// The clip templates shipped under scenes/templates/: each is a saved composition (the editor's
// format, CompositionFile.h) whose text items name a slot in their `EditorItem` (`slot`). A
// template's name is its file name without ".json"; its slots are the slot names of its items in
// their order back to front (several items may show one slot), the order `glyphreel make` fills.
//
// A template is laid out on the landscape canvas; `make --square` narrows that layout. Its story
// form (720 × 1280) is a composition of its own laid out for the tall canvas,
// story/<name>.json beside it, with the same slots; a template without one is stretched onto
// the tall canvas instead (TemplateFill).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gr::app {

struct ClipTemplate {
  std::string name;
  std::filesystem::path file;
  std::vector<std::string> slots;
  std::filesystem::path story_file;  // its story form; empty when it has none
};

// The slots of the template file (empty when it is no template: not a regular .json file, no
// JSON, no slot).
std::vector<std::string> template_slots(const std::filesystem::path& file);

class TemplateLibrary {
 public:
  // The template a `make` without --template uses.
  static constexpr const char* kDefault = "title-card";
  // The folder of the story forms, inside the templates' folder.
  static constexpr const char* kStoryFolder = "story";

  // The templates of `folder` (by default the shipped one), sorted by name. A file that is not a
  // template (no JSON, no slot) is left out.
  explicit TemplateLibrary(std::filesystem::path folder = shipped_folder());

  static std::filesystem::path shipped_folder();

  const std::vector<ClipTemplate>& templates() const { return templates_; }
  const ClipTemplate* find(const std::string& name) const;
  // "a, b, c": the names, for messages.
  std::string names() const;

 private:
  std::vector<ClipTemplate> templates_;
};

}  // namespace gr::app
