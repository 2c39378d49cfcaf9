// Undoing TIFF's horizontal differencing (Predictor 2) on one row.
// Rows are the file's bytes, unpadded; nothing is written past a row.
#pragma once
#include <cstdint>

void tif_unpredict_bytes(uint32_t width, const uint8_t* source, uint8_t* destination);
void tif_unpredict_rgb(uint32_t width, const uint8_t* source, uint8_t* destination);
// No program calls it; it is part of the library.
void tif_unpredict_rgb555(uint32_t width, const uint8_t* source, uint8_t* destination);
