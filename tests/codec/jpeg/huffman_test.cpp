#include <gtest/gtest.h>

#include <random>

#include "codec/jpeg/huffman_decoder.h"
#include "codec/jpeg/huffman_encoder.h"
#include "core/errors.h"
#include "tests/codec/codec_fixture.h"

namespace {

class Huffman : public CodecFixture {
 protected:
  void SetUp() override {
    CodecFixture::SetUp();
    jpeg_scan.components = 3;
    jpeg_scan_params.dc = component_sets[0].dc;
    jpeg_scan_params.ac = component_sets[0].ac;
    for (uint16_t mode : {CODEC_MODE_COMPRESS, CODEC_MODE_DECOMPRESS})
      for (uint16_t kind : {TABLE_DC, TABLE_AC}) ASSERT_EQ(jpeg_build_coding_tables(mode, kind), 0);
    dc_enc = static_cast<const HuffEncodeDc*>(jpeg_component_table(TABLE_DC, 0, CODEC_MODE_COMPRESS));
    ac_enc = static_cast<const HuffEncodeAc*>(jpeg_component_table(TABLE_AC, 0, CODEC_MODE_COMPRESS));
    dc_dec = static_cast<const uint16_t*>(jpeg_component_table(TABLE_DC, 0, CODEC_MODE_DECOMPRESS));
    ac_dec = static_cast<const uint16_t*>(jpeg_component_table(TABLE_AC, 0, CODEC_MODE_DECOMPRESS));
  }

  void start_writer(uint16_t capacity) {
    MemoryOutput::start(capacity);
    jpeg_params.write_fn = MemoryOutput::write;
    jpeg_stream_start();
    jpeg_bits.writer.stuff_ff = 1;
    ASSERT_EQ(huff_bitwriter_init(), 0);
  }
  // Flushes and hands the last buffer over, as the end of a run does.
  std::vector<uint8_t> finish_writer() {
    EXPECT_EQ(huff_bitwriter_flush(), 0);
    uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
    uint8_t* buffer = jpeg_stream.buffer;
    EXPECT_EQ(MemoryOutput::write(&buffer, -1, &used, 0), 0);
    return MemoryOutput::written;
  }
  std::vector<uint8_t> encode(const std::vector<JpegBlock>& blocks, uint16_t capacity, bool fast) {
    start_writer(capacity);
    int16_t pred = 0;
    for (const JpegBlock& b : blocks) {
      if (fast && huff_block_fits()) huff_encode_block_fast(b, &pred, *dc_enc, *ac_enc);
      else EXPECT_EQ(huff_encode_block_checked(b, &pred, *dc_enc, *ac_enc), 0);
    }
    return finish_writer();
  }
  void start_reader(std::vector<uint8_t> bytes, uint16_t piece) {
    MemoryInput::start(std::move(bytes), piece);
    jpeg_params.read_fn = MemoryInput::read;
    jpeg_stream_start();
    jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
    jpeg_stream.contiguous_run = 65535;
    ASSERT_EQ(huff_bitreader_start_scan(), 0);
  }
  std::vector<JpegBlock> decode(size_t count, bool fast) {
    std::vector<JpegBlock> out(count);
    int16_t pred = 0;
    for (JpegBlock& b : out) {
      if (fast && huff_block_in_buffer()) EXPECT_EQ(huff_decode_block_fast(b, &pred, dc_dec, ac_dec), 0);
      else EXPECT_EQ(huff_decode_block_checked(b, &pred, dc_dec, ac_dec), 0);
    }
    return out;
  }

  const HuffEncodeDc* dc_enc = nullptr;
  const HuffEncodeAc* ac_enc = nullptr;
  const uint16_t* dc_dec = nullptr;
  const uint16_t* ac_dec = nullptr;
};

std::vector<JpegBlock> random_blocks(size_t n, uint32_t seed, int spread) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> value(-spread, spread), zero(0, 3);
  std::vector<JpegBlock> blocks(n);
  for (JpegBlock& b : blocks)
    for (int k = 0; k < 64; ++k)
      b[k] = static_cast<int16_t>(k == 0 || zero(rng) == 0 ? value(rng) * (k == 0 ? 2 : 1) : 0);
  return blocks;
}

TEST_F(Huffman, BlockCodesOfTheSimpleCases) {
  JpegBlock zero{};
  EXPECT_EQ(encode({zero}, 64, false), (std::vector<uint8_t>{0b00101000}));  // DC 00, EOB 1010
  JpegBlock minus{}, plus{};
  minus[0] = -1;
  plus[0] = 1;
  EXPECT_EQ(encode({minus}, 64, false), (std::vector<uint8_t>{0b01001010}));  // 010 0, EOB
  EXPECT_EQ(encode({plus}, 64, false), (std::vector<uint8_t>{0b01011010}));
  JpegBlock last{};
  last[63] = 1;  // 62 zeros: three ZRL, run 14 size 1, no EOB
  std::vector<uint8_t> bytes = encode({last}, 64, false);
  start_reader(bytes, 64);
  EXPECT_EQ(decode(1, false)[0], last);
  JpegBlock twenty{};
  twenty[21] = -3;  // one ZRL, then symbol 0x42
  start_reader(encode({twenty}, 64, false), 64);
  EXPECT_EQ(decode(1, false)[0], twenty);
}

TEST_F(Huffman, StuffingFollowsDataBytesEvenAcrossWindows) {
  JpegBlock big{};
  big[0] = 1024;  // category 11: code 111111110, so the first byte is 0xFF
  const std::vector<uint8_t> wide = encode({big}, 64, false);
  ASSERT_GE(wide.size(), 2u);
  EXPECT_EQ(wide[0], 0xFF);
  EXPECT_EQ(wide[1], 0x00);
  // With one-byte windows every 0xFF ends a window: its 0x00 opens the next one.
  EXPECT_EQ(encode({big}, 1, false), wide);
  EXPECT_EQ(encode({big}, 2, false), wide);
}

TEST_F(Huffman, FastAndCheckedCodersWriteTheSameBytes) {
  const auto blocks = random_blocks(400, 3, 300);
  const std::vector<uint8_t> checked = encode(blocks, 7, false);
  EXPECT_EQ(encode(blocks, 4096, true), checked);
  EXPECT_EQ(encode(blocks, 500, true), checked);
  start_reader(checked, 13);
  EXPECT_EQ(decode(blocks.size(), false), blocks);
  start_reader(checked, 4096);
  EXPECT_EQ(decode(blocks.size(), true), blocks);
}

TEST_F(Huffman, MarkersPadWithOnesAndAreNotStuffed) {
  start_writer(64);
  *jpeg_bits.writer.cursor = 0xF8;
  jpeg_bits.writer.bits_left = 3;
  ASSERT_EQ(huff_write_marker(0xD5), 0);
  EXPECT_EQ(finish_writer(), (std::vector<uint8_t>{0xFF, 0x00, 0xFF, 0xD5}));
  start_writer(64);
  *jpeg_bits.writer.cursor = 0x40;
  jpeg_bits.writer.bits_left = 3;
  ASSERT_EQ(huff_write_marker(0xD0), 0);
  EXPECT_EQ(finish_writer(), (std::vector<uint8_t>{0x47, 0xFF, 0xD0}));
  // A flush hands a partial byte over with zero bits below the data.
  start_writer(64);
  *jpeg_bits.writer.cursor = 0xA0;
  jpeg_bits.writer.bits_left = 5;
  EXPECT_EQ(finish_writer(), (std::vector<uint8_t>{0xA0}));
  start_writer(64);
  EXPECT_EQ(finish_writer(), (std::vector<uint8_t>{}));
}

TEST_F(Huffman, ClampsKeepEveryCodeInTheTables) {
  JpegBlock wild{};
  wild[0] = 30000;  // far beyond category 11
  wild[1] = -5000;  // beyond size 10
  wild[2] = 2000;
  start_reader(encode({wild}, 64, false), 64);
  const JpegBlock back = decode(1, false)[0];
  EXPECT_EQ(back[0], 2047);
  EXPECT_EQ(back[1], -1023);
  EXPECT_EQ(back[2], 1023);
}

TEST_F(Huffman, ReaderStuffingAndMarkers) {
  start_reader({0xFF, 0x00, 0x12, 0x34, 0x56, 0x78}, 64);
  EXPECT_EQ(jpeg_bits.reader.window, 0xFF123456u);
  start_reader({0x12, 0xFF, 0xD9}, 64);
  EXPECT_EQ(jpeg_bits.reader.window, 0x12000000u);
  EXPECT_EQ(jpeg_bits.reader.marker_hit, 1);
  uint16_t code = 0;
  ASSERT_EQ(huff_read_stream_byte(&code), 0);
  EXPECT_EQ(code, 0xD9);
  // A restart marker followed straight by a stuffed 0xFF.
  start_reader({0xAB, 0xFF, 0xD3, 0xFF, 0x00, 0x81, 0x42, 0x24}, 3);
  EXPECT_EQ(jpeg_bits.reader.window >> 24, 0xABu);
  ASSERT_EQ(huff_skip_bits_checked(8), 0);
  EXPECT_EQ(jpeg_bits.reader.marker_hit, 1);
  ASSERT_EQ(huff_read_stream_byte(&code), 0);
  EXPECT_EQ(code, 0xD3);
  ASSERT_EQ(huff_bitreader_restart(), 0);
  EXPECT_EQ(jpeg_bits.reader.window, 0xFF814224u);
  // A segment of fewer than 4 bytes is data followed by zero bits.
  start_reader({0x9C, 0x5E}, 64);
  EXPECT_EQ(jpeg_bits.reader.window, 0x9C5E0000u);
  start_reader({}, 64);
  EXPECT_EQ(jpeg_bits.reader.window, 0u);
}

TEST_F(Huffman, DecodingSpecialSequences) {
  // DC 0 (00), ZRL (11111111001), EOB (1010): 16 zero positions, then the end.
  start_reader({0b00111111, 0b11001101, 0b00000000}, 64);
  JpegBlock b;
  b.fill(5);
  int16_t pred = 7;
  ASSERT_EQ(huff_decode_block_checked(b, &pred, dc_dec, ac_dec), 0);
  EXPECT_EQ(pred, 7);
  EXPECT_EQ(b[0], 7);
  for (int k = 1; k < 64; ++k) EXPECT_EQ(b[k], 0);
  // Corrupt data: 0xFF 0x00 bytes reach the unused 16-bit pattern and runs past
  // the block; decoding stays inside the block and moves on.
  std::vector<uint8_t> junk;
  for (int i = 0; i < 200; ++i) junk.insert(junk.end(), {0xFF, 0x00});
  start_reader(junk, 64);
  const auto blocks = decode(20, false);
  EXPECT_EQ(blocks.size(), 20u);
}

TEST_F(Huffman, RestartMarkersCountPerScanAndAreChecked) {
  jpeg_scan_params.restart_interval = 3;
  const auto blocks = random_blocks(10, 9, 40);
  std::vector<uint8_t> bytes;
  for (int scan = 0; scan < 2; ++scan) {
    start_writer(16);
    jpeg_reset_dc_predictors();  // as every scan start does
    for (size_t m = 0; m < blocks.size(); ++m) {
      ASSERT_EQ(huff_encode_block_checked(blocks[m], &jpeg_dc_pred[0], *dc_enc, *ac_enc), 0);
      ASSERT_EQ(huff_restart_after_mcu(m + 1 == blocks.size()), 0);
    }
    bytes = finish_writer();
  }
  std::vector<int> rst;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7) rst.push_back(bytes[i + 1] - 0xD0);
  EXPECT_EQ(rst, (std::vector<int>{0, 1, 2}));  // after MCUs 3, 6, 9; none after the last
  auto read_all = [&](std::vector<uint8_t> data) {
    start_reader(std::move(data), 5);
    std::vector<JpegBlock> out(blocks.size());
    for (JpegBlock& b : out) {
      const int16_t rc = huff_restart_before_mcu();
      if (rc != 0) return rc;
      EXPECT_EQ(huff_decode_block_checked(b, &jpeg_dc_pred[0], dc_dec, ac_dec), 0);
    }
    EXPECT_EQ(out, blocks);
    return int16_t{0};
  };
  EXPECT_EQ(read_all(bytes), 0);
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xD1) bytes[i + 1] = 0xD2;
  EXPECT_EQ(read_all(bytes), ERR_BAD_FORMAT);
}

}  // namespace

namespace {

// Whatever the bytes, decoding stays inside its tables, block and buffers.
TEST_F(Huffman, RandomBytesDecodeWithoutStrayAccess) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255), interval(0, 4), piece(1, 300);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<uint8_t> junk(static_cast<size_t>(piece(rng)) * 3);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(byte(rng) < 40 ? 0xFF : byte(rng));
    jpeg_scan_params.restart_interval = static_cast<uint16_t>(interval(rng));
    start_reader(junk, static_cast<uint16_t>(piece(rng)));
    JpegBlock b;
    for (int m = 0; m < 40; ++m) {
      if (huff_restart_before_mcu() != 0) break;
      const bool fast = jpeg_scan_params.restart_interval == 0 && huff_block_in_buffer();
      const int16_t rc = fast ? huff_decode_block_fast(b, &jpeg_dc_pred[0], dc_dec, ac_dec)
                              : huff_decode_block_checked(b, &jpeg_dc_pred[0], dc_dec, ac_dec);
      ASSERT_EQ(rc, 0);
    }
  }
}

}  // namespace

namespace {

// Without markers the fast and the checked decoders read any bytes alike.
TEST_F(Huffman, FastAndCheckedDecodersAgreeOnAnyStuffedData) {
  std::mt19937 rng(12);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> data;
  for (int i = 0; i < 20000; ++i) {
    const auto b = static_cast<uint8_t>(byte(rng) < 30 ? 0xFF : byte(rng));
    data.push_back(b);
    if (b == 0xFF) data.push_back(0);
  }
  start_reader(data, 4096);
  const auto checked = decode(300, false);
  start_reader(data, 4096);
  EXPECT_EQ(decode(300, true), checked);
}

}  // namespace

namespace {

// Blocks that reach the coders' edges: clamped values, every category and
// size, zero runs around the ZRL lengths, coefficient 63 set or not, and
// values whose extra bits are all 1s (so that many output bytes are 0xFF).
std::vector<JpegBlock> adversarial_blocks() {
  std::vector<JpegBlock> blocks;
  const int16_t extremes[] = {32767, -32768, 1023, -1023, 1024, -1024, 2047, -2048, 1, -1};
  for (int16_t v : extremes) {
    JpegBlock b;
    b.fill(v);
    blocks.push_back(b);
    for (int k = 1; k < 64; k += 2) b[k] = static_cast<int16_t>(-v);
    blocks.push_back(b);
  }
  for (int run : {14, 15, 16, 17, 31, 32, 33, 47, 48, 49, 61, 62}) {
    for (int tail : {0, 1}) {
      JpegBlock b{};
      b[0] = static_cast<int16_t>(run * 37);
      b[1 + run] = static_cast<int16_t>(run % 2 == 0 ? 5 : -600);
      if (tail != 0) b[63] = 1;
      blocks.push_back(b);
    }
  }
  for (int s = 1; s <= 11; ++s) {
    JpegBlock b{};
    b[0] = static_cast<int16_t>((1 << s) - 1);  // DC differences at each category's edges
    for (int k = 1; k < 64; ++k) b[k] = static_cast<int16_t>(s <= 10 ? (1 << s) - 1 : 1023);
    blocks.push_back(b);
    b[0] = static_cast<int16_t>(-(1 << (s - 1)));
    blocks.push_back(b);
  }
  JpegBlock zero{};
  blocks.push_back(zero);
  blocks.push_back(zero);
  return blocks;
}

class HuffmanFastPaths : public Huffman {
 protected:
  struct WriterState {
    std::ptrdiff_t offset;
    uint16_t bits_left;
    uint8_t partial;
    bool operator==(const WriterState&) const = default;
  };
  static WriterState writer_state() {
    const HuffBitWriter& w = jpeg_bits.writer;
    return {w.cursor - w.buffer_start, w.bits_left, *w.cursor};
  }
  // Codes the blocks from a current byte with free bits `bits_left` holding
  // `partial`: the bytes and the writer state after every block.
  std::pair<std::vector<uint8_t>, std::vector<WriterState>> code_all(const std::vector<JpegBlock>& blocks, bool fast,
                                                                     uint16_t bits_left, uint8_t partial) {
    start_writer(65535);
    *jpeg_bits.writer.cursor = static_cast<uint8_t>(partial & ~bit_masks[bits_left]);
    jpeg_bits.writer.bits_left = bits_left;
    std::vector<WriterState> states;
    int16_t pred[3] = {};
    for (size_t i = 0; i < blocks.size(); ++i) {
      const HuffEncodeDc& dc = i % 3 == 0 ? *dc_enc : *dc_chroma_enc;
      const HuffEncodeAc& ac = i % 3 == 0 ? *ac_enc : *ac_chroma_enc;
      if (fast && huff_block_fits()) huff_encode_block_fast(blocks[i], &pred[i % 3], dc, ac);
      else EXPECT_EQ(huff_encode_block_checked(blocks[i], &pred[i % 3], dc, ac), 0);
      states.push_back(writer_state());
    }
    return {finish_writer(), states};
  }

  struct ReaderState {
    std::ptrdiff_t offset;
    uint32_t window;
    uint16_t bits_left, ff_pending;
    bool operator==(const ReaderState&) const = default;
  };
  static ReaderState reader_state() {
    const HuffBitReader& r = jpeg_bits.reader;
    return {r.cursor - r.buffer_start, r.window, r.bits_left, r.ff_pending};
  }
  // Decodes `count` blocks, the first `checked_first` with the checked decoder
  // and the rest with the decoder chosen: the blocks and the reader state after each.
  std::pair<std::vector<JpegBlock>, std::vector<ReaderState>> decode_all(const std::vector<uint8_t>& data, size_t count,
                                                                         bool fast, size_t checked_first) {
    start_reader(data, 65535);
    std::vector<JpegBlock> out(count);
    std::vector<ReaderState> states;
    int16_t pred[3] = {};
    for (size_t i = 0; i < count; ++i) {
      const HuffDecodeTable* dc = i % 3 == 0 ? dc_dec : dc_chroma_dec;
      const HuffDecodeTable* ac = i % 3 == 0 ? ac_dec : ac_chroma_dec;
      if (fast && i >= checked_first && huff_block_in_buffer())
        EXPECT_EQ(huff_decode_block_fast(out[i], &pred[i % 3], dc, ac), 0);
      else EXPECT_EQ(huff_decode_block_checked(out[i], &pred[i % 3], dc, ac), 0);
      states.push_back(reader_state());
    }
    return {out, states};
  }

  // The same blocks decoded in runs of `run` by huff_decode_blocks_fast, each
  // run's rest block by block: the blocks, and the reader state after each
  // run, at the index of the run's last block.
  std::pair<std::vector<JpegBlock>, std::vector<std::pair<size_t, ReaderState>>> decode_in_runs(
      const std::vector<uint8_t>& data, size_t count, size_t run) {
    start_reader(data, 65535);
    std::vector<JpegBlock> out(count);
    std::vector<std::pair<size_t, ReaderState>> states;
    int16_t pred[3] = {};
    std::vector<HuffBlockCoding> coding(count);
    for (size_t i = 0; i < count; ++i)
      coding[i] = {&pred[i % 3], i % 3 == 0 ? dc_dec : dc_chroma_dec, i % 3 == 0 ? ac_dec : ac_chroma_dec};
    for (size_t first = 0; first < count; first += run) {
      const auto n = static_cast<uint32_t>(std::min(run, count - first));
      uint32_t done = huff_decode_blocks_fast(&out[first], &coding[first], n);
      for (; done < n; ++done) {
        const HuffBlockCoding& c = coding[first + done];
        JpegBlock& b = out[first + done];
        if (huff_block_in_buffer()) EXPECT_EQ(huff_decode_block_fast(b, c.dc_pred, c.dc, c.ac), 0);
        else EXPECT_EQ(huff_decode_block_checked(b, c.dc_pred, c.dc, c.ac), 0);
      }
      states.push_back({first + n - 1, reader_state()});
    }
    return {out, states};
  }
  // The same blocks decoded as lists, in runs of `run` as decode_in_runs
  // decodes them, or each by the checked decoder (run 0): the blocks
  // unpacked from the lists, and the reader state after each block or run.
  std::pair<std::vector<JpegBlock>, std::vector<std::pair<size_t, ReaderState>>> decode_as_lists(
      const std::vector<uint8_t>& data, size_t count, size_t run) {
    start_reader(data, 65535);
    std::vector<SparseCoefficient> lists(count * HUFF_SPARSE_BLOCK_ENTRIES);
    std::vector<std::pair<size_t, ReaderState>> states;
    int16_t pred[3] = {};
    std::vector<HuffBlockCoding> coding(count);
    for (size_t i = 0; i < count; ++i)
      coding[i] = {&pred[i % 3], i % 3 == 0 ? dc_dec : dc_chroma_dec, i % 3 == 0 ? ac_dec : ac_chroma_dec};
    SparseCoefficient* out = lists.data();
    const size_t step = run == 0 ? 1 : run;
    for (size_t first = 0; first < count; first += step) {
      const auto n = static_cast<uint32_t>(std::min(step, count - first));
      uint32_t done = run == 0 ? 0 : huff_decode_blocks_fast(out, &coding[first], n);
      for (; done < n; ++done) {
        const HuffBlockCoding& c = coding[first + done];
        if (run != 0 && huff_block_in_buffer()) EXPECT_EQ(huff_decode_block_fast(out, c.dc_pred, c.dc, c.ac), 0);
        else EXPECT_EQ(huff_decode_block_checked(out, c.dc_pred, c.dc, c.ac), 0);
      }
      states.push_back({first + n - 1, reader_state()});
    }
    std::vector<JpegBlock> blocks(count);
    const SparseCoefficient* in = lists.data();
    for (JpegBlock& b : blocks) {
      const SparseCoefficient* head = in;
      sparse_to_block(in, b);
      EXPECT_LE(in - head, static_cast<std::ptrdiff_t>(HUFF_SPARSE_BLOCK_ENTRIES));
    }
    EXPECT_EQ(in, out);
    return {blocks, states};
  }
  // Runs of every length, whole blocks or lists, give the blocks and states
  // of block-by-block decoding; the checked decoder's lists give its blocks.
  void expect_runs_decode_alike(const std::vector<uint8_t>& data, size_t count) {
    const auto single = decode_all(data, count, true, 0);
    for (size_t run : {1, 3, 48, 1000}) {
      const auto runs = decode_in_runs(data, count, run);
      ASSERT_EQ(runs.first, single.first) << run;
      for (const auto& [i, state] : runs.second) ASSERT_EQ(state, single.second[i]) << run << " " << i;
      const auto lists = decode_as_lists(data, count, run);
      ASSERT_EQ(lists.first, single.first) << "lists " << run;
      for (const auto& [i, state] : lists.second) ASSERT_EQ(state, single.second[i]) << "lists " << run << " " << i;
    }
    const auto checked = decode_all(data, count, false, 0);
    const auto checked_lists = decode_as_lists(data, count, 0);
    ASSERT_EQ(checked_lists.first, checked.first);
    for (const auto& [i, state] : checked_lists.second) ASSERT_EQ(state, checked.second[i]) << "checked lists " << i;
  }

  void SetUp() override {
    Huffman::SetUp();
    dc_chroma_enc = static_cast<const HuffEncodeDc*>(jpeg_component_table(TABLE_DC, 1, CODEC_MODE_COMPRESS));
    ac_chroma_enc = static_cast<const HuffEncodeAc*>(jpeg_component_table(TABLE_AC, 1, CODEC_MODE_COMPRESS));
    dc_chroma_dec = static_cast<const uint16_t*>(jpeg_component_table(TABLE_DC, 1, CODEC_MODE_DECOMPRESS));
    ac_chroma_dec = static_cast<const uint16_t*>(jpeg_component_table(TABLE_AC, 1, CODEC_MODE_DECOMPRESS));
  }
  const HuffEncodeDc* dc_chroma_enc = nullptr;
  const HuffEncodeAc* ac_chroma_enc = nullptr;
  const uint16_t* dc_chroma_dec = nullptr;
  const uint16_t* ac_chroma_dec = nullptr;
};

std::vector<JpegBlock> mixed_blocks(uint32_t seed) {
  std::vector<JpegBlock> blocks = random_blocks(600, seed, 1200);
  const auto small = random_blocks(600, seed + 1, 4);
  blocks.insert(blocks.end(), small.begin(), small.end());
  const auto edges = adversarial_blocks();
  for (size_t i = 0; i < edges.size(); ++i)
    blocks.insert(blocks.begin() + static_cast<long>(i * 17 % blocks.size()), edges[i]);
  return blocks;
}

// Byte for byte and state for state after every block, from every position
// in the current byte, with luminance and chrominance tables in turn.
TEST_F(HuffmanFastPaths, FastCoderEqualsTheCheckedOneAfterEveryBlock) {
  const auto blocks = mixed_blocks(21);
  for (bool vector : {true, false})
    for (uint16_t bits_left = 1; bits_left <= 8; ++bits_left) {
      SCOPED_TRACE(testing::Message() << "AVX2 " << vector << " bits left " << bits_left);
      const auto checked = code_all(blocks, false, bits_left, 0xA5);
      const bool was = huff_set_vector_coding(vector);
      const auto fast = code_all(blocks, true, bits_left, 0xA5);
      huff_set_vector_coding(was);
      ASSERT_EQ(fast.second, checked.second);
      ASSERT_EQ(fast.first, checked.first);
    }
  // The test data does reach the stuffing and the clamps.
  const auto bytes = code_all(blocks, false, 8, 0).first;
  size_t stuffed = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) stuffed += bytes[i] == 0xFF && bytes[i + 1] == 0 ? 1 : 0;
  EXPECT_GT(stuffed, 100u);
}

// Valid scans: the blocks come back, and the fast decoder leaves the reader
// as the checked one does after every block, whichever block it starts at.
TEST_F(HuffmanFastPaths, FastDecoderEqualsTheCheckedOneOnCodedBlocks) {
  const auto blocks = mixed_blocks(22);
  const auto bytes = code_all(blocks, false, 8, 0).first;
  const auto checked = decode_all(bytes, blocks.size(), false, 0);
  for (size_t first : {0, 1, 2, 5}) {
    const auto fast = decode_all(bytes, blocks.size(), true, first);
    ASSERT_EQ(fast.second, checked.second) << first;
    ASSERT_EQ(fast.first, checked.first) << first;
  }
  expect_runs_decode_alike(bytes, blocks.size());
}

// Any bytes: the fast decoder takes every 0xFF as data and passes over the
// byte after it, so it reads a stream as the checked decoder reads the same
// stream with each such byte made a stuffed 0x00.
TEST_F(HuffmanFastPaths, FastDecoderReadsAnyBytesAsTheCheckedOneReadsThemStuffed) {
  std::mt19937 rng(23);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int density : {0, 8, 40, 128, 255}) {
    SCOPED_TRACE(density);
    std::vector<uint8_t> raw(30000);
    for (uint8_t& b : raw) b = static_cast<uint8_t>(byte(rng) < density ? 0xFF : byte(rng));
    // The scan start fills the window with the checked reader, which stops at markers.
    std::fill_n(raw.begin(), 8, 0x5A);
    std::vector<uint8_t> stuffed = raw;
    for (size_t i = 0; i < stuffed.size(); ++i)
      if (stuffed[i] == 0xFF && i + 1 < stuffed.size()) stuffed[++i] = 0;
    const auto checked = decode_all(stuffed, 400, false, 0);
    const auto fast = decode_all(raw, 400, true, 0);
    // Every block went through the fast decoder.
    ASSERT_LT(fast.second.back().offset + HUFF_MAX_CODED_BLOCK_BYTES, static_cast<std::ptrdiff_t>(raw.size()));
    ASSERT_EQ(fast.second, checked.second);
    ASSERT_EQ(fast.first, checked.first);
    expect_runs_decode_alike(raw, 400);
    // Past the end, with a marker in the last bytes, which the checked decoder
    // near the end stops at and the fast one would take for data.
    std::vector<uint8_t> tail(raw.begin(), raw.begin() + 3000);
    tail[2900] = 0xFF;
    tail[2901] = 0xD9;
    expect_runs_decode_alike(tail, 400);
  }
}

}  // namespace
