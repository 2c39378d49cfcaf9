#include "codec/drivers/decompress_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "codec/drivers/decompress_doors.h"
#include "codec/jpeg/worker_pool.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/tga/tga_header.h"
#include "platform/memory/heap.h"
#include "platform/screen/keyboard.h"
#include "tests/codec/codec_run.h"
#include "tests/support/failure_causes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// The rows in the order a file of that row order stores them.
Pixels stored_order(const Pixels& img, bool top_down) {
  Pixels out = img;
  const size_t row = size_t{img.width} * img.bytes;
  if (!top_down)
    for (uint16_t y = 0; y < img.height; ++y)
      std::copy_n(img.data.begin() + static_cast<long>((img.height - 1 - y) * row), row, out.row(y));
  return out;
}

std::string bytes_of(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A KORV file around a scan of img: header, Qfactor, optional palette, transformed scan.
std::vector<uint8_t> korv_file(Pixels& img, bool half, bool top_down, const uint8_t* palette = nullptr) {
  RunOptions o;
  o.container = CODEC_CONTAINER_KORV;
  o.top_down = top_down;
  std::vector<uint8_t> scan;
  Pixels rows = stored_order(img, top_down);
  EXPECT_EQ(compress_pixels(rows, o, &scan), 0);
  const KorvImage image{nullptr,        img.width,          static_cast<uint16_t>(img.height * (half ? 2 : 1)),
                        img.bytes == 1, top_down,           KORV_SAMPLING_2X1,
                        half,           palette != nullptr, o.qfactor};
  const auto head = korv_encode_header(korv_build_header(image));
  std::vector<uint8_t> file;
  file.reserve(sizeof head + KORV_PALETTE_BYTES + scan.size());
  file.insert(file.end(), head.begin(), head.end());
  if (palette != nullptr) file.insert(file.end(), palette, palette + KORV_PALETTE_BYTES);
  korv_transform_bytes(scan.data(), static_cast<uint16_t>(scan.size()));
  file.insert(file.end(), scan.begin(), scan.end());
  return file;
}

std::vector<uint8_t> jfif_file(Pixels& img, bool top_down) {
  RunOptions o;
  o.top_down = top_down;
  std::vector<uint8_t> out;
  Pixels rows = stored_order(img, top_down);
  EXPECT_EQ(compress_pixels(rows, o, &out), 0);
  return out;
}

// What the codec itself decodes from JFIF bytes, top row first.
Pixels reference(const std::vector<uint8_t>& bytes, bool top_down) {
  Pixels out;
  EXPECT_EQ(decompress_bytes(bytes, 3, RunOptions{}, &out), 0);
  if (top_down) return out;
  Pixels flipped = out;
  for (uint16_t y = 0; y < out.height; ++y) std::copy_n(out.row(out.height - 1 - y), out.width * 3, flipped.row(y));
  return flipped;
}

// A TGA file read back top row first, B, G, R.
Pixels read_tga24(const std::vector<uint8_t>& f) {
  Pixels p;
  if (f.size() < 18) return p;
  p.width = static_cast<uint16_t>(f[12] | f[13] << 8);
  p.height = static_cast<uint16_t>(f[14] | f[15] << 8);
  const int bytes = f[16] / 8;
  const bool top = (f[17] & 0x20) != 0;
  p.data.resize(size_t{p.width} * p.height * 3);
  for (uint16_t y = 0; y < p.height && f.size() >= 18 + size_t{p.width} * p.height * bytes; ++y) {
    const uint8_t* src = f.data() + 18 + static_cast<size_t>(top ? y : p.height - 1 - y) * p.width * bytes;
    for (uint16_t x = 0; x < p.width; ++x) std::copy_n(src + x * bytes, 3, p.row(y) + x * 3);
  }
  return p;
}

// Upright: much closer to the picture than to the picture upside down.
void expect_upright(const Pixels& got, const Pixels& img, const std::string& what) {
  const double straight = difference(got, img).mean;
  EXPECT_LT(straight, 25) << what;
  EXPECT_LT(straight * 2, difference(got, stored_order(img, false)).mean) << what;
}

class DecompressDriver : public CodecFixture {};

TEST_F(DecompressDriver, AverageOf555WordsFieldByField) {
  const uint8_t a[2] = {0xFF, 0x7F}, b[2] = {0x00, 0x00};
  uint8_t out[2];
  korv_average_lines(out, a, b, 2, 2);
  EXPECT_EQ(out[0] | out[1] << 8, (15 << 10) | (15 << 5) | 15);
  const uint8_t c[3] = {1, 200, 255}, e[3] = {2, 100, 255};
  uint8_t avg[3];
  korv_average_lines(avg, c, e, 3, 3);
  EXPECT_EQ(avg[0], 1);
  EXPECT_EQ(avg[1], 150);
  EXPECT_EQ(avg[2], 255);
}

TEST_F(DecompressDriver, InterpolationRepeatsTheLastLine) {
  uint8_t l0[3] = {0, 0, 0}, l1[3] = {10, 20, 30};
  const uint8_t* lines[2] = {l0, l1};
  uint8_t work[12];
  korv_interpolate_lines(work, lines, 2, 3, 3);
  const uint8_t expected[12] = {0, 0, 0, 5, 10, 15, 10, 20, 30, 10, 20, 30};
  EXPECT_TRUE(std::equal(work, work + 12, expected));
}

// TGA output in both row orders, both containers: the file says which way up
// its rows are, and they match the codec's own decode.
TEST_F(DecompressDriver, TgaOutputKeepsEachFilesRowOrder) {
  ScratchDir dir;
  for (bool top : {true, false}) {
    for (bool korv : {true, false}) {
      Pixels img = synthetic(67, 29, 3);
      const auto bytes = korv ? korv_file(img, false, top) : jfif_file(img, top);
      const std::string src = dir.write("in", bytes_of(bytes));
      ASSERT_EQ(decompress_to_tga(src.c_str(), dir.file("out.tga").c_str(), OUTPUT_TGA24), ERR_OK);
      const Pixels got = read_tga24(file_bytes(dir.file("out.tga")));
      if (!korv) { EXPECT_EQ(difference(got, reference(bytes, top)).worst, 0) << "top " << top; }
      // Compared with the source, the picture is upright.
      expect_upright(got, img, "top " + std::to_string(top) + " korv " + std::to_string(korv));
    }
  }
}

// A half-height KORV doubles its rows: stored rows, averages between them, the
// last one twice; wide rows (decoded one row at a time) too.
TEST_F(DecompressDriver, HalfHeightKorvDoublesItsRows) {
  ScratchDir dir;
  for (uint16_t width : std::initializer_list<uint16_t>{40, 3000}) {
    Pixels img = synthetic(width, 24, 3);
    const std::string half = dir.write("half.cmp", bytes_of(korv_file(img, true, true)));
    const std::string full = dir.write("full.cmp", bytes_of(korv_file(img, false, true)));
    ASSERT_EQ(decompress_to_tga(half.c_str(), dir.file("out.tga").c_str(), OUTPUT_TGA24), ERR_OK);
    ASSERT_EQ(decompress_to_tga(full.c_str(), dir.file("stored.tga").c_str(), OUTPUT_TGA24), ERR_OK);
    Pixels got = read_tga24(file_bytes(dir.file("out.tga")));
    ASSERT_EQ(got.height, 48);
    Pixels stored = read_tga24(file_bytes(dir.file("stored.tga")));
    ASSERT_EQ(stored.height, 24);
    const uint32_t row = width * 3u;
    for (uint16_t k = 0; k < 24; ++k) {
      EXPECT_TRUE(std::equal(stored.row(k), stored.row(k) + row, got.row(2 * k))) << width << " " << k;
      std::vector<uint8_t> avg(row);
      korv_average_lines(avg.data(), stored.row(k), stored.row(std::min(k + 1, 23)), row, 3);
      // Block mode repeats the last row of each chunk instead of averaging across chunks.
      const bool repeated = std::equal(stored.row(k), stored.row(k) + row, got.row(2 * k + 1));
      EXPECT_TRUE(std::equal(avg.begin(), avg.end(), got.row(2 * k + 1)) || (width == 40 && repeated))
          << width << " " << k;
    }
    EXPECT_TRUE(std::equal(stored.row(23), stored.row(23) + row, got.row(47)));
  }
}

// The half-height work buffer is taken before the memory probe: a heap that
// holds it and what the probe then finds is enough, as for a full-height file.
TEST_F(DecompressDriver, HalfHeightWorkBufferComesBeforeTheMemoryProbe) {
  ScratchDir dir;
  Pixels img = synthetic(1203, 38, 3);
  const std::string half = dir.write("half.cmp", bytes_of(korv_file(img, true, false)));
  platform::heap_set_budget(platform::heap_live_bytes() + 150000);
  EXPECT_EQ(decompress_to_tga(half.c_str(), dir.file("out.tga").c_str(), OUTPUT_TGA24), ERR_OK);
  platform::heap_reset();
  EXPECT_EQ(read_tga24(file_bytes(dir.file("out.tga"))).height, 76);
}

// Half-height rows are rebuilt in chunks of 20000 bytes of pixels, whatever
// padding the target's rows carry: streamed BMP rows are padded to 4 bytes,
// and a 2222-pixel row (6666 bytes) still makes chunks of three rows.
TEST_F(DecompressDriver, HalfHeightChunksDoNotDependOnRowPadding) {
  ScratchDir dir;
  Pixels img = synthetic(2222, 12, 3);
  const std::string half = dir.write("half.cmp", bytes_of(korv_file(img, true, true)));
  ASSERT_EQ(decompress_to_tga(half.c_str(), dir.file("out.tga").c_str(), OUTPUT_TGA24), ERR_OK);
  ASSERT_EQ(decompress_to_bmp(half.c_str(), dir.file("out.bmp").c_str(), OUTPUT_BMP24), ERR_OK);
  Pixels tga = read_tga24(file_bytes(dir.file("out.tga")));
  const auto bmp = file_bytes(dir.file("out.bmp"));
  ASSERT_EQ(tga.height, 24);
  const uint32_t row = 2222 * 3, padded = (row + 3) & ~3u, data = bmp[10] | bmp[11] << 8;
  ASSERT_EQ(bmp.size(), data + size_t{padded} * 24);
  for (uint16_t y = 0; y < 24; ++y) {
    const uint8_t* bottom_up = bmp.data() + data + static_cast<size_t>(23 - y) * padded;
    EXPECT_TRUE(std::equal(bottom_up, bottom_up + row, tga.row(y))) << y;
  }
}

// The pad bytes of streamed BMP rows are 0 whatever the heap held before, so
// one file decompresses to the same bytes in every program.
TEST_F(DecompressDriver, StreamedBmpRowsArePaddedWithZeros) {
  ScratchDir dir;
  Pixels img = synthetic(77, 51, 3);
  const std::string src = dir.write("in.jpg", bytes_of(jfif_file(img, false)));
  std::vector<void*> dirty;
  for (int i = 0; i < 64; ++i) {
    dirty.push_back(platform::heap_alloc(64000));
    std::memset(dirty.back(), 0xA5, 64000);
  }
  for (void* block : dirty) platform::heap_free(block);
  for (int16_t kind : {OUTPUT_BMP24, OUTPUT_PM24}) {
    const std::string out = dir.file("o" + std::to_string(kind) + ".bmp");
    ASSERT_EQ(decompress_to_bmp(src.c_str(), out.c_str(), kind), ERR_OK);
    const auto f = file_bytes(out);
    const size_t data = f[10] | f[11] << 8, row = 77 * 3, padded = (row + 3) & ~size_t{3};
    ASSERT_EQ(f.size(), data + padded * 51);
    for (size_t y = 0; y < 51; ++y) ASSERT_EQ(f[data + y * padded + row], 0) << kind << " row " << y;
  }
}

// TGA32's padding byte is 0, and every output kind of a bottom-up file is upright.
TEST_F(DecompressDriver, DeepOutputsOfABottomUpFile) {
  ScratchDir dir;
  Pixels img = synthetic(33, 21, 3);
  const std::string src = dir.write("in.jpg", bytes_of(jfif_file(img, false)));
  ASSERT_EQ(decompress_to_tga(src.c_str(), dir.file("o32.tga").c_str(), OUTPUT_TGA32), ERR_OK);
  const auto f = file_bytes(dir.file("o32.tga"));
  ASSERT_EQ(f.size(), 18u + 33 * 21 * 4);
  for (size_t i = 18 + 3; i < f.size(); i += 4) ASSERT_EQ(f[i], 0) << i;
  expect_upright(read_tga24(f), img, "TGA32");
  const int16_t kinds[] = {OUTPUT_BMP24, OUTPUT_PM24, OUTPUT_TIF24, OUTPUT_TGA8, OUTPUT_BMP8, OUTPUT_TIF8, OUTPUT_GIF};
  std::string script = "from PIL import Image\n";
  for (int16_t kind : kinds) {
    const std::string out = dir.file("o" + std::to_string(kind));
    const int16_t r = kind == OUTPUT_TIF24 || kind == OUTPUT_TIF8 ? decompress_to_tif(src.c_str(), out.c_str(), kind)
                      : kind == OUTPUT_TGA8                       ? decompress_to_tga(src.c_str(), out.c_str(), kind)
                      : kind == OUTPUT_GIF                        ? decompress_to_gif(src.c_str(), out.c_str(), kind)
                                                                  : decompress_to_bmp(src.c_str(), out.c_str(), kind);
    ASSERT_EQ(r, ERR_OK) << kind;
    script += "Image.open('" + out + "').convert('RGB').save('" + out + ".ppm')\n";
  }
  ASSERT_TRUE(peers::python(script));
  for (int16_t kind : kinds) {
    peers::Rgb back;
    ASSERT_TRUE(peers::read_pnm(dir.file("o" + std::to_string(kind) + ".ppm"), &back));
    // The source is B, G, R; Pillow gives R, G, B.
    Pixels got{static_cast<uint16_t>(back.width), static_cast<uint16_t>(back.height), 3, back.pixels};
    for (size_t i = 0; i + 2 < got.data.size(); i += 3) std::swap(got.data[i], got.data[i + 2]);
    expect_upright(got, img, std::to_string(kind));
  }
}

TEST_F(DecompressDriver, FailuresAndRefusals) {
  ScratchDir dir;
  Pixels img = synthetic(32, 16, 3);
  const std::string src = dir.write("in.jpg", bytes_of(jfif_file(img, true)));
  EXPECT_EQ(decompress_to_tga(src.c_str(), dir.file("x").c_str(), 6), ERR_OUTPUT_KIND);
  EXPECT_EQ(decompress_to_bmp(src.c_str(), dir.file("x").c_str(), OUTPUT_TIF8), ERR_OUTPUT_KIND);
  // A kept 24-bit BitMap smaller than the image is refused before any row.
  BitMap small;
  bitmap_init(small, 32, 8, 24);
  ASSERT_EQ(bitmap_allocate(small, STORE_ANY), ERR_OK);
  EXPECT_EQ(decompress_to_bitmap(src.c_str(), &small, DECOMPRESS_DEPTH_24), ERR_OUT_OF_RANGE);
  bitmap_free(small);
  // A target that cannot be made.
  EXPECT_EQ(decompress_to_tga(src.c_str(), dir.file("no/such/dir.tga").c_str(), OUTPUT_TGA24), ERR_CREATE_OUTPUT);
  EXPECT_EQ(decompress_to_bmp(src.c_str(), dir.file("no/such/dir.bmp").c_str(), OUTPUT_BMP24), ERR_CREATE);
}

// A failing row writer ends the run with its code, and everything is released.
TEST_F(DecompressDriver, FailedWriteEndsTheRunCleanly) {
  ScratchDir dir;
  Pixels img = synthetic(48, 40, 3);
  const std::string src = dir.write("in.jpg", bytes_of(jfif_file(img, true)));
  ASSERT_EQ(codec_decompress_init(src), ERR_OK);
  codec_driver.to_bitmap = true;
  codec_driver.target_kind = TARGET_KIND_BMP;
  codec_driver.bmp_bits = 24;
  static int closes = 0;
  closes = 0;
  auto open = [](const char*, int, int, int, const uint8_t*, int) { return 7; };
  auto write = [](int, const uint8_t*, int, int) { return ERR_WRITE; };
  auto close = [](int) { ++closes; };
  BitMap work;
  EXPECT_EQ(codec_decompress_file(src.c_str(), dir.file("o.bmp").c_str(), &work, open, write, close), ERR_WRITE);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(codec_active, CODEC_IDLE);
}

// Every allocation that fails ends the run with a code and leaks nothing.
TEST_F(DecompressDriver, EveryFailedAllocationIsCleanedUp) {
  ScratchDir dir;
  Pixels img = synthetic(48, 40, 3);
  const std::string src = dir.write("in.jpg", bytes_of(jfif_file(img, true)));
  for (int16_t kind : {OUTPUT_TGA24, OUTPUT_GIF, OUTPUT_BMP24}) {
    for (uint64_t n = 1; n < 200; ++n) {
      const size_t live = platform::heap_live_count();
      platform::heap_fail_nth(n);
      const std::string out = dir.file("o");
      const int16_t r = kind == OUTPUT_GIF     ? decompress_to_gif(src.c_str(), out.c_str(), kind)
                        : kind == OUTPUT_BMP24 ? decompress_to_bmp(src.c_str(), out.c_str(), kind)
                                               : decompress_to_tga(src.c_str(), out.c_str(), kind);
      platform::heap_reset();
      EXPECT_EQ(platform::heap_live_count(), live) << kind << " " << n;
      EXPECT_EQ(codec_active, CODEC_IDLE);
      if (r == ERR_OK) break;
      EXPECT_LT(r, 0);
    }
  }
}

// A KORV palette goes into 8-bit outputs as it is; a grey file gets the grey ramp.
TEST_F(DecompressDriver, PalettesOfEightBitOutputs) {
  ScratchDir dir;
  std::array<uint8_t, KORV_PALETTE_BYTES> palette{};
  for (int i = 0; i < 256; ++i)
    palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(255 - i);
  Pixels img = synthetic(24, 16, 3);
  const std::string src = dir.write("p.cmp", bytes_of(korv_file(img, false, true, palette.data())));
  BitMap bm;
  ASSERT_EQ(decompress_to_bitmap(src.c_str(), &bm, DECOMPRESS_DEPTH_8), ERR_OK);
  EXPECT_EQ(bm.BitsPerPixel, 8);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), bm.Palette.begin()));
  bitmap_free(bm);
  Pixels grey = synthetic(24, 16, 1);
  const std::string g = dir.write("g.jpg", bytes_of(jfif_file(grey, true)));
  BitMap gb;
  ASSERT_EQ(decompress_to_bitmap(g.c_str(), &gb, DECOMPRESS_DEPTH_8), ERR_OK);
  EXPECT_EQ(gb.BitsPerPixel, 8);
  EXPECT_EQ(gb.Palette[3 * 200], 200);
  std::vector<uint8_t> row(24);
  // The BitMap holds the picture bottom line first for a top-down file.
  ASSERT_EQ(bitmap_get_row(gb, row.data(), 15, 24), 24);
  EXPECT_LT(std::abs(row[5] - grey.row(0)[5]), 12);
  bitmap_free(gb);
}

// 4-bit BMP output reduces the picture to 16 colours that show it.
TEST_F(DecompressDriver, FourBitBmpShowsThePicture) {
  ScratchDir dir;
  Pixels img = synthetic(40, 30, 3);
  const std::string src = dir.write("in.jpg", bytes_of(jfif_file(img, true)));
  ASSERT_EQ(decompress_to_bmp(src.c_str(), dir.file("o4.bmp").c_str(), OUTPUT_BMP4), ERR_OK);
  const auto f = file_bytes(dir.file("o4.bmp"));
  ASSERT_GT(f.size(), 54u);
  EXPECT_EQ(f[28], 4);  // bits per pixel
  ASSERT_TRUE(peers::python("from PIL import Image\nImage.open('" + dir.file("o4.bmp") + "').convert('RGB').save('" +
                            dir.file("o4.ppm") + "')\n"));
  peers::Rgb back;
  ASSERT_TRUE(peers::read_pnm(dir.file("o4.ppm"), &back));
  Pixels got{static_cast<uint16_t>(back.width), static_cast<uint16_t>(back.height), 3, back.pixels};
  for (size_t i = 0; i + 2 < got.data.size(); i += 3) std::swap(got.data[i], got.data[i + 2]);
  // Sixteen colours chosen for the picture stay near it.
  EXPECT_LT(difference(got, img).mean, 30);
}

// Each sink through the driver: the TGA file, the row writers into BMP and
// TIFF, a 24-bit BitMap and the VGA output stage into an 8-bit BitMap. Esc
// after the first band stops the run half-way: the codec is aborted, the
// code is ERR_ABORTED, nothing is leaked and no file is left; a file sink's
// write that fails under a file-size limit costs no file either.
struct SinkRun {
  const char* name;
  bool file;  // a file sink, which a file-size limit fails
  bool palette;
  ErrorCode (*run)(const char* source, const char* target, BitMap* bm);
};
const SinkRun kSinkRuns[] = {
    {"TGA16 file", true, false,
     [](const char* s, const char* t, BitMap*) { return decompress_to_tga(s, t, OUTPUT_TGA16); }},
    {"TGA32 file", true, false,
     [](const char* s, const char* t, BitMap*) { return decompress_to_tga(s, t, OUTPUT_TGA32); }},
    {"BMP row writer", true, false,
     [](const char* s, const char* t, BitMap*) { return decompress_to_bmp(s, t, OUTPUT_BMP24); }},
    {"TIFF row writer", true, false,
     [](const char* s, const char* t, BitMap*) { return decompress_to_tif(s, t, OUTPUT_TIF24); }},
    {"BitMap", false, false,
     [](const char* s, const char*, BitMap* bm) { return decompress_to_bitmap(s, bm, DECOMPRESS_DEPTH_24); }},
    {"VGA output stage", false, true,
     [](const char* s, const char*, BitMap* bm) { return decompress_to_bitmap(s, bm, DECOMPRESS_DEPTH_8); }},
};

class RowSinks : public DecompressDriver {
 protected:
  void TearDown() override {
    codec_esc_abort = 0;
    DecompressDriver::TearDown();
  }
  // A picture of many bands, larger than the file-size limit in every output.
  std::string source(bool palette) {
    std::array<uint8_t, KORV_PALETTE_BYTES> map{};
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i / 3);
    Pixels img = synthetic(300, 120, 3);
    return sources_.write(palette ? "p.cmp" : "in.jpg",
                          bytes_of(palette ? korv_file(img, false, true, map.data()) : jfif_file(img, false)));
  }
  ScratchDir sources_;
};

TEST_F(RowSinks, AnAbortHalfWayLeavesNothing) {
  for (const SinkRun& sink : kSinkRuns) {
    SCOPED_TRACE(sink.name);
    const std::string src = source(sink.palette);
    ScratchDir out;
    const size_t live = platform::heap_live_count();
    codec_esc_abort = 1;
    platform::keyboard_set_script("\x1b");
    BitMap bm;
    EXPECT_EQ(sink.run(src.c_str(), out.file("o").c_str(), &bm), ERR_ABORTED);
    codec_esc_abort = 0;
    EXPECT_EQ(codec_active, CODEC_IDLE);
    EXPECT_EQ(bm.Flags & BMF_ALLOCATED, 0);
    EXPECT_EQ(platform::heap_live_count(), live);
    EXPECT_TRUE(failures::snapshot(out.path()).empty());
    // Without the key the same run goes to its end.
    EXPECT_EQ(sink.run(src.c_str(), out.file("o").c_str(), &bm), ERR_OK);
    bitmap_free(bm);
  }
}

TEST_F(RowSinks, AFileSinksFailedWriteCostsNoFile) {
  failures::RunDirs dirs;
  for (const SinkRun& sink : kSinkRuns) {
    if (!sink.file) continue;
    SCOPED_TRACE(sink.name);
    const std::string src = source(sink.palette);
    const auto dir = dirs.fresh();
    const std::string target = (dir / "OUT.IMG").string();
    const failures::ChildEnd end = failures::run_under(failures::Cause::kFileSizeLimit, dir, {}, [&] {
      return static_cast<int>(sink.run(src.c_str(), target.c_str(), nullptr));
    });
    ASSERT_TRUE(end.set_up);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.result, ERR_WRITE);
    EXPECT_EQ(failures::nothing_lost({}, end.after, false, "OUT.IMG", ""), "");
  }
}

// The driver's TGA header is the builder's, in the layout the files had
// before: type 2, the KORV origin, 0x20 for a top-down file.
TEST_F(RowSinks, TheTgaFileHeaderOfEachDepth) {
  ScratchDir dir;
  Pixels img = synthetic(261, 3, 3);
  const std::string src = dir.write("in.jpg", bytes_of(jfif_file(img, true)));
  const int16_t kinds[] = {OUTPUT_TGA16, OUTPUT_TGA24, OUTPUT_TGA32};
  const uint8_t bits[] = {16, 24, 32};
  for (size_t k = 0; k < 3; ++k) {
    ASSERT_EQ(decompress_to_tga(src.c_str(), dir.file("o.tga").c_str(), kinds[k]), ERR_OK);
    const auto f = file_bytes(dir.file("o.tga"));
    ASSERT_GE(f.size(), 18u);
    const std::vector<uint8_t> head(f.begin(), f.begin() + 18);
    const std::vector<uint8_t> literal = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 3, 0, bits[k], 0x20};
    EXPECT_EQ(head, literal) << bits[k];
    const TgaHeader built = tga_make_header({.width = 261, .height = 3, .bits = bits[k], .descriptor = 0x20});
    EXPECT_EQ(std::memcmp(head.data(), &built, 18), 0) << bits[k];
  }
}

}  // namespace

namespace {

// A 1 x 1 thumbnail after the JFIF block, counted by the APP0 length or not:
// both files decode to the same picture as the file without one.
TEST_F(DecompressDriver, ThumbnailsCountedOrNot) {
  ScratchDir dir;
  Pixels img = synthetic(40, 24, 3);
  const std::vector<uint8_t> plain = jfif_file(img, true);
  ASSERT_EQ(plain[3], 0xE0);
  ASSERT_EQ(plain[5], 16);
  const std::string p = dir.write("plain.jpg", bytes_of(plain));
  ASSERT_EQ(decompress_to_tga(p.c_str(), dir.file("plain.tga").c_str(), OUTPUT_TGA24), ERR_OK);
  const auto want = file_bytes(dir.file("plain.tga"));
  for (bool counted : {true, false}) {
    std::vector<uint8_t> f = plain;
    f[5] = counted ? 19 : 16;
    f[18] = f[19] = 1;
    const std::vector<uint8_t> thumb = {10, 20, 30};
    f.insert(f.begin() + 20, thumb.begin(), thumb.end());
    const std::string t = dir.write("thumb.jpg", bytes_of(f));
    ASSERT_EQ(decompress_to_tga(t.c_str(), dir.file("thumb.tga").c_str(), OUTPUT_TGA24), ERR_OK) << counted;
    EXPECT_EQ(file_bytes(dir.file("thumb.tga")), want) << counted;
  }
}

// Decoding with threads to spare gives the files and the codes of one
// thread: peer-made files of each sampling, with and without restart
// intervals, cut, damaged, and under every allocation that fails.
class DecodeThreads : public DecompressDriver {
 protected:
  void TearDown() override {
    unsetenv("IMGPC_THREADS");
    DecompressDriver::TearDown();
  }
  struct Result {
    int16_t rc;
    std::vector<uint8_t> tga;
    bool operator==(const Result&) const = default;
  };
  // A peer's JFIF file of a picture wide enough for many chunks of MCUs a band.
  ::testing::AssertionResult peer_file(const std::string& name, const std::string& options, std::string* jpg) {
    const std::string ppm = dir_.file("in.ppm");
    *jpg = dir_.file(name);
    if (peers::write_ppm(ppm, peers::test_picture(1003, 45)) &&
        peers::run("cjpeg -quality 90 " + options + " " + ppm + " > " + *jpg))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cjpeg " << options << " made no " << name;
  }
  Result decode(const std::string& src, const char* threads, uint64_t fail_at = 0) {
    setenv("IMGPC_THREADS", threads, 1);
    const std::string out = dir_.file("out.tga");
    std::filesystem::remove(out);
    if (fail_at != 0) platform::heap_fail_nth(fail_at);
    const int16_t rc = decompress_to_tga(src.c_str(), out.c_str(), OUTPUT_TGA24);
    platform::heap_reset();
    return {rc, std::filesystem::exists(out) ? file_bytes(out) : std::vector<uint8_t>{}};
  }
  ScratchDir dir_;
};

TEST_F(DecodeThreads, SameFilesAndCodesOnEveryThreadCount) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& [name, file, options] : {std::array<const char*, 3>{"1x1", "a.jpg", "-sample 1x1"},
                                            {"2x1", "b.jpg", "-sample 2x1"},
                                            {"2x2", "c.jpg", "-sample 2x2"},
                                            {"grey", "d.jpg", "-grayscale"},
                                            {"2x2, a restart every 5 MCUs", "e.jpg", "-sample 2x2 -restart 5B"},
                                            {"1x1, a restart every row", "f.jpg", "-sample 1x1 -restart 1"}}) {
    std::string path;
    ASSERT_TRUE(peer_file(file, options, &path));
    files.emplace_back(name, path);
  }
  // Our own containers: a KORV file, and a JTIF file of tiles, each tile a scan of its own.
  Pixels img = synthetic(1003, 45, 3);
  files.push_back({"KORV", dir_.write("g.cmp", bytes_of(korv_file(img, false, true)))});
  RunOptions tiles;
  tiles.container = CODEC_CONTAINER_JTIF;
  tiles.tile_width = 256;
  tiles.tile_height = 16;
  std::vector<uint8_t> jtif;
  ASSERT_EQ(compress_pixels(img, tiles, &jtif), 0);
  files.push_back({"JTIF tiles", dir_.write("h.tif", bytes_of(jtif))});
  std::vector<uint8_t> whole = file_bytes(files[2].second);
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
  files.push_back({"cut in its scan", dir_.write("cut.jpg", bytes_of(cut))});
  for (size_t i = whole.size() / 3; i < whole.size() / 3 + 40; ++i) whole[i] ^= 0x5A;
  files.push_back({"damaged scan", dir_.write("bad.jpg", bytes_of(whole))});
  for (const auto& [name, path] : files) {
    SCOPED_TRACE(name);
    const Result one = decode(path, "1");
    EXPECT_EQ(one.rc == ERR_OK, name.rfind("cut", 0) != 0) << one.rc;
    for (const char* threads : {"2", "3", "8"}) EXPECT_TRUE(decode(path, threads) == one) << threads << " threads";
  }
  EXPECT_GE(worker_pool().size(), 1u);  // the bands went to a worker
}

// A forked child has none of the parent's workers: it decodes on its own
// thread, to the same bytes, instead of waiting for one.
TEST_F(DecodeThreads, AForkedChildDecodesWithoutTheWorkers) {
  std::string src;
  ASSERT_TRUE(peer_file("a.jpg", "-sample 1x1", &src));
  const Result one = decode(src, "1");
  ASSERT_TRUE(decode(src, "8") == one);  // the workers are running now
  const pid_t child = fork();
  if (child == 0) _exit(decode(src, "8") == one && decode(src, "8") == one ? 0 : 1);
  int status = -1;
  for (int i = 0; i < 2000 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(10000);
  if (!WIFEXITED(status)) kill(child, SIGKILL);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(DecodeThreads, EveryFailedAllocationEndsAlike) {
  std::string src;
  ASSERT_TRUE(peer_file("a.jpg", "-sample 2x2", &src));
  int failed = 0;
  for (uint64_t n = 1; n <= 80; ++n) {
    SCOPED_TRACE(n);
    const Result one = decode(src, "1", n);
    EXPECT_TRUE(decode(src, "8", n) == one);
    failed += one.rc != ERR_OK;
  }
  EXPECT_GT(failed, 3);
}

}  // namespace
