#include "recording/gif/EarlyEncoder.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "GifTestSupport.h"
#include "platform/engine/Log.h"
#include "recording/gif/Worker.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using TicketPtr = EarlyEncoder::TicketPtr;

// Writes the tickets' frames in order through a worker, as a recorder's save does.
Worker& SaveThrough(Worker& w, std::shared_ptr<EarlyEncoder> early, std::vector<TicketPtr> tickets,
                    const fs::path& file) {
  GifEncoder encoder(0, 20);
  encoder.set_delay(125);
  w.set_encoder(std::move(encoder));
  const std::size_t count = tickets.size();
  w.set_encoded_frames([early, tickets = std::move(tickets)](std::size_t i) { return early->take(tickets.at(i)); },
                       count);
  w.set_file_path(file.string());
  w.start();
  w.wait();
  return w;
}

// A ring that lets go of its oldest frames while later ones are encoded: what is kept is written,
// byte for byte, as the plain encoder writes those frames at the end. Frames come both as copies
// into the encoder's few reused buffers (while recording: more frames than buffers, so they wait
// for one) and handed over whole (read back at the save).
TEST(EarlyEncoder, FramesEncodedAsTheyComeGiveTheBytesOfTheFramesKept) {
  test::TempFolder folder;
  auto clip = test::TextClip(96, 54, 14);
  clip.insert(clip.begin() + 6, test::NoiseFrame(96, 54, 3));
  const std::set<std::size_t> dropped = {0, 1, 6, 9};
  std::vector<GifFrame> kept;
  for (std::size_t i = 0; i < clip.size(); ++i)
    if (!dropped.contains(i)) kept.push_back(clip[i]);
  const Bytes reference = test::EncodePlain(kept, 0, 20, 125, true);
  for (std::size_t helpers : {1, 3}) {
    auto early = std::make_shared<EarlyEncoder>(20, GifEncoder::Path::Fast, ThreadPriority::Normal, helpers, 2);
    std::vector<TicketPtr> tickets;
    for (std::size_t i = 0; i < clip.size(); ++i) {
      TicketPtr ticket = i + 2 < clip.size()
                             ? early->add_copy(clip[i].pixels, clip[i].width, clip[i].height, true)
                             : early->add(clip[i]);
      ASSERT_TRUE(ticket);
      EXPECT_EQ(ticket->width(), 96);
      if (dropped.contains(i)) {
        early->drop(ticket);
        EXPECT_THROW(early->take(ticket), std::runtime_error);
      } else {
        tickets.push_back(ticket);
      }
    }
    early->add_helpers(1);  // as the save does, while frames are queued
    const fs::path file = folder.path() / ("h" + std::to_string(helpers) + ".gif");
    Worker w;
    SaveThrough(w, std::move(early), std::move(tickets), file);
    ASSERT_TRUE(w.saved()) << w.error();
    EXPECT_TRUE(test::ReadFile(file) == reference) << helpers << " helpers";
  }
}

// A frame the encoder refuses fails the save with the encoder's reason, and no file is left; a
// frame that finds no free buffer is declined when it may not wait; an encoder stopped with frames
// still queued ends without encoding them.
TEST(EarlyEncoder, AFrameThatCannotBeEncodedFailsTheSaveAndStoppingLeavesTheRest) {
  test::TempFolder folder;
  LogCapture log;
  auto early = std::make_shared<EarlyEncoder>(20, GifEncoder::Path::Fast, ThreadPriority::Normal, 1, 4);
  const GifFrame good = test::TextClip(40, 30, 1).front();
  GifFrame short_frame{40, 30, std::vector<Color32>(100)};
  std::vector<TicketPtr> tickets = {early->add(good), early->add(short_frame), early->add(good)};
  Worker w;
  SaveThrough(w, std::move(early), std::move(tickets), folder.path() / "out.gif");
  EXPECT_FALSE(w.saved());
  EXPECT_NE(w.error().find("holds 100 colours"), std::string::npos) << w.error();
  EXPECT_TRUE(fs::is_empty(folder.path()));

  // Without waiting, a frame that finds every buffer in use is declined and nothing is copied.
  {
    EarlyEncoder idle(20, GifEncoder::Path::Fast, ThreadPriority::Normal, 0, 2);
    ASSERT_TRUE(idle.add_copy(good.pixels, 40, 30, false));
    const TicketPtr second = idle.add_copy(good.pixels, 40, 30, false);
    ASSERT_TRUE(second);
    EXPECT_FALSE(idle.add_copy(good.pixels, 40, 30, false));
    idle.drop(second);  // its buffer is free again
    EXPECT_TRUE(idle.add_copy(good.pixels, 40, 30, false));
    EXPECT_FALSE(idle.add_copy(good.pixels, 40, 30, false));
  }

  const GifFrame large = test::TextClip(640, 360, 1).front();
  {
    EarlyEncoder stopping(20, GifEncoder::Path::Fast, ThreadPriority::Normal, 1, 8);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(stopping.add_copy(large.pixels, 640, 360, false));
  }  // must return after the frame being encoded, not all eight
}

}  // namespace
}  // namespace gr
