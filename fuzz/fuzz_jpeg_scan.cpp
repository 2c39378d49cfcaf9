// Hostile entropy-coded scans and Huffman definitions through the
// decoder: table checks, derivation, bit reader, block decoding, restart
// handling, dequantisation and the inverse DCT.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/codec.h"

namespace {

// Holds the input left after the control bytes and table definitions. serve walks it through next,
// so both are set again on every run.
std::vector<uint8_t> scan;
std::vector<uint8_t> piece_buffer;
size_t next = 0;
uint16_t piece = 1;

// A negative position reads on from where the last piece ended; any other value moves there first.
// With piece at 5 and 12 bytes left, requests for 64 bytes get 5, 5, 2 and then 0. The pointer
// handed out is good only until the next call, which refills the same buffer.
CodecStatus serve(uint8_t** out, int32_t position, uint16_t* length, uint16_t* flag) {
  *flag = 0;
  if (position >= 0) next = static_cast<size_t>(position);
  const size_t left = next < scan.size() ? scan.size() - next : 0;
  const size_t n = std::min<size_t>({*length, piece, left});
  piece_buffer.assign(scan.begin() + static_cast<long>(next), scan.begin() + static_cast<long>(next + n));
  next += n;
  *out = piece_buffer.data();
  *length = static_cast<uint16_t>(n);
  return 0;
}

// A definition taken from the input when it is long enough, else the default.
const uint8_t* definition_from(const uint8_t*& data, size_t& size, std::vector<uint8_t>& store, const uint8_t* fallback,
                               size_t room) {
  // Too short for the sixteen counts: the default is used and no input is consumed.
  if (size < 16) return fallback;
  size_t symbols = 0;
  for (int i = 0; i < 16; ++i) symbols += data[i];
  // Counts that add up to 20 ask for 36 bytes; with only 30 left, the definition is cut to 30.
  const size_t length = std::min(16 + symbols, size);
  store.assign(room, 0);
  std::copy(data, data + std::min(length, room), store.begin());
  // The cursor passes the whole definition even when only room bytes of it were copied, so the
  // next reader starts after it.
  data += length;
  size -= length;
  return store.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  codec_reset();
  const uint8_t mode = data[0];
  // Between 1 and 97: a zero would make serve deliver nothing at all.
  piece = static_cast<uint16_t>(data[1] % 97 + 1);
  data += 2;
  size -= 2;
  std::vector<uint8_t> dc_store, ac_store;
  const bool own_tables = (mode & 8) != 0;
  // The DC definition is taken first; the AC definition and then the scan come from what it
  // leaves.
  const uint8_t* dc = own_tables ? definition_from(data, size, dc_store, annex_k3_luma_dc.data(), DC_TABLE_BYTES)
                                 : annex_k3_luma_dc.data();
  const uint8_t* ac = own_tables ? definition_from(data, size, ac_store, annex_k5_luma_ac.data(), AC_TABLE_BYTES)
                                 : annex_k5_luma_ac.data();
  std::array<uint8_t, 64> quant{};
  // The top four bits of mode pick a scale from 1 to 241 in steps of 16.
  if (codec_scale_quant_table(annex_k1_luma_quant.data(), static_cast<uint16_t>(1 + (mode >> 4) * 16), quant.data()) !=
      0)
    return 0;
  jpeg_scan.components = 3;
  jpeg_scan_params.quant = {quant.data(), quant.data(), quant.data(), nullptr};
  jpeg_scan_params.dc = {dc, dc, dc, nullptr};
  jpeg_scan_params.ac = {ac, ac, ac, nullptr};
  jpeg_scan_params.restart_interval = mode & 7;
  for (uint16_t kind : {TABLE_QUANT, TABLE_DC, TABLE_AC})
    if (jpeg_build_coding_tables(CODEC_MODE_DECOMPRESS, kind) != 0) {
      coding_tables_release();
      return 0;
    }
  scan.assign(data, data + size);
  next = 0;
  jpeg_params.read_fn = serve;
  jpeg_stream_start();
  jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
  if (huff_bitreader_start_scan() == 0) {
    const auto* q = static_cast<const QuantDecodeTable*>(jpeg_component_table(TABLE_QUANT, 0, CODEC_MODE_DECOMPRESS));
    const auto* d = static_cast<const uint16_t*>(jpeg_component_table(TABLE_DC, 0, CODEC_MODE_DECOMPRESS));
    const auto* a = static_cast<const uint16_t*>(jpeg_component_table(TABLE_AC, 0, CODEC_MODE_DECOMPRESS));
    for (int m = 0; m < 200; ++m) {
      // Asked before every single block, so each block stands for a whole MCU in the restart
      // count.
      if (huff_restart_before_mcu() != 0) break;
      JpegBlock& b = jpeg_mcu_blocks[m % JPEG_MCU_BLOCKS];
      // The fast decoder runs only without a restart interval and when huff_block_in_buffer
      // agrees; the checked one takes every other block.
      const bool fast = jpeg_scan_params.restart_interval == 0 && huff_block_in_buffer();
      if ((fast ? huff_decode_block_fast(b, &jpeg_dc_pred[0], d, a)
                : huff_decode_block_checked(b, &jpeg_dc_pred[0], d, a)) != 0)
        break;
      dct_dequantize_inverse(b, *q);
    }
  }
  coding_tables_release();
  return 0;
}
