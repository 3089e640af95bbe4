#pragma once
// The clip templates shipped under scenes/templates/: each is a saved composition (the editor's
// format, CompositionFile.h) whose text items name a slot in their `EditorItem` (`slot`). A
// template's name is its file name without ".json"; its slots are the slot names of its items in
// their order back to front (several items may show one slot), the order `glyphreel make` fills.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gr::app {

struct ClipTemplate {
  std::string name;
  std::filesystem::path file;
  std::vector<std::string> slots;
};

class TemplateLibrary {
 public:
  // The template a `make` without --template uses.
  static constexpr const char* kDefault = "title-card";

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
