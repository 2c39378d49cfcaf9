// The BIOS data area at 0040h: the fields the video BIOS keeps current and
// the display code reads.
#pragma once
#include <cstdint>

#include "platform/bus/address_space.h"

namespace platform {

inline constexpr uint16_t kBiosDataSegment = 0x0040;

enum BiosDataField : uint16_t {
  kBdaEquipment = 0x10,     // word; bits 4-5: 01 40x25 colour, 10 80x25 colour, 11 80x25 mono
  kBdaVideoMode = 0x49,     // byte
  kBdaColumns = 0x4A,       // word
  kBdaPageSize = 0x4C,      // word, bytes
  kBdaPageStart = 0x4E,     // word, byte offset of the active page in the buffer
  kBdaCursors = 0x50,       // 8 words, column low byte, row high byte
  kBdaCursorShape = 0x60,   // word, end line low byte, start line high byte
  kBdaActivePage = 0x62,    // byte
  kBdaCrtcBase = 0x63,      // word, 3D4h or 3B4h
  kBdaModeControl = 0x65,   // byte
  kBdaRowsMinusOne = 0x84,  // byte
  kBdaCharHeight = 0x85,    // word
  kBdaEgaInfo = 0x87,       // byte; bit 7 memory kept by the last mode set, bit 3 set when not active
  kBdaEgaSwitches = 0x88,   // byte
};

inline uint8_t bda_byte(BiosDataField field) { return address_peek(kBiosDataSegment, field); }
inline uint16_t bda_word(BiosDataField field) { return address_peek16(kBiosDataSegment, field); }
inline void bda_set_byte(BiosDataField field, uint8_t value) { address_poke(kBiosDataSegment, field, value); }
inline void bda_set_word(BiosDataField field, uint16_t value) { address_poke16(kBiosDataSegment, field, value); }

// Bits 4-5 of the equipment word.
inline uint8_t bda_equipment_video() { return static_cast<uint8_t>(bda_word(kBdaEquipment) >> 4 & 3); }
inline void bda_set_equipment_video(uint8_t bits) {
  bda_set_word(kBdaEquipment, static_cast<uint16_t>((bda_word(kBdaEquipment) & ~0x30u) | (bits & 3u) << 4));
}

}  // namespace platform
