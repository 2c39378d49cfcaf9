// Whole runs of the codec control layer over memory: pixel rows in, bytes
// out, and back.
#pragma once
#include <algorithm>
#include <vector>

#include "codec/codec.h"
#include "core/errors.h"
#include "tests/codec/codec_fixture.h"

struct Pixels {
  uint16_t width = 0, height = 0, bytes = 3;  // bytes per pixel: 1 grey, 3 B, G, R
  std::vector<uint8_t> data;                  // top row first
  uint8_t* row(size_t y) { return data.data() + y * width * bytes; }
};

struct RunOptions {
  uint16_t container = CODEC_CONTAINER_JFIF;
  uint16_t sampling_h = 2, sampling_v = 1;
  uint16_t qfactor = 25;
  uint16_t restart = 0;
  uint32_t memory = 1 << 20;
  uint16_t out_capacity = 4096;
  uint16_t in_piece = 700;
  uint16_t tile_width = 0xFFFF, tile_height = 0xFFFF;
  bool top_down = true;
};

inline void set_pixel_layout(CodecParams* p, uint16_t bytes) {
  p->color_model = bytes == 1 ? 1 : 0;
  p->channel_bits = bytes == 1 ? Words4{8, 0, 0, 0} : bytes == 2 ? Words4{5, 5, 5, 0} : Words4{8, 8, 8, 0};
  p->channel_padding = bytes == 2 ? Words4{0, 0, 1, 0} : bytes == 4 ? Words4{0, 0, 8, 0} : Words4{0, 0, 0, 0};
}

// A smooth picture with edges; grey when bytes is 1.
inline Pixels synthetic(uint16_t w, uint16_t h, uint16_t bytes) {
  Pixels img{w, h, bytes, std::vector<uint8_t>(size_t{w} * h * bytes)};
  for (uint16_t y = 0; y < h; ++y)
    for (uint16_t x = 0; x < w; ++x)
      for (uint16_t c = 0; c < bytes; ++c) {
        int v = (x * 255 / std::max(1, w - 1) + c * 60 + y * 2) % 256;
        if ((x / 16 + y / 16) % 2 == 0 && c == 0) v = 255 - v;
        img.row(y)[x * bytes + c] = static_cast<uint8_t>(v);
      }
  return img;
}

// Compresses img; 0 or the first failure.
inline int16_t compress_pixels(Pixels& img, const RunOptions& o, std::vector<uint8_t>* out) {
  codec_driver.components = img.bytes == 1 ? 1 : 3;
  codec_driver.top_down = o.top_down ? 1 : 0;
  CodecParams p;
  codec_default_params(&p);
  p.width = img.width;
  p.height = img.height;
  p.container = o.container;
  p.sampling_h[0] = img.bytes == 1 ? 1 : o.sampling_h;
  p.sampling_v[0] = img.bytes == 1 ? 1 : o.sampling_v;
  p.qfactor = o.qfactor;
  p.restart_interval = o.restart;
  p.memory = o.memory;
  p.tile_width = o.tile_width;
  p.tile_height = o.tile_height;
  p.write_fn = MemoryOutput::write;
  set_pixel_layout(&p, img.bytes);
  MemoryOutput::start(o.out_capacity);
  int16_t rc = codec_compress_start(&p);
  BandRect band = {0, 0, static_cast<uint16_t>(std::min(p.strip_width, p.width) - 1),
                   static_cast<uint16_t>(std::min(p.strip_height, p.height) - 1)};
  while (rc == 0 && band.x0 <= band.x1) {
    std::vector<uint8_t*> rows;
    for (uint32_t y = band.y0; y <= band.y1; ++y) rows.push_back(img.row(y) + size_t{band.x0} * img.bytes);
    rc = codec_compress_band(rows.data(), &band);
  }
  // Makes sure no run stays open, whichever step failed.
  if (rc != 0) static_cast<void>(codec_abort());
  codec_finish();
  *out = MemoryOutput::written;
  return rc;
}

// Every band of a started decompression run into out, the run's picture at
// pixel_bytes a pixel; 0 or the first failure.
inline int16_t decode_bands(const CodecParams& p, uint16_t pixel_bytes, Pixels* out) {
  *out = Pixels{p.width, p.height, pixel_bytes, std::vector<uint8_t>(size_t{p.width} * p.height * pixel_bytes)};
  std::vector<std::vector<uint8_t>> strip(p.strip_height, std::vector<uint8_t>(size_t{p.strip_width} * pixel_bytes));
  std::vector<uint8_t*> rows;
  for (auto& r : strip) rows.push_back(r.data());
  int16_t rc = 0;
  for (BandRect band{0, 0, 0, 0}; rc == 0;) {
    rc = codec_decompress_band(rows.data(), &band);
    if (rc != 0 || band.x0 > band.x1) break;
    for (uint32_t y = band.y0; y <= band.y1; ++y)
      std::copy_n(strip[y - band.y0].data(), (band.x1 - band.x0 + 1) * pixel_bytes,
                  out->row(y) + size_t{band.x0} * pixel_bytes);
  }
  return rc;
}

// Decompresses bytes into out at bytes per pixel; 0 or the first failure.
inline int16_t decompress_bytes(const std::vector<uint8_t>& bytes, uint16_t pixel_bytes, const RunOptions& o,
                                Pixels* out, CodecParams* found = nullptr) {
  codec_driver.components = 3;
  CodecParams p;
  codec_default_params2(&p);
  p.container = o.container;
  p.read_fn = MemoryInput::read;
  p.memory = o.memory;
  set_pixel_layout(&p, pixel_bytes);
  MemoryInput::start(bytes, o.in_piece);
  int16_t rc = codec_decompress_start(&p);
  if (found != nullptr) *found = p;
  if (rc == 0) rc = decode_bands(p, pixel_bytes, out);
  // Makes sure no run stays open, whichever step failed.
  if (rc != 0) static_cast<void>(codec_abort());
  codec_finish();
  return rc;
}

struct PixelDifference {
  int worst = 0;
  double mean = 0;
};

inline PixelDifference difference(const Pixels& a, const Pixels& b) {
  if (a.data.size() != b.data.size() || a.data.empty()) return {999, 999};
  long total = 0;
  int worst = 0;
  for (size_t i = 0; i < a.data.size(); ++i) {
    const int e = std::abs(a.data[i] - b.data[i]);
    worst = std::max(worst, e);
    total += e;
  }
  return {worst, double(total) / static_cast<double>(a.data.size())};
}

struct SegmentAt {
  uint8_t marker;
  uint16_t length;
  size_t data;  // offset of the first byte after the length
};

// Marker segments from SOI up to and including SOS.
inline std::vector<SegmentAt> segments(const std::vector<uint8_t>& b) {
  std::vector<SegmentAt> list;
  for (size_t at = 2; at + 4 <= b.size();) {
    const SegmentAt s = {b[at + 1], static_cast<uint16_t>(b[at + 2] << 8 | b[at + 3]), at + 4};
    list.push_back(s);
    if (s.marker == 0xDA) break;
    at += 2 + s.length;
  }
  return list;
}
