// Decoder output: the inverse-transformed blocks of one MCU become pixels in
// the destination rows (the caller's rows or the band's staging rows), by
// sampling layout and byte order, and staged MCUs are copied to their rows.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"

struct YccToRgbEntry {
  int16_t first, second;
};
using YccToRgbTable = std::array<YccToRgbEntry, 1024>;
// Cb: {blue part, green part}; Cr: {green part, red part}; index i of -512..511 at i AND 1023.
extern const std::array<YccToRgbTable, 2> ycc_to_rgb_tables;

// Row pointers address the MCU's first pixel in each of its output rows.
using McuOutRows = uint8_t* const*;

// Channel value of a 16-bit sum: t >> 7, saturated to 0..255 whatever the overshoot.
inline uint8_t ycc_saturate(int32_t t) {
  const int32_t v = t >> 7;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void ycc_convert_grey(McuOutRows rows);
void ycc_convert_h1v1(McuOutRows rows);
void ycc_convert_h2v1(McuOutRows rows);
void ycc_convert_h2v2_bgr(McuOutRows rows);
void ycc_convert_h2v2_rgb(McuOutRows rows);
void ycc_convert_h4v1_bgr(McuOutRows rows);
void ycc_convert_h4v1_rgb(McuOutRows rows);
// Chooses the AVX2 or the scalar 3-byte converters (they give the same bytes;
// the vector ones when the processor has AVX2); returns the previous choice.
bool ycc_set_vector_conversion(bool on);
// True when 3- and 4-byte pixels go out R, G, B, as the decode's target asks.
bool ycc_output_rgb();
// Picks the converter for the run's layout; coded_components is 1 or 3.
void ycc_convert_mcu(McuOutRows rows, uint16_t coded_components);

struct StripRect {
  uint16_t x0, y0, x1, y1;  // inclusive, in staging-row coordinates
};
// Copies the rectangle of the staging rows to rows, one row per rectangle row.
void ycc_copy_strip_to_lines(McuOutRows rows, const StripRect& rect);
