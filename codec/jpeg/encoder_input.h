// Encoder input: the pixels of one MCU become centred, scaled Y, Cb and Cr
// samples in jpeg_mcu_blocks, through lookup tables and with chrominance
// averaged over the sampling layout; edge MCUs are padded first.
#pragma once
#include <array>
#include <cstdint>

#include "codec/jpeg/codec_params.h"

struct YccParts {
  int16_t y, cb, cr, zero;
};
using YccTable = std::array<YccParts, 256>;
// Blue, green and red tables in that order.
extern const std::array<YccTable, 3> rgb_to_ycc_tables;

// Row pointers address the MCU's first pixel in each of its rows.
using McuRows = uint8_t* const*;

void ycc_load_band(McuRows rows, uint16_t valid_pixels, uint16_t valid_rows);
void ycc_grey_to_block(McuRows rows);
void ycc_rgb_to_ycc_h1v1(McuRows rows);
void ycc_rgb_to_ycc_h2v1(McuRows rows);
void ycc_rgb_to_ycc_h2v2(McuRows rows);
void ycc_rgb_to_ycc_h4v1(McuRows rows);
// Chooses the AVX2 or the scalar extractions (they give the same samples; the
// vector ones when the processor has AVX2); returns the previous choice.
bool ycc_set_vector_extraction(bool on);
// Picks the extraction for the run's layout; coded_components is 1 or 3.
void ycc_extract_mcu(McuRows rows, uint16_t coded_components);
