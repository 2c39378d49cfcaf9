/*
 * Packs and unpacks bilevel rows as fax run-length codes. Decoding looks up the next 13 bits in
 * the table of the current colour, adds up the run and paints black through a program-wide cursor.
 * Encoding measures runs with tables of leading zeros or ones and collects the code bits, highest
 * first, until a byte is full. Rows are coded by themselves or against a reference row. An encoder
 * must be initialised first and flushed last, since bits short of a byte wait in it.
 */
#include "formats/tiff/fax_codec.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "formats/tiff/fax_tables.h"
#include "platform/memory/heap.h"

// Shared by fax_decode_line and fax_fill_black_run: the run to paint, the bit in the current
// output byte counted from the highest, and that byte. They allow one line decode at a time.
uint16_t fax_line_run = 0;
uint16_t fax_line_bit = 0;
uint8_t* fax_line_out = nullptr;

namespace {

constexpr int kIndexBits = 13;
constexpr size_t kTableSize = size_t{1} << kIndexBits;
constexpr uint8_t kNoCode = 0xFF;

// The 13 bits from bit position pos of the input; bits past the end read as 0.
uint32_t window_at(const uint8_t* in, uint64_t total_bits, uint64_t pos) {
  uint32_t w = 0;
  for (int i = 0; i < kIndexBits; ++i, ++pos) {
    uint32_t bit = pos < total_bits ? (in[pos >> 3] >> (7 - (pos & 7))) & 1 : 0;
    w = w << 1 | bit;
  }
  return w;
}

int pixel(const uint8_t* row, uint32_t pos) { return (row[pos >> 3] >> (7 - (pos & 7))) & 1; }

uint16_t low_mask(int k) { return static_cast<uint16_t>((1u << k) - 1); }

void store_byte(FaxEncoder* e) {
  e->output.push_back(static_cast<uint8_t>(e->bit_acc));
  e->bit_acc = 0;
  e->free_bits = 8;
}

const FaxCodeSet& codes_for(int bit, uint16_t white_bit) {
  bool white = (bit != 0) == (white_bit != 0);
  return white ? fax_white_codes : fax_black_codes;
}

}  // namespace

// Gives each code the block of slots whose leading bits equal it, so one lookup finds a code of
// any length up to index_bits. With 13 index bits, a 4-bit code of value 7 leaves 9 spare bits and
// fills the 512 slots from 3584.
int fax_build_decode_table(int code_count, const uint8_t* values, const uint8_t* lengths, int index_bits,
                           uint8_t* table) {
  std::memset(table, kNoCode, size_t{1} << index_bits);
  for (int i = 0; i < code_count; ++i) {
    int spare = index_bits - lengths[i];
    std::memset(table + (size_t{values[i]} << spare), i, size_t{1} << spare);
  }
  return 1;
}

ErrorCode fax_decoder_init(FaxDecoder* d) {
  d->white_lengths = fax_white_codes.lengths.data();
  d->black_lengths = fax_black_codes.lengths.data();
  d->white_table = static_cast<uint8_t*>(platform::heap_alloc(kTableSize));
  d->black_table = static_cast<uint8_t*>(platform::heap_alloc(kTableSize));
  if (d->white_table == nullptr || d->black_table == nullptr) {
    fax_decoder_free(d);
    return ERR_NO_MEMORY;
  }
  fax_build_decode_table(kFaxCodeCount, fax_white_codes.values.data(), d->white_lengths, kIndexBits, d->white_table);
  fax_build_decode_table(kFaxCodeCount, fax_black_codes.values.data(), d->black_lengths, kIndexBits, d->black_table);
  return ERR_OK;
}

void fax_decoder_free(FaxDecoder* d) {
  platform::heap_free(d->white_table);
  platform::heap_free(d->black_table);
  d->white_table = d->black_table = nullptr;
}

// Only sets bits, so the row must start out zeroed. From bit 5, a run of 12 sets the last 3 bits,
// one whole byte and the top bit of the next, leaving the cursor at bit 1.
int fax_fill_black_run() {
  uint32_t run = fax_line_run;
  while (run > 0) {
    if (fax_line_bit == 0 && run >= 8) {
      uint32_t whole = run / 8;
      std::memset(fax_line_out, 0xFF, whole);
      fax_line_out += whole;
      run -= whole * 8;
      continue;
    }
    uint32_t take = std::min<uint32_t>(8 - fax_line_bit, run);
    *fax_line_out |= static_cast<uint8_t>(low_mask(static_cast<int>(take)) << (8 - fax_line_bit - take));
    fax_line_bit = static_cast<uint16_t>(fax_line_bit + take);
    run -= take;
    if (fax_line_bit == 8) {
      fax_line_bit = 0;
      ++fax_line_out;
    }
  }
  return 1;
}

// Runs alternate from white, each ended by a code below 64. On success the input moves to the next
// whole byte, so 21 bits used count as 3 bytes; on failure it stays put, though part of the row
// may be painted.
bool fax_decode_line(const uint8_t* white_lengths, const uint8_t* black_lengths, const uint8_t* white_table,
                     const uint8_t* black_table, const uint8_t** input, const uint8_t* input_end, uint8_t* output,
                     int width, int write) {
  const uint8_t* in = *input;
  const uint64_t total_bits = input_end > in ? uint64_t(input_end - in) * 8 : 0;
  uint64_t pos = 0;
  fax_line_run = 0;
  fax_line_bit = 0;
  fax_line_out = output;
  bool white = true, make_up_waits = false;
  uint32_t done = 0, run = 0;
  while (done < static_cast<uint32_t>(width) || make_up_waits) {
    uint8_t index = (white ? white_table : black_table)[window_at(in, total_bits, pos)];
    if (index == kNoCode) return false;
    pos += (white ? white_lengths : black_lengths)[index];
    if (pos > total_bits) return false;  // the code runs past the strip
    if (index >= 64) {
      run += fax_code_run(index);
      make_up_waits = true;
      continue;
    }
    run += index;
    // A run past the width ends the line at its width.
    run = std::min(run, static_cast<uint32_t>(width) - std::min(done, static_cast<uint32_t>(width)));
    if (write && !white) {
      fax_line_run = static_cast<uint16_t>(run);
      fax_fill_black_run();
    } else {
      // Skipped pixels only move the cursor: bit 6 and a run of 20 make 26, so three bytes on, at
      // bit 2.
      uint32_t bit = fax_line_bit + run;
      fax_line_out += bit / 8;
      fax_line_bit = static_cast<uint16_t>(bit % 8);
    }
    white = !white;
    done += run;
    run = 0;
    fax_line_run = 0;
    make_up_waits = false;
    if (done >= static_cast<uint32_t>(width)) break;
  }
  *input = in + (pos + 7) / 8;
  return true;
}

// Stops at the first bad line; the rows before it stay decoded in the output.
bool fax_decode_lines(FaxDecoder* d, int line_count) {
  const uint8_t* in = d->input;
  const uint8_t* end = d->input + d->input_length;
  uint8_t* out = d->output;
  for (int line = 0; line < line_count; ++line) {
    std::memset(out, 0, d->bytes_per_line);
    if (!fax_decode_line(d->white_lengths, d->black_lengths, d->white_table, d->black_table, &in, end, out, d->width,
                         1))
      return false;
    out += d->bytes_per_line;
  }
  return true;
}

int fax_encoder_reset(FaxEncoder* e, uint32_t width, uint16_t white_bit) {
  e->width = width;
  e->white_bit = white_bit;
  e->work_block = nullptr;
  return 1;
}

// The row_bytes field is not set here; fax_encode_lines steps by it, so it must be filled in
// separately.
int fax_encoder_init(FaxEncoder* e, uint32_t width, uint16_t white_bit) {
  fax_encoder_reset(e, width, white_bit);
  bool white_is_zero = white_bit == 0;
  e->white_count_table = white_is_zero ? fax_leading_zeros.data() : fax_leading_ones.data();
  e->black_count_table = white_is_zero ? fax_leading_ones.data() : fax_leading_zeros.data();
  e->bit_acc = 0;
  e->free_bits = 8;
  e->output.clear();
  return 1;
}

// Between calls free_bits is 1 to 8. With 3 bits free, the 5-bit code 10110 puts 101 into the
// current byte, which goes out, and 10 at the top of the next, leaving 6 free.
void fax_put_bits(FaxEncoder* e, uint16_t code, int bit_count) {
  while (bit_count > e->free_bits) {
    bit_count -= e->free_bits;
    e->bit_acc |= static_cast<uint16_t>((code >> bit_count) & low_mask(e->free_bits));
    store_byte(e);
  }
  e->free_bits = static_cast<uint16_t>(e->free_bits - bit_count);
  e->bit_acc |= static_cast<uint16_t>((code & low_mask(bit_count)) << e->free_bits);
  if (e->free_bits == 0) store_byte(e);
}

void fax_put_run(FaxEncoder* e, uint32_t run, const uint8_t* values, const uint8_t* lengths) {
  auto put = [&](int index) { fax_put_bits(e, values[index], lengths[index]); };
  // One make-up code and one closing code reach 2560 + 63 = 2623, so longer runs first give up
  // 2560 at a time.
  while (run >= 2624) {
    put(103);
    run -= 2560;
  }
  if (run >= 64) {
    // A run of 200 gives 3 + 63 = 66, the code for 192, and leaves 8.
    int index = static_cast<int>(run / 64 + 63);
    put(index);
    run -= static_cast<uint32_t>(fax_code_run(index));
  }
  // Written even for 0, because the decoder ends a run only at a code below 64.
  put(static_cast<int>(run));
}

// Counts pixels of the table's colour from start up to the first that differs, or to end. The
// cursor must point at the byte that holds start.
uint32_t fax_run_length(const uint8_t** cursor, int32_t start, int32_t end, const uint8_t* table) {
  int32_t n = end - start;
  if (n <= 0) return 0;
  const uint8_t* p = *cursor;
  int32_t offset = start & 7;
  int32_t run = 0;
  if (offset != 0) {
    // The shift brings in zeros from below, which a table of leading zeros would count: at offset
    // 5 the byte 0xF8 becomes 0 and yields 8, so the result is cut to the 3 bits really there.
    run = std::min({int32_t{table[static_cast<uint8_t>(*p << offset)]}, 8 - offset, n});
    if (run < 8 - offset || run >= n) {
      *cursor = p;
      return static_cast<uint32_t>(run);
    }
    ++p;
  }
  while (n - run >= 8) {
    int32_t count = table[*p];
    run += count;
    if (count < 8) {
      *cursor = p;
      return static_cast<uint32_t>(run);
    }
    ++p;
  }
  if (n - run > 0) run += std::min<int32_t>(table[*p], n - run);
  *cursor = p;
  return static_cast<uint32_t>(run);
}

// Returns width when the colour lasts to the end of the row or position is already there, so calls
// can be chained.
uint32_t fax_next_changing_element(const uint8_t* row, uint32_t position, uint32_t width) {
  if (position >= width) return width;
  const uint8_t* table = pixel(row, position) ? fax_leading_ones.data() : fax_leading_zeros.data();
  const uint8_t* cursor = row + position / 8;
  return position + fax_run_length(&cursor, static_cast<int32_t>(position), static_cast<int32_t>(width), table);
}

// The first run is taken as white, as in the decoder; a row that begins black gets a white run of
// 0 first.
int fax_encode_line_1d(FaxEncoder* e, const uint8_t* row, uint32_t width) {
  uint32_t pos = 0;
  bool white = true;
  while (pos < width) {
    const uint8_t* cursor = row + pos / 8;
    uint32_t run = fax_run_length(&cursor, static_cast<int32_t>(pos), static_cast<int32_t>(width),
                                  white ? e->white_count_table : e->black_count_table);
    const FaxCodeSet& codes = white ? fax_white_codes : fax_black_codes;
    fax_put_run(e, run, codes.values.data(), codes.lengths.data());
    pos += run;
    white = !white;
  }
  return 1;
}

int fax_encode_line_2d(FaxEncoder* e, const uint8_t* coding, const uint8_t* reference, uint32_t width) {
  const int white = e->white_bit != 0 ? 1 : 0;
  // A row counts as following a white pixel, so a black first pixel is itself a change, at 0.
  auto first_change = [&](const uint8_t* row) {
    return pixel(row, 0) != white ? 0 : fax_next_changing_element(row, 0, width);
  };
  uint32_t a0 = 0, a1 = first_change(coding), b1 = first_change(reference);
  for (;;) {
    uint32_t b2 = fax_next_changing_element(reference, b1, width);
    int32_t offset = static_cast<int32_t>(a1) - static_cast<int32_t>(b1);
    if (b2 < a1) {
      // The reference run from b1 to b2 ends before a1, so a0 moves on to b2 and keeps its colour.
      fax_put_bits(e, 0x1, 4);  // pass
      a0 = b2;
    } else if (offset >= -3 && offset <= 3) {
      // Indexed by a1 - b1 + 3: offset 0 takes the single bit 1, offset 2 the six bits 000011.
      static constexpr uint8_t kCodes[7] = {0x02, 0x02, 0x02, 0x1, 0x3, 0x03, 0x03};
      static constexpr uint8_t kLengths[7] = {7, 6, 3, 1, 3, 6, 7};
      fax_put_bits(e, kCodes[offset + 3], kLengths[offset + 3]);
      a0 = a1;
    } else {
      uint32_t a2 = fax_next_changing_element(coding, a1, width);
      fax_put_bits(e, 0x1, 3);  // horizontal
      // In a row that begins black the first run is white and 0 long, so the pixel at a0 would
      // name the wrong colour.
      int colour = (a0 == 0 && a1 == 0) ? white : pixel(coding, a0);
      const FaxCodeSet& first = codes_for(colour, e->white_bit);
      const FaxCodeSet& second = &first == &fax_white_codes ? fax_black_codes : fax_white_codes;
      fax_put_run(e, a1 - a0, first.values.data(), first.lengths.data());
      fax_put_run(e, a2 - a1, second.values.data(), second.lengths.data());
      a0 = a2;
    }
    if (a0 >= width) return 1;
    a1 = fax_next_changing_element(coding, a0, width);
    b1 = fax_next_changing_element(reference, a0, width);
    // A b1 must change to the colour opposite to that at a0, else the next change is taken. There
    // is no pixel at width, so that test comes first.
    if (b1 < width && pixel(reference, b1) == pixel(coding, a0)) b1 = fax_next_changing_element(reference, b1, width);
  }
}

int fax_encode_lines(FaxEncoder* e, const uint8_t* rows, int32_t total_bytes) {
  while (total_bytes > 0) {
    fax_line_hook(e);
    fax_encode_line_1d(e, rows, e->width);
    rows += e->row_bytes;
    total_bytes -= e->row_bytes;
    // Rows of 0 bytes would never use up total_bytes, so the loop ends after one.
    if (e->row_bytes == 0) break;
  }
  return fax_flush_bits(e);
}

int fax_flush_bits(FaxEncoder* e) {
  // Pads the last byte with zero bits; 8 free bits mean nothing waits and no byte is added.
  if (e->free_bits != 8) store_byte(e);
  return 1;
}

void fax_encoder_end(FaxEncoder* e) {
  for (int i = 0; i < 6; ++i) fax_line_hook(e);
  fax_flush_bits(e);
  platform::heap_free(e->work_block);
  e->work_block = nullptr;
}

// Does nothing, so its calls in fax_encode_lines and fax_encoder_end add no bits.
void fax_line_hook(FaxEncoder*) {}
