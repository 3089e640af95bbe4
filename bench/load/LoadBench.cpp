// The load probe (run by scripts/load): many units of work in one process, the process's threads,
// open files and resident memory sampled between them. Built in build/test it runs under
// AddressSanitizer, whose leak check at exit reports any allocation the runs left behind.
//
//   bench_load convert N VIDEO [--storage DIR]   N conversions (`glyphreel convert VIDEO`, in process)
//   bench_load web N                             N web requests against a loopback server: GETs, form
//                                                POSTs, a 404 and a refused connection in turn
//
// Output: a "sample=i threads=T fds=F rss_kib=R" line after each tenth unit, then "units=N
// failed=F threads_first=.. threads_last=.. threads_max=.. fds_first=.. fds_last=.. fds_max=..
// rss_first_kib=.. rss_last_kib=..", where "first" is the sample after the first unit (the
// long-lived workers and connections are made by then). Exit status 1 when a unit failed or a
// count at the end is above its first sample.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Cli.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/WebClient.h"
#include "platform/net/WebForm.h"
#include "support/LoopbackServer.h"

namespace {

namespace fs = std::filesystem;

struct Sample {
  long threads = 0, fds = 0, rss_kib = 0;
};

long entries(const char* folder) {
  long n = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

Sample sample() {
  Sample s;
  s.threads = entries("/proc/self/task");
  s.fds = entries("/proc/self/fd") - 1;  // less the iterator's own descriptor
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) s.rss_kib = std::stol(line.substr(6));
  return s;
}

class Tally {
 public:
  void after_unit(int i, bool ok) {
    failed_ += ok ? 0 : 1;
    units_ = i + 1;
    if (i == 0 || (i + 1) % 10 == 0) {
      const Sample s = sample();
      if (i == 0) first_ = s;
      last_ = s;
      max_.threads = std::max(max_.threads, s.threads);
      max_.fds = std::max(max_.fds, s.fds);
      std::cout << "sample=" << i + 1 << " threads=" << s.threads << " fds=" << s.fds << " rss_kib=" << s.rss_kib
                << std::endl;
    }
  }
  int finish() const {
    std::cout << "units=" << units_ << " failed=" << failed_ << " threads_first=" << first_.threads
              << " threads_last=" << last_.threads << " threads_max=" << max_.threads << " fds_first=" << first_.fds
              << " fds_last=" << last_.fds << " fds_max=" << max_.fds << " rss_first_kib=" << first_.rss_kib
              << " rss_last_kib=" << last_.rss_kib << std::endl;
    const bool steady = last_.threads <= first_.threads && last_.fds <= first_.fds;
    return failed_ == 0 && steady ? 0 : 1;
  }

 private:
  int units_ = 0, failed_ = 0;
  Sample first_, last_, max_;
};

int convert(int n, const std::string& video, fs::path storage) {
  if (storage.empty()) storage = fs::temp_directory_path() / ("bench-load-" + std::to_string(::getpid()));
  Tally tally;
  for (int i = 0; i < n; ++i) {
    std::ostringstream out, err;
    const int status = gr::app::run_cli({"convert", video, "--storage", storage.string()}, {out, err});
    if (status != 0) std::cerr << "conversion " << i + 1 << " failed (" << status << "): " << err.str();
    // Each conversion's GIF goes, so the storage stays small however many there are.
    std::string gif = out.str();
    while (!gif.empty() && gif.back() == '\n') gif.pop_back();
    gif = gif.substr(gif.rfind('\n') + 1);
    std::error_code ec;
    if (status == 0) fs::remove(gif, ec);
    tally.after_unit(i, status == 0);
  }
  std::error_code ec;
  fs::remove_all(storage, ec);
  return tally.finish();
}

int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

int web(int n) {
  gr::testing::LoopbackServer http;
  http.routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hello there", "text/plain");
  });
  http.routes().Post("/form", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.has_param("name") || req.has_file("name") ? "posted" : "no field", "text/plain");
  });
  http.start();
  // A port no one listens on (bound a moment, then closed): a refused connection.
  const int refused_port = closed_port();

  gr::Engine engine;
  gr::WebClient& client = gr::WebClient::install(engine);
  Tally tally;
  for (int i = 0; i < n; ++i) {
    gr::HttpRequest request = gr::HttpRequest::get(http.url("/hello"));
    std::string expect = "hello there";
    switch (i % 10) {
      case 3:
        request = gr::HttpRequest::post(http.url("/form"), gr::WebForm().add_field("name", "value " + std::to_string(i)));
        expect = "posted";
        break;
      case 7: request = gr::HttpRequest::get(http.url("/missing")); expect = ""; break;
      case 9: request = gr::HttpRequest::get("http://127.0.0.1:" + std::to_string(refused_port) + "/"); expect = ""; break;
      default: break;
    }
    const auto started = std::chrono::steady_clock::now();
    gr::WebRequest www = client.send(std::move(request));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!www.done() && std::chrono::steady_clock::now() < deadline) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bool ok = www.done();
    if (ok && i % 10 == 7) ok = www.status() == 404;
    else if (ok && i % 10 == 9) ok = www.transport_failed();
    else if (ok) ok = www.status() == 200 && www.body() == expect;
    if (!ok)
      std::cerr << "request " << i + 1 << " went wrong: status " << www.status() << " " << www.body().substr(0, 40) << " "
                << (www.done() ? www.error() : "no result in 30 s") << "\n";
    if (const auto took = std::chrono::steady_clock::now() - started; took > std::chrono::seconds(1))
      std::cerr << "request " << i + 1 << " took " << std::chrono::duration<double>(took).count() << " s\n";
    tally.after_unit(i, ok);
  }
  return tally.finish();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  gr::Log::set_console_level(gr::LogLevel::Warning);
  if (args.size() >= 3 && args[0] == "convert") {
    fs::path storage;
    if (args.size() == 5 && args[3] == "--storage") storage = args[4];
    return convert(std::stoi(args[1]), args[2], storage);
  }
  if (args.size() == 2 && args[0] == "web") return web(std::stoi(args[1]));
  std::cerr << "usage: bench_load convert N VIDEO [--storage DIR] | bench_load web N\n";
  return 2;
}
