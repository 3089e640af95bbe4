#pragma once
// Desktop stand-in for the maker's video thumbnailer vantor.get.thumb.GetThumbnail, as the
// thumbnail component uses it:
//   new GetThumbnail()      one object per caller, kept for its life
//   doLoad(String path)     returns at once; on a thread of its own FFmpeg grabs the video's first
//                           picture, scaled to fit in 512 × 512, and it is written as a PNG
//                           (through a temporary name) to <thumbnail folder>/<video name>.png;
//                           then the report goes to the receiver object by name as a message to
//                           its operation pickMethod: "1" when the thumbnail is ready, otherwise
//                           a text saying why there is none (the file and the reason).
//   getThumb()              byte[]: the PNG of the last doLoad that succeeded (empty before any).
//
// Reports arrive on the main thread in the order the loads finish; each names no path, so the
// caller applies a report to the path it asked for last. The thread of each load is joined when
// the object goes. The receiver's name is the phone's fixed one, kThumbnailReceiver, unless the
// options give another.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/java/JavaMessages.h"
#include "platform/java/StandInClass.h"
#include "platform/java/StandInObject.h"

namespace gr {

class WorkerThread;

struct ThumbnailerOptions {
  std::filesystem::path folder;  // where the PNGs go
  std::string receiver;          // the scene object that gets the reports
  JavaMessageSink send;          // how the reports travel (required)
};

class GetThumbnailStandIn : public StandInObject {
 public:
  static constexpr const char* kReportOperation = "pickMethod";

  explicit GetThumbnailStandIn(ThumbnailerOptions options);
  ~GetThumbnailStandIn() override;

  static std::shared_ptr<StandInClass> make_class(ThumbnailerOptions options);

  // Waits until every load started so far has reported (tests).
  void wait_for_loads();

 private:
  void load(std::string video);

  ThumbnailerOptions options_;
  std::mutex mutex_;
  std::filesystem::path last_thumbnail_;
  struct Load {
    std::shared_ptr<std::atomic<bool>> done;
    std::unique_ptr<WorkerThread> thread;
  };
  std::vector<Load> loads_;
};

}  // namespace gr
