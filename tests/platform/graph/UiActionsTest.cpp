// The actions that change UI elements: text, pictures, colours, interactability.
#include "GraphTestSupport.h"

#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRegistration.h"

namespace gr::testing {
namespace {

// Objects beside the graph's "G": a label, an image, a raw image, a slider and a bare object.
constexpr const char* kElements = R"(
  {"name": "Label", "components": [{"type": "Text", "fields": {"text": "old"}}]},
  {"name": "Pic", "components": [{"type": "Image"}]},
  {"name": "Raw", "components": [{"type": "RawImage"}]},
  {"name": "Bar", "components": [{"type": "Slider"}, {"type": "Image"}]},
  {"name": "Bare"})";

// The UI types are registered before any scene is loaded, so that the component names in kElements
// can be resolved. This runs again for each test, so registering must bear repetition.
struct UiActions : GraphFixture {
  UiActions() { register_ui_types(); }
  // The object must carry the component, since the pointer is used unchecked. T may be a base
  // class, as with Graphic, which finds a label as well as an image.
  template <class T>
  T& on(std::string_view path) {
    return *object(path).get_component<T>();
  }
  // Runs `action` with the elements beside it.
  StateGraph& run(const std::string& action, const std::string& variables = "{}") {
    return run_action(action, variables, kElements);
  }
};

TEST_F(UiActions, SetTextWritesStringsAndNumbersThroughTheFormat) {
  struct Case {
    const char* value;
    const char* format;
    const char* expected;
  };
  // Doubled braces stand for single ones, so "{{{}}}" around 3 gives "{3}". A placeholder may
  // appear more than once, each time with the same value. A whole float such as 12.0 loses its
  // fraction under "{}", but an explicit precision adds one even to an integer: 7 gives "7.0".
  const std::vector<Case> cases = {
      {R"("Hello")", "{}", "Hello"},
      {"42", "{}", "42"},
      {"42", "{}%", "42%"},
      {"0.5", "{}", "0.5"},
      {"12.0", "{}", "12"},
      {"0.3333", "{:.2} s", "0.33 s"},
      {"7", "{:.1}", "7.0"},
      {"-0.001", "{:.2}", "0.00"},  // no minus sign on a rounded zero
      {"2.5", "{:.0}", "2"},         // round half to even, as printf does
      {"true", "{}", "true"},
      {"3", "{{{}}}", "{3}"},
      {R"("")", "", ""},
      {R"({"var": "count"})", "Frames: {} of {}", "Frames: 8 of 8"},
      {R"({"var": "name"})", "{}", "\u0645\u0631\u062d\u0628\u0627 \U0001F600"},
  };
  for (const auto& c : cases) {
    // The name is given as JSON escapes, with the emoji as a surrogate pair that the loader must
    // join into the single character U+1F600.
    run(std::string(R"({"type": "SetText", "target": {"ref": "Label"}, "value": )") + c.value + R"(, "format": ")" +
            c.format + R"("})",
        R"({"count": {"kind": "int", "value": 8},
            "name": {"kind": "string", "value": "\u0645\u0631\u062d\u0628\u0627 \ud83d\ude00"}})");
    EXPECT_EQ(on<Text>("Label").text, c.expected) << c.value << " with " << c.format;
  }
}

TEST_F(UiActions, SetTextRefusesABadFormatAtLoad) {
  for (const char* format : {"{", "}", "{:3}", "{:.}", "{:.12}", "a {x} b"}) {
    const std::string message =
        refusal(action_scene(std::string(R"({"type": "SetText", "value": 1, "format": ")") + format + R"("})", "{}", kElements));
    // The message has to quote the faulty format, so that whoever wrote the scene can find it. An
    // empty message means the loader accepted it.
    EXPECT_NE(message.find(format), std::string::npos) << format << ": " << (message.empty() ? "was taken" : message);
  }
}

TEST_F(UiActions, SetTextLogsAValueWithoutTextAndATargetWithoutALabel) {
  LogCapture log;
  // The format is valid in itself, so the scene loads. Only when it meets a string does the
  // precision fail, and the label then keeps its old text.
  run(R"({"type": "SetText", "target": {"ref": "Label"}, "value": "word", "format": "{:.2}"})");
  EXPECT_EQ(on<Text>("Label").text, "old");
  EXPECT_TRUE(log.contains(LogLevel::Error, "a precision needs a number"));
  // A target without a label is only a warning, and the action still finishes, which takes the
  // graph to "Done".
  StateGraph& g = run(R"({"type": "SetText", "target": {"ref": "Bare"}, "value": "word"})");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Bare' has no Text label"));
  EXPECT_EQ(g.current_state(), "Done") << "a missing label does not hold the graph";
}

TEST_F(UiActions, SetSpriteTakesASpriteOrATextureAndNoneEmptiesTheImage) {
  auto texture = Texture2D::create(4, 2);
  auto sprite = Sprite::whole(texture);
  // The picture lives on the board so that the test can put real assets into it from C++, and
  // change them between runs of the same action.
  VariablePtr picture = board().variables().define("picture", VariableKind::EngineObject);
  const std::string action = R"({"type": "SetSprite", "target": {"ref": "Pic"}, "sprite": {"var": "picture"}})";

  picture->set(AssetPtr(sprite));
  run(action);
  EXPECT_EQ(on<Image>("Pic").sprite, sprite);

  picture->set(AssetPtr(texture));
  run(action);
  // A bare texture is wrapped in a sprite, and the width of 4 shows that it covers the texture's
  // full width. The assertion guards the dereferences that follow.
  ASSERT_TRUE(on<Image>("Pic").sprite);
  EXPECT_EQ(on<Image>("Pic").sprite->texture(), texture);
  EXPECT_EQ(on<Image>("Pic").sprite->rect().width, 4);

  // An empty value means no picture: the image is cleared instead of keeping the previous sprite.
  picture->set(Value());
  run(action);
  EXPECT_FALSE(on<Image>("Pic").sprite);
}

TEST_F(UiActions, SetSpriteRefusesAnAssetThatIsNoPicture) {
  LogCapture log;
  // An asset kind made up for this test. The warning is built from asset_kind() and the asset's
  // name, hence "the sound 'beep'".
  struct Tune : Asset {
    std::string_view asset_kind() const override { return "sound"; }
  };
  auto tune = std::make_shared<Tune>();
  tune->name = "beep";
  board().variables().define("picture", VariableKind::EngineObject)->set(AssetPtr(tune));
  run(R"({"type": "SetSprite", "target": {"ref": "Pic"}, "sprite": {"var": "picture"}})");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "the sound 'beep' is neither a sprite nor a texture"));
}

TEST_F(UiActions, SetTextureShowsTheTextureAndNoneEmptiesTheRawImage) {
  auto texture = Texture2D::create(2, 2);
  VariablePtr capture = board().variables().define("capture", VariableKind::Texture);
  capture->set(AssetPtr(texture));
  const std::string action = R"({"type": "SetTexture", "target": {"ref": "Raw"}, "texture": {"var": "capture"}})";
  run(action);
  EXPECT_EQ(on<RawImage>("Raw").texture, texture);
  // Clearing the variable and running again must take the texture away, so an empty value is not
  // treated as nothing to do.
  capture->set(Value());
  run(action);
  EXPECT_FALSE(on<RawImage>("Raw").texture);
}

TEST_F(UiActions, SetColorTintsTheFirstGraphicOfEachKind) {
  for (const char* target : {"Label", "Pic", "Raw"}) {
    run(std::string(R"({"type": "SetColor", "target": {"ref": ")") + target + R"("}, "color": "#ff800040"})");
    // The colour is read as pairs of hex digits in the order red, green, blue, alpha: ff is 255
    // and gives 1, 80 is 128, 00 is 0 and 40 is 64, each divided by 255.
    EXPECT_EQ(on<Graphic>(target).color, (Color{1, 128 / 255.0f, 0, 64 / 255.0f})) << target;
  }
  LogCapture log;
  run(R"({"type": "SetColor", "target": {"ref": "Bare"}, "color": "#ffffff"})");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Bare' has no graphic"));
}

TEST_F(UiActions, SetInteractableReachesEveryComponentWithTheFieldAndWarnsWhenNoneHasIt) {
  // Bar carries a Slider and an Image. The Image has no such field, as the warning for Pic shows,
  // so the action must pass over it and still reach the Slider.
  run(R"({"type": "SetInteractable", "target": {"ref": "Bar"}, "interactable": false})");
  EXPECT_FALSE(on<Slider>("Bar").interactable);
  run(R"({"type": "SetInteractable", "target": {"ref": "Bar"}, "interactable": {"var": "on"}})",
      R"({"on": {"kind": "bool", "value": true}})");
  EXPECT_TRUE(on<Slider>("Bar").interactable);
  LogCapture log;
  run(R"({"type": "SetInteractable", "target": {"ref": "Pic"}, "interactable": false})");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Pic' has no component with an \"interactable\" field"));
}

}  // namespace
}  // namespace gr::testing
