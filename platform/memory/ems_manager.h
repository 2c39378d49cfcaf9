// The expanded memory manager of the stand-in PC, behind int 67h.
// Functions: 40h status, 41h page frame segment (BX), 43h allocate BX pages
// (handle in DX), 44h map logical page BX of handle DX into physical page AL,
// 45h free handle DX, 46h version (AL, BCD). AH is 0 on success and an EMS
// error code on every failure. The 64 KB page frame holds four 16 KB physical
// pages; a logical page keeps its contents while it is mapped out. The frame
// lies at D000h, or at E000h when another device's window takes D000h.
// Settings: IMGPC_EMS_KB (size, default 4096; 0 = no manager) and
// IMGPC_EMS_VERSION ("major.minor", default "4.0"; below "3.2" the library
// treats the manager as absent).
#pragma once
#include <cstdint>

namespace platform {

inline constexpr uint16_t kEmsFrameSegment = 0xD000;
inline constexpr uint16_t kEmsSpareFrameSegment = 0xE000;
inline constexpr uint16_t kEmsDriverSegment = 0x0100;  // device header, name at offset 10
inline constexpr uint32_t kEmsPageBytes = 16384;

// Tests: take effect at once; every handle is freed.
void ems_manager_set_size_kb(uint32_t kilobytes);
void ems_manager_set_version(uint8_t bcd_version);
uint32_t ems_manager_free_pages();
// Where the page frame lies now (0 without a manager).
uint16_t ems_manager_frame_segment();

// Hooks int 67h and puts the device name behind its vector when configured.
void ems_manager_install();
void ems_manager_reset();  // tests: handles freed, settings read again

}  // namespace platform
