/*
 * Makes repeatable test frames, works out the colours a GIF of them should show, and encodes and
 * decodes such GIFs. Frames store their bottom row first, while ExpectedColours and both decoders
 * return three bytes a pixel with the top row first, so their results compare with a plain ==. The
 * expected colours come straight from NeuQuant and not through GifEncoder, which keeps them apart
 * from the encoder's own mapping and row handling.
 */
#include "GifTestSupport.h"

#include <gif_lib.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "recording/gif/GifEncoder.h"
#include "recording/gif/NeuQuant.h"

namespace gr::test {

// top_down must hold width * height colours. Row y goes to row height - 1 - y, so with 3 rows the
// first becomes the last in storage.
GifFrame FrameFromTopDown(int width, int height, const std::vector<Color32>& top_down) {
  GifFrame frame{width, height, {}};
  frame.pixels.resize(top_down.size());
  for (int y = 0; y < height; ++y)
    std::copy_n(top_down.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                frame.pixels.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
  return frame;
}

// The result depends on the arguments alone, so a test can rebuild a frame from its t. Red runs
// from 30 to 180 down the frame; the max(1, ...) guards keep a one-row or one-column frame from
// dividing by zero.
GifFrame TextClipFrame(int width, int height, int t) {
  std::vector<Color32> px(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      px[static_cast<std::size_t>(y) * width + x] = {
          static_cast<std::uint8_t>(30 + 150 * y / std::max(1, height - 1)),
          static_cast<std::uint8_t>(20 + 60 * x / std::max(1, width - 1)),
          static_cast<std::uint8_t>(110 + (t * 3) % 40), 255};
  // A "word": blocks of a light colour that fade in and slide to the right.
  const int fade = std::min(255, 40 + t * 25);
  const int glyph = std::max(2, height / 8);
  for (int g = 0; g < 6; ++g) {
    // Blocks start about one and a half glyphs apart, so they do not overlap and no pixel is
    // blended twice. Each step of t moves them 2 pixels.
    const int gx = (width / 10) + g * (glyph + glyph / 2) + t * 2;
    const int gy = height / 3 + (g % 2) * (glyph / 3);
    for (int y = gy; y < std::min(height, gy + glyph); ++y)
      for (int x = std::max(0, gx); x < std::min(width, gx + glyph); ++x) {
        Color32& c = px[static_cast<std::size_t>(y) * width + x];
        // The weights fade and 255 - fade add up to 255. At t = 0 fade is 40, so a red of 80
        // becomes (80 * 215 + 250 * 40) / 255 = 106; from t = 9 on fade is 255 and the block is
        // solid.
        c.r = static_cast<std::uint8_t>((c.r * (255 - fade) + 250 * fade) / 255);
        c.g = static_cast<std::uint8_t>((c.g * (255 - fade) + 240 * fade) / 255);
        c.b = static_cast<std::uint8_t>((c.b * (255 - fade) + 90 * fade) / 255);
      }
  }
  return FrameFromTopDown(width, height, px);
}

GifFrame NoiseFrame(int width, int height, unsigned seed) {
  // The C++ standard fixes this generator's output, so a seed gives the same frame on each
  // platform.
  std::mt19937 rng(seed);
  std::vector<Color32> px(static_cast<std::size_t>(width) * height);
  for (auto& c : px) {
    const auto v = rng();
    c = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
         static_cast<std::uint8_t>(v >> 16), 255};
  }
  return FrameFromTopDown(width, height, px);
}

std::vector<GifFrame> TextClip(int width, int height, int frames) {
  std::vector<GifFrame> clip;
  for (int t = 0; t < frames; ++t) clip.push_back(TextClipFrame(width, height, t));
  return clip;
}

Rgb ExpectedColours(const GifFrame& frame, int quality) {
  const int w = frame.width, h = frame.height;
  Rgb rgb;
  rgb.reserve(static_cast<std::size_t>(w) * h * 3);
  for (int y = h - 1; y >= 0; --y)
    for (int x = 0; x < w; ++x) {
      const Color32& c = frame.pixels[static_cast<std::size_t>(y) * w + x];
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  NeuQuant nq(rgb.data(), rgb.size(), quality);
  // process() comes before map(), whose indices point into the palette it returns: index 5 is
  // bytes 15 to 17.
  const auto palette = nq.process();
  Rgb expected(rgb.size());
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    const int index = nq.map(rgb[i], rgb[i + 1], rgb[i + 2]);
    std::copy_n(palette.begin() + 3 * index, 3, expected.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return expected;
}

std::vector<std::uint8_t> EncodePlain(const std::vector<GifFrame>& frames, int repeat, int quality,
                                      int delay_ms, bool reference) {
  std::ostringstream out;
  GifEncoder encoder(repeat, quality);
  encoder.set_delay(delay_ms);
  if (reference) encoder.set_path(GifEncoder::Path::Reference);
  encoder.start(&out);
  for (const auto& f : frames) encoder.add_frame(f);
  if (!encoder.finish()) throw std::runtime_error("plain encoding failed");
  const std::string s = out.str();
  return {s.begin(), s.end()};
}

DecodedGif DecodeWithGiflib(const std::filesystem::path& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (gif == nullptr) throw std::runtime_error("giflib cannot open " + file.string());
  if (DGifSlurp(gif) != GIF_OK) {
    // The reason is copied before the close, which frees gif.
    const std::string reason = GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "?";
    DGifCloseFile(gif, &error);
    throw std::runtime_error("giflib cannot decode " + file.string() + ": " + reason);
  }
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // Byte 0 holds flags, bytes 1 and 2 the delay, low byte first: 12 and 0 give 12 hundredths.
      if (block.Function == GRAPHICS_EXT_FUNC_CODE && block.ByteCount == 4)
        out.delays.push_back(block.Bytes[1] | (block.Bytes[2] << 8));
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::equal(block.Bytes, block.Bytes + 11, "NETSCAPE2.0") && e + 1 < image.ExtensionBlockCount) {
        // giflib keeps the sub-block after the name as a block of its own, so the loop count is in
        // the next entry: a byte of 1, then the count, low byte first.
        const ExtensionBlock& sub = image.ExtensionBlocks[e + 1];
        if (sub.ByteCount == 3) out.loop_count = sub.Bytes[1] | (sub.Bytes[2] << 8);
      }
    }
    // A local table wins over the global one, which serves the images that bring none.
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const int w = image.ImageDesc.Width, h = image.ImageDesc.Height;
    Rgb rgb(static_cast<std::size_t>(w) * h * 3);
    for (int p = 0; p < w * h; ++p) {
      const GifColorType& c = map->Colors[image.RasterBits[p]];
      rgb[3 * p] = c.Red;
      rgb[3 * p + 1] = c.Green;
      rgb[3 * p + 2] = c.Blue;
    }
    out.frames.push_back(std::move(rgb));
  }
  DGifCloseFile(gif, &error);
  return out;
}

std::vector<Rgb> DecodeWithFfmpeg(const std::filesystem::path& file) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
    throw std::runtime_error("FFmpeg cannot open " + file.string());
  std::vector<Rgb> frames;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  // These calls accept null pointers, so cleanup works from whichever stage an exception leaves.
  auto cleanup = [&] {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  };
  auto take = [&] {
    // The call fails when the decoder needs more input or is at its end, so one packet may give no
    // frame or several.
    while (avcodec_receive_frame(codec, frame) == 0) {
      const int w = frame->width, h = frame->height;
      // The context is reused while size and format stay the same. Source and target size are
      // equal, so only the pixel format changes.
      sws = sws_getCachedContext(sws, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                 AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
      Rgb rgb(static_cast<std::size_t>(w) * h * 3);
      uint8_t* dst[1] = {rgb.data()};
      int dst_stride[1] = {3 * w};
      sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dst_stride);
      frames.push_back(std::move(rgb));
    }
  };
  try {
    if (avformat_find_stream_info(format, nullptr) < 0) throw std::runtime_error("no stream info");
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) throw std::runtime_error("no video stream");
    const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    if (avcodec_open2(codec, decoder, nullptr) < 0) throw std::runtime_error("cannot open decoder");
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream) {
        avcodec_send_packet(codec, packet);
        take();
      }
      av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input is over, so it gives out the frames it still
    // holds.
    avcodec_send_packet(codec, nullptr);
    take();
  } catch (...) {
    cleanup();
    throw;
  }
  cleanup();
  return frames;
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // istreambuf_iterator reads raw bytes; istream_iterator would skip those that look like white
  // space.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TempFolder::TempFolder() {
  std::random_device device;
  path_ = std::filesystem::temp_directory_path() /
          ("gr-gif-test-" + std::to_string(device()) + std::to_string(device()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload reports a failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace gr::test
