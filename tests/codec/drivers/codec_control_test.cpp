// The control layer over whole runs: bands, windows, tiles, restarts and
// the run's state.
#include <gtest/gtest.h>

#include "core/file_io.h"
#include "platform/memory/heap_buffer.h"
#include "tests/codec/codec_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

namespace {

class CodecControl : public CodecFixture {};

TEST_F(CodecControl, JfifRoundTripInEveryLayout) {
  const std::pair<uint16_t, uint16_t> layouts[] = {{1, 1}, {2, 1}, {2, 2}, {4, 1}};
  for (auto [h, v] : layouts) {
    SCOPED_TRACE(h * 10 + v);
    // Neither side is a multiple of 8, so each layout also has to fill and trim partial MCUs at
    // the right and bottom edges.
    Pixels img = synthetic(77, 45, 3);
    RunOptions o;
    o.sampling_h = h;
    o.sampling_v = v;
    // A low Qfactor means fine quantising, which leaves the limit on the mean difference mainly to
    // the chroma layouts.
    o.qfactor = 2;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(compress_pixels(img, o, &bytes), 0);
    Pixels back;
    ASSERT_EQ(decompress_bytes(bytes, 3, o, &back), 0);
    const PixelDifference d = difference(img, back);
    EXPECT_LT(d.mean, 8.0);
  }
}

}  // namespace

namespace {

class CodecControlRuns : public CodecFixture {
 protected:
  // The image's bytes and their whole decode, for reference.
  static void reference(Pixels& img, std::vector<uint8_t>* bytes, Pixels* full) {
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(compress_pixels(img, RunOptions{}, bytes), 0);
    ASSERT_EQ(decompress_bytes(*bytes, 3, RunOptions{}, full), 0);
  }
  // A decompression run reading from memory into 3-byte pixels.
  static CodecParams memory_decode(uint32_t memory) {
    codec_driver.components = 3;
    CodecParams p;
    codec_default_params2(&p);
    p.read_fn = MemoryInput::read;
    p.memory = memory;
    set_pixel_layout(&p, 3);
    return p;
  }
};

// The plan changes with the memory a run may spend; the file must not.
TEST_F(CodecControlRuns, SameBytesUnderDifferentMemoryBudgets) {
  for (uint16_t container : {CODEC_CONTAINER_KORV, CODEC_CONTAINER_JFIF, CODEC_CONTAINER_JTIF}) {
    for (uint16_t bytes : std::initializer_list<uint16_t>{1, 3}) {
      SCOPED_TRACE(testing::Message() << "container " << container << " bytes " << bytes);
      Pixels img = synthetic(203, 61, bytes);
      RunOptions big, small;
      big.container = small.container = container;
      // 3000 bytes of working memory and a 300-byte output buffer force a different division into
      // strips and many more writes, neither of which may show in the file.
      small.memory = 3000;
      small.out_capacity = 300;
      std::vector<uint8_t> a, b;
      ASSERT_EQ(compress_pixels(img, big, &a), 0);
      ASSERT_EQ(compress_pixels(img, small, &b), 0);
      EXPECT_EQ(a, b);
      if (container == CODEC_CONTAINER_KORV) continue;  // its parameters come from the KORV header
      Pixels da, db;
      // Pieces of 97 bytes make header segments and scan data straddle reads.
      small.in_piece = 97;
      ASSERT_EQ(decompress_bytes(a, bytes, big, &da), 0);
      ASSERT_EQ(decompress_bytes(a, bytes, small, &db), 0);
      EXPECT_EQ(da.data, db.data);
    }
  }
}

TEST_F(CodecControlRuns, StateMachine) {
  BandRect r{};
  EXPECT_EQ(codec_abort(), ERR_NOT_ACTIVE);
  EXPECT_EQ(codec_compress_band(nullptr, &r), ERR_NOT_STARTED);
  // Unlike compressing, asking for a band with no run active is no error. It returns an empty
  // rectangle, x0 beyond x1, the same sign that ends a decoding loop.
  EXPECT_EQ(codec_decompress_band(nullptr, &r), 0);
  EXPECT_GT(r.x0, r.x1);
  CodecParams p;
  codec_default_params(&p);
  p.width = p.height = 16;
  p.memory = 1 << 16;
  // The missing callback is refused without starting a run, so the same parameters can be used
  // again once write_fn is set.
  EXPECT_EQ(codec_compress_start(&p), ERR_NO_CALLBACK);
  p.write_fn = MemoryOutput::write;
  codec_driver.components = 3;
  MemoryOutput::start(4096);
  ASSERT_EQ(codec_compress_start(&p), 0);
  // A second start is turned away while a run is active, and the abort below still finds that run.
  EXPECT_EQ(codec_compress_start(&p), ERR_ALREADY_STARTED);
  // The default set merges to two tables of each kind.
  EXPECT_EQ(coding_tables[TABLE_QUANT].count, 2);
  EXPECT_EQ(coding_tables[TABLE_DC].count, 2);
  EXPECT_EQ(coding_tables[TABLE_AC].count, 2);
  EXPECT_EQ(codec_abort(), 0);
  EXPECT_EQ(codec_active, CODEC_IDLE);
  // Ending a run takes two steps: the abort makes the codec idle, and after codec_finish the
  // coding tables are gone as well.
  codec_finish();
  EXPECT_EQ(coding_tables[TABLE_AC].count, 0);

  // After the last band the image is done, and compressing is over.
  Pixels img = synthetic(16, 16, 3);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(compress_pixels(img, RunOptions{}, &bytes), 0);
  EXPECT_EQ(codec_compress_band(nullptr, &r), ERR_NOT_STARTED);
}

// A band row must end within its 64 KB segment: 300-byte rows fit at offset
// 65236 of a block and not one byte further. Compressing stops; decompressing
// stays active and goes on with rows that fit.
TEST_F(CodecControlRuns, BandRowsMustEndWithinTheirSegment) {
  // The extra 300 bytes keep the rejected row inside the allocation, so the test itself never
  // touches memory beyond the block.
  platform::HeapBuffer block(0x10000 + 300);
  ASSERT_TRUE(block.ok());
  Pixels img = synthetic(100, 16, 3);
  // 65236 + 300 is exactly 65536, the last offset that fits. 0xFF00 is 65280, and a row there
  // would end 44 bytes past the boundary.
  for (auto [offset, expected] : {std::pair{65236u, 0}, std::pair{0xFF00u, int{ERR_BAND_ROW}}}) {
    SCOPED_TRACE(offset);
    codec_driver.components = 3;
    CodecParams p;
    codec_default_params(&p);
    p.width = 100;
    p.height = 16;
    p.memory = 1 << 20;
    p.write_fn = MemoryOutput::write;
    set_pixel_layout(&p, 3);
    MemoryOutput::start(4096);
    ASSERT_EQ(codec_compress_start(&p), 0);
    std::copy_n(img.row(0), 300, block.data() + offset);
    // Every row pointer names the same 300 bytes. The picture does not matter here, only where the
    // rows lie.
    std::vector<uint8_t*> rows(p.strip_height, block.data() + offset);
    BandRect next{};
    EXPECT_EQ(codec_compress_band(rows.data(), &next), expected);
    if (expected != 0) { EXPECT_EQ(codec_active, CODEC_IDLE); }
    static_cast<void>(codec_abort());  // the run may have ended already
    codec_finish();
  }

  std::vector<uint8_t> bytes;
  Pixels full;
  reference(img, &bytes, &full);
  CodecParams p = memory_decode(1 << 20);
  MemoryInput::start(bytes, 700);
  ASSERT_EQ(codec_decompress_start(&p), 0);
  // The strip height is known only after the start call, so the pointer list is built here.
  std::vector<uint8_t*> far_rows(p.strip_height, block.data() + 0xFF00);
  BandRect done{};
  EXPECT_EQ(codec_decompress_band(far_rows.data(), &done), ERR_BAND_ROW);
  EXPECT_EQ(codec_active, CODEC_DECOMPRESSING);
  // Rows are as wide as a strip, which can exceed the image's 100 pixels; only the first 300 bytes
  // of each are compared below.
  std::vector<std::vector<uint8_t>> strip(p.strip_height, std::vector<uint8_t>(size_t{p.strip_width} * 3));
  std::vector<uint8_t*> rows;
  for (auto& s : strip) rows.push_back(s.data());
  // The refused call must leave the run usable: the same run now decodes into rows that fit.
  ASSERT_EQ(codec_decompress_band(rows.data(), &done), 0);
  // An empty rectangle would mean the image had ended, and the loop below would have nothing valid
  // to compare.
  ASSERT_LE(done.x0, done.x1);
  for (uint32_t y = done.y0; y <= done.y1; ++y)
    EXPECT_TRUE(std::equal(strip[y - done.y0].begin(), strip[y - done.y0].begin() + 300, full.row(y))) << y;
  static_cast<void>(codec_abort());  // the run may have ended already
  codec_finish();
}

TEST_F(CodecControlRuns, WindowsDeliverTheirPartOfTheImage) {
  Pixels img = synthetic(90, 50, 3);
  std::vector<uint8_t> bytes;
  Pixels full;
  reference(img, &bytes, &full);
  CodecParams p = memory_decode(2000);  // several strips, some wholly outside the window
  // The corners are inclusive: columns 21 to 60 are 40 pixels. window_y1 is left at its default,
  // and the start call sets it to the last row, 49, which gives 17 rows from 33.
  p.window_x0 = 21;
  p.window_y0 = 33;
  p.window_x1 = 60;
  MemoryInput::start(bytes, 500);
  ASSERT_EQ(codec_decompress_start(&p), 0);
  EXPECT_EQ(p.window_y1, 49);
  std::vector<std::vector<uint8_t>> strip(p.strip_height, std::vector<uint8_t>(size_t{p.strip_width} * 3));
  std::vector<uint8_t*> rows;
  for (auto& s : strip) rows.push_back(s.data());
  int bands = 0;
  Pixels window{40, 17, 3, std::vector<uint8_t>(40 * 17 * 3)};
  // Rectangles are relative to the window, not the image, hence the limits 39 and 16. The
  // delivered pixels begin at the left of each strip row, so r.x0 shifts the destination only. An
  // empty rectangle ends the loop.
  for (BandRect r{};; ++bands) {
    ASSERT_EQ(codec_decompress_band(rows.data(), &r), 0);
    if (r.x0 > r.x1) break;
    ASSERT_LE(r.x1, 39);
    ASSERT_LE(r.y1, 16);
    for (uint32_t y = r.y0; y <= r.y1; ++y)
      std::copy_n(strip[y - r.y0].data(), (r.x1 - r.x0 + 1) * 3, window.row(y) + r.x0 * 3);
  }
  for (uint32_t y = 0; y < 17; ++y)
    for (uint32_t x = 0; x < 120; ++x) ASSERT_EQ(window.row(y)[x], full.row(y + 33)[21 * 3 + x]) << y << " " << x;
  EXPECT_GT(bands, 0);
  codec_finish();

  // A window that starts at 90 or at 50 lies one past the last column or row of the 90 x 50 image
  // and is refused at the start.
  for (auto [x0, y0] : {std::pair{90, 0}, std::pair{0, 50}}) {
    // The defaults are loaded again because the earlier start call changed p, including its
    // window.
    codec_default_params2(&p);
    p.read_fn = MemoryInput::read;
    p.memory = 1 << 16;
    p.window_x0 = static_cast<uint16_t>(x0);
    p.window_y0 = static_cast<uint16_t>(y0);
    MemoryInput::start(bytes, 500);
    EXPECT_EQ(codec_decompress_start(&p), ERR_BAD_WINDOW);
    codec_finish();
  }
}

// Restarts: markers in order after every interval but the last, across
// band calls; any interval decodes, in rows or in MCUs.
TEST_F(CodecControlRuns, RestartIntervals) {
  Pixels img = synthetic(80, 16, 3);  // 10 x 2 MCUs of 8 x 8
  RunOptions o;
  o.sampling_h = 1;
  o.restart = 4;
  std::vector<uint8_t> b;
  ASSERT_EQ(compress_pixels(img, o, &b), 0);
  std::vector<uint8_t> markers;
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] >= 0xD0 && b[i + 1] <= 0xD7) markers.push_back(b[i + 1]);
  // Twenty MCUs in intervals of 4 make five intervals, with four markers between them. None
  // follows the last interval.
  EXPECT_EQ(markers, (std::vector<uint8_t>{0xD0, 0xD1, 0xD2, 0xD3}));
  // At 2 x 1 sampling an MCU is 16 x 8, so the 77 x 41 image has 5 x 6 = 30 of them. Intervals 10
  // and 25 end with an MCU row, while 1, 3, 7 and 19 also end inside rows.
  for (uint16_t interval : std::initializer_list<uint16_t>{1, 3, 7, 10, 19, 25}) {
    SCOPED_TRACE(interval);
    Pixels wide = synthetic(77, 41, 3);
    o.restart = interval;
    o.sampling_h = 2;
    std::vector<uint8_t> bytes;
    ASSERT_EQ(compress_pixels(wide, o, &bytes), 0);
    Pixels back, plain;
    RunOptions in;
    // Little memory splits the decode into several bands, so an interval has to carry over from
    // one band call to the next.
    in.memory = 4000;
    ASSERT_EQ(decompress_bytes(bytes, 3, in, &back), 0);
    o.restart = 0;
    ASSERT_EQ(compress_pixels(wide, o, &bytes), 0);
    ASSERT_EQ(decompress_bytes(bytes, 3, in, &plain), 0);
    // Restarts change how the scan is coded but not the coefficients, so the pixels must match
    // exactly those of the file without them.
    EXPECT_EQ(back.data, plain.data);
  }
}

// Data that ends, or meets a marker, before the image is done fails the run.
TEST_F(CodecControlRuns, EarlyEndOfTheScanIsAFailure) {
  Pixels img = synthetic(64, 64, 3);
  RunOptions o;
  std::vector<uint8_t> b;
  ASSERT_EQ(compress_pixels(img, o, &b), 0);
  const std::vector<uint8_t> whole = b;
  b.resize(b.size() / 2);
  // The scan is cut in half but closed with a proper end marker, so the reader meets a marker too
  // soon.
  b.insert(b.end(), {0xFF, 0xD9});
  Pixels out;
  EXPECT_EQ(decompress_bytes(b, 3, o, &out), ERR_END_OF_DATA);
  // Without those two bytes the input simply stops, and the result must be the same code.
  b.resize(b.size() - 2);
  EXPECT_EQ(decompress_bytes(b, 3, o, &out), ERR_END_OF_DATA);
  // A restart marker where none is due.
  b = whole;
  // The file was written without a restart interval, so no RST0 is expected. The resize below
  // leaves 19 bytes behind the marker, so data does follow it.
  b.insert(b.begin() + static_cast<long>(b.size() / 2), {0xFF, 0xD0});
  b.resize(b.size() / 2 + 20);
  EXPECT_EQ(decompress_bytes(b, 3, o, &out), ERR_END_OF_DATA);
}

}  // namespace

namespace {

class CodecControlKorv : public CodecFixture {};

// The bare scan of KORV files: no markers at all; the reader supplies size,
// sampling and tables itself.
TEST_F(CodecControlKorv, BareScanRoundTrip) {
  Pixels img = synthetic(70, 35, 3);
  RunOptions o;
  o.container = CODEC_CONTAINER_KORV;
  o.sampling_v = 2;
  std::vector<uint8_t> bare;
  ASSERT_EQ(compress_pixels(img, o, &bare), 0);
  // Every 0xFF in the output must be followed by the stuffed zero of entropy-coded data. That
  // rules out a start or end marker too.
  for (size_t i = 0; i + 1 < bare.size(); ++i)
    if (bare[i] == 0xFF) { ASSERT_EQ(bare[i + 1], 0) << i; }
  codec_driver.components = 3;
  CodecParams p;
  codec_default_params2(&p);
  p.container = CODEC_CONTAINER_KORV;
  // A bare scan has no frame header to give the size, so the parameters must carry it. Sampling,
  // Qfactor and tables also have to match what the compressor used.
  p.width = 70;
  p.height = 35;
  p.sampling_v[0] = 2;
  p.qfactor = 25;
  // The parameters hold pointers into these arrays, so they are declared outside the loop and stay
  // in place until the run has finished.
  std::array<std::array<uint8_t, 64>, 3> q{};
  for (size_t c = 0; c < 3; ++c) {
    // 25 is the default Qfactor that compress_pixels used above. Any other value would scale the
    // coefficients wrongly.
    ASSERT_EQ(codec_scale_quant_table(component_sets[0].quant[c], 25, q[c].data()), 0);
    p.quant_tables[c] = q[c].data();
    p.dc_tables[c] = component_sets[0].dc[c];
    p.ac_tables[c] = component_sets[0].ac[c];
  }
  p.read_fn = MemoryInput::read;
  p.memory = 1 << 16;
  set_pixel_layout(&p, 3);
  MemoryInput::start(bare, 333);
  ASSERT_EQ(codec_decompress_start(&p), 0);
  Pixels back;
  ASSERT_EQ(decode_bands(p, 3, &back), 0);
  codec_finish();
  // The same scan inside a JFIF file decodes to the same pixels.
  o.container = CODEC_CONTAINER_JFIF;
  std::vector<uint8_t> jfif;
  ASSERT_EQ(compress_pixels(img, o, &jfif), 0);
  Pixels same;
  ASSERT_EQ(decompress_bytes(jfif, 3, o, &same), 0);
  EXPECT_EQ(back.data, same.data);
}

// APP1 and COM through the marker callback, after DRI and before DHT.
TEST_F(CodecControlKorv, MarkerCallbackAddsSegments) {
  // Static storage keeps the bytes valid after the callback has returned their address.
  static const uint8_t note[] = {'h', 'e', 'l', 'l', 'o'};
  struct Supplier {
    // The length counts its own two bytes, so the 5 bytes of text give 7. For other markers it is
    // 0, and no segment is expected.
    static CodecStatus fn(uint16_t marker, uint16_t* length, uint16_t* available, const uint8_t** data) {
      *length = marker == 0xFE ? 7 : 0;
      *available = sizeof note;
      *data = note;
      return 0;
    }
  };
  codec_driver.components = 1;
  CodecParams p;
  codec_default_params(&p);
  p.width = p.height = 8;
  // One unsampled component of 8 x 8 makes a single MCU, so one band call completes the image.
  p.sampling_h[0] = 1;
  p.memory = 1 << 16;
  set_pixel_layout(&p, 1);
  p.marker_fn = Supplier::fn;
  p.write_fn = MemoryOutput::write;
  MemoryOutput::start(2048);
  ASSERT_EQ(codec_compress_start(&p), 0);
  std::vector<uint8_t> row(8, 100);
  std::vector<uint8_t*> rows(8, row.data());
  BandRect r{};
  ASSERT_EQ(codec_compress_band(rows.data(), &r), 0);
  codec_finish();
  const auto s = segments(MemoryOutput::written);
  ASSERT_GE(s.size(), 5u);
  // Index 3 follows APP0, the signature comment and DQT. No restart interval is set, so no DRI
  // comes in between and DHT is next.
  EXPECT_EQ(s[3].marker, 0xFE);
  EXPECT_EQ(s[3].length, 7);
  EXPECT_EQ(MemoryOutput::written[s[3].data], 'h');
  EXPECT_EQ(s[4].marker, 0xC4);
}

}  // namespace

namespace {

class CodecControlFiles : public CodecFixture {};

// Through the drivers' file callbacks: the JTIF writer seeks back for its
// tile tables, and the reader drops only the final end marker.
TEST_F(CodecControlFiles, FilesWrittenAndReadThroughTheDriverCallbacks) {
  ScratchDir dir;
  for (uint16_t container : {CODEC_CONTAINER_JFIF, CODEC_CONTAINER_JTIF}) {
    SCOPED_TRACE(container);
    Pixels img = synthetic(150, 90, 3);
    RunOptions o;
    o.container = container;
    std::vector<uint8_t> in_memory;
    ASSERT_EQ(compress_pixels(img, o, &in_memory), 0);
    Pixels expected;
    ASSERT_EQ(decompress_bytes(in_memory, 3, o, &expected), 0);

    // Both containers use the same name; the create mode of the second pass replaces the first
    // file.
    const std::string path = dir.file("out.jpg");
    codec_reset();
    codec_driver.out_handle = static_cast<int16_t>(file_open(path, FILE_CREATE_WRITE, FILE_PERM_READ_WRITE));
    ASSERT_GT(codec_driver.out_handle, 0);
    // The buffer is far smaller than the memory for strips, so the file is written in several
    // pieces. It has to exist before the start call and outlive codec_finish.
    ASSERT_EQ(codec_alloc_io_buffer(1000), 0);
    codec_driver.components = 3;
    codec_driver.top_down = true;
    CodecParams p;
    codec_default_params(&p);
    p.width = img.width;
    p.height = img.height;
    p.container = container;
    p.memory = 5000;
    p.write_fn = codec_write_callback;
    set_pixel_layout(&p, 3);
    ASSERT_EQ(codec_compress_start(&p), 0);
    // The caller supplies the first rectangle, with inclusive corners cut to the image. Each band
    // call then overwrites it with the next one to deliver, and an empty one ends the loop.
    BandRect band = {0, 0, static_cast<uint16_t>(std::min(p.strip_width, p.width) - 1),
                     static_cast<uint16_t>(std::min(p.strip_height, p.height) - 1)};
    while (band.x0 <= band.x1) {
      std::vector<uint8_t*> rows;
      // Row pointers address the image directly, moved right by band.x0 pixels of 3 bytes, so
      // nothing is copied.
      for (uint32_t y = band.y0; y <= band.y1; ++y) rows.push_back(img.row(y) + band.x0 * 3);
      ASSERT_EQ(codec_compress_band(rows.data(), &band), 0);
    }
    codec_finish();
    codec_free_io_buffer();
    file_close(codec_driver.out_handle);
    // The file is compared after the run has finished and the handle is closed. Seeking back and
    // buffering must give the same bytes as the run in memory.
    EXPECT_EQ(file_bytes(path), in_memory);

    codec_reset();
    codec_driver.in_handle = static_cast<int16_t>(file_open(path, FILE_READ_ONLY, FILE_PERM_READ));
    // Reading uses a different buffer size from writing, so the pieces do not line up with those
    // the file was written in.
    ASSERT_EQ(codec_alloc_io_buffer(700), 0);
    codec_driver.components = 3;
    codec_default_params2(&p);
    p.container = container;
    p.read_fn = codec_read_callback;
    p.memory = 5000;
    set_pixel_layout(&p, 3);
    ASSERT_EQ(codec_decompress_start(&p), 0);
    Pixels back;
    ASSERT_EQ(decode_bands(p, 3, &back), 0);
    codec_finish();
    codec_free_io_buffer();
    file_close(codec_driver.in_handle);
    // Decoding through the file callback must match the decode from memory exactly, down to the
    // last strip.
    EXPECT_EQ(back.data, expected.data);
  }
}

}  // namespace
