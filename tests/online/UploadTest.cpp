/*
 * Tests sending a GIF to the image host in two ways: upGif as the raw body of a PUT, testgif as a
 * base64 form field of a POST. The fixture writes the file and adds both routes, but each test
 * calls serve() itself or points the host setting at a dead port. For upGif the result shows in
 * the graph beside it, which "t" moves to Uploaded and "fail" to Failed, and in reply_text. The
 * server's handlers record what they received for the test to compare under the mutex. The closing
 * tests cover links_in_reply() and base64_encode() without an engine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "NetFixture.h"
#include "online/ImageHost.h"
#include "online/testgif.h"
#include "online/upGif.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/ui/Text.h"
#include "support/SceneLoading.h"

namespace gr {
namespace {

constexpr const char* kOneLink =
    R"(<?xml version="1.0" encoding="utf-8"?><data type="array" success="1" status="200"><id>abc</id><link>https://i.imgur.com/abc.gif</link></data>)";
// An answer from the host that is well-formed XML but holds no link element.
constexpr const char* kErrorDocument =
    R"(<?xml version="1.0" encoding="utf-8"?><data success="0" status="403"><error>Invalid client_id</error><request>/3/upload.xml</request></data>)";

struct Upload : testing::NetFixture {
  Upload() {
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before an upload opens it.
    std::ofstream(folder / "clip.gif", std::ios::binary) << gif_bytes;
    http.routes().Put("/3/upload.xml", [this](const httplib::Request& req, httplib::Response& res) {
      // The delay comes before the lock, so a slow answer does not keep the mutex from the test
      // meanwhile.
      std::this_thread::sleep_for(reply_delay);
      std::lock_guard lock(mutex);
      received_body = req.body;
      received_authorization = req.get_header_value("Authorization");
      // A client that sends Expect waits for an interim answer before it sends the body; the PUT
      // is meant to go without it.
      received_expect = req.has_header("Expect");
      res.status = reply_status;
      res.set_content(reply, "text/xml");
    });
    http.routes().Post("/3/upload.xml", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      received_form_image = req.get_param_value("image");
      received_authorization = req.get_header_value("Authorization");
      res.set_content(reply, "text/xml");
    });
  }

  // An object with a graph that waits for "t" or "fail", the upload component, a bar and a label.
  upGif& load_uploader() {
    testing::load_scene_text(engine, R"({"objects": [
      {"name": "Bar", "components": [{"type": "StateGraph", "graph": {"states": [{"name": "Idle"}]}}]},
      {"name": "Notice", "rect": {"size": [200, 40]}, "components": [{"type": "Text"}]},
      {"name": "Uploader", "components": [
        {"type": "StateGraph", "graph": {"events": ["t", "fail"], "states": [
          {"name": "Wait", "transitions": {"t": "Uploaded", "fail": "Failed"}}, {"name": "Uploaded"}, {"name": "Failed"}]}},
        {"type": "upGif", "fields": {"sliDer": {"ref": "Bar"}, "sliderFSM": {"ref": "Bar", "component": "StateGraph"},
                                      "noticeLog": {"ref": "Notice"}}}]}]})",
                             "upload.json");
    // One frame lets the graph enter Wait; until then it could not take "t" or "fail".
    engine.step();
    return *engine.find_object("Uploader")->get_component<upGif>();
  }
  std::string state() { return std::string(first_graph(*engine.find_object("Uploader"))->current_state()); }

  // Guards the reply fields and the received ones, which the server's threads and the test share.
  std::mutex mutex;
  // The length 10 is needed because the header contains zero bytes: without it the string would
  // end after 7 characters. With the 5,000 that follow, the file has 5,010 bytes.
  std::string gif_bytes = std::string("GIF89a\x01\x00\x01\x00", 10) + std::string(5000, '\x42');
  std::string reply = kOneLink;
  int reply_status = 200;
  // How long the host takes to answer: long enough for frames to pass while the upload runs.
  std::chrono::milliseconds reply_delay{0};
  std::string received_body, received_authorization, received_form_image;
  // Starts as true so that the check for false passes only if the handler has really run.
  bool received_expect = true;
};

TEST_F(Upload, TheFileGoesAsThePutBodyAndTheReplyLandsInLinkEmbedBeforeT) {
  reply_delay = std::chrono::milliseconds(100);  // the bar and the notice are updated while it waits
  serve();
  upGif& uploader = load_uploader();
  // The call only starts the upload; frames have to be stepped for it to finish.
  uploader.upload_file((folder / "clip.gif").string());
  ASSERT_TRUE(step_until([&] { return state() != "Wait"; }));
  EXPECT_EQ(state(), "Uploaded");
  EXPECT_EQ(uploader.reply_text, kOneLink);
  // By the time "t" has moved the graph on, the component is idle again and the reply is in place.
  EXPECT_FALSE(uploader.uploading);
  std::lock_guard lock(mutex);
  EXPECT_EQ(received_body, gif_bytes);
  EXPECT_EQ(received_authorization, std::string("Client-ID ") + kClientId);
  EXPECT_FALSE(received_expect);
  // The bar followed the upload to its end.
  EXPECT_EQ(engine.find_object("Bar")->transform().local_scale().x, 1.0f);
  // The bar's graph was enabled when the scene was loaded; the upload leaves it switched off.
  EXPECT_FALSE(first_graph(*engine.find_object("Bar"))->enabled());
  EXPECT_EQ(engine.find_object("Notice")->get_component<Text>()->text, "Uploading GIF");
}

TEST_F(Upload, TheReplyGoesIntoTheLogCutShortOnOneLine) {
  // A reply that would forge a log line, and is far longer than a log line should be.
  reply = std::string(kOneLink) + "\nERROR forged line\r\x1b[31m" + std::string(100000, 'p');
  serve();
  LogCapture log;
  upGif& uploader = load_uploader();
  uploader.upload_file((folder / "clip.gif").string());
  ASSERT_TRUE(step_until([&] { return state() != "Wait"; }));
  ASSERT_EQ(state(), "Uploaded");
  EXPECT_EQ(uploader.reply_text, reply);  // linkEmbed keeps the whole reply
  std::string logged;
  // The link stands at the start of the reply, so the shortened log line still contains it and can
  // be found by it.
  for (const LogLine& line : log.lines())
    if (line.text.find("i.imgur.com/abc.gif") != std::string::npos) logged = line.text;
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.find_first_of("\n\r\x1b"), std::string::npos) << logged.substr(0, 300);
  EXPECT_NE(logged.find("\\nERROR forged line\\r\\u001b[31m"), std::string::npos) << logged.substr(0, 300);
  EXPECT_LT(logged.size(), 3000u);
  // The full length is given although the text is cut, so a reader can tell that something is left
  // out.
  EXPECT_NE(logged.find(std::to_string(reply.size()) + " bytes"), std::string::npos);
}

TEST_F(Upload, ATransportFailureIsLoggedWithoutTheHostSetting) {
  // The host setting is a value the log never shows, however the failure comes about.
  const std::string host = "http://127.0.0.1:9";
  // Set directly in place of serve(), so no server runs and the connection is refused.
  engine.service<AppConfig>().set("imgur_api_host", host);
  LogCapture log;
  upGif& uploader = load_uploader();
  uploader.upload_file((folder / "clip.gif").string());
  ASSERT_TRUE(step_until([&] { return state() != "Wait"; }));
  ASSERT_EQ(state(), "Failed");
  EXPECT_TRUE(log.contains(LogLevel::Error, "the upload to the image host failed: no connection"));
  for (const LogLine& line : log.lines()) {
    if (line.text.rfind("web: ", 0) == 0) continue;  // the transfer's own trace, turned on by the fixture
    EXPECT_EQ(line.text.find("127.0.0.1"), std::string::npos) << line.text;
  }
}

TEST_F(Upload, AnErrorDocumentIsAReplyWithoutALink) {
  reply = kErrorDocument;
  reply_status = 403;
  serve();
  upGif& uploader = load_uploader();
  uploader.upload_file((folder / "clip.gif").string());
  ASSERT_TRUE(step_until([&] { return state() != "Wait"; }));
  // A 403 is still an answer: "t" is sent and the document kept. "fail" stands for an upload that
  // brought back no reply.
  EXPECT_EQ(state(), "Uploaded");
  EXPECT_EQ(uploader.reply_text, kErrorDocument);
  // The result is an empty list and not an error, because the document itself can be parsed.
  EXPECT_TRUE(links_in_reply(uploader.reply_text).value().empty());
}

TEST_F(Upload, ATransportFailureOrAnUnreadableFileSendsFailAndKeepsTheLastReply) {
  struct Case {
    const char* name;
    bool server_up;
    std::string file;
  };
  // The order matters: the first case needs the host setting to name a dead port, and serve() in
  // the second replaces it with the running server.
  for (const Case& c : {Case{"no server", false, (folder / "clip.gif").string()},
                        Case{"missing file", true, (folder / "none.gif").string()},
                        Case{"folder", true, folder.str()}}) {
    // The port is 0 until the server has started, so the third case does not start it again.
    if (c.server_up && !http.port()) serve();
    if (!c.server_up) engine.service<AppConfig>().set("imgur_api_host", "http://127.0.0.1:9");
    upGif& uploader = load_uploader();
    // Planted so that a failure which cleared or overwrote the reply would show.
    uploader.reply_text = "older reply";
    LogCapture log;
    uploader.upload_file(c.file);
    ASSERT_TRUE(step_until([&] { return state() != "Wait"; })) << c.name;
    EXPECT_EQ(state(), "Failed") << c.name;
    EXPECT_EQ(uploader.reply_text, "older reply") << c.name;
    // One failure gives exactly one error line, not one from each layer it passes through.
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << c.name;
    // The next case loads the same three names again, and find_object() goes by name.
    engine.destroy(*engine.find_object("Uploader"));
    engine.destroy(*engine.find_object("Bar"));
    engine.destroy(*engine.find_object("Notice"));
    engine.step();
  }
}

TEST_F(Upload, WhileNoUploadRunsTheProgressDisplayChangesNothing) {
  serve();
  upGif& uploader = load_uploader();
  // An uneven scale that progress updates would not produce by chance; any write to the bar in the
  // next three frames would change it.
  engine.find_object("Bar")->transform().set_local_scale({0.25f, 2, 3});
  engine.run(3);
  EXPECT_EQ(engine.find_object("Bar")->transform().local_scale(), (Vec3{0.25f, 2, 3}));
  EXPECT_TRUE(first_graph(*engine.find_object("Bar"))->enabled());
  EXPECT_FALSE(uploader.uploading);
}

TEST_F(Upload, NeitherTheClientIdNorTheAuthorizationHeaderReachesTheLog) {
  serve();
  upGif& uploader = load_uploader();
  LogCapture log;
  uploader.upload_file((folder / "clip.gif").string());
  ASSERT_TRUE(step_until([&] { return state() != "Wait"; }));
  ASSERT_EQ(state(), "Uploaded");
  // The transfer's own trace is in the log (so the check below has something to look at) ...
  EXPECT_TRUE(log.contains("web: > Authorization: [hidden]"));
  // ... and nothing of the credential is.
  for (const auto& line : log.lines()) {
    // The id and its "Client-ID" prefix are looked for separately, so a line showing just one of
    // them is caught too.
    EXPECT_EQ(line.text.find(kClientId), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("Client-ID"), std::string::npos) << line.text;
  }
}

TEST_F(Upload, WithoutAClientIdTheUploadFailsSayingWhatToSet) {
  serve();
  // The fixture has already set an id, so it is emptied here; an empty value counts as not set.
  engine.service<AppConfig>().set("imgur_client_id", "");
  upGif& uploader = load_uploader();
  LogCapture log;
  uploader.upload_file((folder / "clip.gif").string());
  ASSERT_TRUE(step_until([&] { return state() != "Wait"; }));
  EXPECT_EQ(state(), "Failed");
  // The error names the setting to fill in, and the graph still gets "fail", so a flow waiting on
  // the upload does not hang.
  EXPECT_TRUE(log.contains(LogLevel::Error, "imgur_client_id"));
}

TEST_F(Upload, TheFormUploadSendsBase64AndLogsEveryLinkInOrder) {
  reply = R"(<data><link>https://i.imgur.com/a.gif</link><images><image><link>https://i.imgur.com/b.gif</link></image></images></data>)";
  serve();
  testing::load_scene_text(engine, R"({"objects": [{"name": "T", "components": [{"type": "testgif", "fields": {"localFileName": ")" +
                                     (folder / "clip.gif").string() + R"("}}]}]})",
                           "testgif.json");
  LogCapture log;
  // Enabling the component starts an upload of its own, before the test asks for one.
  engine.step();
  auto* sender = engine.find_object("T")->get_component<testgif>();
  auto first_upload_logged = [&] {  // the form upload of the first enable logs the reply's status
    const auto lines = log.texts(LogLevel::Info);
    return std::find(lines.begin(), lines.end(), "200 OK") != lines.end();
  };
  // That first upload must be over before the log is cleared, or its lines would mix with those of
  // the upload under test.
  ASSERT_TRUE(step_until(first_upload_logged));
  log.clear();
  sender->upload_file();
  // The links are logged in document order, so once the second is there the list is complete.
  ASSERT_TRUE(step_until([&] { return log.contains("https://i.imgur.com/b.gif"); }));
  std::vector<std::string> lines;
  for (const auto& line : log.texts(LogLevel::Info))
    if (!line.starts_with("web: ")) lines.push_back(line);
  // The fourth line is the length of the reply in bytes. "200 OK" is not expected here: this call
  // logs the length, the upload at enabling the status.
  const std::vector<std::string> expected{"start", "add value", "nhan value", std::to_string(reply.size()),
                                          "https://i.imgur.com/a.gif", "https://i.imgur.com/b.gif"};
  EXPECT_EQ(lines, expected);
  std::lock_guard lock(mutex);
  // 5,010 bytes make 1,670 groups of three, so the field holds 6,680 characters and no padding.
  EXPECT_EQ(received_form_image, base64_encode(gif_bytes));
  EXPECT_EQ(received_authorization, std::string("Client-ID ") + kClientId);
}

// The table fixes the odd corners: a link that is itself the root does not count, entities such as
// &amp; stay undecoded, and an opening tag with attributes is left in the text because only the
// plain tags are removed.
TEST(LinksInReply, LinkElementsUnderAnElementInDocumentOrder) {
  struct Case {
    const char* reply;
    std::vector<std::string> links;
  };
  for (const Case& c : {
           // A link list is compared in order: an outer link comes before those inside it, so the
           // nested case gives "ab" and then "b".
           Case{"<data><link>L</link></data>", {"L"}},
           Case{"<data><id>1</id></data>", {}},
           Case{"<data><link>A</link><x><link>B</link></x></data>", {"A", "B"}},
           Case{"<link>root only</link>", {}},
           Case{"<data><link>a&amp;b</link></data>", {"a&amp;b"}},
           Case{R"(<data><link kind="gif">K</link></data>)", {R"(<link kind="gif">K)"}},
           // Nested links: each is written out with those inside it, and their tags taken out.
           Case{"<data><link>a<link>b</link></link></data>", {"ab", "b"}},
       }) {
    auto links = links_in_reply(c.reply);
    ASSERT_TRUE(links) << c.reply;
    EXPECT_EQ(links.value(), c.links) << c.reply;
  }
  // Broken XML and an empty reply are errors, unlike a sound document without links, which gives
  // an empty list.
  EXPECT_FALSE(links_in_reply("<data><link>unclosed</data>"));
  EXPECT_FALSE(links_in_reply(""));
}

TEST(LinksInReply, NestedLinksThatWouldRepeatBeyondTheBoundAreRefused) {
  // 2,000 links nested in each other: 26 KB of reply, some 26 MB of markup written out.
  std::string reply = "<data>";
  // A pair of tags takes 13 characters, and each link is written out with all those inside it: 13
  // times the sum of 1 to 2,000 is about 26 million, past the 16 MB bound although the reply
  // itself is small.
  for (int i = 0; i < 2000; ++i) reply += "<link>";
  for (int i = 0; i < 2000; ++i) reply += "</link>";
  reply += "</data>";
  const auto links = links_in_reply(reply);
  // The whole reply is refused; no partial list of links is handed back.
  ASSERT_FALSE(links);
  EXPECT_EQ(links.error(), "the reply's <link> elements hold more than 16 MB of markup (elements nested in each other)");
}

TEST(Base64, StandardAlphabetWithPaddingAndNoLineBreaks) {
  EXPECT_EQ(base64_encode(""), "");
  // One byte left over gives two characters and "==", two bytes give three and "=", and three
  // bytes fill a group of four with no padding.
  EXPECT_EQ(base64_encode("f"), "Zg==");
  EXPECT_EQ(base64_encode("fo"), "Zm8=");
  EXPECT_EQ(base64_encode("foo"), "Zm9v");
  // The bits of FB FF split into 62, 63 and 60, which reaches the two characters that differ in
  // the URL form of the alphabet.
  EXPECT_EQ(base64_encode("\xfb\xff"), "+/8=");
  // 100 bytes give 136 characters, longer than the 76 at which MIME encoders break the line.
  EXPECT_EQ(base64_encode(std::string(100, 'a')).find('\n'), std::string::npos);
}

}  // namespace
}  // namespace gr
