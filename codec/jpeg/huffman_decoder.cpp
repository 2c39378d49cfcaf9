#include "codec/jpeg/huffman_decoder.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>

#include "codec/jpeg/coded_words.h"
#include "codec/jpeg/data_stream.h"
#include "core/errors.h"

namespace {

HuffBitReader& bits() { return jpeg_bits.reader; }

bool data_ended() { return bits().end_of_data != 0 && bits().cursor == bits().buffer_end; }

// Takes the source's next chunk as the buffer. An empty chunk ends the data.
CodecStatus next_buffer() {
  HuffBitReader& b = bits();
  uint8_t* chunk = nullptr;
  uint16_t length = 0;
  uint16_t operation = SOURCE_NEXT_CHUNK;
  const CodecStatus rc = jpeg_source_read(&chunk, -1, &length, &operation);
  if (rc != 0) return rc;
  b.end_of_data = operation;
  if (length == 0) {
    b.end_of_data = 1;
    b.cursor = b.buffer_end;
    return 0;
  }
  b.buffer_start = b.cursor = chunk;
  b.buffer_end = chunk + length;
  return 0;
}

// Steps the cursor over one byte, refilling at the buffer's end.
CodecStatus step() {
  HuffBitReader& b = bits();
  ++b.cursor;
  if (b.cursor != b.buffer_end || b.end_of_data != 0) return 0;
  return next_buffer();
}

// At a byte boundary: 0xFF 0x00 is a pending data byte, 0xFF xx a marker.
CodecStatus boundary() {
  HuffBitReader& b = bits();
  if (b.ff_pending != 0 || data_ended() || *b.cursor != 0xFF) return 0;
  CodecStatus rc = step();
  if (rc != 0 || data_ended()) return rc;
  if (*b.cursor != 0) {
    b.marker_hit = 1;
    return 0;
  }
  b.ff_pending = 1;
  return step();
}

bool stopped() { return bits().marker_hit != 0 || data_ended(); }

inline uint32_t shifted_in(uint32_t v, uint32_t n) { return n >= 32 ? 0 : v << n; }

// The current byte's value for taking bits: a pending stuffed 0xFF has no byte.
inline uint32_t current_byte(const HuffBitReader& b) { return b.ff_pending != 0 ? 0xFF : *b.cursor; }
inline uint32_t current_byte() { return current_byte(bits()); }

// Moves past the byte whose last bit was taken.
CodecStatus finish_byte() {
  HuffBitReader& b = bits();
  b.bits_left = 8;
  if (b.ff_pending != 0) {
    b.ff_pending = 0;
    return boundary();
  }
  const CodecStatus rc = step();
  if (rc != 0) return rc;
  return boundary();
}

inline uint16_t fast_byte(HuffBitReader& b) {
  if (b.ff_pending != 0) {
    b.ff_pending = 0;
    return 0xFF;
  }
  return *b.cursor++;
}

inline void fast_boundary(HuffBitReader& b) {
  if (b.ff_pending == 0 && *b.cursor == 0xFF) {
    b.ff_pending = 1;
    b.cursor += 2;
  }
}

// EXTEND of the standard: v of s bits is negative when its top bit is 0,
// and is then v - (2^s - 1); without a branch on the sign.
inline int16_t extend(uint32_t v, uint32_t s) {
  return static_cast<int16_t>(v - (((v >> (s - 1)) ^ 1) * ((1u << s) - 1)));
}

// The 0xFF bytes among the top n bytes of w, whose other bytes are 0.
inline uint32_t count_ff(uint64_t w, uint32_t n) {
  if (!coded_word_has_ff(w)) return 0;
  uint32_t count = 0;
  for (uint32_t i = 0; i < n; ++i) count += ((w >> (56 - 8 * i)) & 0xFF) == 0xFF ? 1 : 0;
  return count;
}

// With vector stores: a library fill of 128 bytes takes a slow string instruction.
inline void clear_block(JpegBlock& block) {
  const __m128i zero = _mm_setzero_si128();
  for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(&block[8 * i]), zero);
}

// Where a decoded block goes: the whole block, or its list of coefficients.
class BlockSink {
 public:
  explicit BlockSink(JpegBlock& block) : block_(block) {}
  void begin() { clear_block(block_); }
  void put(int k, int16_t v) { block_[k] = v; }
  void end() {}

 private:
  JpegBlock& block_;
};

static_assert(sizeof(SparseCoefficient) == 4 && offsetof(SparseCoefficient, value) == 2);

// The lists are read by another thread: non-temporal stores send their lines
// to memory instead of fetching each back from the reader's cache first,
// which where the two run far apart cost the decoder a third of its speed.
// The writer makes them visible with huff_lists_written().
class ListSink {
 public:
  explicit ListSink(SparseCoefficient*& out) : out_(out), head_(out), next_(out) {}
  void begin() { next_ = head_ + 1; }
  void put(int k, int16_t v) { store(next_++, static_cast<uint16_t>(k), static_cast<uint16_t>(v)); }
  void end() {
    store(head_, static_cast<uint16_t>(next_ - head_ - 1), 0);
    out_ = next_;
  }

 private:
  static void store(SparseCoefficient* at, uint16_t index, uint16_t value) {
    _mm_stream_si32(reinterpret_cast<int*>(at), static_cast<int>(uint32_t{value} << 16 | index));
  }
  SparseCoefficient*& out_;
  SparseCoefficient* head_;
  SparseCoefficient* next_;
};

inline uint16_t lookup(const HuffDecodeTable* table, uint32_t w, uint32_t lookahead) {
  const uint16_t e = table[w >> (16 - lookahead)];
  if ((e & HUFF_GROUP_FLAG) == 0) return e;
  const uint32_t low = 16 - lookahead;
  return table[(1u << lookahead) + (e & 0x7FFFu) * (1u << low) + (w & ((1u << low) - 1))];
}

// The value of s extra bits that follow a code of l bits at the window's top.
inline uint32_t extra_bits(const HuffBitReader& b, uint32_t l, uint32_t s) {
  const uint32_t t = l + s;
  return (b.window >> (32 - t)) & bit_masks[s];
}

inline void skip_fast(HuffBitReader& b, uint32_t count) {
  uint32_t n = count;
  b.window = shifted_in(b.window, n);
  if (n >= b.bits_left) {
    if (b.bits_left < 8) {
      n -= b.bits_left;
      b.window |= shifted_in(fast_byte(b) & bit_masks[b.bits_left], n);
      b.bits_left = 8;
    }
    fast_boundary(b);
    while (n >= 8) {
      n -= 8;
      b.window |= shifted_in(fast_byte(b), n);
      fast_boundary(b);
    }
  }
  if (n > 0) {
    b.bits_left = static_cast<uint16_t>(b.bits_left - n);
    b.window |= (current_byte(b) >> b.bits_left) & bit_masks[n];
  }
}

template <typename Sink>
CodecStatus decode_coefficients_checked(Sink& out, int16_t* dc_pred, const HuffDecodeTable* dc,
                                        const HuffDecodeTable* ac) {
  const HuffBitReader& b = bits();
  uint16_t e = lookup(dc, b.window >> 16, DC_LOOKAHEAD_BITS);
  uint32_t l = e >> 8, s = e & 0xFF;
  if (s != 0) *dc_pred = static_cast<int16_t>(*dc_pred + extend(extra_bits(b, l, s), s));
  out.put(0, *dc_pred);
  CodecStatus rc = huff_skip_bits_checked(static_cast<uint16_t>(l + s));
  for (int k = 1; k < 64 && rc == 0;) {
    e = lookup(ac, b.window >> 16, AC_LOOKAHEAD_BITS);
    l = e >> 8;
    const uint32_t rs = e & 0xFF, size = rs & 15;
    if (rs == 0) return huff_skip_bits_checked(static_cast<uint16_t>(l));
    if (size == 0) {
      k += 16;
      rc = huff_skip_bits_checked(static_cast<uint16_t>(l));
      continue;
    }
    const int16_t v = extend(extra_bits(b, l, size), size);
    k += static_cast<int>(rs >> 4);
    if (k > 63) return huff_skip_bits_checked(static_cast<uint16_t>(l + size));  // a run past the block ends it
    out.put(k++, v);
    rc = huff_skip_bits_checked(static_cast<uint16_t>(l + size));
  }
  return rc;
}

template <typename Sink>
CodecStatus decode_block_checked(Sink out, int16_t* dc_pred, const HuffDecodeTable* dc, const HuffDecodeTable* ac) {
  out.begin();
  const CodecStatus rc = decode_coefficients_checked(out, dc_pred, dc, ac);
  out.end();
  return rc;
}

// The fast decoder's own reader: the window's bits and the ones after them
// at the top of a 64-bit word, refilled by up to eight bytes at a time when
// none of them is 0xFF. Bytes are read as huff_skip_bits_fast reads them: a
// 0xFF is a data byte and the byte after it is passed over. It starts from
// the reader state and leaves it as huff_skip_bits_fast would have.
class FastReader {
 public:
  explicit FastReader(const HuffBitReader& b) : acc_(uint64_t{b.window} << 32), end_(b.buffer_end) {
    // The rest of the current byte follows the window.
    const uint32_t rest = b.bits_left;
    const uint32_t byte = b.ff_pending != 0 ? 0xFF : *b.cursor;
    next_ = b.ff_pending != 0 ? b.cursor : b.cursor + 1;
    acc_ |= uint64_t{byte & bit_masks[rest]} << (32 - rest);
    count_ = 32 + rest;
  }

  // At least 32 bits ahead afterwards, while the buffer lasts. Eight bytes
  // without a 0xFF go in whole: the bits of the last ones that do not fit
  // are the data that follows, so the bits past count_ are data or 0.
  void fill() {
    if (count_ >= 32) return;
    if (next_ + 8 <= end_) {
      const uint64_t word = coded_word_load(next_);
      if (!coded_word_has_ff(word)) {
        acc_ |= word >> count_;
        next_ += (63 - count_) / 8;
        count_ |= 56;
        return;
      }
    }
    while (count_ <= 56 && next_ < end_) {
      const uint8_t byte = *next_;
      next_ += byte == 0xFF ? 2 : 1;
      acc_ |= uint64_t{byte} << (56 - count_);
      count_ += 8;
    }
  }
  uint32_t peek16() const { return static_cast<uint32_t>(acc_ >> 48); }
  std::ptrdiff_t ahead() const { return end_ - next_; }
  // The s bits after the first l.
  uint32_t extra(uint32_t l, uint32_t s) const { return static_cast<uint32_t>((acc_ << l) >> (64 - s)); }
  void skip(uint32_t n) {
    acc_ <<= n;
    count_ -= n;
  }

  // The window is the next 32 bits; the reader stands at the bit after them,
  // in the byte (one from the word's bytes after bit 32, or the next one to
  // load) whose memory position follows from the bytes after it: a 0xFF took two.
  void leave(HuffBitReader& b) {
    fill();
    b.window = static_cast<uint32_t>(acc_ >> 32);
    const uint32_t beyond = count_ - 32, held = (beyond + 7) / 8;
    if (held == 0) {
      const bool ff = next_ < end_ && *next_ == 0xFF;
      b.ff_pending = ff ? 1 : 0;
      b.cursor = const_cast<uint8_t*>(next_ + (ff ? 2 : 0));
      b.bits_left = 8;
      return;
    }
    const uint64_t tail = acc_ << (count_ - 8 * held);  // from the byte holding bit 32 on
    const uint32_t stuffed = count_ff(tail & kCodedWordLeadingBytes[held], held);
    const bool ff = (tail >> 56) == 0xFF;
    b.ff_pending = ff ? 1 : 0;
    b.cursor = const_cast<uint8_t*>(next_ - held - stuffed + (ff ? 2 : 0));
    b.bits_left = static_cast<uint16_t>(beyond % 8 == 0 ? 8 : beyond % 8);
  }

 private:
  uint64_t acc_;
  uint32_t count_;  // bits of acc_ that hold data
  const uint8_t* next_;
  const uint8_t* end_;
};

template <typename Sink>
[[gnu::always_inline]] inline void decode_block_fast(FastReader& reader, Sink out, int16_t* dc_pred,
                                                     const HuffDecodeTable* dc, const HuffDecodeTable* ac) {
  // A copy of its own stays in registers: the byte loads could otherwise
  // read the caller's reader, which would have to be stored at each step.
  FastReader r = reader;
  out.begin();
  r.fill();
  uint16_t e = lookup(dc, r.peek16(), DC_LOOKAHEAD_BITS);
  uint32_t l = e >> 8, s = e & 0xFF;
  if (s != 0) *dc_pred = static_cast<int16_t>(*dc_pred + extend(r.extra(l, s), s));
  out.put(0, *dc_pred);
  r.skip(l + s);
  for (int k = 1; k < 64;) {
    r.fill();
    e = lookup(ac, r.peek16(), AC_LOOKAHEAD_BITS);
    l = e >> 8;
    const uint32_t rs = e & 0xFF, size = rs & 15;
    if (rs == 0) {
      r.skip(l);
      break;
    }
    if (size == 0) {
      k += 16;
      r.skip(l);
      continue;
    }
    const int16_t v = extend(r.extra(l, size), size);
    r.skip(l + size);
    k += static_cast<int>(rs >> 4);
    if (k > 63) break;  // a run past the block ends it
    out.put(k++, v);
  }
  out.end();
  reader = r;
}

// Blocks one after another through one reader, while it stays far enough
// from the buffer's end that the block-by-block choice would take the fast
// decoder too (the reader's position is at most 16 bytes behind its loads).
template <typename MakeSink>
uint32_t decode_blocks_fast(MakeSink sink_for, const HuffBlockCoding* coding, uint32_t count) {
  if (!huff_block_in_buffer()) return 0;
  FastReader r(bits());
  uint32_t n = 0;
  for (; n < count && r.ahead() > HUFF_MAX_CODED_BLOCK_BYTES + 16; ++n)
    decode_block_fast(r, sink_for(n), coding[n].dc_pred, coding[n].dc, coding[n].ac);
  r.leave(bits());
  return n;
}

template <typename Sink>
CodecStatus decode_one_block_fast(Sink out, int16_t* dc_pred, const HuffDecodeTable* dc, const HuffDecodeTable* ac) {
  FastReader r(bits());
  decode_block_fast(r, out, dc_pred, dc, ac);
  r.leave(bits());
  return 0;
}

}  // namespace

CodecStatus huff_bitreader_refill() {
  HuffBitReader& b = bits();
  b.end_of_data = 0;
  const CodecStatus rc = next_buffer();
  if (rc != 0) return rc;
  b.bits_left = 8;
  return 0;
}

CodecStatus huff_bitreader_restart() {
  HuffBitReader& b = bits();
  for (;;) {
    b.marker_hit = 0;
    b.ff_pending = 0;
    if (data_ended() || *b.cursor != 0xFF) break;
    CodecStatus rc = step();
    if (rc != 0) return rc;
    if (data_ended()) break;
    const uint8_t code = *b.cursor;
    rc = step();
    if (rc != 0) return rc;
    if (code == 0) {
      b.ff_pending = 1;
      break;
    }
  }
  b.bits_left = 8;
  b.window = 0;
  b.zero_bits = 0;
  return huff_skip_bits_checked(32);
}

namespace {

// Counts the zero bits that entered the window in place of data.
CodecStatus stopped_with(uint32_t unfilled, CodecStatus rc) {
  HuffBitReader& b = bits();
  b.zero_bits = static_cast<uint16_t>(std::min<uint32_t>(b.zero_bits + unfilled, 64));
  return rc;
}

}  // namespace

CodecStatus huff_skip_bits_checked(uint16_t count) {
  HuffBitReader& b = bits();
  uint32_t n = count;
  b.window = shifted_in(b.window, n);
  if (stopped()) return stopped_with(n, 0);
  if (n >= b.bits_left) {
    CodecStatus rc = 0;
    if (b.bits_left < 8) {
      n -= b.bits_left;
      b.window |= shifted_in(current_byte() & bit_masks[b.bits_left], n);
      rc = finish_byte();
    } else {
      rc = boundary();
    }
    if (rc != 0 || stopped()) return stopped_with(n, rc);
    while (n >= 8) {
      n -= 8;
      b.window |= shifted_in(current_byte(), n);
      rc = finish_byte();
      if (rc != 0 || stopped()) return stopped_with(n, rc);
    }
  }
  if (n > 0) {
    b.bits_left = static_cast<uint16_t>(b.bits_left - n);
    b.window |= (current_byte() >> b.bits_left) & bit_masks[n];
  }
  return 0;
}

void huff_skip_bits_fast(uint16_t count) { skip_fast(bits(), count); }

CodecStatus huff_read_stream_byte(uint16_t* out) {
  HuffBitReader& b = bits();
  if (b.cursor == b.buffer_end) {
    *out = 0;
    return 0;
  }
  *out = *b.cursor++;
  if (b.cursor == b.buffer_end) {
    if (b.end_of_data != 0) return 0;
    const CodecStatus rc = next_buffer();
    if (rc != 0) return rc;
    if (data_ended()) return 0;
  }
  b.bits_left = 8;
  return 0;
}

CodecStatus huff_decode_block_checked(JpegBlock& block, int16_t* dc_pred, const HuffDecodeTable* dc,
                                      const HuffDecodeTable* ac) {
  return decode_block_checked(BlockSink(block), dc_pred, dc, ac);
}

CodecStatus huff_decode_block_checked(SparseCoefficient*& out, int16_t* dc_pred, const HuffDecodeTable* dc,
                                      const HuffDecodeTable* ac) {
  return decode_block_checked(ListSink(out), dc_pred, dc, ac);
}

CodecStatus huff_decode_block_fast(JpegBlock& block, int16_t* dc_pred, const HuffDecodeTable* dc,
                                   const HuffDecodeTable* ac) {
  return decode_one_block_fast(BlockSink(block), dc_pred, dc, ac);
}

CodecStatus huff_decode_block_fast(SparseCoefficient*& out, int16_t* dc_pred, const HuffDecodeTable* dc,
                                   const HuffDecodeTable* ac) {
  return decode_one_block_fast(ListSink(out), dc_pred, dc, ac);
}

uint32_t huff_decode_blocks_fast(JpegBlock* blocks, const HuffBlockCoding* coding, uint32_t count) {
  return decode_blocks_fast([blocks](uint32_t n) { return BlockSink(blocks[n]); }, coding, count);
}

uint32_t huff_decode_blocks_fast(SparseCoefficient*& out, const HuffBlockCoding* coding, uint32_t count) {
  return decode_blocks_fast([&out](uint32_t) { return ListSink(out); }, coding, count);
}

void huff_lists_written() { _mm_sfence(); }

void sparse_to_block(const SparseCoefficient*& in, JpegBlock& block) {
  clear_block(block);
  const uint16_t n = in->index;
  const SparseCoefficient* c = in + 1;
  for (uint16_t i = 0; i < n; ++i) block[c[i].index & 63] = c[i].value;
  in = c + n;
}

// After a marker only the checked decoder knows to supply zero bits.
bool huff_block_in_buffer() {
  const HuffBitReader& b = bits();
  return b.marker_hit == 0 && b.buffer_end - b.cursor > HUFF_MAX_CODED_BLOCK_BYTES;
}

CodecStatus huff_bitreader_start_scan() {
  CodecStatus rc = huff_bitreader_refill();
  if (rc == 0) rc = huff_bitreader_restart();
  if (rc != 0) return rc;
  jpeg_reset_dc_predictors();
  jpeg_scan.restart_countdown = jpeg_scan_params.restart_interval;
  jpeg_scan.next_rst = 0;
  return 0;
}

CodecStatus huff_restart_before_mcu() {
  const uint16_t interval = jpeg_scan_params.restart_interval;
  if (interval == 0) return 0;
  if (jpeg_scan.restart_countdown == 0) {
    jpeg_scan.restart_countdown = interval;
    HuffBitReader& b = bits();
    // Corrupt data may leave bytes before the marker: they are passed over.
    while (b.marker_hit == 0 && !data_ended()) {
      const CodecStatus rc = huff_skip_bits_checked(32);
      if (rc != 0) return rc;
    }
    if (b.marker_hit != 0 && (*b.cursor & 0xF8) == 0xD0) {
      if (*b.cursor != 0xD0 + jpeg_scan.next_rst) return ERR_BAD_FORMAT;
      uint16_t code = 0;
      CodecStatus rc = huff_read_stream_byte(&code);
      if (rc == 0) rc = huff_bitreader_restart();
      if (rc != 0) return rc;
      jpeg_reset_dc_predictors();
      jpeg_scan.next_rst = static_cast<uint16_t>((jpeg_scan.next_rst + 1) % 8);
    }
  }
  --jpeg_scan.restart_countdown;
  return 0;
}
