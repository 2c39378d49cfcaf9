// Finding a TARGA board when the TARGA setting is absent: its I/O base by a
// running line counter, its window by the memory test, its depth by the
// memory type the board answers.
#pragma once
#include <cstdint>

// Tries every I/O base and window segment of the probe table: true with the
// base, segment and depth written (a base of the wanted depth first, else
// the first that answered), or false with nothing written.
bool targa_probe_board(int16_t* depth, uint16_t* io_base, uint16_t* segment);
bool targa_probe_port(uint16_t io_base);
bool targa_probe_memory(uint16_t io_base, uint16_t segment);
// 8, 16, 24, 32 or TARGA_DEPTH_8DAC as the board answers it, else -1.
int16_t targa_memory_type(uint16_t io_base, uint16_t segment);
// 8, or TARGA_DEPTH_8DAC when the DAC test register answers.
// No program calls it; it is part of the library.
int16_t targa_probe_dac(uint16_t io_base);
