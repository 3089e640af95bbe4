/*
 * Finds the usable clip templates in a folder and the slots each offers. The constructor runs
 * template_slots over every entry, and a file that yields no slots is not a template, so
 * unreadable or foreign files drop out without an error. The same function then decides whether a
 * story form matches, and the sorted list serves find and names.
 */
#include "app/TemplateLibrary.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "platform/engine/InputFile.h"
#include "platform/scene/SceneLoader.h"

namespace gr::app {
namespace {

using json = nlohmann::json;

// The slot names of the composition's items, back to front.
std::vector<std::string> slots_of(const json& doc) {
  std::vector<std::string> slots;
  // The JSON may be any document, so a level with the wrong shape is skipped or ends the search
  // with what was found.
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) return slots;
  for (const json& root : doc["objects"]) {
    if (!root.is_object() || root.value("name", "") != "Composition" || !root.contains("children")) continue;
    for (const json& child : root["children"]) {
      if (!child.is_object() || !child.contains("components") || !child["components"].is_array()) continue;
      for (const json& component : child["components"]) {
        if (!component.is_object() || component.value("type", "") != "EditorItem") continue;
        const json fields = component.value("fields", json::object());
        if (!fields.is_object() || !fields.contains("slot") || !fields["slot"].is_string()) continue;
        // Several items may show one slot (a glow behind the line): it is one slot.
        const std::string slot = fields["slot"].get<std::string>();
        // Keeps first-appearance order, which TemplateFill::apply also uses to match lines to
        // slots.
        if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
      }
    }
  }
  return slots;
}

}  // namespace

std::filesystem::path TemplateLibrary::shipped_folder() { return data_root() / "scenes" / "templates"; }

std::vector<std::string> template_slots(const std::filesystem::path& file) {
  std::error_code ec;
  if (file.extension() != ".json" || !std::filesystem::is_regular_file(file, ec)) return {};
  const Result<std::string> text = read_input_file(file, "template", SceneLoader::kMaxFileBytes);
  if (!text) return {};
  // With exceptions turned off, a syntax error gives a discarded value, which the next line turns
  // into an empty list.
  const json doc = json::parse(text.value(), nullptr, false);
  if (doc.is_discarded()) return {};
  return slots_of(doc);
}

TemplateLibrary::TemplateLibrary(std::filesystem::path folder) {
  std::error_code ec;
  // With the error code, a folder that is missing or cannot be opened gives an empty library
  // instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    ClipTemplate t{entry.path().stem().string(), entry.path(), template_slots(entry.path()), {}};
    // This also drops the story subfolder, which has no .json extension.
    if (t.slots.empty()) continue;
    // Its story form, laid out for the tall canvas, when there is one that fills the same slots.
    const std::filesystem::path story = folder / kStoryFolder / entry.path().filename();
    // Names and order must both match, since lines are assigned by position. A missing story file
    // yields an empty list, which cannot equal the non-empty one here, so story_file stays empty.
    if (template_slots(story) == t.slots) t.story_file = story;
    templates_.push_back(std::move(t));
  }
  // Directory iteration has no defined order; sorting makes the listing repeatable.
  std::sort(templates_.begin(), templates_.end(), [](const ClipTemplate& a, const ClipTemplate& b) { return a.name < b.name; });
}

// The match is exact and case-sensitive, and null means no such template. The pointer refers into
// templates_, so it must not outlive the library.
const ClipTemplate* TemplateLibrary::find(const std::string& name) const {
  for (const ClipTemplate& t : templates_)
    if (t.name == name) return &t;
  return nullptr;
}

std::string TemplateLibrary::names() const {
  std::string out;
  for (const ClipTemplate& t : templates_) out += (out.empty() ? "" : ", ") + t.name;
  return out;
}

}  // namespace gr::app
