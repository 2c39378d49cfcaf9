// PackBits rows of TIFF compression 32773.
#pragma once
#include <cstdint>
#include <span>

// Decodes one row of count bytes from the front of source: a control byte c
// of 0-127 copies the next c + 1 bytes, 129-255 repeats the next byte
// 257 - c times, 128 does nothing. Bytes past count are dropped; when the
// source ends first the rest of the row is left as it was. Returns the
// source bytes consumed.
uint32_t tif_packbits_decode_row(uint8_t* destination, uint32_t count, std::span<const uint8_t> source);
