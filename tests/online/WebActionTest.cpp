/*
 * Runs the WWWPOSTMobile graph action against a local HTTP server and checks which transition it
 * takes and what it leaves in graph variables. The fixture registers the routes, and start()
 * builds a graph whose Fetch state holds the action. A test may then set variables such as the
 * form keys and values before it steps the engine until the state is no longer Fetch. Reply text,
 * picture, sound, error and progress come back through variables, while posted fields come back
 * through `received`, which the route handler fills under a mutex. The last tests need no server
 * and call the action's value check and SoundClip::decode directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>

#include "NetFixture.h"
#include "online/WWWPOSTMobile.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Texture2D.h"
#include "platform/video/SoundClip.h"

namespace gr {
namespace {

// A 16-bit PCM WAV file of `frames` frames of `channels` channels at `rate` Hz (mono 8000 Hz by
// default).
std::string wav_bytes(std::uint32_t frames, std::uint32_t channels = 1, std::uint32_t rate = 8000) {
  // Appends the low bytes of `v`, least significant first, as WAV fields are stored: 8000 (0x1F40)
  // in 4 bytes becomes 40 1F 00 00.
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
  };
  // Two bytes per sample, so 800 mono frames make 1,600 bytes and 19,200 frames of 8 channels make
  // 307,200.
  const std::uint32_t data = frames * channels * 2;
  std::string out = "RIFF";
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 8 + 16 of the format chunk
  // and 8 of the data chunk's header make 36, then the samples.
  le(out, 36 + data, 4);
  out += "WAVEfmt ";
  le(out, 16, 4);
  le(out, 1, 2);  // PCM
  le(out, channels, 2);
  le(out, rate, 4);
  // Bytes per second, followed by bytes per frame and bits per sample. The three must agree with
  // the rate and channel count above: mono at 8000 Hz gives 16000, 2 and 16.
  le(out, rate * channels * 2, 4);
  le(out, channels * 2, 2);
  le(out, 16, 2);
  out += "data";
  le(out, data, 4);
  // `i / channels` is the frame index, so all channels of a frame hold the same value: -16384 in
  // even frames, 16384 in odd ones. That is half of full scale, which lets a test expect 0.5 for
  // the second frame.
  for (std::uint32_t i = 0; i < frames * channels; ++i)
    le(out, static_cast<std::uint16_t>((i / channels) % 2 ? 16384 : -16384), 2);
  return out;
}

// Handlers that need the fixture capture `this` and read `png` when a request arrives, not when
// the route is registered. That is why the picture may be encoded after serve(): no test sends a
// request before the constructor has returned.
struct WebAction : testing::NetFixture {
  WebAction() {
    http.routes().Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    http.routes().Get("/picture", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png, "image/png");
    });
    http.routes().Get("/sound", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(wav_bytes(800), "audio/wav");
    });
    http.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("gone", "text/plain");
    });
    // Multipart fields arrive in `files` and URL-encoded ones in `params`. Both are recorded by
    // name, so a test need not know which encoding was sent; a repeated name keeps its last value.
    http.routes().Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      for (const auto& [name, file] : req.files) received[name] = file.content;
      for (const auto& [name, value] : req.params) received[name] = value;
      res.set_content("posted", "text/plain");
    });
    serve();
    Bitmap picture(3, 2, Rgba8{10, 20, 30, 255});
    const auto encoded = ImageCodec::encode_png(picture).value();
    png.assign(encoded.begin(), encoded.end());
  }

  // A graph whose state runs the web action on `path` of the server (or on a whole address); the
  // outputs are graph variables.
  StateGraph& start(const std::string& path, bool with_audio = false) {
    // Only a bare path such as "/form" is put on the local server. An empty string must stay
    // empty, because that is a case of its own.
    const std::string url = path.empty() || path.starts_with("http:") || path.starts_with("file:") ? path : http.url(path);
    // Three end states tell the outcomes apart: "ok" leads to Done, "bad" to Error, and FINISHED
    // to Finished when neither event was fired. The address is spliced into the JSON unescaped, so
    // it must contain no quotes or backslashes.
    StateGraph& graph = run_graph(R"({
      "events": ["ok", "bad"],
      "variables": {"text": "string", "picture": "texture", "sound": "object", "error": "string",
                    "progress": "float", "keys": {"kind": "array", "of": "string"}, "values": {"kind": "array"}},
      "states": [
        {"name": "Fetch", "actions": [{"type": "WWWPOSTMobile", "url": ")" + url + R"(",
           "postKeys": {"var": "keys"}, "postValues": {"var": "values"},
           "storeText": {"var": "text"}, "storeTexture": {"var": "picture"}, )" +
                                  (with_audio ? R"("storeAudio": {"var": "sound"}, "audioType": "wav", "audio3d": true,)" : "") +
                                  R"( "errorString": {"var": "error"}, "progress": {"var": "progress"},
           "isDone": "ok", "isError": "bad"}],
         "transitions": {"ok": "Done", "bad": "Error", "FINISHED": "Finished"}},
        {"name": "Done"}, {"name": "Error"}, {"name": "Finished"}]})",
                                  0);
    return graph;
  }
  // The result of find() is dereferenced unchecked, so `name` must be one of the variables
  // declared in start().
  Value var(StateGraph& graph, const char* name) { return graph.variables().find(name)->value(); }

  // Guards `received`, which the server writes while handling a request and the form test reads
  // afterwards.
  std::mutex mutex;
  std::map<std::string, std::string> received;
  std::string png;
};

TEST_F(WebAction, AGetStoresTheReplyAsTextAndPictureThenIsDone) {
  StateGraph& graph = start("/picture");
  engine.step();
  // The reply takes an unknown number of frames, so the test waits for the state to change. Giving
  // up is fatal, since the checks below would only describe an unfinished request.
  ASSERT_TRUE(step_until([&] { return graph.current_state() != "Fetch"; }));
  EXPECT_EQ(graph.current_state(), "Done");
  // The text variable holds the raw reply even when it is binary; the comparison covers the full
  // length, zero bytes included.
  EXPECT_EQ(var(graph, "text").as_string(), png);
  EXPECT_EQ(var(graph, "progress").as_float(), 1.0f);
  EXPECT_EQ(var(graph, "error").as_string(), "");
  auto picture = std::dynamic_pointer_cast<Texture2D>(var(graph, "picture").as_asset());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 3);
  EXPECT_EQ(picture->get_pixel(0, 0), (Rgba8{10, 20, 30, 255}));
}

TEST_F(WebAction, AnHttpErrorGoesToErrorStringAndFiresIsError) {
  StateGraph& graph = start("/missing");
  engine.step();
  ASSERT_TRUE(step_until([&] { return graph.current_state() != "Fetch"; }));
  EXPECT_EQ(graph.current_state(), "Error");
  // The error is the status code with its reason phrase, not the body "gone" that the route sent.
  EXPECT_EQ(var(graph, "error").as_string(), "404 Not Found");
}

TEST_F(WebAction, ATransportFailureOfAGetOrAPostGoesToErrorStringAndFiresIsError) {
  // The first pass leaves the keys empty and so makes a GET; the second fills in one key and value
  // and makes a POST.
  for (const bool post : {false, true}) {
    StateGraph& graph = start(testing::closed_port_url("/form"));
    // A marker: if it is still there at the end, the failure did not overwrite the variable.
    graph.variables().find("text")->set(Value("before"));
    if (post) {
      graph.variables().find("keys")->set(Value(Value::Array{"name"}));
      graph.variables().find("values")->set(Value(Value::Array{Value("Ann")}));
    }
    engine.step();
    ASSERT_TRUE(step_until([&] { return graph.current_state() != "Fetch"; })) << post;
    EXPECT_EQ(graph.current_state(), "Error") << post;
    EXPECT_NE(var(graph, "error").as_string().find("no connection to http://127.0.0.1:9"), std::string::npos)
        << var(graph, "error").as_string();
    EXPECT_EQ(var(graph, "text").as_string(), "before") << post;  // nothing stored
    EXPECT_LT(var(graph, "progress").as_float(), 1.0f) << post;
    // Removes this pass's graph object, with a frame to complete it, before start() is called
    // again.
    engine.destroy(*engine.find_object("G"));
    engine.step();
  }
}

TEST_F(WebAction, AFileAddressIsReadToTheEndAndIsDone) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the action opens the file.
  std::ofstream(folder / "reply.png", std::ios::binary) << png;
  StateGraph& graph = start("file://" + (folder / "reply.png").string());
  engine.step();
  ASSERT_TRUE(step_until([&] { return graph.current_state() != "Fetch"; }));
  EXPECT_EQ(graph.current_state(), "Done") << var(graph, "error").as_string();
  EXPECT_EQ(var(graph, "progress").as_float(), 1.0f);
  EXPECT_EQ(var(graph, "text").as_string(), png);
  EXPECT_TRUE(std::dynamic_pointer_cast<Texture2D>(var(graph, "picture").as_asset()));
}

TEST_F(WebAction, AnEmptyAddressFinishesAtOnceFiringNothing) {
  StateGraph& graph = start("");
  engine.run(2);
  EXPECT_EQ(graph.current_state(), "Finished");
}

TEST_F(WebAction, FormValuesGoByKindTexturesAsPngAndUnsupportedOnesAreLeftOut) {
  StateGraph& graph = start("/form");
  auto texture = Texture2D::create(2, 2);
  texture->set_pixel(1, 1, Rgba8{255, 0, 0, 255});
  // Keys and values pair up by index, so the two arrays must keep the same order: "pic" goes with
  // the texture, "mat" with the material and "nothing" with the empty value.
  graph.variables().find("keys")->set(Value(Value::Array{"name", "count", "pic", "mat", "nothing", "flag", "at"}));
  graph.variables().find("values")->set(Value(Value::Array{Value("Ann"), Value(5), Value(AssetPtr(texture)),
                                                          Value(AssetPtr(Material::create(ShaderRegistry::instance().find(ShaderRegistry::kUnlit)))), Value(),
                                                          Value(true), Value(Vec2{1.5f, 2})}));
  engine.step();
  ASSERT_TRUE(step_until([&] { return graph.current_state() != "Fetch"; }));
  EXPECT_EQ(graph.current_state(), "Done");
  EXPECT_EQ(var(graph, "text").as_string(), "posted");
  std::lock_guard lock(mutex);
  EXPECT_EQ(received["name"], "Ann");
  EXPECT_EQ(received["count"], "5");
  EXPECT_EQ(received["flag"], "True");
  EXPECT_EQ(received["at"], "(1.5, 2)");
  EXPECT_FALSE(received.contains("mat"));
  EXPECT_FALSE(received.contains("nothing"));
  ASSERT_TRUE(received.contains("pic"));
  const auto& bytes = received["pic"];
  // The field is decoded instead of compared byte by byte, so the test depends on the pixels and
  // not on how the encoder packs them.
  const Result<DecodedPicture> decoded = ImageCodec::decode(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded.value().bitmap.at(1, 1), (Rgba8{255, 0, 0, 255}));
}

TEST_F(WebAction, ASoundReplyBecomesAClipWhenStoreAudioIsBound) {
  StateGraph& graph = start("/sound", /*with_audio=*/true);
  engine.step();
  ASSERT_TRUE(step_until([&] { return graph.current_state() != "Fetch"; }));
  EXPECT_EQ(graph.current_state(), "Done");
  auto clip = std::dynamic_pointer_cast<SoundClip>(var(graph, "sound").as_asset());
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->sample_rate, 8000);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->frames(), 800u);
  // In mono, sample 1 is frame 1, an odd one: 16384 / 32768 = 0.5.
  EXPECT_NEAR(clip->samples[1], 0.5f, 1e-4);
  EXPECT_TRUE(clip->positional);
  EXPECT_FALSE(clip->streamed);
}

TEST_F(WebAction, ATextReplyWithStoreAudioBoundIsDoneWithAWarning) {
  // Must exist before the engine steps, or the warning would be logged uncaptured.
  LogCapture log;
  StateGraph& graph = start("/text", /*with_audio=*/true);
  engine.step();
  ASSERT_TRUE(step_until([&] { return graph.current_state() != "Fetch"; }));
  EXPECT_EQ(graph.current_state(), "Done");
  EXPECT_TRUE(var(graph, "sound").is_none() || !var(graph, "sound").as_asset());
  EXPECT_TRUE(log.contains(LogLevel::Warning, "the reply"));
}

TEST(WebActionCheck, ListsEachValueTheFormCannotCarry) {
  WWWPOSTMobile action;
  action.reset();
  // Only the empty value, the material and the component reference are reported, in the order of
  // the values; the text and the texture add no entry.
  action.post_values = Value::Array{Value("text"), Value(), Value(AssetPtr(Material::create(ShaderRegistry::instance().find(ShaderRegistry::kUnlit)))),
                                    Value(AssetPtr(Texture2D::create(1, 1))), Value(ComponentRef{7})};
  EXPECT_EQ(action.unsupported_values(),
            (std::vector<std::string>{"unknown not supported", "material not supported", "object not supported"}));
}

TEST(SoundClips, TheBoundCountsSamplesOverEveryChannelWhateverTheRate) {
  // A tenth of a second of 192 kHz 7.1: 153,600 samples. The bound is 48,000 samples: a second of
  // 48 kHz mono, but only 6,000 frames (31 ms) of this sound.
  const std::string bytes = wav_bytes(19200, 8, 192000);
  auto clip = SoundClip::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                SoundFormat::Wav, "the reply", 48000);
  ASSERT_TRUE(clip) << clip.error();
  EXPECT_EQ(clip.value()->channels, 8);
  EXPECT_EQ(clip.value()->sample_rate, 192000);
  // A sound over the bound is cut short, not refused: decoding succeeded above, and 48,000 samples
  // over 8 channels are 6,000 whole frames.
  EXPECT_EQ(clip.value()->samples.size(), 48000u);
  EXPECT_EQ(clip.value()->frames(), 6000u);
  // The same sound in mono at 8 kHz is far below the bound and is kept whole.
  const std::string small = wav_bytes(800);
  auto whole = SoundClip::decode(std::span(reinterpret_cast<const std::uint8_t*>(small.data()), small.size()),
                                 SoundFormat::Wav, "the reply", 48000);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(whole.value()->samples.size(), 800u);
}

TEST(SoundClips, BytesThatAreNoSoundAreRefusedByName) {
  // Empty input, readable text and a block of zeros. With the format given as Unknown the bytes
  // alone must decide, and the error starts with the name passed in.
  for (const std::string& bytes : {std::string(), std::string("plain text, not a sound"), std::string(4096, '\0')}) {
    auto clip = SoundClip::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                  SoundFormat::Unknown, "the reply");
    ASSERT_FALSE(clip) << bytes.size();
    EXPECT_TRUE(clip.error().starts_with("the reply: ")) << clip.error();
  }
}

}  // namespace
}  // namespace gr
