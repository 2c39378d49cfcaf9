// GIF's variable-width LZW codec: the code reader over data sub-blocks, the
// decoder that hands out one pixel a call, and the encoder that writes a
// record's rows as sub-blocks. Each state record is program-wide.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bitmap.h"
#include "core/errors.h"

inline constexpr int GIF_MAX_CODES = 4096;
inline constexpr size_t GIF_TABLE_BYTES = 16384;       // 4096 {prefix, suffix} entries
inline constexpr size_t GIF_CODE_STACK_BYTES = 32768;  // 16384 16-bit entries
inline constexpr int GIF_BLOCK_BYTES = 254;            // data bytes of a written sub-block
inline constexpr int GIF_HASH_SIZE = 5003;
inline constexpr int GIF_END_OF_IMAGE = -2;  // the decoder met the end code

struct GifLzwEntry {
  uint16_t prefix;
  uint16_t suffix;
};

struct GifLzwDecoder {
  int root_size;
  int width;
  int clear_code;
  int end_code;
  int next_code;
  int limit;  // the code at which the width grows
  int previous;
  int first_char;
  size_t stack_top;
  bool first_call;
  bool zero_block;  // the last sub-block read had length 0
  std::span<GifLzwEntry> table;
  std::span<uint16_t> stack;
};

// Codes are gathered a byte at a time into an accumulator, so a code may
// span any number of sub-blocks, even ones of a single byte.
struct GifCodeReader {
  std::array<uint8_t, 255> block;
  int block_length;
  int block_position;
  uint32_t bits;
  int bits_held;
  bool end_of_data;
};

struct GifLzwEncoder {
  int start_width;
  int width;
  int largest_code;
  int clear_code;
  int end_code;
  int next_code;
  bool clear_flag;
  uint32_t accumulator;
  int accumulated_bits;
  std::array<uint8_t, GIF_BLOCK_BYTES> packet;
  int packet_count;
  int handle;
  bool write_failed;  // a sub-block did not reach the file
};

extern GifLzwDecoder gif_lzw_decoder;
extern GifCodeReader gif_code_reader;
extern GifLzwEncoder gif_lzw_encoder;

// One data sub-block into buffer (255 bytes): its length 0..255, or ERR_READ.
[[nodiscard]] int gif_read_sub_block(int handle, uint8_t* buffer);
// start 1 resets the reader (0). Otherwise the next code of width bits, or
// ERR_READ when the data ends first. extra is not used.
[[nodiscard]] int gif_read_code(int handle, int width, int start, void* extra);
// start 1 resets the decoder for root size 2..8 (0, or ERR_BAD_FORMAT).
// Otherwise the next pixel, GIF_END_OF_IMAGE, ERR_READ (data ends early)
// or ERR_BAD_FORMAT (a code that cannot occur).
[[nodiscard]] int gif_lzw_decode(int handle, int start, int root_size, std::span<GifLzwEntry> table,
                                 std::span<uint16_t> stack, void* extra);

// Encodes the rows of bm top line first as sub-blocks on handle: ERR_OK,
// ERR_NO_MEMORY (row buffer), ERR_WRITE, or a row transfer's code.
ErrorCode gif_lzw_encode(int start_width, int handle, BitMap& bm, std::span<int32_t> hash_table,
                         std::span<uint16_t> code_table);
void gif_put_code(int code);
void gif_clear_table(std::span<int32_t> hash_table);
void gif_hash_fill(size_t count, int32_t* table);
void gif_packet_reset();
void gif_packet_put_byte(uint8_t byte);
void gif_packet_flush();

void gif_lzw_reset();  // tests: all three states cleared
