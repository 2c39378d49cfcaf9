// Conversions on one line of pixels, in place, without allocation.
// 1-bit pixels are packed most significant bit first, 4-bit high nibble first;
// 16-bit pixels are 5-5-5 words (bits 0-4, 5-9, 10-14).
#pragma once
#include <cstddef>
#include <cstdint>

// Depth change between 1, 2, 4 and 8 bits per pixel; other pairs leave the line alone.
void line_convert_depth(uint8_t* line, int to_bpp, int from_bpp, uint32_t pixel_count);
// Size change between 1, 2, 3 and 4 bytes per pixel; returns pixel_count x to_bytes.
uint32_t line_convert_pixel_size(uint8_t* line, uint32_t pixel_count, int from_bytes, int to_bytes);
// bit_count bits from bit_offset (0 = msb of bytes[0]), 8 to an out byte, the last right-aligned.
// No program calls these; they are part of the library.
void line_extract_bits(const uint8_t* bytes, uint32_t bit_offset, uint32_t bit_count, uint8_t* out);
uint8_t pixel_test_bit(uint8_t byte, int index);
// One 1- or 4-bit pixel between packed lines, at bit positions; starting a byte clears its rest.
void pixel_copy_packed(uint8_t* destination, uint32_t destination_bit, const uint8_t* source, uint32_t source_bit,
                       int bpp);
// byte_count / 2 words with their bytes exchanged; overlapping copies run backwards.
// No program calls these; they are part of the library.
void line_copy_swap_bytes(const uint8_t* source, uint8_t* destination, size_t byte_count);
void* line_copy_huge(void* destination, const void* source, size_t count);
