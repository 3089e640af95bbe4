#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "platform/engine/Log.h"
#include "support/CliRun.h"
#include "support/TempFolder.h"

namespace gr::app {
namespace {

using gr::testing::cli;
using gr::testing::CliRun;
using gr::testing::last_line;
using json = nlohmann::json;

json read_json(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// slot -> the texts of its labels, from a filled composition.
std::map<std::string, std::vector<std::string>> slot_texts(const json& scene) {
  std::map<std::string, std::vector<std::string>> out;
  for (const json& child : scene["objects"][0]["children"]) {
    std::string slot, text;
    for (const json& c : child["components"]) {
      if (c["type"] == "EditorItem" && c.contains("fields")) slot = c["fields"].value("slot", "");
      if (c["type"] == "Text") text = c["fields"]["text"];
    }
    if (!slot.empty()) out[slot].push_back(text);
  }
  return out;
}

std::pair<int, int> gif_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[10] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 6), "GIF89a") << path;
  return {h[6] | h[7] << 8, h[8] | h[9] << 8};
}

struct TemplateCase {
  std::string name;
  std::vector<std::string> slots;
};

const std::vector<TemplateCase> kTemplates = {
    {"title-card", {"title", "subtitle"}},   {"lower-third", {"name", "role"}},
    {"typewriter", {"line"}},                {"kinetic-words", {"words"}},
    {"neon-glow", {"line", "tagline"}},      {"story-card", {"kicker", "headline", "footer"}},
};

TEST(Make, TemplatesListsEachTemplateWithItsSlots) {
  const CliRun r = cli({"templates"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::string expected;
  std::vector<TemplateCase> sorted = kTemplates;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const TemplateCase& t : sorted) {
    expected += t.name + ":";
    for (std::size_t i = 0; i < t.slots.size(); ++i) expected += (i ? ", " : " ") + t.slots[i];
    expected += "\n";
  }
  EXPECT_EQ(r.out, expected);
}

// Each template filled with a line for every slot (text of several scripts and an emoji), in
// both shapes: the labels of each slot hold its line, and the recording has the shape's size.
TEST(Make, EachTemplateTakesItsLinesAndRecordsInBothShapes) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  for (const TemplateCase& t : kTemplates) {
    SCOPED_TRACE(t.name);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < t.slots.size(); ++i) lines.push_back("Line " + std::to_string(i + 1) + " Ωμέγα ✨");
    std::vector<std::string> args = {"make", "--template", t.name, "--storage", storage};
    args.insert(args.end(), lines.begin(), lines.end());

    std::vector<std::string> compose = args;
    const std::string scene = dir.str() + "/" + t.name + ".json";
    compose.insert(compose.end(), {"--scene", scene});
    const CliRun composed = cli(compose);
    ASSERT_EQ(composed.status, kExitOk) << composed.err;
    EXPECT_EQ(last_line(composed.out), scene);
    const auto texts = slot_texts(read_json(scene));
    ASSERT_EQ(texts.size(), t.slots.size());
    for (std::size_t i = 0; i < t.slots.size(); ++i)
      for (const std::string& text : texts.at(t.slots[i])) EXPECT_EQ(text, lines[i]) << t.slots[i];

    for (const bool square : {false, true}) {
      std::vector<std::string> record = args;
      record.push_back("--gif");
      if (square) record.push_back("--square");
      const CliRun r = cli(record);
      ASSERT_EQ(r.status, kExitOk) << r.err;
      EXPECT_EQ(gif_size(last_line(r.out)), square ? std::make_pair(360, 360) : std::make_pair(640, 360));
    }
  }
}

TEST(Make, ALongLineIsWrappedIntoItsSlotAndOptionsReachTheLabels) {
  gr::testing::TempFolder dir;
  const std::string scene = dir.str() + "/long.json";
  const std::string line = "a line far too long to stand on one row of the lower third's narrow bar, so it wraps";
  const CliRun r = cli({"make", "--template", "lower-third", "--font", "DejaVu Serif", "--color", "#ff0000",
                        "--background", "white", "--storage", dir.str() + "/storage", "--scene", scene, line});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const json doc = read_json(scene);
  const auto texts = slot_texts(doc);
  ASSERT_EQ(texts.size(), 1u);  // the role slot had no line and is left out
  const std::string text = texts.at("name").front();
  EXPECT_NE(text.find('\n'), std::string::npos) << text;
  std::string joined = text;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  EXPECT_EQ(joined, line);
  for (const json& child : doc["objects"][0]["children"])
    for (const json& c : child["components"]) {
      if (c["type"] == "Text") {
        EXPECT_EQ(c["fields"]["font"], "fonts/fonts (2)");
        EXPECT_EQ(c["fields"]["color"], json::array({1.0, 0.0, 0.0, 1.0}));
      }
      if (child["name"] == "Background" && c["type"] == "Image")
        EXPECT_EQ(c["fields"]["color"], json::array({1.0, 1.0, 1.0, 1.0}));
    }
}

TEST(Make, BadInputIsAUsageErrorNamingIt) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--template", "sparkles", "Hi"}, "--template 'sparkles' is not a template (kinetic-words, lower-third"},
      {{"--font", "Comic Sans", "Hi"}, "--font 'Comic Sans' is not a font of the catalogue (1 DejaVu Sans"},
      {{"--font", "9", "Hi"}, "--font '9' is not a font of the catalogue"},
      {{"--color", "#12345g", "Hi"}, "--color '#12345g' is no colour"},
      {{"--background", "blurple", "Hi"}, "--background 'blurple' is no colour"},
      {{"--template", "typewriter", "one", "two"}, "2 lines were given, but the template 'typewriter' has 1 slot (line)"},
      {{"--template", "story-card", "a", "b", "c", "d"}, "4 lines were given, but the template 'story-card' has 3 slots"},
      {{}, "make needs at least one line of text"},
      {{"--gif", "--scene", dir.str() + "/x.json", "Hi"}, "--scene writes the composition instead of recording it"},
      {{"--sparkle", "Hi"}, "unknown option '--sparkle'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"make", "--storage", storage};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.message);
    const CliRun r = cli(args);
    EXPECT_EQ(r.status, kExitUsage) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/x.json"));
}

}  // namespace
}  // namespace gr::app
