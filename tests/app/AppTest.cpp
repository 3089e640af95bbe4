// The shipped app, end to end, headless: a person's road from opening the app to a saved,
// converted or uploaded clip, pressed and typed as scripted input.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/AppFixture.h"
#include "editor/CompositionEditor.h"
#include "platform/services/AppConfig.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Text.h"
#include "platform/video/FullScreenMovie.h"
#include "platform/video/VideoReader.h"
#include "support/CliRun.h"
#include "support/LoopbackServer.h"

namespace gr {
namespace {

using testing::AppRun;
namespace screen = testing::app_screen;

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string label_text(AppRun& app, const std::string& path) {
  GameObject* o = app.engine().find_object(path);
  Text* text = o ? o->get_component<Text>() : nullptr;
  return text ? text->text : "(no label at " + path + ")";
}

bool showing_result(AppRun& app) { return app.state_of("Recording Camera").rfind("Result", 0) == 0; }

// Start-up: the splash while the library archive is checked, the permission (granted: the storage
// folder is writable), then the composition screen.
void open_app(AppRun& app) {
  ASSERT_TRUE(app.active("UI/Splash"));
  auto composing = [&] {
    const std::string state = app.state_of("Flow");
    return state == "UpdateCheck" || state == "UpdateOffer" || state == "Composing";
  };
  ASSERT_TRUE(app.step_until(composing)) << app.state_of("Flow");
  EXPECT_FALSE(app.active("UI/Splash"));
  EXPECT_FALSE(app.active("UI/Permission"));
  EXPECT_TRUE(app.active("UI/Editing"));
}

TEST(App, RecordsAGifWithItsProgressShownAndOffersItsUpload) {
  AppRun app;
  open_app(app);
  app.click(screen::kRecordGif[0], screen::kRecordGif[1]);
  ASSERT_TRUE(app.step_until([&] { return label_text(app, "UI/Recording/Status").rfind("Capturing frames", 0) == 0; }))
      << label_text(app, "UI/Recording/Status");
  EXPECT_TRUE(app.active("UI/Recording")) << "the interface shows the progress while the capture runs off screen";
  ASSERT_TRUE(app.step_until([&] { return showing_result(app); }))
      << app.state_of("Recording Camera");
  const std::string gif = app.board_string("pp");
  EXPECT_TRUE(ends_with(gif, ".gif")) << gif;
  EXPECT_TRUE(std::filesystem::is_regular_file(gif)) << gif;
  EXPECT_EQ(std::filesystem::path(gif).parent_path(), app.work_folder());
  EXPECT_FALSE(app.active("UI/Recording"));
  EXPECT_TRUE(app.active("UI/Result/Upload"));
  EXPECT_FALSE(app.active("UI/Result/Convert")) << "a GIF is not converted again";
  EXPECT_TRUE(app.active("UI/Editing")) << "the editing controls are back";
  EXPECT_EQ(app.log.count(LogLevel::Error), 0u) << app.log.texts(LogLevel::Error).front();
}

// The third aspect: 9:16 makes the canvas 720 x 1280, shown whole on the stage (at 720 / 1280 of
// its scale) and recorded as a 720 x 1280 MP4; after the recording the stage shows it so again, and
// 16:9 brings the landscape canvas back at the stage's own scale.
TEST(App, TheStoryAspectRecordsATallMp4AndTheStageShowsTheTallCanvasWhole) {
  AppRun app;
  open_app(app);
  GameObject& canvas = *app.engine().find_object("Composition");
  app.click(screen::kStory[0], screen::kStory[1]);
  ASSERT_TRUE(app.step_until([&] { return canvas.transform().rect().size_delta == Vec2{720, 1280}; }));
  EXPECT_FLOAT_EQ(canvas.transform().local_scale().y, 720.0f / 1280);
  EXPECT_TRUE(app.board_bool("story"));
  EXPECT_FALSE(app.board_bool("square"));

  app.click(screen::kRecordMp4[0], screen::kRecordMp4[1]);
  ASSERT_TRUE(app.step_until([&] { return showing_result(app); })) << app.state_of("Recording Camera");
  const std::string mp4 = app.board_string("pp");
  ASSERT_TRUE(ends_with(mp4, ".mp4")) << mp4;
  auto video = VideoReader::open(mp4);
  ASSERT_TRUE(video) << video.error();
  EXPECT_EQ(video.value()->width(), 720);
  EXPECT_EQ(video.value()->height(), 1280);
  EXPECT_FLOAT_EQ(canvas.transform().local_scale().y, 720.0f / 1280);

  app.click(screen::kResultClose[0], screen::kResultClose[1]);
  ASSERT_TRUE(app.step_until([&] { return !showing_result(app); }));
  app.click(screen::kLandscape[0], screen::kLandscape[1]);
  ASSERT_TRUE(app.step_until([&] { return canvas.transform().rect().size_delta == Vec2{1280, 720}; }));
  EXPECT_FLOAT_EQ(canvas.transform().local_scale().y, 1);
  EXPECT_FALSE(app.board_bool("story"));
  EXPECT_EQ(app.log.count(LogLevel::Error), 0u) << app.log.texts(LogLevel::Error).front();
}

// The recording gate: with the storage permission stored as refused, Record goes no further than a
// notice saying why, and nothing is recorded.
TEST(App, TheRecordingGateStopsARecordingWhileTheStoragePermissionIsRefused) {
  AppRun app;
  open_app(app);
  EXPECT_TRUE(app.engine().service<StoredSettings>().set_int("permission", 0).ok());
  app.click(screen::kRecordGif[0], screen::kRecordGif[1]);
  ASSERT_TRUE(app.step_until([&] { return label_text(app, "UI/Notice/Label").find("cannot save") != std::string::npos; }));
  app.frames(30);
  EXPECT_EQ(app.state_of("Recording Camera"), "Idle");
  EXPECT_FALSE(app.active("UI/Recording"));
  EXPECT_FALSE(std::filesystem::exists(app.work_folder()) && !std::filesystem::is_empty(app.work_folder()));
  EXPECT_TRUE(app.engine().service<StoredSettings>().set_int("permission", 1).ok());
  app.click(screen::kRecordGif[0], screen::kRecordGif[1]);
  ASSERT_TRUE(app.step_until([&] { return showing_result(app); })) << "granted again, the gate opens";
}

TEST(App, ConvertsARecordedMp4ToAGifInTheWorkFolderAndTheSourceGoes) {
  AppRun app;
  open_app(app);
  app.click(screen::kRecordMp4[0], screen::kRecordMp4[1]);
  ASSERT_TRUE(app.step_until([&] { return showing_result(app); }))
      << app.state_of("Recording Camera");
  const std::string mp4 = app.board_string("pp");
  ASSERT_TRUE(ends_with(mp4, ".mp4")) << mp4;
  ASSERT_TRUE(std::filesystem::is_regular_file(mp4));
  EXPECT_TRUE(app.active("UI/Result/Convert"));
  app.click(screen::kResultPreview[0], screen::kResultPreview[1]);
  const auto& movies = app.engine().service<FullScreenMovie>().journal();
  ASSERT_EQ(movies.size(), 1u) << "an MP4 previews in the full-screen player";
  EXPECT_EQ(movies[0].path, mp4);
  app.click(screen::kResultConvert[0], screen::kResultConvert[1]);
  ASSERT_TRUE(app.step_until([&] { return ends_with(app.board_string("pp"), ".gif") &&
                                          showing_result(app); }))
      << app.state_of("Recording Camera") << " " << app.board_string("pp");
  const std::string gif = app.board_string("pp");
  EXPECT_TRUE(std::filesystem::is_regular_file(gif));
  EXPECT_EQ(std::filesystem::path(gif).parent_path(), app.work_folder());
  EXPECT_FALSE(std::filesystem::exists(mp4)) << "the converted video is deleted";
  EXPECT_EQ(app.log.count(LogLevel::Error), 0u) << app.log.texts(LogLevel::Error).front();
}

// The image host on loopback: every upload gets the same reply with a link.
struct ImageHost {
  testing::LoopbackServer http;
  std::string received;
  ImageHost() {
    http.routes().Put("/3/upload.xml", [this](const httplib::Request& req, httplib::Response& res) {
      received = req.body;
      res.set_content(R"(<?xml version="1.0" encoding="utf-8"?><data success="1" status="200">)"
                      R"(<id>k3Yx</id><link>https://i.imgur.com/k3Yx.gif</link></data>)",
                      "text/xml");
    });
    http.start();
  }
};

TEST(App, UploadsTheRecordedGifAndCopiesItsLink) {
  ImageHost host;
  AppRun app;
  app.engine().service<AppConfig>().set("imgur_api_host", host.http.url(""));
  app.engine().service<AppConfig>().set("imgur_client_id", "5e1d0c93a7b24f6");
  open_app(app);
  app.click(screen::kRecordGif[0], screen::kRecordGif[1]);
  ASSERT_TRUE(app.step_until([&] { return showing_result(app); }));
  app.click(screen::kResultUpload[0], screen::kResultUpload[1]);
  ASSERT_TRUE(app.step_until([&] { return !app.engine().service<Clipboard>().text().empty(); }))
      << app.state_of("Uploader");
  EXPECT_EQ(app.engine().service<Clipboard>().text(), "https://i.imgur.com/k3Yx.gif");
  EXPECT_EQ(label_text(app, "UI/Notice/Label"), "Link copied: https://i.imgur.com/k3Yx.gif");
  EXPECT_TRUE(app.active("UI/Notice/Label"));
  EXPECT_EQ(host.received.rfind("GIF89a", 0), 0u) << "the GIF itself went up";
  EXPECT_EQ(app.log.count(LogLevel::Error), 0u) << app.log.texts(LogLevel::Error).front();
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A person's clip: two text items (Arabic in the catalogue's Arabic font, English with a colour
// emoji) and a picture tile, recorded as a GIF and uploaded; the link lands on the clipboard. A
// second recording after the selection is cleared is the same file byte for byte: the handles and
// the selection frame seen on the screen never reach a recorded frame.
TEST(App, ComposeTwoTextsAndAPictureRecordAGifUploadItAndTheHandlesNeverShowInIt) {
  ImageHost host;
  AppRun app;
  app.engine().service<AppConfig>().set("imgur_api_host", host.http.url(""));
  app.engine().service<AppConfig>().set("imgur_client_id", "5e1d0c93a7b24f6");
  open_app(app);
  const CompositionEditor& editor = *app.engine().find_object("Editor")->get_component<CompositionEditor>();
  ASSERT_TRUE(app.step_until([&] { return editor.committed().items.size() == 1; })) << "the app opens with a text item";

  app.input(nlohmann::json::array({{{"frame", 0}, {"type", "مرحبا بالعالم"}}}));
  app.frames(3);
  app.click(screen::kFontButtonX, screen::font_button_y(3));  // Amiri
  app.click(screen::kAddText[0], screen::kAddText[1]);
  app.input(nlohmann::json::array({{{"frame", 0}, {"type", "Hello ❤️"}}}));
  app.frames(3);
  app.click(screen::kAddTile[0], screen::kAddTile[1]);
  ASSERT_TRUE(app.step_until([&] { return app.active("UI/Tiles/Grid/Tile"); }));
  app.click(screen::kFirstTile[0], screen::kFirstTile[1]);
  app.input(nlohmann::json::array({{{"frame", 0}, {"key", "Escape"}}}));
  app.frames(3);
  EXPECT_FALSE(app.active("UI/Tiles")) << "Escape closes the picker";

  const Composition& made = editor.committed();
  ASSERT_EQ(made.items.size(), 3u);
  EXPECT_EQ(made.items[0].text, "مرحبا بالعالم");
  EXPECT_EQ(made.items[1].text, "Hello ❤️");
  EXPECT_EQ(made.items[2].kind, ItemKind::Picture);
  EXPECT_NE(made.items[0].font, made.items[1].font) << "the Arabic line took the font picked for it";
  EXPECT_NE(editor.selected_object(), nullptr) << "the picture is selected, its handles on the screen";

  app.click(screen::kRecordGif[0], screen::kRecordGif[1]);
  ASSERT_TRUE(app.step_until([&] { return showing_result(app); }));
  const std::string first = app.board_string("pp");
  app.click(screen::kResultUpload[0], screen::kResultUpload[1]);
  ASSERT_TRUE(app.step_until([&] { return !app.engine().service<Clipboard>().text().empty(); }))
      << app.state_of("Uploader");
  EXPECT_EQ(app.engine().service<Clipboard>().text(), "https://i.imgur.com/k3Yx.gif");
  EXPECT_EQ(host.received, file_bytes(first));

  app.click(screen::kResultClose[0], screen::kResultClose[1]);
  app.click(screen::kCanvasCorner[0], screen::kCanvasCorner[1]);
  EXPECT_EQ(editor.selected_object(), nullptr);
  app.frames(100);  // long after the last tap: nothing of a tap's pause is left
  app.click(screen::kRecordGif[0], screen::kRecordGif[1]);
  ASSERT_TRUE(app.step_until([&] { return showing_result(app) && app.board_string("pp") != first; }));
  const std::string second = app.board_string("pp");
  EXPECT_TRUE(file_bytes(first) == file_bytes(second))
      << "the recording made with an item selected differs from the one made without";
  EXPECT_EQ(app.log.count(LogLevel::Error), 0u) << app.log.texts(LogLevel::Error).front();
}

// The update check after start-up: without an update service set nothing is offered; a service
// that knows a newer version makes the top bar say so.
TEST(App, OffersAnUpdateOnlyWhenTheServiceKnowsANewerVersion) {
  {
    AppRun app;
    open_app(app);
    ASSERT_TRUE(app.step_until([&] { return app.in_state("Flow", "Composing"); })) << app.state_of("Flow");
    EXPECT_FALSE(app.active("UI/Editing/TopBar/Update"));
  }
  testing::LoopbackServer service;
  std::string asked_for;
  service.routes().Post("/update", [&](const httplib::Request& req, httplib::Response& res) {
    asked_for = req.get_param_value("PackageID");
    res.set_content("2147483000", "text/plain");
  });
  service.start();
  AppRun app;
  app.engine().service<AppConfig>().set("update_url", service.url("/update"));
  open_app(app);
  ASSERT_TRUE(app.step_until([&] { return app.in_state("Flow", "Composing"); })) << app.state_of("Flow");
  EXPECT_TRUE(app.active("UI/Editing/TopBar/Update"));
  EXPECT_EQ(asked_for, "org.quillon.reels");
}

// What a person composed and saved records, with `glyphreel record FILE --gif`, to the very GIF
// the app itself recorded of it.
TEST(App, ASavedCompositionRecordsTheSameGifAsTheAppDid) {
  AppRun app;
  open_app(app);
  const CompositionEditor& editor = *app.engine().find_object("Editor")->get_component<CompositionEditor>();
  ASSERT_TRUE(app.step_until([&] { return editor.committed().items.size() == 1; }));
  app.input(nlohmann::json::array({{{"frame", 0}, {"type", "See you at 8"}}}));
  app.frames(3);
  app.click(screen::kPresetFade[0], screen::kPresetFade[1]);
  EXPECT_EQ(editor.committed().items[0].preset, "fade");
  app.click(screen::kSave[0], screen::kSave[1]);
  const auto saved = app.work_folder() / "composition.json";
  ASSERT_TRUE(app.step_until([&] { return std::filesystem::is_regular_file(saved); }));
  app.frames(100);
  app.click(screen::kRecordGif[0], screen::kRecordGif[1]);
  ASSERT_TRUE(app.step_until([&] { return showing_result(app); }));
  const std::string in_app = file_bytes(app.board_string("pp"));
  app.session.reset();  // one engine at a time

  testing::TempFolder elsewhere;
  const auto moved = elsewhere / "see-you.json";
  std::filesystem::copy_file(saved, moved);
  const testing::CliRun run = testing::cli({"record", moved.string(), "--gif", "--storage", (elsewhere / "storage").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(file_bytes(testing::last_line(run.out)) == in_app) << "the saved file records another GIF";
}

}  // namespace
}  // namespace gr
