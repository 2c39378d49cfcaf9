// The line shown between two stored lines of a half-height (KORV) image.
#pragma once
#include <cstdint>

// Each byte (A + B) >> 1; 5-5-5 words field by field, top bit 0.
void korv_average_lines(uint8_t* out, const uint8_t* a, const uint8_t* b, uint32_t bytes, uint16_t bytes_per_pixel);
