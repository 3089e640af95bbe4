#pragma once
// Desktop stand-in for the maker's video thumbnailer vantor.get.thumb.GetThumbnail, as the
// thumbnail component uses it:
//   new GetThumbnail()      one object per caller, kept for its life
//   doLoad(String path)     returns at once; the thumbnail worker (ThumbnailWorker.h: one at a
//                           time, the latest request of each thumbnailer) grabs the video's first
//                           picture and writes it as a PNG into the thumbnail folder; then the
//                           report goes to the receiver object by name as a message to its
//                           operation pickMethod: "1" when the thumbnail is ready, otherwise a text
//                           saying why there is none (the file and the reason).
//   getThumb()              byte[]: the PNG of the video of the last report "1" (empty before any).
//
// Reports name no path, so the caller applies a report to the path it asked for last: only the
// last doLoad is ever reported. A doLoad made while an earlier one waits or runs takes its place;
// the earlier one gets no report, also when its result is already on its way to the main thread
// (it is dropped there). The result reaches the main thread through Engine::post_for with this
// object as its owner: an object that is gone gets nothing. The receiver's name is the phone's
// fixed one, kThumbnailReceiver, unless the options give another.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/engine/Result.h"
#include "platform/java/StandInClass.h"
#include "platform/java/StandInObject.h"

namespace gr {

class Engine;
class ThumbnailWorker;

struct ThumbnailerOptions {
  std::filesystem::path folder;  // where the PNGs go
  std::string receiver;          // the scene object that gets the reports
  Engine* engine = nullptr;      // whose main thread the reports are delivered on (required)
};

class GetThumbnailStandIn : public StandInObject, public std::enable_shared_from_this<GetThumbnailStandIn> {
 public:
  static constexpr const char* kReportOperation = "pickMethod";

  GetThumbnailStandIn(ThumbnailerOptions options, std::shared_ptr<ThumbnailWorker> worker);
  ~GetThumbnailStandIn() override;

  // The class: every object it makes shares one thumbnail worker.
  static std::shared_ptr<StandInClass> make_class(ThumbnailerOptions options);

 private:
  void load(std::string video);
  // Main thread: the outcome of the load numbered `load`.
  void report(std::uint64_t load, const Result<std::filesystem::path>& made);

  ThumbnailerOptions options_;
  std::shared_ptr<ThumbnailWorker> worker_;
  std::uint64_t last_load_ = 0;  // the number of the latest doLoad
  std::filesystem::path last_thumbnail_;
};

}  // namespace gr
