// Expanded memory (EMS, int 67h) and extended memory (XMS, the driver found
// through int 2Fh): detection, allocation, release and the transfer of part
// of one image row between such memory and a host buffer.
#pragma once
#include <cstdint>

// XMS driver state, detected on the first allocation and kept for the run.
struct XmsEntry {
  uint16_t segment;
  uint16_t offset;
};
extern uint8_t xms_present;  // 1 when a driver answered
extern XmsEntry xms_entry;

// EMS manager state: usable once one full check has passed.
struct EmsState {
  uint8_t usable;
  uint8_t version;  // BCD, from function 46h
  uint8_t status;   // AH of the last EMS call
};
extern EmsState ems_state;

void storage_xms_detect();
// Results of the XMS allocation and release.
// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] XmsStatus : int{XMS_OK = 0, XMS_NO_DRIVER = 1, XMS_REFUSED = -1};
// clang-format on
// XMS_OK with the handle (0 when the driver refused), or XMS_NO_DRIVER and handle 0.
XmsStatus storage_xms_allocate(uint16_t& handle_out, uint16_t kilobytes);
XmsStatus storage_xms_free(uint16_t handle);
// Move length bytes between a buffer and handle offset row x bytes_per_line +
// column_offset (unsigned 32-bit). Only the bytes asked are touched, odd
// lengths included. Result: length, ERR_READ or ERR_WRITE when the driver
// refuses, ERR_NO_STORAGE without a driver.
[[nodiscard]] int storage_xms_fetch_line(void* destination, uint16_t handle, uint32_t column_offset, uint32_t row,
                                         uint32_t length, uint32_t bytes_per_line);
[[nodiscard]] int storage_xms_store_line(const void* source, uint16_t handle, uint32_t column_offset, uint32_t row,
                                         uint32_t length, uint32_t bytes_per_line);

// Results of the EMS functions.
// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] EmsStatus : int{
    EMS_OK = 0,
    EMS_ERROR = 1,     // the manager reported an error
    EMS_UNUSABLE = 2,  // no manager, or a version below 3.2
};
// clang-format on
EmsStatus storage_ems_check();
EmsStatus storage_ems_allocate(uint16_t& handle_out, uint16_t pages);
// Retried up to 255 times while the manager reports an error.
EmsStatus storage_ems_free(uint16_t handle);
EmsStatus storage_ems_frame(uint16_t& segment_out);
EmsStatus storage_ems_map(uint16_t handle, uint8_t physical_page, uint16_t logical_page);
// Move length bytes at handle offset row x bytes_per_line + column_offset,
// mapping one 16 KB logical page after another into physical page 0.
EmsStatus storage_ems_fetch_line(void* destination, uint16_t handle, uint32_t column_offset, uint32_t row,
                                 uint32_t length, uint32_t bytes_per_line);
EmsStatus storage_ems_store_line(const void* source, uint16_t handle, uint32_t column_offset, uint32_t row,
                                 uint32_t length, uint32_t bytes_per_line);

void ems_xms_reset();  // tests: both drivers undetected
