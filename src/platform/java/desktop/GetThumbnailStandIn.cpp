/*
 * Makes PNG thumbnails of videos on background threads and serves the bytes of the latest one. A
 * doLoad call starts a worker that decodes, scales and writes the picture, stores its path under
 * the mutex, and then sends a report. getThumb reads the file at the stored path. The workers use
 * this object's members, so its destructor joins them first.
 */
#include "platform/java/desktop/GetThumbnailStandIn.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/InputFile.h"
#include "platform/engine/WorkerThread.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/media/VideoReader.h"
#include "platform/render/Bitmap.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderTypes.h"

namespace gr {
namespace {

constexpr int kLargestSide = 512;

// The video's first picture as a PNG file; the file's path, or why there is none.
Result<std::filesystem::path> make_thumbnail(const std::string& video, const std::filesystem::path& folder) {
  auto opened = VideoReader::open(video);
  if (!opened) return opened.take_error();
  VideoReader& reader = *opened.value();
  // The longer side is brought down to kLargestSide and smaller videos are not enlarged. 1920 ×
  // 1080 gives a scale of about 0.267 and 512 × 288; 320 × 240 stays as it is. The max with 1
  // below keeps a very thin picture from rounding to 0: 4000 × 2 becomes 512 × 1.
  const double scale = std::min(1.0, static_cast<double>(kLargestSide) / std::max(reader.width(), reader.height()));
  reader.set_output_size(std::max(1, static_cast<int>(std::lround(reader.width() * scale))),
                         std::max(1, static_cast<int>(std::lround(reader.height() * scale))));
  VideoFrame picture;
  auto read = reader.read_frame(picture);
  if (!read) return read.take_error();
  // A successful read may still hold false, meaning that no picture came; this is separate from a
  // read error.
  if (!read.value())
    return Result<std::filesystem::path>::failure("'" + video + "' holds no picture that can be decoded");
  const Bitmap bitmap = Bitmap::from_top_down(picture.pixels.data(), picture.width, picture.height);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The video's extension stays in the name: clip.mp4 becomes clip.mp4.png. The folder is dropped,
  // so videos with equal file names share one target.
  const auto target = folder / (std::filesystem::path(video).filename().string() + ".png");
  try {
    ImageCodec::write_png(bitmap, target);
  } catch (const std::exception& e) {
    return Result<std::filesystem::path>::failure(e.what());
  }
  return target;
}

}  // namespace

GetThumbnailStandIn::GetThumbnailStandIn(ThumbnailerOptions options)
    : StandInObject(std::string(java_names::kThumbnailer)), options_(std::move(options)) {
  method("doLoad", 1, [this](std::span<const JavaData> args) {
    load(args[0].as_string());
    return JavaData();
  });
  method("getThumb", 0, [this](auto) {
    std::filesystem::path file;
    {
      // The lock covers only the copy of the path, so reading the file does not hold up a load
      // that is finishing.
      std::lock_guard lock(mutex_);
      file = last_thumbnail_;
    }
    if (file.empty()) return JavaData(JavaData::Bytes{});
    auto bytes = read_input_file(file, "thumbnail");
    if (!bytes) throw JavaException("java.io.IOException", bytes.error());
    return JavaData(JavaData::Bytes(bytes.value().begin(), bytes.value().end()));
  });
}

GetThumbnailStandIn::~GetThumbnailStandIn() { wait_for_loads(); }

void GetThumbnailStandIn::wait_for_loads() {
  for (auto& load : loads_) load.thread->join();
}

void GetThumbnailStandIn::load(std::string video) {
  // Threads of loads that have reported are joined and let go here.
  std::erase_if(loads_, [](const Load& load) { return load.done->load(); });
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto thread = std::make_unique<WorkerThread>("thumbnail", ThreadPriority::BelowNormal, [this, video, done] {
    auto made = make_thumbnail(video, options_.folder);
    if (made) {
      // Stored before the report goes out, so a receiver that answers "1" with getThumb finds a
      // finished picture. A failed load leaves the earlier path in place, and with several loads
      // the last to finish wins, not the last requested.
      std::lock_guard lock(mutex_);
      last_thumbnail_ = made.value();
    }
    options_.send(options_.receiver, kReportOperation, made ? "1" : made.error());
    // Set as the last step, after the report, because load() lets go of threads whose flag is
    // true. The flag is shared so that both the worker and the Load entry can hold it.
    done->store(true);
  });
  loads_.push_back(Load{std::move(done), std::move(thread)});
}

std::shared_ptr<StandInClass> GetThumbnailStandIn::make_class(ThumbnailerOptions options) {
  auto java_class = std::make_shared<StandInClass>(std::string(java_names::kThumbnailer));
  java_class->constructor(0, [options](auto) { return std::make_shared<GetThumbnailStandIn>(options); });
  return java_class;
}

}  // namespace gr
