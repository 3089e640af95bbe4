/*
 * Drives a web client against local HTTP and HTTPS servers and checks what a request reports on
 * success, failure, cancellation and loss of its owner. A request is sent from the test's thread,
 * transferred on the client's own thread, and its result is handed back through the engine's task
 * queue, so it completes when the engine is stepped. The helpers therefore step the engine while
 * they wait, always with a time limit. The server's handlers leave what they received in fixture
 * fields, which tests read once the request is done. Short limits in the client's options keep the
 * failure cases quick.
 */
#include "platform/net/WebClient.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/WebForm.h"
#include "support/LoopbackServer.h"
#include "support/RawReplyServer.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackServer;
using testing::TempFolder;
using testing::TestCertificate;

// Holds a request the way a component's field does.
class Holder : public Component {
 public:
  WebRequest request;
};

// A routine that awaits its request, and what it saw when it went on.
class Awaiter : public Component {
 public:
  // Kept in the component and not in the routine, so a test can cancel it from outside and it goes
  // when the component is destroyed.
  WebRequest request;
  std::shared_ptr<std::string> seen = std::make_shared<std::string>();  // outlives the component

  // The address is taken by value because the routine's frame must own it across the suspension; a
  // reference to the caller's temporary string would dangle. The client is held by reference and
  // has to outlive the routine.
  Routine fetch(WebClient& client, std::string url) {
    request = client.send(HttpRequest::get(url));
    co_await request.finished();
    *seen = request.transport_failed() ? request.error() : request.body();
  }
};

// Routes are registered and both servers started in SetUp, after the members, the client included,
// have been built. Each test thus has its own servers, engine and client.
class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http.routes().Get("/hello", [this](const httplib::Request&, httplib::Response& res) {
      // Counted on a server thread and read by the test while the transfer may still run, hence an
      // atomic.
      ++hello_served;
      res.set_header("X-Note", "kept");
      res.set_content("hello there", "text/plain");
    });
    http.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nothing here", "text/plain");
    });
    http.routes().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Blocks the handler before a single byte of the reply is sent, until the test calls
      // release_stalls or the client has long given up.
      http.stall();
      res.set_content("late", "text/plain");
    });
    http.routes().Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      // The reply announces 1000 bytes but delivers 10, so the client can tell from the length
      // that the body is cut short.
      res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
        sink.write("0123456789", 10);
        return false;  // ends the connection 990 bytes short
      });
    });
    http.routes().Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
      // A byte every 100 ms: always above the low-speed limit of a byte a second, never done.
      res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
        // Past 200 bytes, about 20 seconds, the drip ends by itself, so a test that fails to
        // release it cannot hold the server for ever.
        if (dripping_released || offset > 200) {
          sink.done();
          return true;
        }
        std::this_thread::sleep_for(100ms);
        sink.write("x", 1);
        return true;
      });
    });
    http.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'x'), "text/plain");
    });
    http.routes().Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      // A chunked reply announces no length, so the client learns its size only by counting: ten
      // pieces of 500 bytes make 5000.
      res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 5000) {
          sink.done();
          return true;
        }
        sink.write(std::string(500, 'y').data(), 500);
        return true;
      });
    });
    http.routes().Get("/to-hello", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(http.url("/hello"));
    });
    http.routes().Put("/put", [this](const httplib::Request& req, httplib::Response& res) {
      // These fields are written on a server thread without a lock. Tests read them after the
      // request is done, when the handler has finished with them.
      received_body = req.body;
      received_authorization = req.get_header_value("Authorization");
      received_expect = req.has_header("Expect");
      res.set_content("stored", "text/plain");
    });
    http.routes().Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      received_content_type = req.get_header_value("Content-Type");
      received_text = req.get_param_value("image");
      // One route serves both kinds of form: a url-encoded one is read by its "image" parameter,
      // and a multipart one replaces that text with its caption and adds the file.
      if (req.has_file("picture")) {
        received_file = req.get_file_value("picture").content;
        received_file_name = req.get_file_value("picture").filename;
        received_text = req.get_file_value("caption").content;
      }
      res.set_content("ok", "text/plain");
    });
    http.start();

    https.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("secure hello", "text/plain");
    });
    https.routes().Get("/down-to-http", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(http.url("/hello"));
    });
    https.start();
    // The client was built with this path before the file existed, so the certificate has to be
    // written here, before any https request needs it.
    certificate.write_pem(folder / "ca.pem");
  }

  // Also called while the fixture's members are being built, to create the client, so it may use
  // only members declared before it, such as the folder.
  WebClientOptions trusting_options() {
    WebClientOptions options;
    options.ca_file = folder / "ca.pem";
    // One second without progress is enough to fail, which keeps the stall tests short.
    options.low_speed_seconds = 1;
    options.connect_timeout_seconds = 2;
    return options;
  }

  // Steps the engine (as fast as it goes) until the request is done or `limit` of wall time passed.
  bool wait_done(const WebRequest& request, std::chrono::milliseconds limit = 10s) {
    // Uses the steady clock, so a change of the system time cannot stretch or cut the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!request.done() && std::chrono::steady_clock::now() < deadline) {
      // Stepping is what delivers the result; a loop that merely slept would run into its limit.
      engine.step();
      std::this_thread::sleep_for(1ms);
    }
    return request.done();
  }

  WebRequest fetch(const std::string& url) {
    WebRequest request = client.send(HttpRequest::get(url));
    // An EXPECT and not an ASSERT, because an ASSERT returns without a value and cannot be used in
    // a function that returns one. On a timeout the caller gets an unfinished request.
    EXPECT_TRUE(wait_done(request)) << url;
    return request;
  }

  TempFolder folder;
  TestCertificate certificate;
  LoopbackServer http;
  // Needs the certificate at construction, so it must stay declared after it.
  LoopbackServer https{certificate};
  std::string received_body, received_authorization, received_content_type, received_text, received_file,
      received_file_name;
  // Starts as true so that the upload test, which expects false, cannot pass unless the handler
  // has run.
  bool received_expect = true;
  std::atomic<int> hello_served{0};
  std::atomic<bool> dripping_released{false};
  // The engine (and with it the client's thread) goes before the servers.
  Engine engine;
  // Built last because it takes the engine and the options, which in turn read the folder.
  WebClient& client = WebClient::install(engine, trusting_options());
};

TEST_F(WebClientTest, GetReceivesTheBodyStatusAndHeaders) {
  WebRequest request = fetch(http.url("/hello"));
  EXPECT_FALSE(request.transport_failed());
  EXPECT_FALSE(request.http_error());
  EXPECT_EQ(request.status(), 200);
  EXPECT_EQ(request.body(), "hello there");
  // The server sent "X-Note"; both spellings find it because HTTP header names do not depend on
  // case.
  EXPECT_EQ(request.header("x-note"), "kept");
  EXPECT_EQ(request.header("X-NOTE"), "kept");
  EXPECT_EQ(request.download_progress(), 1.0f);
  EXPECT_EQ(request.error(), "");
}

TEST_F(WebClientTest, TheResultArrivesThroughTheMainThreadQueue) {
  WebRequest request = client.send(HttpRequest::get(http.url("/hello")));
  // Without a frame the finished transfer cannot hand its result over.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Both conditions are needed: the transfer count can be zero before the transfer has started, so
  // the handler must have been reached as well. The loop does not step the engine, so the result
  // stays queued.
  while ((hello_served == 0 || client.active_transfers() > 0) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(hello_served, 1);
  // The transfer is over, yet the request is not done: its state changes on the main thread, and a
  // single step is enough for that.
  EXPECT_FALSE(request.done());
  engine.step();
  ASSERT_TRUE(request.done());
  EXPECT_EQ(request.body(), "hello there");
}

TEST_F(WebClientTest, ARoutineAwaitingARequestGoesOnInThePhaseItsResultArrives) {
  auto& awaiter = engine.create_object("awaiter").add_component<Awaiter>();
  awaiter.start_routine(awaiter.fetch(client, http.url("/hello")));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!awaiter.request.done() && std::chrono::steady_clock::now() < deadline) {
    // Checked before each step: as long as the request is not done, the routine must not have gone
    // past its co_await.
    EXPECT_EQ(*awaiter.seen, "");
    engine.step();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(awaiter.request.done());
  // The hand-over and the routine's next step ran in the same main-thread pass.
  EXPECT_EQ(*awaiter.seen, "hello there");
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(WebClientTest, AnAwaitedRequestThatIsCancelledResumesItsRoutineInALaterFrame) {
  auto& awaiter = engine.create_object("awaiter").add_component<Awaiter>();
  awaiter.start_routine(awaiter.fetch(client, http.url("/stall")));
  // One step runs with the request still open, so the cancellation meets a routine that is already
  // waiting.
  engine.step();
  awaiter.request.cancel();
  // Cancelling marks the request but must not run the routine within the caller's stack, where the
  // caller may be halfway through its own work.
  EXPECT_EQ(*awaiter.seen, "") << "not inside the call that cancelled it";
  engine.step();
  EXPECT_EQ(*awaiter.seen, "the request was cancelled");
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(WebClientTest, AnAwaitedRequestWhoseOwnerGoesNeverResumesTheRoutine) {
  GameObject& object = engine.create_object("awaiter");
  auto& awaiter = object.add_component<Awaiter>();
  // A second owner of the string, because the component and its members are gone when the result
  // is checked.
  const std::shared_ptr<std::string> seen = awaiter.seen;
  awaiter.start_routine(awaiter.fetch(client, http.url("/stall")));
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (client.active_transfers() == 0 && std::chrono::steady_clock::now() < deadline) engine.step();
  engine.destroy(object);
  // The stall is released only after the owner is destroyed, so a reply that still gets through
  // finds nobody waiting.
  http.release_stalls();  // the reply comes, for nobody
  while (client.active_transfers() > 0 && std::chrono::steady_clock::now() < deadline) {
    engine.step();
    std::this_thread::sleep_for(1ms);
  }
  // A few more frames give a wrongly kept routine the chance to run before the text is found still
  // empty.
  engine.run(3);
  EXPECT_EQ(*seen, "");
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(WebClientTest, A404IsAReplyWhoseErrorIsTheCodeAndReason) {
  WebRequest request = fetch(http.url("/missing"));
  EXPECT_FALSE(request.transport_failed());
  // A 404 is a complete reply: the transport succeeded, so the body stays readable, and only
  // http_error marks it as a failure.
  EXPECT_TRUE(request.http_error());
  EXPECT_EQ(request.status(), 404);
  EXPECT_EQ(request.error(), "404 Not Found");
  EXPECT_EQ(request.body(), "nothing here");
}

TEST_F(WebClientTest, NoServerListeningIsANoConnectionFailure) {
  int closed_port = 0;
  {
    // Starting a server and letting it go yields a port number that was free a moment ago and has
    // no listener now, which a fixed number could not promise.
    LoopbackServer gone;
    gone.start();
    closed_port = gone.port();
  }
  WebRequest request = fetch("http://127.0.0.1:" + std::to_string(closed_port) + "/x");
  EXPECT_TRUE(request.transport_failed());
  EXPECT_EQ(request.failure(), WebFailure::Connect);
  EXPECT_NE(request.error().find("no connection to http://127.0.0.1:" + std::to_string(closed_port)), std::string::npos)
      << request.error();
  EXPECT_FALSE(request.http_error());
}

TEST_F(WebClientTest, AStalledServerTimesOutWithinTheLowSpeedLimit) {
  const auto started = std::chrono::steady_clock::now();
  WebRequest request = client.send(HttpRequest::get(http.url("/stall")));
  // The wait is longer than the 4 seconds allowed below, so a slow timeout is reported as slow and
  // not as a request that never ended.
  ASSERT_TRUE(wait_done(request, 8s));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(request.failure(), WebFailure::Timeout) << request.error();
  // The limit is 1 s of no progress; curl checks once a second.
  EXPECT_LT(took, 4s);
}

TEST_F(WebClientTest, ATruncatedReplyIsAnIncompleteTransfer) {
  WebRequest request = fetch(http.url("/truncated"));
  EXPECT_EQ(request.failure(), WebFailure::Incomplete) << request.error();
  // The ten bytes that did arrive are not shown, so a caller cannot mistake a partial body for a
  // whole one.
  EXPECT_EQ(request.body(), "");
}

TEST_F(WebClientTest, AReplyOverTheLimitIsRefusedWithAndWithoutALength) {
  // The first path states its length up front and the second does not, so the limit must hold both
  // for the announced size and for the bytes counted on arrival.
  for (const char* path : {"/big", "/big-chunked"}) {
    WebRequest request = client.send(HttpRequest::get(http.url(path)).with_max_reply_bytes(1000));
    ASSERT_TRUE(wait_done(request)) << path;
    EXPECT_EQ(request.failure(), WebFailure::TooLarge) << path << ": " << request.error();
    EXPECT_NE(request.error().find("limit of 1000 bytes"), std::string::npos) << request.error();
    EXPECT_EQ(request.body(), "") << path;
  }
  // Under the limit the same replies come through whole.
  WebRequest whole = client.send(HttpRequest::get(http.url("/big-chunked")).with_max_reply_bytes(5000));
  ASSERT_TRUE(wait_done(whole));
  // The reply is exactly 5000 bytes and so is the limit, which shows that the limit itself is
  // still allowed.
  EXPECT_EQ(whole.body().size(), 5000u) << whole.error();
}

TEST_F(WebClientTest, RedirectsAreFollowedButNeverFromHttpsToHttp) {
  // A redirect that stays on http is followed to the final body, so the refusal below is due to
  // the change of scheme and not to redirects as such.
  EXPECT_EQ(fetch(http.url("/to-hello")).body(), "hello there");
  WebRequest down = fetch(https.url("/down-to-http"));
  EXPECT_EQ(down.failure(), WebFailure::Redirect) << down.error();
  // The message names the scheme, host and port of the address but leaves out its path.
  EXPECT_EQ(down.error(), "refused a redirect from https to http (https://127.0.0.1:" + std::to_string(https.port()) + ")");
}

TEST_F(WebClientTest, HttpsWorksWithATrustedCertificateAndRefusesASelfSignedOne) {
  WebRequest trusted = fetch(https.url("/hello"));
  EXPECT_EQ(trusted.body(), "secure hello") << trusted.error();

  // A client with the system's trusted certificates only: the test's certificate is self-signed.
  WebClient strict([this](std::function<void()> task) { engine.post(std::move(task)); });
  WebRequest refused = strict.send(HttpRequest::get(https.url("/hello")));
  // The second client posts its results to the same engine, so the usual waiting helper serves it
  // too.
  ASSERT_TRUE(wait_done(refused));
  EXPECT_EQ(refused.failure(), WebFailure::Tls) << refused.error();
  EXPECT_EQ(refused.body(), "");
}

TEST_F(WebClientTest, PutSendsTheBodyWithHeadersWithoutExpectAndUploadReachesOne) {
  // 3 << 20 is 3145728 bytes, large enough for progress to be seen while the upload is under way.
  std::string body(3 << 20, '\0');
  // Multiplying by 7, an odd number, runs through all 256 byte values before repeating, zero bytes
  // included, so a body cut at a zero or changed as text would not compare equal.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7);
  WebRequest request =
      client.send(HttpRequest::put(http.url("/put"), body).with_header("Authorization", "Client-ID 0123456789abcde"));
  float seen_before_done = 0;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!request.done() && std::chrono::steady_clock::now() < deadline) {
    // Keeps the highest progress seen while the request is open; the loop does not sleep, so that
    // it samples as often as it can.
    seen_before_done = std::max(seen_before_done, request.upload_progress());
    engine.step();
  }
  ASSERT_TRUE(request.done());
  EXPECT_EQ(request.body(), "stored") << request.error();
  EXPECT_EQ(request.upload_progress(), 1.0f);
  // Some progress must have been visible before the end, not just the final jump to 1.
  EXPECT_GT(seen_before_done, 0.0f);
  EXPECT_EQ(received_body, body);
  EXPECT_EQ(received_authorization, "Client-ID 0123456789abcde");
  // For large uploads libcurl by itself adds "Expect: 100-continue" and may wait for an interim
  // reply, so the header's absence has to be checked at the server.
  EXPECT_FALSE(received_expect);
}

TEST_F(WebClientTest, AFormOfTextIsUrlEncodedAndOneWithBinaryIsMultipart) {
  WebForm text;
  // Plus, slash, equals sign and space are the characters at risk: in a url-encoded form a bare
  // plus is read back as a space, so the text survives only if each is encoded.
  text.add_field("image", "R0lG+/=x y");
  WebRequest encoded = client.send(HttpRequest::post(http.url("/form"), text));
  ASSERT_TRUE(wait_done(encoded));
  EXPECT_EQ(encoded.body(), "ok") << encoded.error();
  EXPECT_EQ(received_content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(received_text, "R0lG+/=x y");

  WebForm mixed;
  mixed.add_field("caption", "a picture");
  // The length 7 is given because the data contains a zero byte; built from the literal alone, the
  // string would end after "PNG".
  mixed.add_binary("picture", std::string("\x89PNG\0\r\n", 7), "p.png", "image/png");
  WebRequest multipart = client.send(HttpRequest::post(http.url("/form"), mixed));
  ASSERT_TRUE(wait_done(multipart));
  EXPECT_EQ(multipart.body(), "ok") << multipart.error();
  // The boundary is chosen per request, so only the text before it is compared.
  EXPECT_EQ(received_content_type.rfind("multipart/form-data; boundary=", 0), 0u) << received_content_type;
  EXPECT_EQ(received_file, std::string("\x89PNG\0\r\n", 7));
  EXPECT_EQ(received_file_name, "p.png");
  EXPECT_EQ(received_text, "a picture");
}

TEST_F(WebClientTest, FileAddressesAreReadAndAMissingFileFails) {
  testing::write_file(folder / "data.bin", "file bytes");
  WebRequest present = fetch("file://" + (folder / "data.bin").string());
  EXPECT_EQ(present.body(), "file bytes") << present.error();
  EXPECT_EQ(present.download_progress(), 1.0f);
  EXPECT_FALSE(present.http_error());
  WebRequest missing = fetch("file://" + (folder / "nothing.bin").string());
  // With no server there is no status code, so a missing file counts as a transport failure and
  // not as an HTTP error.
  EXPECT_TRUE(missing.transport_failed());
}

TEST_F(WebClientTest, FileAddressesReadOnlyRegularFilesOfThisMachineWithinTheLimit) {
  testing::write_file(folder / "small.txt", "abc");
  testing::write_file(folder / "large.txt", std::string(2000, 'z'));
  std::filesystem::create_directory(folder / "a folder");
  // A pipe with no writer blocks whoever opens it for reading, so it has to be refused by its kind
  // before any read.
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string url;
    WebFailure failure;
    std::string fragment;
  };
  // "%20" must be decoded to reach the folder with a space in its name. The device would deliver
  // bytes without end, and the large file holds 2000 bytes against a limit of 1000.
  std::vector<Case> cases = {
      {"file://" + (folder / "pipe").string(), WebFailure::Other, "a pipe"},
      {"file://" + (folder / "a%20folder").string(), WebFailure::Other, "a folder"},
      {"file:///dev/zero", WebFailure::Other, "a device"},
      {"file://" + (folder / "large.txt").string(), WebFailure::TooLarge, "limit of 1000 bytes"},
      {"file://elsewhere.example/etc/hostname", WebFailure::BadRequest, "of this machine"},
  };
  // Standard input is whatever the test runner gave; only when it is no regular file does it show
  // the refusal (a pipe or a terminal would block libcurl's read for ever).
  struct stat input {};
  if (::stat("/dev/stdin", &input) == 0 && !S_ISREG(input.st_mode))
    cases.push_back({"file:///dev/stdin", WebFailure::Other, "not a file of the file address"});
  // One client runs the cases in turn, so a case that blocked its transfer thread would make those
  // after it time out as well.
  for (const Case& c : cases) {
    WebRequest request = client.send(HttpRequest::get(c.url).with_max_reply_bytes(1000));
    ASSERT_TRUE(wait_done(request)) << c.url;
    EXPECT_EQ(request.failure(), c.failure) << c.url << ": " << request.error();
    EXPECT_NE(request.error().find(c.fragment), std::string::npos) << c.url << ": " << request.error();
    // The message may say what kind of thing was refused but must not contain the local path.
    EXPECT_EQ(request.error().find(folder.path().string()), std::string::npos) << "names the file: " << request.error();
  }
  // The same client goes on serving, and localhost is this machine.
  WebRequest small = fetch("file://localhost" + (folder / "small.txt").string());
  EXPECT_EQ(small.body(), "abc") << small.error();
  EXPECT_EQ(small.download_progress(), 1.0f);
}

TEST_F(WebClientTest, ARequestEndsAtItsDeadlineHoweverSteadilyTheReplyDrips) {
  WebClientOptions options = trusting_options();
  // A byte every 100 ms keeps the low-speed limit from firing, so only this limit on the whole
  // duration can end the request.
  options.deadline_seconds = 1;
  WebClient patient([this](std::function<void()> task) { engine.post(std::move(task)); }, options);
  WebRequest request = patient.send(HttpRequest::get(http.url("/drip")));
  const bool ended = wait_done(request, 8s);
  // The result is stored and the drip released before the assertion, because a failing ASSERT
  // leaves the test at once and the server would be left dripping.
  dripping_released = true;
  ASSERT_TRUE(ended);
  EXPECT_EQ(request.failure(), WebFailure::Timeout) << request.error();
}

TEST_F(WebClientTest, WhatIsNotAnHttpReplyIsABadReplyAndOnlyARedirectIsARefusedRedirect) {
  // The replies are given byte for byte, because an HTTP server library would not send such
  // malformed ones.
  testing::RawReplyServer raw({
      {"/garbage", "hello world, no status line here\r\n\r\n"},
      {"/http09", "<html>an HTTP/0.9 body</html>"},
      {"/status0", "HTTP/1.1 000 Zero\r\nContent-Length: 2\r\n\r\nok"},
      {"/continue-only", "HTTP/1.1 100 Continue\r\n\r\n"},
      {"/continue-body", "HTTP/1.1 100 Continue\r\nContent-Length: 2\r\n\r\nok"},
      {"/to-ftp", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"},
  });
  struct Case {
    std::string path;
    WebFailure failure;
  };
  const std::vector<Case> cases = {
      {"/garbage", WebFailure::BadReply},       {"/http09", WebFailure::BadReply},
      {"/status0", WebFailure::BadReply},       {"/continue-body", WebFailure::BadReply},
      {"/to-ftp", WebFailure::Redirect},
  };
  for (const Case& c : cases) {
    WebRequest request = fetch(raw.url(c.path));
    EXPECT_EQ(request.failure(), c.failure) << c.path << ": " << request.error();
    // Both kinds of failure are told apart by their text as well: a bad reply says that it is not
    // HTTP, and the refused redirect names the scheme it led to.
    if (c.failure == WebFailure::BadReply)
      EXPECT_NE(request.error().find("is not an HTTP reply"), std::string::npos) << c.path << ": " << request.error();
    else
      EXPECT_NE(request.error().find("to a ftp address"), std::string::npos) << request.error();
  }
  // A lone interim reply and the end of the connection: no reply at all, never a redirect.
  WebRequest interim = fetch(raw.url("/continue-only"));
  EXPECT_TRUE(interim.transport_failed());
  // The exact failure is left open; what matters is that a 100 status, though not a final reply,
  // is not taken for a redirect.
  EXPECT_NE(interim.failure(), WebFailure::Redirect) << interim.error();
}

TEST_F(WebClientTest, AFailingWaitForTheNetworkFailsTheTransfersOnceLoggedAndNeverSpins) {
  LogCapture log;
  // A completed request first gets the transfer thread going, so the failure switched on below
  // strikes a thread that is already at work.
  WebRequest warm = fetch(http.url("/hello"));  // the transfer thread runs
  ASSERT_EQ(warm.body(), "hello there");
  // Turns the failure off again on each way out, a failing ASSERT included. The switch is a free
  // function outside the client, so it could otherwise stay on for later tests.
  struct Restore {
    ~Restore() { detail::fail_network_waits_for_tests(false); }
  } restore;
  detail::fail_network_waits_for_tests(true);
  // Two requests fail one after the other during the same outage, so the single log line expected
  // below shows that the error is logged per outage and not per request.
  for (int i = 0; i < 2; ++i) {
    WebRequest request = client.send(HttpRequest::get(http.url("/stall")));
    ASSERT_TRUE(wait_done(request, 5s));
    EXPECT_EQ(request.failure(), WebFailure::Other);
    EXPECT_NE(request.error().find("could not wait for the network"), std::string::npos) << request.error();
  }
  // While the failure lasts the thread pauses between attempts instead of retrying at once.
  const std::uint64_t before = detail::network_waits_for_tests();
  std::this_thread::sleep_for(300ms);
  // Over 300 ms at most 3 waits are allowed, a pause of roughly 100 ms each; a thread that retried
  // at once would count far more.
  EXPECT_LE(detail::network_waits_for_tests() - before, 3u);
  std::size_t logged = 0;
  // The comparison gives true or false, added as 1 or 0, so this counts the matching lines.
  for (const std::string& line : log.texts(LogLevel::Error)) logged += line.find("could not wait for the network") != std::string::npos;
  EXPECT_EQ(logged, 1u);
  // Lets the handlers of the two failed requests return, so they no longer occupy the server when
  // the last request comes.
  http.release_stalls();
  // Once libcurl waits again, so do the transfers.
  detail::fail_network_waits_for_tests(false);
  EXPECT_EQ(fetch(http.url("/hello")).body(), "hello there");
}

TEST_F(WebClientTest, RequestsThatCannotBeSentAreRefusedAtOnce) {
  struct Case {
    HttpRequest request;
    std::string fragment;
  };
  // The last case puts a line break into a header value, which would add a second header to the
  // request if it were sent as given.
  const std::vector<Case> cases = {
      {HttpRequest::get("ftp://127.0.0.1/x"), "scheme 'ftp'"},
      {HttpRequest::get("127.0.0.1/x"), "no scheme"},
      {HttpRequest::get("gopher://h/x"), "scheme 'gopher'"},
      {HttpRequest::put("file:///tmp/x", "data"), "file addresses are only read"},
      {HttpRequest::get(http.url("/hello")).with_header("X-A", "1\r\nX-Forged: 2"), "line break"},
  };
  for (const Case& c : cases) {
    WebRequest request = client.send(c.request);
    // No engine step comes between send and this check: a refusal is complete when send returns,
    // unlike a transferred result.
    ASSERT_TRUE(request.done()) << c.request.url;
    EXPECT_EQ(request.failure(), WebFailure::BadRequest);
    EXPECT_NE(request.error().find(c.fragment), std::string::npos) << request.error();
  }
}

TEST_F(WebClientTest, ARequestWhoseOwnerIsDestroyedIsCancelledAndFreed) {
  GameObject& object = engine.create_object("downloader");
  auto& holder = object.add_component<Holder>();
  holder.request = client.send(HttpRequest::get(http.url("/stall")));
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (client.active_transfers() == 0 && std::chrono::steady_clock::now() < deadline) engine.step();
  // The transfer must really be under way, or its absence at the end would prove nothing.
  ASSERT_EQ(client.active_transfers(), 1u);
  engine.destroy(object);
  // Gives the engine a frame after the destruction before the test waits for the transfer count to
  // fall.
  engine.step();
  while (client.active_transfers() > 0 && std::chrono::steady_clock::now() < deadline) {
    engine.step();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(client.active_transfers(), 0u);
}

TEST_F(WebClientTest, CancellingEndsTheRequestAtOnceAndALateResultIsDropped) {
  WebRequest request = client.send(HttpRequest::get(http.url("/hello")));
  request.cancel();
  EXPECT_TRUE(request.done());
  EXPECT_EQ(request.failure(), WebFailure::Cancelled);
  // Fifty frames of at least 1 ms give a reply that was already on its way time to be handed over;
  // the checks below show that it does not replace the cancelled state.
  for (int i = 0; i < 50; ++i) {
    engine.step();
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(request.failure(), WebFailure::Cancelled);
  EXPECT_EQ(request.body(), "");
}

}  // namespace
}  // namespace gr
