// PCX run-length coding: a byte C0h-FFh is a count (its low 6 bits) for the
// byte after it, any other byte stands for itself. Decoding may carry a run
// over from one line to the next; encoding keeps every line to itself.
#pragma once
#include <cstdint>

inline constexpr uint16_t PCX_READ_BUFFER_BYTES = 16384;

// The stream decoder's state (file-backed reads).
extern uint8_t pcx_stream_run_byte;
extern uint16_t pcx_stream_run_left;
extern uint16_t pcx_stream_position;
extern uint16_t pcx_stream_filled;

// Takes the shared read buffer (16 KB, less when memory is short): true when held.
[[nodiscard]] bool pcx_rle_read_begin();
int pcx_rle_read_end();
// Decodes length bytes through the shared read buffer into destination,
// which is cleared first: the bytes produced, fewer only at the file's end.
uint16_t pcx_rle_decode_line(uint8_t* destination, int handle, uint16_t length);

// Codes length source bytes (raised to even); destination holds 2 x that.
uint16_t pcx_rle_encode_line(const uint8_t* source, uint8_t* destination, uint16_t length);
uint16_t pcx_rle_put_run(uint8_t value, uint16_t count, uint8_t* destination);

// Decodes up to length bytes through the caller's block, refilled with reads
// of block_size bytes: the bytes produced.
uint16_t pcx_rle_decode_stream(int handle, uint8_t* destination, uint16_t length, uint8_t* block, uint16_t block_size);
void pcx_stream_reset();
