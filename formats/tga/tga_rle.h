// The TGA run-length packet decoder: one program-wide decode at a time,
// reading the file through its own packet buffer.
#pragma once
#include <cstdint>

struct TgaRleState {
  uint8_t* buffer = nullptr;
  uint16_t size = 0;      // bytes the buffer holds
  uint16_t end = 0;       // valid bytes from the last refill
  uint16_t position = 0;  // next byte to take
  int handle = 0;
  int bytes_per_pixel = 0;
  bool run = false;       // the current packet repeats one value
  uint32_t left = 0;      // pixels left in the current packet
  uint8_t value[4] = {};  // the current run's pixel
};

extern TgaRleState tga_rle_state;

// Takes a packet buffer of 8192 bytes, or half as much after each failure
// down to 128: false when none can be had.
[[nodiscard]] bool tga_rle_read_begin(int handle, int bytes_per_pixel);
// Decodes up to pixel_count pixels into destination; returns the pixels
// delivered, fewer only when the file ends.
uint32_t tga_rle_read_pixels(uint8_t* destination, uint32_t pixel_count);
void tga_rle_read_end();
