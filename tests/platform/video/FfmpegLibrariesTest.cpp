// FFmpeg and libyuv are not linked: they are loaded by the first media call that needs them. This
// executable links the media library alone (not FFmpeg or libyuv), so it sees the process as the
// app does.
#include "platform/video/FfmpegLibraries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/video/Mp4Recorder.h"
#include "platform/video/VideoReader.h"
#include "platform/video/Yuv420Converter.h"
#include "platform/video/YuvLibrary.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

bool any_loaded() {
  for (SharedLibrary* library : ffmpeg::libraries())
    if (library->in_process()) return true;
  return false;
}

TEST(FfmpegLibraries, LoadOnTheFirstRecordingAndWork) {
  testing::TempFolder folder;
  ASSERT_FALSE(any_loaded()) << "FFmpeg was in the process before anything used it";
  ASSERT_FALSE(yuv::library().in_process());

  // A refusal before any FFmpeg call loads nothing.
  EXPECT_FALSE(VideoReader::open(folder / "missing.mp4").ok());
  EXPECT_FALSE(any_loaded());

  Mp4Recorder::Settings settings;
  settings.width = 64;
  settings.height = 64;
  settings.output_folder = folder.path();
  auto made = Mp4Recorder::create(settings);
  ASSERT_TRUE(made.ok()) << made.error();
  for (SharedLibrary* library : ffmpeg::libraries()) EXPECT_TRUE(library->in_process()) << library->soname();
  EXPECT_TRUE(yuv::library().in_process()) << "the recorder converts every frame with libyuv";

  auto recorder = std::move(made).value();
  const std::vector<std::uint8_t> grey(64 * 64 * 4, 128);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(recorder->commit_frame(grey, 64, 64, i / 30.0).ok());
  auto finished = recorder->finish();
  ASSERT_TRUE(finished.ok()) << finished.error();

  auto opened = VideoReader::open(finished.value());
  ASSERT_TRUE(opened.ok()) << opened.error();
  auto reader = std::move(opened).value();
  EXPECT_EQ(reader->width(), 64);
  EXPECT_EQ(reader->height(), 64);
  VideoFrame frame;
  int frames = 0;
  for (;;) {
    auto read = reader->read_frame(frame);
    ASSERT_TRUE(read.ok()) << read.error();
    if (!read.value()) break;
    ++frames;
  }
  EXPECT_EQ(frames, 3);
}

TEST(YuvLibrary, LoadsWithTheFirstConversion) {
  ASSERT_FALSE(yuv::library().in_process());
  const std::vector<std::uint8_t> white(4 * 4 * 4, 255);
  std::vector<std::uint8_t> planes(Yuv420Planes::bytes(4, 4));
  ASSERT_TRUE(Yuv420Converter::convert(white.data(), 4 * 4, 4, 4, Yuv420Planes::packed(planes.data(), 4, 4)).ok());
  EXPECT_TRUE(yuv::library().in_process());
  EXPECT_EQ(planes.front(), 235);  // limited range: white is Y 235, U and V 128
  EXPECT_EQ(planes.back(), 128);
  EXPECT_FALSE(any_loaded()) << "the conversion needs no FFmpeg";
}

}  // namespace
}  // namespace gr
