// Bilevel fax codec (modified Huffman): the decoder of TIFF compression 2
// strips and an encoder with one- and two-dimensional line coding.
// Pixels are bits, most significant first; decoded rows have 1 for black.
#pragma once
#include <cstdint>
#include <vector>

#include "core/errors.h"

struct FaxDecoder {
  uint8_t* output;        // first decoded line
  const uint8_t* input;   // first byte of the strip
  uint32_t input_length;  // bytes of the strip; no code may run past them
  uint16_t bytes_per_line;
  const uint8_t* white_lengths;
  const uint8_t* black_lengths;
  uint8_t* white_table;  // 8192 entries indexed by the next 13 bits
  uint8_t* black_table;
  uint16_t width;
};

// Line-decoding state, program-wide.
extern uint16_t fax_line_run;
extern uint16_t fax_line_bit;
extern uint8_t* fax_line_out;

int fax_build_decode_table(int code_count, const uint8_t* values, const uint8_t* lengths, int index_bits,
                           uint8_t* table);
// ERR_OK, or ERR_NO_MEMORY with no table held.
ErrorCode fax_decoder_init(FaxDecoder* decoder);
void fax_decoder_free(FaxDecoder* decoder);
// Decodes line_count lines from the start of the strip: false at the first line without a valid code.
[[nodiscard]] bool fax_decode_lines(FaxDecoder* decoder, int line_count);
// One line into a cleared output; *input moves to the byte after the line's last code.
[[nodiscard]] bool fax_decode_line(const uint8_t* white_lengths, const uint8_t* black_lengths,
                                   const uint8_t* white_table, const uint8_t* black_table, const uint8_t** input,
                                   const uint8_t* input_end, uint8_t* output, int width, int write);
int fax_fill_black_run();

struct FaxEncoder {
  std::vector<uint8_t> output;  // grows with the coded lines
  uint16_t row_bytes;
  uint16_t bit_acc;
  uint16_t free_bits;  // 8: the accumulator is empty
  uint16_t white_bit;  // 0: white pixels are 0 bits
  uint32_t width;
  void* work_block;
  const uint8_t* white_count_table;
  const uint8_t* black_count_table;
};

// No program calls these; they are part of the library.
int fax_encoder_init(FaxEncoder* encoder, uint32_t width, uint16_t white_bit);
int fax_encoder_reset(FaxEncoder* encoder, uint32_t width, uint16_t white_bit);
void fax_put_bits(FaxEncoder* encoder, uint16_t code, int bit_count);
void fax_put_run(FaxEncoder* encoder, uint32_t run, const uint8_t* values, const uint8_t* lengths);
int fax_encode_line_1d(FaxEncoder* encoder, const uint8_t* row, uint32_t width);
int fax_encode_line_2d(FaxEncoder* encoder, const uint8_t* coding_row, const uint8_t* reference_row, uint32_t width);
int fax_encode_lines(FaxEncoder* encoder, const uint8_t* rows, int32_t total_bytes);
int fax_flush_bits(FaxEncoder* encoder);
void fax_encoder_end(FaxEncoder* encoder);
void fax_line_hook(FaxEncoder* encoder);
uint32_t fax_run_length(const uint8_t** cursor, int32_t start_bit, int32_t end_bit, const uint8_t* count_table);
uint32_t fax_next_changing_element(const uint8_t* row, uint32_t position, uint32_t width);
