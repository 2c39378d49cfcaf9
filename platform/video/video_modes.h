// Video modes of the stand-in PC's adapters: what a mode number sets up, as
// the BIOS programs it and the renderer shows it. The base table holds the
// standard modes; an adapter family adds its own (video_family.h).
#pragma once
#include <cstdint>
#include <span>

namespace platform {

enum class VideoAdapter : uint8_t { kNone, kMda, kCga, kEga, kVga };

// How video memory holds the picture. The renderer shows text, the packed
// and the direct-colour kinds; planar and CGA graphics modes can be set
// (their palettes read and written) but show black.
enum class ModeKind : uint8_t {
  kText,      // character, attribute cells
  kCga,       // 2 or 4 colours, interleaved CGA layout
  kPlanar,    // 16 colours in four planes
  kPacked8,   // one palette index a byte, bytes_per_line a line (mode 13h and banked 256-colour modes)
  kDirect15,  // a hi-colour DAC's 5-5-5 words, low byte first: R in bits 10-14, G 5-9, B 0-4
  kDirect24,  // a hi-colour DAC's R, G, B bytes
};

inline constexpr uint8_t adapter_bit(VideoAdapter a) { return static_cast<uint8_t>(1u << static_cast<unsigned>(a)); }

struct VideoMode {
  uint8_t number;
  ModeKind kind;
  uint16_t width;           // pixels; text modes: columns
  uint16_t height;          // pixels; text modes: rows
  uint8_t bits_per_pixel;   // text modes: 4 (attribute colours)
  uint32_t bytes_per_line;  // text modes: 2 x columns
  uint16_t segment;         // where the CPU sees it: B800h, B000h or A000h
  uint16_t page_bytes;      // one display page (the BIOS data area's page size)
  uint8_t adapters;         // adapter_bit()s of the adapters that have it
};

inline bool is_text(const VideoMode& m) { return m.kind == ModeKind::kText; }
// Pixels one line after another from the start of video memory, as the
// banked window shows them.
inline bool is_linear(const VideoMode& m) {
  return m.kind == ModeKind::kPacked8 || m.kind == ModeKind::kDirect15 || m.kind == ModeKind::kDirect24;
}

// The standard modes.
std::span<const VideoMode> base_video_modes();

}  // namespace platform
