// The base VGA of the stand-in PC, which also stands in for the EGA, the CGA
// and the monochrome adapter (vga_install's adapter): the register files at
// their standard indexes, the miscellaneous output, the DAC, the input status
// whose retrace bits toggle as a program polls it, and video memory decoded
// at A000h-BFFFFh by the graphics controller's memory map.
//
// Every register index a plain VGA lacks reads FFh and drops writes, unless
// the installed family (video_family.h) answers it. Video memory is kept as
// the CPU sees it through a linear window (planar modes are not modelled
// plane by plane): text cells at the start of memory, packed pixels at
// bank base + window offset.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/video/video_modes.h"

namespace platform {

struct VideoFamily;

enum class VgaRegisterFile : uint8_t { kSequencer, kGraphics, kCrtc, kAttribute, kMisc };

inline constexpr uint8_t kVgaSequencerCount = 0x05;
inline constexpr uint8_t kVgaGraphicsCount = 0x09;
inline constexpr uint8_t kVgaCrtcCount = 0x19;
inline constexpr uint8_t kVgaAttributeCount = 0x15;

struct VgaState {
  VideoAdapter adapter = VideoAdapter::kNone;
  const VideoFamily* family = nullptr;
  std::vector<uint8_t> memory;
  std::array<uint8_t, kVgaSequencerCount> sequencer{};
  std::array<uint8_t, kVgaGraphicsCount> graphics{};
  std::array<uint8_t, kVgaCrtcCount> crtc{};
  std::array<uint8_t, kVgaAttributeCount> attribute{};
  uint8_t sequencer_index = 0, graphics_index = 0, crtc_index = 0, attribute_index = 0;
  bool attribute_data_next = false;  // the 3C0h flip-flop; reading input status resets it
  uint8_t misc_output = 0;
  uint8_t cga_mode = 0, cga_colour = 0;  // 3D8h/3D9h (3B8h) of the CGA and mono adapters
  std::array<uint8_t, 768> dac{};        // 6-bit R, G, B per entry
  uint8_t dac_write_index = 0, dac_read_index = 0, dac_component = 0, pel_mask = 0xFF;
  bool dac_reading = false;
  uint32_t status_reads = 0;
  uint32_t read_bank_base = 0, write_bank_base = 0;  // bytes of video memory at A000:0000
  const VideoMode* mode = nullptr;                   // as the BIOS last set it
  uint32_t generation = 0;                           // grows with every change a picture may show
};

VgaState& vga();

// Puts the adapter on the bus and in the address space with zeroed memory;
// kNone removes it. The family, if any, is the caller's to install after.
void vga_install(VideoAdapter adapter, const VideoFamily* family, uint32_t memory_bytes);

// For families: the A000h window shows video memory from these byte offsets.
void vga_set_banks(uint32_t read_base, uint32_t write_base);
// Something the picture may show changed outside the ports and the window.
inline void vga_touch() { ++vga().generation; }

// The base device's port handlers, for a family that claims one of these
// ports over it and passes on what it does not answer.
uint8_t vga_base_port_in(uint16_t port);
void vga_base_port_out(uint16_t port, uint8_t value);

// CRTC index port for the current I/O address select: 3D4h, or 3B4h.
uint16_t vga_crtc_index_port();

}  // namespace platform
