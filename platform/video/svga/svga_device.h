// Pieces the SuperVGA family devices share: their register state, their
// 256-colour modes, the bank layouts of their bank registers, and the
// settings that pick a board's revision and variants.
#pragma once
#include <cstdint>

#include "platform/video/vga.h"
#include "platform/video/video_modes.h"

namespace platform {

// A packed 256-colour mode shown through the A000h window, one byte a pixel.
constexpr VideoMode packed8_mode(uint8_t number, uint16_t width, uint16_t height) {
  return {number, ModeKind::kPacked8, width, height, 8, width, 0xA000, 0, adapter_bit(VideoAdapter::kVga)};
}

// Direct-colour modes of a hi-colour DAC (hicolor_dac.h): 5-5-5 words, or
// R, G, B bytes.
constexpr VideoMode direct15_mode(uint8_t number, uint16_t width, uint16_t height) {
  return {number, ModeKind::kDirect15, width, height, 16, width * 2u, 0xA000, 0, adapter_bit(VideoAdapter::kVga)};
}
constexpr VideoMode direct24_mode(uint8_t number, uint16_t width, uint16_t height) {
  return {number, ModeKind::kDirect24, width, height, 24, width * 3u, 0xA000, 0, adapter_bit(VideoAdapter::kVga)};
}

// A board's register state: one record a board, never destroyed, so that no
// access at the program's end finds it gone.
template <typename State>
State& svga_state() {
  static auto* s = new State;
  return *s;
}

// The window shows the read bank and takes writes into the write bank.
inline void svga_select_banks(uint32_t read_bank, uint32_t write_bank) {
  vga_set_banks(read_bank << 16, write_bank << 16);
}
// One bank for reads and writes, counted in units of unit_kb.
inline void svga_select_bank(uint32_t bank, uint32_t unit_kb = 64) {
  vga_set_banks(bank * unit_kb * 1024, bank * unit_kb * 1024);
}
// A bank register with the read bank in its high field and the write bank in
// its low one, each field_bits wide.
inline void svga_select_split_banks(uint8_t value, unsigned field_bits) {
  const uint32_t field = (1u << field_bits) - 1;
  svga_select_banks(value >> field_bits & field, value & field);
}

inline uint32_t vga_memory_kb() { return static_cast<uint32_t>(vga().memory.size() / 1024); }

// IMGPC_VIDEO_REVISION: the board's chip revision, where its family has one;
// a value outside [low, high] stops the program with a message.
int svga_revision(int fallback, int low, int high);
// The board's variations (IMGPC_VIDEO_VARIANT, comma-separated words) include this one.
bool svga_variant(const char* word);

}  // namespace platform
