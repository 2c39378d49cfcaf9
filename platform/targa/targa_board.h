// The TARGA frame-buffer board of the stand-in PC, chosen by IMGPC_TARGA:
// `none`, or DEPTH[,PORT[,SEGMENT]] with DEPTH 8, 8dac, 16, 24 or 32, PORT
// the I/O base in hex (200 to 2F0 in steps of 10) and SEGMENT the window's
// in hex (8000 to F000 in steps of 1000). Default: 16,220,A000.
//
// Memory holds 512 lines of 512 pixels, line 0 first, at 1 byte (8 and
// 8dac), 2 bytes (16: 5-5-5 words) or 4 bytes (24 and 32: B, G, R and a
// fourth byte) a pixel; the page register at base + 802h picks which 32 KB
// of it the window at SEGMENT:0000 shows. The window sits beneath the video
// adapter, so it answers only where the adapter does not decode.
//
// Ports (base = the I/O base):
//   base + 0..3      control byte (the extra-register select on 8dac boards)
//                    and the display start address; write only
//   base + 400h      kind-probe byte; 72h, then 7Dh to base + 402h, then 82h
//                    arms an 8dac board's DAC test register for one access
//                    (a write to base + 402h or a read of base + 802h)
//   base + 401h      CRT controller index, or data when control-word bit 6
//                    is set (bit 8 of the value from control-word bit 7)
//   base + 402h      register 402h; on 8dac boards also the data of the
//                    extra register the control byte's bits 4-7 select
//   base + 403h      256 - displayed lines
//   base + 800h      memory control word: 0 normal; FFFFh the window reads
//                    all ones and drops writes; 7FFEh identify: a write to
//                    the window stores the board's type word at the word
//                    written instead of the data (its depth: 8, 16, 24, 32,
//                    or FFF8h on an 8dac board)
//   base + 802h      page register (write); reads FFh, or the armed DAC test
//                    register
//   base + C00h      control word (16-bit write); reads the line counter:
//                    0..243, each value for two reads, then 0 through the
//                    blank lines of a 262-line frame, and again
//   base + C02h      reads the field in bit 0, which changes every frame
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int kTargaLines = 512;
inline constexpr int kTargaLinePixels = 512;
inline constexpr uint32_t kTargaWindowBytes = 0x8000;
inline constexpr int kTargaFrameLines = 262;
inline constexpr int kTargaLastCountedLine = 243;
inline constexpr int kTargaDepth8Dac = -8;

struct TargaBoardState {
  int depth = 0;  // 8, -8, 16, 24 or 32; 0 when there is no board
  uint16_t io_base = 0;
  uint16_t segment = 0;
  uint32_t pixel_bytes = 0;     // in memory: 1, 2 or 4
  std::vector<uint8_t> memory;  // line 0 first
  uint16_t control_word = 0;
  std::array<uint8_t, 4> base_bytes{};  // base + 0..3
  std::array<uint8_t, 4> block400{};    // base + 400h..403h as last written
  std::array<uint16_t, 32> crtc{};      // 9-bit values
  uint8_t crtc_index = 0;
  std::array<uint8_t, 16> extra{};  // 8dac extra registers
  uint16_t memory_control = 0;
  uint8_t page = 0;
  uint8_t dac_test = 0;
  int unlock_step = 0;  // 3: the DAC test register answers the next access
  uint32_t status_reads = 0;
  bool started = false;     // a program has switched the display on
  uint32_t generation = 0;  // grows with every change the picture may show
};

TargaBoardState& targa_board_state();

// Puts the board IMGPC_TARGA names on the bus and in the address space
// (nothing for `none`); called as the machine starts.
void targa_board_install();
// The same for a given board; depth 0 removes it.
void targa_board_install_config(int depth, uint16_t io_base, uint16_t segment);

}  // namespace platform
