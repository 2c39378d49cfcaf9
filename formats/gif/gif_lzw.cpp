/*
 * Turns GIF image data into pixel indices one call at a time, and a bitmap's rows back into packed
 * codes. A pixel request first empties the pending stack, then takes a code from the bit
 * accumulator, which pulls in the next sub-block when it runs dry. When encoding, pixels extend a
 * prefix through a hash table, and finished codes pass through a second accumulator into a packet.
 * Each direction keeps its state in a global, so one image can be decoded and one encoded at a
 * time, and a decode must open with a start call.
 */
#include "formats/gif/gif_lzw.h"

#include <algorithm>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/line_convert.h"
#include "platform/memory/heap_buffer.h"

GifLzwDecoder gif_lzw_decoder;
GifCodeReader gif_code_reader;
GifLzwEncoder gif_lzw_encoder;

namespace {

constexpr int kMaxWidth = 12;

// Roots stand for themselves and the next two codes are clear and end, so new strings begin at
// clear_code + 2. Root size 8 gives clear 256, end 257, first new code 258, width 9 and limit 512.
void decoder_reset_table() {
  GifLzwDecoder& d = gif_lzw_decoder;
  for (int i = 0; i < GIF_MAX_CODES; ++i)
    d.table[i] = i < d.clear_code ? GifLzwEntry{0, static_cast<uint16_t>(i)} : GifLzwEntry{0, 0};
  d.width = d.root_size + 1;
  d.next_code = d.clear_code + 2;
  d.limit = 2 * d.clear_code;
  d.stack_top = 0;
}

// The end code: the rest of the data sub-blocks are passed over.
int end_of_image(int handle) {
  GifLzwDecoder& d = gif_lzw_decoder;
  // After a zero-length block the terminator is already consumed, and reading on would swallow
  // bytes that follow the image.
  if (!d.zero_block && !gif_code_reader.end_of_data) {
    uint8_t block[255];
    while (gif_read_sub_block(handle, block) > 0) {}
  }
  return GIF_END_OF_IMAGE;
}

// The first code of a string, after the start or a clear code.
int start_string(int handle) {
  GifLzwDecoder& d = gif_lzw_decoder;
  int code;
  // Repeated clear codes are skipped, as the table is already fresh. The first real code has no
  // predecessor, so it must be a root and adds no entry.
  do {
    code = gif_read_code(handle, d.width, 0, nullptr);
    if (code < 0) return code;
  } while (code == d.clear_code);
  if (code == d.end_code) return end_of_image(handle);
  if (code > d.clear_code) return ERR_BAD_FORMAT;
  d.previous = code;
  d.first_char = code;
  return code;
}

ErrorCode push(int value) {
  GifLzwDecoder& d = gif_lzw_decoder;
  if (d.stack_top >= d.stack.size()) return ERR_BAD_FORMAT;
  d.stack[d.stack_top++] = static_cast<uint16_t>(value);
  return ERR_OK;
}

// Pushes the string of code (its pixels come off the stack in order) and
// adds the new table entry.
int expand_code(int code) {
  GifLzwDecoder& d = gif_lzw_decoder;
  if (code > d.next_code || (code == d.next_code && d.next_code >= GIF_MAX_CODES)) return ERR_BAD_FORMAT;
  const int kept = code;
  // A code may arrive just before its entry exists. It then means the previous string plus that
  // string's own first pixel, pushed first because it comes out last. With root size 2, codes 1
  // and 6 give pixels 1, then 1, 1, and entry 6 becomes {1, 1}.
  if (code == d.next_code) {
    if (push(d.first_char) != ERR_OK) return ERR_BAD_FORMAT;
    code = d.previous;
  }
  // Every entry's prefix is below its own code, so the walk ends.
  while (code >= d.clear_code) {
    if (push(d.table[code].suffix) != ERR_OK) return ERR_BAD_FORMAT;
    code = d.table[code].prefix;
  }
  d.first_char = d.table[code].suffix;
  if (push(d.first_char) != ERR_OK) return ERR_BAD_FORMAT;
  // At 4096 entries the table is frozen until a clear code. Before that, next_code reaching 512
  // moves the width from 9 to 10 bits; the limit stops at 4096, which holds the width at 12.
  if (d.next_code < GIF_MAX_CODES) {
    d.table[d.next_code] = {static_cast<uint16_t>(d.previous), static_cast<uint16_t>(d.first_char)};
    if (++d.next_code >= d.limit && d.limit < GIF_MAX_CODES) {
      d.limit *= 2;
      ++d.width;
    }
  }
  d.previous = kept;
  return d.stack[--d.stack_top];
}

}  // namespace

int gif_read_sub_block(int handle, uint8_t* buffer) {
  uint8_t length = 0;
  if (file_read_buffered(handle, &length, 1) != 1) return ERR_READ;
  gif_lzw_decoder.zero_block = length == 0;
  if (length != 0 && file_read_buffered(handle, buffer, length) != length) return ERR_READ;
  return length;
}

int gif_read_code(int handle, int width, int start, void*) {
  GifCodeReader& r = gif_code_reader;
  if (start) {
    r.block_length = r.block_position = 0;
    r.bits = 0;
    r.bits_held = 0;
    r.end_of_data = false;
    return 0;
  }
  // Codes are packed low bit first, so a new byte goes above the bits already held. At width 9,
  // bytes 0x00 0x03 give code 256 and leave 7 bits with the value 1.
  while (r.bits_held < width) {
    if (r.block_position == r.block_length) {
      if (r.end_of_data) return ERR_READ;
      int length = gif_read_sub_block(handle, r.block.data());
      if (length <= 0) {
        r.end_of_data = true;
        return ERR_READ;
      }
      r.block_length = length;
      r.block_position = 0;
    }
    r.bits |= uint32_t{r.block[r.block_position++]} << r.bits_held;
    r.bits_held += 8;
  }
  int code = static_cast<int>(r.bits & ((1u << width) - 1));
  r.bits >>= width;
  r.bits_held -= width;
  return code;
}

int gif_lzw_decode(int handle, int start, int root_size, std::span<GifLzwEntry> table, std::span<uint16_t> stack,
                   void* extra) {
  GifLzwDecoder& d = gif_lzw_decoder;
  if (start) {
    if (root_size < 2 || root_size > 8 || table.size() < GIF_MAX_CODES || stack.size() < GIF_MAX_CODES)
      return ERR_BAD_FORMAT;
    d.root_size = root_size;
    d.clear_code = 1 << root_size;
    d.end_code = d.clear_code + 1;
    // The spans are borrowed, so the caller's buffers must last until the final pixel; the table
    // reset below already writes through them.
    d.table = table;
    d.stack = stack;
    decoder_reset_table();
    d.first_call = true;
    d.zero_block = false;
    static_cast<void>(gif_read_code(handle, 0, 1, extra));  // a reset gives 0
    return 0;
  }
  if (d.first_call) {
    d.first_call = false;
    return start_string(handle);
  }
  if (d.stack_top > 0) return d.stack[--d.stack_top];
  int code = gif_read_code(handle, d.width, 0, extra);
  if (code < 0) return code;
  if (code == d.clear_code) {
    decoder_reset_table();
    return start_string(handle);
  }
  if (code == d.end_code) return end_of_image(handle);
  return expand_code(code);
}

// Encoder.

void gif_hash_fill(size_t count, int32_t* table) {
  for (size_t i = 0; i < count; ++i) table[i] = -1;
}

void gif_packet_reset() { gif_lzw_encoder.packet_count = 0; }

void gif_packet_flush() {
  GifLzwEncoder& e = gif_lzw_encoder;
  // An empty packet is skipped because a length byte of 0 would end the image data.
  if (e.packet_count == 0) return;
  uint8_t count = static_cast<uint8_t>(e.packet_count);
  if (file_write(e.handle, &count, 1) != 1 || file_write(e.handle, e.packet.data(), count) != count)
    e.write_failed = true;
  e.packet_count = 0;
}

void gif_packet_put_byte(uint8_t byte) {
  GifLzwEncoder& e = gif_lzw_encoder;
  e.packet[e.packet_count++] = byte;
  if (e.packet_count >= GIF_BLOCK_BYTES) gif_packet_flush();
}

void gif_put_code(int code) {
  GifLzwEncoder& e = gif_lzw_encoder;
  e.accumulator &= (1u << e.accumulated_bits) - 1;
  e.accumulator |= static_cast<uint32_t>(code) << e.accumulated_bits;
  e.accumulated_bits += e.width;
  while (e.accumulated_bits >= 8) {
    gif_packet_put_byte(static_cast<uint8_t>(e.accumulator));
    e.accumulator >>= 8;
    e.accumulated_bits -= 8;
  }
  // The width changes after the code is out, since the decoder adds an entry one code later than
  // the encoder. At width 9, a next_code of 512 exceeds 511, so the following code takes 10 bits.
  // At width 12 largest_code is 4096, which next_code cannot exceed. A clear code leaves at the
  // old width before the reset.
  if (e.next_code > e.largest_code || e.clear_flag) {
    if (e.clear_flag) {
      e.width = e.start_width;
      e.largest_code = (1 << e.width) - 1;
      e.clear_flag = false;
    } else {
      ++e.width;
      e.largest_code = e.width == kMaxWidth ? GIF_MAX_CODES : (1 << e.width) - 1;
    }
  }
  if (code == e.end_code) {
    while (e.accumulated_bits > 0) {
      gif_packet_put_byte(static_cast<uint8_t>(e.accumulator));
      e.accumulator >>= 8;
      e.accumulated_bits -= 8;
    }
    e.accumulated_bits = 0;
    gif_packet_flush();
  }
}

void gif_clear_table(std::span<int32_t> hash_table) {
  GifLzwEncoder& e = gif_lzw_encoder;
  gif_hash_fill(hash_table.size(), hash_table.data());
  e.next_code = e.clear_code + 2;
  e.clear_flag = true;
  gif_put_code(e.clear_code);
}

namespace {

// Hash shift of the table: 8 minus the doublings of its size below 65536.
constexpr int hash_shift() {
  int shift = 0;
  for (long f = GIF_HASH_SIZE; f < 65536; f *= 2) ++shift;
  return 8 - shift;
}

// Codes one pixel against the current prefix.
void encode_pixel(int c, int& prefix, std::span<int32_t> hash, std::span<uint16_t> codes) {
  GifLzwEncoder& e = gif_lzw_encoder;
  const int32_t key = (static_cast<int32_t>(c) << 12) + prefix;
  int i = (c << hash_shift()) ^ prefix;
  if (hash[i] == key) {
    prefix = codes[i];
    return;
  }
  if (hash[i] >= 0) {
    // Slot 100 probes 200, then 300, and so on, wrapping round. Slot 0 would step by the whole
    // table and stay put, hence the 1. Fewer than 4096 entries share 5003 slots, so the search
    // meets a free one.
    const int step = i == 0 ? 1 : GIF_HASH_SIZE - i;
    do {
      i -= step;
      if (i < 0) i += GIF_HASH_SIZE;
      if (hash[i] == key) {
        prefix = codes[i];
        return;
      }
    } while (hash[i] > 0);
  }
  gif_put_code(prefix);
  prefix = c;
  if (e.next_code < GIF_MAX_CODES) {
    codes[i] = static_cast<uint16_t>(e.next_code++);
    hash[i] = key;
  } else {
    // No code is left for the new string, so it is dropped. The pixel stays as the prefix, which
    // remains valid after the clear because it is a root.
    gif_clear_table(hash);
  }
}

}  // namespace

ErrorCode gif_lzw_encode(int start_width, int handle, BitMap& bm, std::span<int32_t> hash_table,
                         std::span<uint16_t> code_table) {
  GifLzwEncoder& e = gif_lzw_encoder;
  e.start_width = start_width;
  e.width = start_width;
  e.largest_code = (1 << start_width) - 1;
  e.clear_code = 1 << (start_width - 1);
  e.end_code = e.clear_code + 1;
  e.next_code = e.clear_code + 2;
  e.clear_flag = false;
  e.accumulator = 0;
  e.accumulated_bits = 0;
  e.handle = handle;
  e.write_failed = false;
  gif_packet_reset();

  // Shallow rows are widened in place to a byte a pixel, so the buffer must hold Width bytes even
  // when the stored row is shorter.
  const size_t row_bytes = std::max<size_t>(bm.BytesPerLine, static_cast<size_t>(bm.Width));
  platform::HeapBuffer row(row_bytes);
  if (!row.ok()) return ERR_NO_MEMORY;
  const bool top_first = bm.Origin == ORIGIN_TOP_LEFT || bm.Origin == ORIGIN_TOP_RIGHT;
  gif_hash_fill(hash_table.size(), hash_table.data());
  gif_put_code(e.clear_code);
  int prefix = -1;
  for (int y = 0; y < bm.Height; ++y) {
    const int stored = top_first ? y : bm.Height - 1 - y;
    int got = bitmap_get_row(bm, row.data(), stored, bm.BytesPerLine);
    if (got < 0) return failure_code(got);
    if (bm.BitsPerPixel < 8) line_convert_depth(row.data(), 8, bm.BitsPerPixel, bm.Width);
    for (int x = 0; x < bm.Width; ++x) {
      if (prefix < 0) prefix = row.data()[x];
      else encode_pixel(row.data()[x], prefix, hash_table, code_table);
    }
  }
  if (prefix >= 0) gif_put_code(prefix);
  gif_put_code(e.end_code);
  return e.write_failed ? ERR_WRITE : ERR_OK;
}

void gif_lzw_reset() {
  gif_lzw_decoder = GifLzwDecoder{};
  gif_code_reader = GifCodeReader{};
  gif_lzw_encoder = GifLzwEncoder{};
}
