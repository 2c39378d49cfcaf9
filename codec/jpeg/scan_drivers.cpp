#include "codec/jpeg/scan_drivers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "codec/jpeg/coding_tables.h"
#include "codec/jpeg/dct.h"
#include "codec/jpeg/decode_target.h"
#include "codec/jpeg/decode_ahead.h"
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
  scan_drivers_state.band_threads = worker_threads_wanted();
  return 0;
}

ComponentTables component_tables(uint16_t components, uint16_t mode) {
  ComponentTables t{};
  for (uint16_t c = 0; c < components; ++c) {
    t.quant[c] = jpeg_component_table(TABLE_QUANT, c, mode);
    t.dc[c] = jpeg_component_table(TABLE_DC, c, mode);
    t.ac[c] = jpeg_component_table(TABLE_AC, c, mode);
  }
  return t;
}

// Each block's quantiser table, in the MCU's block order; returns the block count.
template <typename Table>
uint16_t block_quant_tables(uint16_t components, const ComponentTables& t,
                            std::array<const Table*, JPEG_MCU_BLOCKS>& out) {
  uint16_t n = 0;
  for (uint16_t c = 0; c < components; ++c)
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k) out[n++] = static_cast<const Table*>(t.quant[c]);
  return n;
}

// The MCU's blocks, two at a time.
void encode_blocks(uint16_t components, const ComponentTables& t) {
  std::array<const QuantEncodeTable*, JPEG_MCU_BLOCKS> quant{};
  const uint16_t n = block_quant_tables(components, t, quant);
  uint16_t i = 0;
  for (; i + 1 < n; i += 2)
    dct_forward_quantize_pair(jpeg_mcu_blocks[i], *quant[i], jpeg_mcu_blocks[i + 1], *quant[i + 1]);
  if (i < n) dct_forward_quantize(jpeg_mcu_blocks[i], *quant[i]);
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

McuCoding mcu_coding(uint16_t components) {
  McuCoding m;
  m.components = components;
  m.tables = component_tables(components, CODEC_MODE_DECOMPRESS);
  block_quant_tables(components, m.tables, m.quant);
  for (uint16_t c = 0; c < components; ++c)
    for (uint16_t k = 0; k < jpeg_scan.blocks[c]; ++k)
      m.coding[m.blocks++] = {&jpeg_dc_pred[c], static_cast<const HuffDecodeTable*>(m.tables.dc[c]),
                              static_cast<const HuffDecodeTable*>(m.tables.ac[c])};
  return m;
}

// Where block i of an MCU goes: into an array of blocks, or as the next list.
JpegBlock& block_out(JpegBlock* out, uint16_t i) { return out[i]; }
SparseCoefficient*& block_out(SparseCoefficient*& out, uint16_t) { return out; }

// Huffman-decodes the MCU's blocks into out: together through the fast
// decoder while the buffer allows, then one by one.
template <typename Out>
CodecStatus decode_mcu(const McuCoding& m, Out& out) {
  const bool checked_only = jpeg_scan_params.restart_interval != 0;
  uint32_t i = checked_only ? 0 : huff_decode_blocks_fast(out, m.coding.data(), m.blocks);
  for (; i < m.blocks; ++i) {
    const HuffBlockCoding& c = m.coding[i];
    auto&& b = block_out(out, static_cast<uint16_t>(i));
    const CodecStatus rc = checked_only || !huff_block_in_buffer() ? huff_decode_block_checked(b, c.dc_pred, c.dc, c.ac)
                                                                   : huff_decode_block_fast(b, c.dc_pred, c.dc, c.ac);
    if (rc != 0) return rc;
  }
  return 0;
}

template <typename Out>
CodecStatus decode_next_mcu(const McuCoding& m, Out& out) {
  CodecStatus rc = huff_restart_before_mcu();
  // No data bits are left: a marker or the end of the data came before the MCU.
  if (rc == 0 && jpeg_bits.reader.zero_bits >= 32) rc = ERR_END_OF_DATA;
  if (rc == 0 && !tables_present(m.components, m.tables)) rc = ERR_BAD_FORMAT;
  if (rc == 0) rc = decode_mcu(m, out);
  return rc;
}

void inverse_blocks(const McuCoding& m) {
  for (uint16_t b = 0; b < m.blocks; ++b) dct_dequantize_inverse(jpeg_mcu_blocks[b], *m.quant[b]);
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

// Up to `wanted` workers; when the host starts fewer, the rest of the run
// asks for no more. The chunks and their splice do not depend on how many
// there are: the bytes stay those of one thread.
unsigned available_workers(unsigned wanted) {
  const unsigned workers = std::min(wanted, worker_pool().reserve(wanted));
  if (workers < wanted) scan_drivers_state.band_threads = workers + 1;
  return workers;
}

// Nothing when the band unit is not for the workers (nothing is done then).
std::optional<CodecStatus> encode_band_on_workers(const BandPixels& b) {
  const uint32_t across = jpeg_scan_params.mcus_across, chunks = (across + kChunkMcus - 1) / kChunkMcus;
  const uint32_t mcu_bytes = uint32_t{mcu_blocks()} * HUFF_MAX_BLOCK_BYTES;
  // Room for twice the average a block of a fine photograph takes, and one MCU at its largest.
  const uint32_t slot_bytes = kChunkMcus * mcu_blocks() * 64 + mcu_bytes;
  // No thread is started for a band that would not use it.
  if (ring_size(chunks, slot_bytes, scan_drivers_state.band_threads - 1) == 0) return std::nullopt;
  const uint32_t ring = ring_size(chunks, slot_bytes, available_workers(scan_drivers_state.band_threads - 1));
  if (ring == 0) return std::nullopt;
  WorkerPool& pool = worker_pool();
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

// MCUs are decoded a batch at a time, then transformed two blocks at a
// time (with AVX2 a pair costs little more than one block) and written.
constexpr uint16_t kBatchMcus = 16;
alignas(32) std::array<JpegBlock, kBatchMcus * JPEG_MCU_BLOCKS> batch_blocks;

// The output of MCU i of a batch: its first block, or the lists' next place.
JpegBlock* mcu_out(JpegBlock* base, uint16_t i, uint16_t blocks) { return base + size_t{i} * blocks; }
SparseCoefficient*& mcu_out(SparseCoefficient*& out, uint16_t, uint16_t) { return out; }

// The next `count` MCUs into out; *decoded counts those done before a
// failure. Without restart intervals, and while no marker or end is near,
// the fast decoder takes MCU after MCU through one reader (the checks made
// before each MCU cannot fail then), and the MCU it stops in is finished
// block by block as decode_mcu finishes one; the rest go one by one.
template <typename Out>
CodecStatus decode_mcus(const McuCoding& m, Out& out, uint16_t count, uint16_t* decoded) {
  *decoded = 0;
  if (jpeg_scan_params.restart_interval == 0 && huff_block_in_buffer() && jpeg_bits.reader.zero_bits < 32 &&
      tables_present(m.components, m.tables)) {
    std::array<HuffBlockCoding, kBatchMcus * JPEG_MCU_BLOCKS> coding;
    const uint32_t blocks = uint32_t{std::min<uint16_t>(count, kBatchMcus)} * m.blocks;
    for (uint32_t i = 0; i < blocks; ++i) coding[i] = m.coding[i % m.blocks];
    const uint32_t done = huff_decode_blocks_fast(out, coding.data(), blocks);
    *decoded = static_cast<uint16_t>(done / m.blocks);
    if (done % m.blocks != 0) {
      for (uint32_t i = done; i < (uint32_t{*decoded} + 1) * m.blocks; ++i) {
        const HuffBlockCoding& c = coding[i];
        auto&& b = block_out(out, static_cast<uint16_t>(i));
        const CodecStatus rc = huff_block_in_buffer() ? huff_decode_block_fast(b, c.dc_pred, c.dc, c.ac)
                                                      : huff_decode_block_checked(b, c.dc_pred, c.dc, c.ac);
        if (rc != 0) return rc;
      }
      ++*decoded;
    }
  }
  for (; *decoded < count; ++*decoded) {
    auto&& o = mcu_out(out, *decoded, m.blocks);
    if (const CodecStatus rc = decode_next_mcu(m, o); rc != 0) return rc;
  }
  return 0;
}

// Decoding ahead: with threads to spare, a worker Huffman-decodes the rest
// of the scan while the calling thread transforms and writes out each MCU.
// The scan's coding is kept for it in the run's record, as the band calls
// come and go.

DecodeAhead& decode_ahead() {
  // The pool, made first, is destroyed after the run has stopped.
  static DecodeAhead ahead(worker_pool());
  return ahead;
}

CodecStatus decode_ahead_mcus(const void* context, SparseCoefficient*& out, uint16_t count, uint16_t* decoded) {
  return decode_mcus(*static_cast<const McuCoding*>(context), out, count, decoded);
}

// At a scan's band call with another to come, the rest of the scan.
void start_decoding_ahead(const McuCoding& m) {
  DecodeAhead& ahead = decode_ahead();
  if (ahead.active() || scan_drivers_state.band_threads < 2 || jpeg_scan.calls_left < 2) return;
  scan_drivers_state.ahead_coding = m;
  ahead.start(uint32_t{jpeg_scan.calls_left} * jpeg_scan_params.mcus_across, m.blocks, decode_ahead_mcus,
              &scan_drivers_state.ahead_coding);
  // Without a worker, or memory for its lists, the rest of the run stays on
  // this thread: the next scans would fare alike.
  if (!ahead.active()) scan_drivers_state.band_threads = 1;
}

// The next `count` MCUs into the batch, from the run ahead while it lasts:
// how many came before a failure, and the failure.
CodecStatus decode_batch(const McuCoding& m, uint16_t count, uint16_t* decoded) {
  DecodeAhead& ahead = decode_ahead();
  JpegBlock* out = batch_blocks.data();
  if (!ahead.active()) return decode_mcus(m, out, count, decoded);
  for (*decoded = 0; *decoded < count; ++*decoded)
    if (const CodecStatus rc = ahead.take(mcu_out(out, *decoded, m.blocks)); rc != 0) return rc;
  return 0;
}

void inverse_batch(const McuCoding& m, uint16_t mcus) {
  const auto quant = [&m](uint32_t i) -> const QuantDecodeTable& { return *m.quant[i % m.blocks]; };
  const uint32_t n = uint32_t{mcus} * m.blocks;
  uint32_t i = 0;
  for (; i + 1 < n; i += 2) dct_dequantize_inverse_pair(batch_blocks[i], quant(i), batch_blocks[i + 1], quant(i + 1));
  if (i < n) dct_dequantize_inverse(batch_blocks[i], quant(i));
}

// The band's MCUs, a batch at a time; those before a failure are written.
CodecStatus decode_band_to_rows(const BandUnitRect& rect, uint8_t* const* rows, const McuCoding& m) {
  const uint16_t across = jpeg_scan_params.mcus_across;
  for (uint16_t first = 0; first < across; first = static_cast<uint16_t>(first + kBatchMcus)) {
    const auto count = static_cast<uint16_t>(std::min<uint32_t>(kBatchMcus, across - first));
    uint16_t decoded = 0;
    const CodecStatus rc = decode_batch(m, count, &decoded);
    inverse_batch(m, decoded);
    for (uint16_t i = 0; i < decoded; ++i) {
      std::copy_n(&batch_blocks[size_t{i} * m.blocks], m.blocks, jpeg_mcu_blocks.begin());
      write_mcu(static_cast<uint16_t>(first + i), rect, rows, m.components);
    }
    if (rc != 0) return rc;
  }
  return 0;
}

}  // namespace

uint16_t jpeg_coded_components() {
  return jpeg_scan_params.component_set == 1 || jpeg_scan_params.image_components == 1 ? 1 : 3;
}

CodecStatus jpeg_encoder_start(const JpegScanParams* params) {
  const CodecStatus rc = start_common(params, CODEC_MODE_COMPRESS);
  if (rc == 0) jpeg_bits.writer.stuff_ff = 1;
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
  jpeg_decoder_stop_ahead();
  decode_target = DecodeTarget{};
  return start_common(params, CODEC_MODE_DECOMPRESS);
}

void jpeg_decoder_set_target(const DecodeTarget& target) {
  decode_target = target;
  if (target.to_screen) screen_output_start();
}

CodecStatus jpeg_decoder_start_scan() {
  jpeg_decoder_stop_ahead();
  const CodecStatus rc = huff_bitreader_start_scan();
  if (rc != 0) return rc;
  jpeg_scan.calls_left = jpeg_scan_params.calls_per_tile;
  if (jpeg_coded_components() == 1)
    for (JpegBlock& b : jpeg_mcu_blocks) b.fill(0);
  return 0;
}

CodecStatus jpeg_decode_band(const BandUnitRect& rect, uint8_t* const* row_ptrs) {
  const uint16_t components = jpeg_coded_components();
  const McuCoding coding = mcu_coding(components);
  const bool screen = decode_target.to_screen;
  ScreenBand lines{};
  if (screen) {
    lines = screen_band_lines(rect);
    // Nothing more of a bottom-up image can be seen: the rest is not decoded.
    if (lines.off_screen) {
      --jpeg_scan.calls_left;
      return 0;
    }
  } else {
    start_decoding_ahead(coding);
    const CodecStatus rc = decode_band_to_rows(rect, row_ptrs, coding);
    if (rc == 0) --jpeg_scan.calls_left;
    return rc;
  }
  for (uint16_t k = 0; k < jpeg_scan_params.mcus_across; ++k) {
    JpegBlock* out = jpeg_mcu_blocks.data();
    if (const CodecStatus rc = decode_next_mcu(coding, out); rc != 0) return rc;
    // An MCU that cannot be seen is not transformed.
    const ScreenColumns columns = screen_mcu_columns(lines, rect, k);
    if (columns.count == 0) continue;
    inverse_blocks(coding);
    ycc_convert_mcu(jpeg_band_row_ptrs.data(), components);
    screen_put_mcu(lines, columns);
  }
  --jpeg_scan.calls_left;
  return 0;
}

void jpeg_decoder_stop_ahead() { decode_ahead().stop(); }
