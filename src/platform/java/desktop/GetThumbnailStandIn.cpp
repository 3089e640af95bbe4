/*
 * Turns doLoad calls into background requests and brings their outcome back to the engine's main
 * thread as a message to the receiver. load() numbers a request and gives it to the worker, whose
 * callback posts to the main thread; there report() drops outdated outcomes, remembers the PNG's
 * path and sends the message. getThumb reads that remembered file from disk on each call.
 */
#include "platform/java/desktop/GetThumbnailStandIn.h"

#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaMessages.h"
#include "platform/java/JavaNames.h"
#include "platform/java/desktop/ThumbnailWorker.h"

namespace gr {

GetThumbnailStandIn::GetThumbnailStandIn(ThumbnailerOptions options, std::shared_ptr<ThumbnailWorker> worker)
    : StandInObject(std::string(java_names::kThumbnailer)), options_(std::move(options)), worker_(std::move(worker)) {
  method("doLoad", 1, [this](std::span<const JavaData> args) {
    load(args[0].as_string());
    return JavaData();
  });
  method("getThumb", 0, [this](auto) {
    // An empty path means no load has succeeded yet. A failed load leaves the path alone, so the
    // previous picture is still returned after it.
    if (last_thumbnail_.empty()) return JavaData(JavaData::Bytes{});
    auto bytes = read_input_file(last_thumbnail_, "thumbnail");
    if (!bytes) throw JavaException("java.io.IOException", bytes.error());
    return JavaData(JavaData::Bytes(bytes.value().begin(), bytes.value().end()));
  });
}

GetThumbnailStandIn::~GetThumbnailStandIn() { worker_->forget(this); }

void GetThumbnailStandIn::load(std::string video) {
  // With two calls numbered 1 and 2, an outcome for 1 that arrives late meets last_load_ == 2 in
  // report() and is dropped.
  const std::uint64_t load = ++last_load_;
  Engine* engine = options_.engine;
  // Needs an object owned by a shared_ptr, as make_class creates it; otherwise this pointer is
  // empty and lock() yields nothing.
  std::weak_ptr<GetThumbnailStandIn> owner = weak_from_this();
  // On the worker's thread: only the numbers and the outcome travel; `this` is touched on the
  // main thread, and only while it lives.
  worker_->request(this, std::move(video), [engine, owner, load](Result<std::filesystem::path> made) {
    engine->post_for(owner, [owner, load, made = std::move(made)] {
      if (const auto self = owner.lock()) self->report(load, made);
    });
  });
}

void GetThumbnailStandIn::report(std::uint64_t load, const Result<std::filesystem::path>& made) {
  if (load != last_load_) return;  // a later doLoad is on its way: it gets the report
  if (made) last_thumbnail_ = made.value();
  deliver_java_message(*options_.engine, options_.receiver, kReportOperation, made ? "1" : made.error());
}

std::shared_ptr<StandInClass> GetThumbnailStandIn::make_class(ThumbnailerOptions options) {
  auto java_class = std::make_shared<StandInClass>(std::string(java_names::kThumbnailer));
  auto worker = std::make_shared<ThumbnailWorker>(options.folder);
  java_class->constructor(0, [options, worker](auto) { return std::make_shared<GetThumbnailStandIn>(options, worker); });
  return java_class;
}

}  // namespace gr
