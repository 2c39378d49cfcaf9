#include "codec/jpeg/scan_drivers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "codec/drivers/codec_driver_state.h"
#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/dct.h"
#include "codec/jpeg/decoder_output.h"
#include "codec/jpeg/encoder_input.h"
#include "codec/jpeg/huffman_decoder.h"
#include "codec/jpeg/huffman_encoder.h"
#include "codec/jpeg/screen_output.h"
#include "codec/jpeg/strip_planner.h"
#include "codec/jpeg/worker_pool.h"
#include "core/errors.h"

namespace {

using RowTable = std::array<uint8_t*, JPEG_BAND_ROWS>;

unsigned band_threads = 1;  // for the run, the calling thread included

// A one-component run is coded in 8 x 8 units whatever its factors say.
CodecStatus start_common(const JpegScanParams* params, uint16_t mode) {
  jpeg_scan_params = *params;
  JpegScanParams& s = jpeg_scan_params;
  uint16_t set = s.component_set;
  Words4 h = s.sampling_h, v = s.sampling_v;
  if (set == 1 || jpeg_coded_components() == 1) {
    if (set == 1) set = 0;
    h = v = {1, 1, 1, 0};
  }
  uint16_t limit = 0;
  CodecStatus rc = jpeg_lookup_layout(mode, s.color_model, s.channel_bits, s.channel_padding, set, h, v, &limit);
  if (rc != 0) return rc;
  if (limit == 0) return ERR_LAYOUT;
  for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC}) {
    rc = jpeg_build_coding_tables(mode, kind);
    if (rc != 0) return rc;
  }
  jpeg_scan.next_rst = 0;
  jpeg_scan.restart_countdown = s.restart_interval;
  band_threads = worker_threads_wanted();
  return 0;
}

// The coding tables of each component, looked up once a band: they cannot
// change while a band is coded.
struct ComponentTables {
  std::array<const void*, 3> quant, dc, ac;
};

ComponentTables component_tables(uint16_t components, uint16_t mode) {
  ComponentTables t{};
  for (uint16_t c = 0; c < components; ++c) {
    t.quant[c] = jpeg_component_table(TABLE_QUANT, c, mode);
    t.dc[c] = jpeg_component_table(TABLE_DC, c, mode);
    t.ac[c] = jpeg_component_table(TABLE_AC, c, mode);
  }
  return t;
}

void encode_blocks(uint16_t components, const ComponentTables& t) {
  int block = 0;
  for (uint16_t c = 0; c < components; ++c) {
    const auto& q = *static_cast<const QuantEncodeTable*>(t.quant[c]);
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) dct_forward_quantize(jpeg_mcu_blocks[block], q);
  }
}

CodecStatus code_blocks(uint16_t components, const ComponentTables& t) {
  int block = 0;
  for (uint16_t c = 0; c < components; ++c) {
    const auto& dc = *static_cast<const HuffEncodeDc*>(t.dc[c]);
    const auto& ac = *static_cast<const HuffEncodeAc*>(t.ac[c]);
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) {
      if (huff_block_fits()) {
        huff_encode_block_fast(jpeg_mcu_blocks[block], &jpeg_dc_pred[c], dc, ac);
        continue;
      }
      const CodecStatus rc = huff_encode_block_checked(jpeg_mcu_blocks[block], &jpeg_dc_pred[c], dc, ac);
      if (rc != 0) return rc;
    }
  }
  return 0;
}

// The pixels of one band unit being coded: MCU k starts k MCU widths into
// the rows, and only the first `width` pixels are the image's.
struct BandPixels {
  uint16_t width, rows, components;
  RowTable at;
  const ComponentTables* tables;
};

// Extracts MCU k into this thread's blocks, through the padded staging rows
// unless the MCU lies wholly inside the rows.
void extract_mcu(const BandPixels& b, uint32_t k) {
  const uint16_t W = jpeg_scan.mcu_width, H = jpeg_scan.mcu_height;
  const uint32_t first = k * W;
  const auto valid = static_cast<uint16_t>(first < b.width ? std::min<uint32_t>(W, b.width - first) : 0);
  RowTable rows{};
  if (valid != 0)
    for (uint16_t i = 0; i < b.rows; ++i) rows[i] = b.at[i] + size_t{k} * jpeg_scan.mcu_row_bytes;
  if (valid == W && b.rows == H) {
    ycc_extract_mcu(rows.data(), b.components);
  } else {
    ycc_load_band(rows.data(), valid, b.rows);
    ycc_extract_mcu(jpeg_band_row_ptrs.data(), b.components);
  }
}

CodecStatus code_mcu(const BandPixels& b, uint32_t k) {
  extract_mcu(b, k);
  encode_blocks(b.components, *b.tables);
  return code_blocks(b.components, *b.tables);
}

bool tables_present(uint16_t components, const ComponentTables& t) {
  for (uint16_t c = 0; c < components; ++c)
    if (t.quant[c] == nullptr || t.dc[c] == nullptr || t.ac[c] == nullptr) return false;
  return true;
}

// The coding of each block of an MCU, in order; returns the block count.
uint16_t block_codings(uint16_t components, const ComponentTables& t, HuffBlockCoding* out) {
  uint16_t n = 0;
  for (uint16_t c = 0; c < components; ++c)
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k)
      out[n++] = {&jpeg_dc_pred[c], static_cast<const HuffDecodeTable*>(t.dc[c]),
                  static_cast<const HuffDecodeTable*>(t.ac[c])};
  return n;
}

// Huffman-decodes the MCU's blocks into out: together through the fast
// decoder while the buffer allows, then one by one.
CodecStatus decode_mcu(const HuffBlockCoding* coding, uint16_t blocks, JpegBlock* out) {
  const bool checked_only = jpeg_scan_params.restart_interval != 0;
  uint32_t i = checked_only ? 0 : huff_decode_blocks_fast(out, coding, blocks);
  for (; i < blocks; ++i) {
    const HuffBlockCoding& c = coding[i];
    JpegBlock& b = out[i];
    const CodecStatus rc = checked_only || !huff_block_in_buffer() ? huff_decode_block_checked(b, c.dc_pred, c.dc, c.ac)
                                                               : huff_decode_block_fast(b, c.dc_pred, c.dc, c.ac);
    if (rc != 0) return rc;
  }
  return 0;
}

void inverse_blocks(uint16_t components, const ComponentTables& t) {
  int block = 0;
  for (uint16_t c = 0; c < components; ++c) {
    const auto& q = *static_cast<const QuantDecodeTable*>(t.quant[c]);
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k, ++block) dct_dequantize_inverse(jpeg_mcu_blocks[block], q);
  }
}

// Writes the decoded MCU k's part of the rectangle.
void write_mcu(uint16_t k, const BandUnitRect& r, uint8_t* const* row_ptrs, uint16_t components) {
  const uint16_t W = jpeg_scan.mcu_width, H = jpeg_scan.mcu_height, p = jpeg_scan.bytes_per_pixel;
  const uint32_t left = uint32_t{k} * W, right = left + W - 1;
  const uint32_t x0 = std::max<uint32_t>(left, r.x0), x1 = std::min<uint32_t>(r.x1, right);
  if (r.x0 > r.x1 || x0 > x1 || r.y0 > r.y1) return;
  const uint16_t rows = static_cast<uint16_t>(std::min<uint32_t>(r.y1 - r.y0 + 1u, JPEG_BAND_ROWS));
  RowTable out{};
  for (uint16_t i = 0; i < rows; ++i) out[i] = row_ptrs[i] + size_t{x0 - r.x0} * p;
  if (x0 == left && x1 == right && r.y0 == 0 && r.y1 == H - 1) {
    ycc_convert_mcu(out.data(), components);
    return;
  }
  ycc_convert_mcu(jpeg_band_row_ptrs.data(), components);
  const StripRect staged = {static_cast<uint16_t>(x0 - left), r.y0, static_cast<uint16_t>(x1 - left),
                            static_cast<uint16_t>(r.y0 + rows - 1)};
  ycc_copy_strip_to_lines(out.data(), staged);
}


// Band units on the worker threads ------------------------------------------
//
// The MCUs of a band unit go in chunks to the workers and the calling
// thread. Each chunk is coded apart into a buffer of its own, with the DC
// predictors taken from the quantised MCU before it, and spliced into the
// scan in order; a chunk whose predictors prove wrong, or whose buffer fills,
// is coded in the scan instead, so the bytes are those of one thread. The
// buffers come out of the memory the run's plan leaves spare, and a restart
// interval keeps a band on one thread.

constexpr uint32_t kChunkMcus = 16;
constexpr uint32_t kMaxRing = 64;

uint16_t mcu_blocks() {
  uint16_t n = 0;
  for (uint16_t c = 0; c < jpeg_coded_components(); ++c) n = static_cast<uint16_t>(n + jpeg_scan.blocks[c]);
  return n;
}

// Chunks in flight at once, or 0 when the band stays on the calling thread.
uint32_t ring_size(uint32_t chunks, uint32_t slot_bytes, unsigned workers) {
  if (workers == 0 || jpeg_scan_params.restart_interval != 0 || chunks < 2 || chunks > WorkerPool::kMaxTasks) return 0;
  const uint32_t ring = std::min({chunks, kMaxRing, 2 * workers + 2, jpeg_tiles.spare_memory / slot_bytes});
  return ring < 2 ? 0 : ring;
}

struct CodedChunk {
  uint32_t bits;
  uint32_t mcus;  // coded before the buffer filled
  std::array<int16_t, 3> first_pred, last_pred;
};

struct EncodeWork {
  const BandPixels* pixels;
  uint32_t across;
  std::array<int16_t, 3> band_pred;
  uint8_t* slots;
  uint32_t slot_bytes, ring, mcu_bytes;
  std::array<CodedChunk, kMaxRing> chunks;
  std::atomic<bool> abandoned{false};
};

// Each component's predictor after MCU k: the DC of its last block.
std::array<int16_t, 3> predictors_after(const BandPixels& b, uint32_t k) {
  extract_mcu(b, k);
  encode_blocks(b.components, *b.tables);
  std::array<int16_t, 3> pred{};
  int block = 0;
  for (uint16_t c = 0; c < b.components; ++c) {
    block += jpeg_scan.blocks[c];
    pred[c] = jpeg_mcu_blocks[block - 1][0];
  }
  return pred;
}

void code_chunk_apart(void* context, uint32_t chunk) {
  auto& w = *static_cast<EncodeWork*>(context);
  if (w.abandoned.load()) return;
  const BandPixels& b = *w.pixels;
  CodedChunk& out = w.chunks[chunk % w.ring];
  uint8_t* start = w.slots + size_t{chunk % w.ring} * w.slot_bytes;
  const uint32_t first = chunk * kChunkMcus, end = std::min(w.across, first + kChunkMcus);
  std::array<int16_t, 3> pred = first == 0 ? w.band_pred : predictors_after(b, first - 1);
  out.first_pred = pred;
  HuffBitString bits = {start, 8};
  *start = 0;
  uint32_t k = first;
  for (; k < end && start + w.slot_bytes - bits.cursor > w.mcu_bytes; ++k) {
    extract_mcu(b, k);
    encode_blocks(b.components, *b.tables);
    int block = 0;
    for (uint16_t c = 0; c < b.components; ++c) {
      const auto& dc = *static_cast<const HuffEncodeDc*>(b.tables->dc[c]);
      const auto& ac = *static_cast<const HuffEncodeAc*>(b.tables->ac[c]);
      for (uint16_t n = 0; n < jpeg_scan.blocks[c]; ++n, ++block)
        huff_encode_block_apart(bits, jpeg_mcu_blocks[block], &pred[c], dc, ac);
    }
  }
  out.mcus = k - first;
  out.last_pred = pred;
  out.bits = static_cast<uint32_t>(bits.cursor - start) * 8 + (8u - bits.bits_left);
}

bool predictors_are(const std::array<int16_t, 3>& pred, uint16_t components) {
  for (uint16_t c = 0; c < components; ++c)
    if (jpeg_dc_pred[c] != pred[c]) return false;
  return true;
}

// Splices chunk c into the scan, coding in the scan what it could not take.
CodecStatus splice_chunk(EncodeWork& w, uint32_t chunk) {
  const BandPixels& b = *w.pixels;
  const CodedChunk& coded = w.chunks[chunk % w.ring];
  uint32_t k = chunk * kChunkMcus;
  const uint32_t end = std::min(w.across, k + kChunkMcus);
  if (predictors_are(coded.first_pred, b.components)) {
    const CodecStatus rc = huff_append_bits(w.slots + size_t{chunk % w.ring} * w.slot_bytes, coded.bits);
    if (rc != 0) return rc;
    std::copy_n(coded.last_pred.begin(), b.components, jpeg_dc_pred.begin());
    k += coded.mcus;
  }
  for (; k < end; ++k)
    if (const CodecStatus rc = code_mcu(b, k); rc != 0) return rc;
  return 0;
}

// Nothing when the band unit is not for the workers (nothing is done then).
std::optional<CodecStatus> encode_band_on_workers(const BandPixels& b) {
  const uint32_t across = jpeg_scan_params.mcus_across, chunks = (across + kChunkMcus - 1) / kChunkMcus;
  const uint32_t mcu_bytes = uint32_t{mcu_blocks()} * HUFF_MAX_BLOCK_BYTES;
  // Room for twice the average a block of a fine photograph takes, and one MCU at its largest.
  const uint32_t slot_bytes = kChunkMcus * mcu_blocks() * 64 + mcu_bytes;
  const unsigned workers = band_threads - 1;
  const uint32_t ring = ring_size(chunks, slot_bytes, workers);
  if (ring == 0) return std::nullopt;
  WorkerPool& pool = worker_pool();
  pool.reserve(workers);
  auto* slots = static_cast<uint8_t*>(jpeg_alloc(ring * slot_bytes));
  if (slots == nullptr) return std::nullopt;
  EncodeWork w;
  w.pixels = &b;
  w.across = across;
  std::copy_n(jpeg_dc_pred.begin(), 3, w.band_pred.begin());
  w.slots = slots;
  w.slot_bytes = slot_bytes;
  w.ring = ring;
  w.mcu_bytes = mcu_bytes;
  pool.begin(chunks, code_chunk_apart, &w);
  pool.publish(ring);
  CodecStatus rc = 0;
  for (uint32_t c = 0; c < chunks && rc == 0; ++c) {
    pool.wait(c);
    rc = splice_chunk(w, c);
    pool.publish(c + 1 + ring);
  }
  if (rc != 0) w.abandoned.store(true);
  pool.end();
  jpeg_free(slots);
  return rc;
}

// A band unit being decoded: where its pixels go, and how its MCUs are coded.
struct BandDecoding {
  const BandUnitRect& rect;
  uint8_t* const* rows;
  uint16_t components, blocks;
  const ComponentTables& tables;
  const HuffBlockCoding* coding;
};

CodecStatus decode_next_mcu(const BandDecoding& d, JpegBlock* out) {
  CodecStatus rc = huff_restart_before_mcu();
  // No data bits are left: a marker or the end of the data came before the MCU.
  if (rc == 0 && jpeg_bits.zero_bits >= 32) rc = ERR_END_OF_DATA;
  if (rc == 0 && !tables_present(d.components, d.tables)) rc = ERR_BAD_FORMAT;
  if (rc == 0) rc = decode_mcu(d.coding, d.blocks, out);
  return rc;
}

// Decoding on the workers: the Huffman decoding cannot be split and stays
// on the calling thread, which decodes chunks of MCUs into a ring of
// coefficient buffers; the workers transform each chunk and write its
// columns of the rows, which no other chunk touches. A chunk holds what was
// decoded before a failure, so the rows are those of one thread.

// One worker keeps up: the transforms take about a third of the Huffman decoding's time.
constexpr unsigned kDecodeWorkers = 1;
constexpr uint32_t kDecodeRing = 8;

struct DecodeWork {
  const BandDecoding* band;
  JpegBlock* slots;
  uint32_t ring;
  std::array<uint32_t, WorkerPool::kMaxTasks> decoded{};  // MCUs of each chunk
};

JpegBlock* decode_slot(const DecodeWork& w, uint32_t chunk) {
  return w.slots + size_t{chunk % w.ring} * kChunkMcus * w.band->blocks;
}

void reconstruct_chunk(void* context, uint32_t chunk) {
  const auto& w = *static_cast<const DecodeWork*>(context);
  const BandDecoding& d = *w.band;
  const JpegBlock* slot = decode_slot(w, chunk);
  for (uint32_t i = 0; i < w.decoded[chunk]; ++i) {
    std::copy_n(slot + size_t{i} * d.blocks, d.blocks, jpeg_mcu_blocks.begin());
    inverse_blocks(d.components, d.tables);
    write_mcu(static_cast<uint16_t>(chunk * kChunkMcus + i), d.rect, d.rows, d.components);
  }
}

// The coefficient buffers, kept from band to band.
std::vector<JpegBlock>& decode_slots() {
  static std::vector<JpegBlock> slots;
  return slots;
}

// Nothing when the band unit stays on the calling thread (nothing is done then).
std::optional<CodecStatus> decode_band_on_workers(const BandDecoding& d) {
  const uint32_t across = jpeg_scan_params.mcus_across, chunks = (across + kChunkMcus - 1) / kChunkMcus;
  const unsigned workers = std::min(band_threads - 1, kDecodeWorkers);
  if (workers == 0 || chunks < 2 || chunks > WorkerPool::kMaxTasks) return std::nullopt;
  DecodeWork w;
  w.band = &d;
  w.ring = std::min(chunks, kDecodeRing);
  std::vector<JpegBlock>& slots = decode_slots();
  const size_t needed = size_t{w.ring} * kChunkMcus * d.blocks;
  if (slots.size() < needed) slots.resize(needed);
  w.slots = slots.data();
  WorkerPool& pool = worker_pool();
  pool.reserve(workers);
  pool.begin(chunks, reconstruct_chunk, &w);
  CodecStatus rc = 0;
  for (uint32_t c = 0; c < chunks && rc == 0; ++c) {
    if (c >= w.ring) pool.wait(c - w.ring);
    JpegBlock* slot = decode_slot(w, c);
    const uint32_t first = c * kChunkMcus, end = std::min(across, first + kChunkMcus);
    uint32_t k = first;
    for (; k < end; ++k, slot += d.blocks)
      if (rc = decode_next_mcu(d, slot); rc != 0) break;
    w.decoded[c] = k - first;
    pool.publish(c + 1);
  }
  // Chunks never reached decoded nothing and write nothing.
  pool.end();
  return rc;
}

}  // namespace

uint16_t jpeg_coded_components() {
  return jpeg_scan_params.component_set == 1 || codec_driver.components == 1 ? 1 : 3;
}

CodecStatus jpeg_encoder_start(const JpegScanParams* params) {
  const CodecStatus rc = start_common(params, CODEC_MODE_COMPRESS);
  if (rc == 0) jpeg_bits.stuff_ff = 1;
  return rc;
}

CodecStatus jpeg_encoder_start_scan() {
  const CodecStatus rc = huff_bitwriter_init();
  if (rc != 0) return rc;
  jpeg_reset_dc_predictors();
  jpeg_scan.calls_left = jpeg_scan_params.calls_per_tile;
  return 0;
}

CodecStatus jpeg_encode_band(uint16_t width, uint16_t rows, uint8_t* const* row_ptrs) {
  const uint16_t H = jpeg_scan.mcu_height, components = jpeg_coded_components();
  if (rows > H) return ERR_BAND_ROW;
  const ComponentTables tables = component_tables(components, CODEC_MODE_COMPRESS);
  BandPixels pixels{width, rows, components, {}, &tables};
  std::copy_n(row_ptrs, rows, pixels.at.begin());
  const uint16_t across = jpeg_scan_params.mcus_across;
  if (const std::optional<CodecStatus> rc = encode_band_on_workers(pixels); rc.has_value()) {
    if (*rc != 0) return *rc;
  } else {
    for (uint16_t k = 0; k < across; ++k) {
      CodecStatus mcu = code_mcu(pixels, k);
      if (mcu == 0) mcu = huff_restart_after_mcu(jpeg_scan.calls_left == 1 && k + 1 == across);
      if (mcu != 0) return mcu;
    }
  }
  if (--jpeg_scan.calls_left == 0) return huff_bitwriter_flush();
  return 0;
}

CodecStatus jpeg_decoder_start(const JpegScanParams* params) {
  if (codec_driver.target == CODEC_TARGET_SCREEN) screen_output_start();
  return start_common(params, CODEC_MODE_DECOMPRESS);
}

CodecStatus jpeg_decoder_start_scan() {
  const CodecStatus rc = huff_bitreader_start_scan();
  if (rc != 0) return rc;
  jpeg_scan.calls_left = jpeg_scan_params.calls_per_tile;
  if (jpeg_coded_components() == 1)
    for (JpegBlock& b : jpeg_mcu_blocks) b.fill(0);
  return 0;
}

CodecStatus jpeg_decode_band(const BandUnitRect& rect, uint8_t* const* row_ptrs) {
  const uint16_t components = jpeg_coded_components();
  const ComponentTables tables = component_tables(components, CODEC_MODE_DECOMPRESS);
  std::array<HuffBlockCoding, JPEG_MCU_BLOCKS> coding;
  const uint16_t blocks = block_codings(components, tables, coding.data());
  const BandDecoding band{rect, row_ptrs, components, blocks, tables, coding.data()};
  const bool screen = codec_driver.target == CODEC_TARGET_SCREEN;
  ScreenBand lines{};
  if (screen) {
    lines = screen_band_lines(rect);
    // Nothing more of a bottom-up image can be seen: the rest is not decoded.
    if (lines.off_screen) {
      --jpeg_scan.calls_left;
      return 0;
    }
  } else if (const std::optional<CodecStatus> rc = decode_band_on_workers(band); rc.has_value()) {
    if (*rc != 0) return *rc;
    --jpeg_scan.calls_left;
    return 0;
  }
  for (uint16_t k = 0; k < jpeg_scan_params.mcus_across; ++k) {
    if (const CodecStatus rc = decode_next_mcu(band, jpeg_mcu_blocks.data()); rc != 0) return rc;
    if (!screen) {
      inverse_blocks(components, tables);
      write_mcu(k, rect, row_ptrs, components);
      continue;
    }
    // An MCU that cannot be seen is not transformed.
    const ScreenColumns columns = screen_mcu_columns(lines, rect, k);
    if (columns.count == 0) continue;
    inverse_blocks(components, tables);
    ycc_convert_mcu(jpeg_band_row_ptrs.data(), components);
    screen_put_mcu(lines, columns);
  }
  --jpeg_scan.calls_left;
  return 0;
}
