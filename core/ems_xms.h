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
// 0 with the handle (0 when the driver refused), or 1 and handle 0 without a driver.
int storage_xms_allocate(uint16_t& handle_out, uint16_t kilobytes);
// 0 freed, -1 refused, 1 no driver.
int storage_xms_free(uint16_t handle);
// Move length bytes between a buffer and handle offset row x bytes_per_line +
// column_offset (unsigned 32-bit). Only the bytes asked are touched, odd
// lengths included. Result: length, ERR_READ or ERR_WRITE when the driver
// refuses, ERR_NO_STORAGE without a driver.
int storage_xms_fetch_line(void* destination, uint16_t handle, uint32_t column_offset, uint32_t row,
                           uint32_t length, uint32_t bytes_per_line);
int storage_xms_store_line(const void* source, uint16_t handle, uint32_t column_offset, uint32_t row,
                           uint32_t length, uint32_t bytes_per_line);

// Results of the EMS functions: 0 success, 1 the manager reported an error,
// 2 no usable expanded memory (no manager, or a version below 3.2).
int storage_ems_check();
int storage_ems_allocate(uint16_t& handle_out, uint16_t pages);
// Retried up to 255 times while the manager reports an error.
int storage_ems_free(uint16_t handle);
int storage_ems_frame(uint16_t& segment_out);
int storage_ems_map(uint16_t handle, uint8_t physical_page, uint16_t logical_page);
// Move length bytes at handle offset row x bytes_per_line + column_offset,
// mapping one 16 KB logical page after another into physical page 0.
int storage_ems_fetch_line(void* destination, uint16_t handle, uint32_t column_offset, uint32_t row,
                           uint32_t length, uint32_t bytes_per_line);
int storage_ems_store_line(const void* source, uint16_t handle, uint32_t column_offset, uint32_t row,
                           uint32_t length, uint32_t bytes_per_line);

void ems_xms_reset();  // tests: both drivers undetected
