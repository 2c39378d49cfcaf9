/*
 * Moves parts of image rows between host buffers and memory reached through the XMS driver or the
 * EMS manager. The XMS side looks for the driver's entry point on allocation and far-calls it, so
 * a transfer or release before a successful detection reports a missing driver. The EMS side goes
 * through int 67h, and its allocation, release, frame and mapping functions first run
 * storage_ems_check, whose success is cached in ems_state. An XMS row takes at most three driver
 * moves, while an EMS row is copied page by page through the page frame.
 */
#include "core/ems_xms.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/errors.h"
#include "platform/bus/address_space.h"
#include "platform/bus/interrupts.h"
#include "platform/memory/xms_manager.h"

using platform::Registers;

uint8_t xms_present = 0;
XmsEntry xms_entry = {};
EmsState ems_state = {};

namespace {

constexpr uint32_t kEmsPage = 16384;
constexpr uint8_t kEmsMinimumVersion = 0x32;
constexpr char kEmsDeviceName[] = "EMMXXXX0";

// XMS calls.

Registers xms_call(uint8_t function, uint16_t dx, void* request = nullptr) {
  Registers r;
  platform::set_reg_high(r.ax, function);
  r.dx = dx;
  r.ds_si = request;
  platform::far_call(xms_entry.segment, xms_entry.offset, r);
  return r;
}

bool xms_move(const platform::XmsAddress& from, const platform::XmsAddress& to, uint32_t length) {
  platform::XmsMoveRequest request{length, from, to};
  return xms_call(0x0B, 0, &request).ax == 1;
}

// Handle 0 marks conventional memory, addressed by the pointer; extended memory is addressed by a
// block's handle and an offset into it.
platform::XmsAddress host(void* buffer) { return {0, 0, buffer}; }
platform::XmsAddress extended(uint16_t handle, uint32_t offset) { return {handle, offset, nullptr}; }

// XMS moves need even lengths: the even part goes directly and a last odd
// byte through the aligned pair that holds it, so no byte outside the asked
// range changes. The image block has an even size, so the pair lies inside it.
bool xms_fetch(uint8_t* destination, uint16_t handle, uint32_t offset, uint32_t length) {
  uint32_t even = length & ~1u;
  if (even != 0 && !xms_move(extended(handle, offset), host(destination), even)) return false;
  if (even == length) return true;
  // At offset 101 with length 7, six bytes go directly, last is 107, the pair is read from 106 and
  // its second byte is the one wanted.
  uint32_t last = offset + even;
  std::array<uint8_t, 2> pair{};
  if (!xms_move(extended(handle, last & ~1u), host(pair.data()), 2)) return false;
  destination[even] = pair[last & 1];
  return true;
}

bool xms_store(const uint8_t* source, uint16_t handle, uint32_t offset, uint32_t length) {
  uint32_t even = length & ~1u;
  if (even != 0 && !xms_move(host(const_cast<uint8_t*>(source)), extended(handle, offset), even)) return false;
  if (even == length) return true;
  uint32_t last = offset + even;
  std::array<uint8_t, 2> pair{};
  // The pair is read first so that the neighbour of the odd byte is written back with its own
  // value.
  if (!xms_move(extended(handle, last & ~1u), host(pair.data()), 2)) return false;
  pair[last & 1] = source[even];
  return xms_move(host(pair.data()), extended(handle, last & ~1u), 2);
}

// EMS calls: the status byte is kept, and any error becomes 1.

EmsStatus ems_call(Registers& r, uint8_t function) {
  // AH carries the function number in and the status out; the other registers are the caller's to
  // fill, and their results count only after EMS_OK.
  platform::set_reg_high(r.ax, function);
  platform::interrupt_call(0x67, r);
  ems_state.status = platform::reg_high(r.ax);
  return ems_state.status == 0 ? EMS_OK : EMS_ERROR;
}

// Int 21h function 35h returns the segment of the int 67h handler in ES; an EMS driver has its
// device name at offset 10 of that segment.
bool ems_device_present() {
  Registers r;
  r.ax = 0x3567;
  platform::interrupt_call(0x21, r);
  std::array<char, 8> name{};
  platform::address_copy_out(r.es, 10, name.data(), 8);
  return std::memcmp(name.data(), kEmsDeviceName, 8) == 0;
}

template <typename Copy>
EmsStatus ems_transfer(uint16_t handle, uint32_t column_offset, uint32_t row, uint32_t length, uint32_t bytes_per_line,
                       Copy copy) {
  uint16_t frame = 0;
  if (EmsStatus status = storage_ems_frame(frame); status != EMS_OK) return status;
  uint32_t offset = row * bytes_per_line + column_offset;
  uint32_t done = 0;
  while (done < length) {
    // With offset 16380 and length 10, the first pass copies 4 bytes at the end of page 0 and the
    // second 6 bytes at the start of page 1.
    uint32_t in_page = (offset + done) % kEmsPage;
    uint32_t n = std::min(kEmsPage - in_page, length - done);
    // Tested before the cast to 16 bits, which would otherwise wrap to a low page of the handle.
    if ((offset + done) / kEmsPage > 0xFFFF) return EMS_ERROR;  // past any handle's last page
    // Physical page 0 starts at the frame's first byte, so in_page serves directly as the offset
    // from the frame segment.
    EmsStatus status = storage_ems_map(handle, 0, static_cast<uint16_t>((offset + done) / kEmsPage));
    if (status != EMS_OK) return status;
    copy(frame, static_cast<uint16_t>(in_page), done, n);
    done += n;
  }
  return EMS_OK;
}

}  // namespace

void storage_xms_detect() {
  Registers r;
  r.ax = 0x4300;
  platform::interrupt_call(0x2F, r);
  // AL is 80h when a driver is installed; otherwise the state stays untouched and the next
  // allocation asks again.
  if (platform::reg_low(r.ax) != 0x80) return;
  xms_present = 1;
  r.ax = 0x4310;
  platform::interrupt_call(0x2F, r);
  xms_entry = {r.es, r.bx};
}

XmsStatus storage_xms_allocate(uint16_t& handle_out, uint16_t kilobytes) {
  if (xms_present != 1) storage_xms_detect();
  handle_out = 0;
  if (xms_present != 1) return XMS_NO_DRIVER;
  Registers r = xms_call(0x09, kilobytes);
  if (r.ax == 1) handle_out = r.dx;
  return XMS_OK;
}

XmsStatus storage_xms_free(uint16_t handle) {
  if (xms_present != 1) return XMS_NO_DRIVER;
  return xms_call(0x0A, handle).ax == 1 ? XMS_OK : XMS_REFUSED;
}

int storage_xms_fetch_line(void* destination, uint16_t handle, uint32_t column_offset, uint32_t row, uint32_t length,
                           uint32_t bytes_per_line) {
  if (xms_present != 1) return ERR_NO_STORAGE;
  uint32_t offset = row * bytes_per_line + column_offset;
  if (!xms_fetch(static_cast<uint8_t*>(destination), handle, offset, length)) return ERR_READ;
  return static_cast<int>(length);
}

int storage_xms_store_line(const void* source, uint16_t handle, uint32_t column_offset, uint32_t row, uint32_t length,
                           uint32_t bytes_per_line) {
  if (xms_present != 1) return ERR_NO_STORAGE;
  uint32_t offset = row * bytes_per_line + column_offset;
  if (!xms_store(static_cast<const uint8_t*>(source), handle, offset, length)) return ERR_WRITE;
  return static_cast<int>(length);
}

EmsStatus storage_ems_check() {
  if (ems_state.usable) return EMS_OK;
  if (!ems_device_present()) return EMS_UNUSABLE;
  Registers r;
  if (ems_call(r, 0x40) != EMS_OK) return EMS_ERROR;
  r = {};
  if (ems_call(r, 0x46) != EMS_OK) return EMS_ERROR;
  ems_state.version = platform::reg_low(r.ax);
  if (ems_state.version < kEmsMinimumVersion) return EMS_UNUSABLE;
  // Set only after both calls and the version test pass, so a failed check runs in full again next
  // time.
  ems_state.usable = 1;
  return EMS_OK;
}

EmsStatus storage_ems_allocate(uint16_t& handle_out, uint16_t pages) {
  if (EmsStatus check = storage_ems_check(); check != EMS_OK) return check;
  Registers r;
  r.bx = pages;
  EmsStatus status = ems_call(r, 0x43);
  // Unlike the XMS allocation, a failure leaves handle_out as the caller had it.
  if (status == EMS_OK) handle_out = r.dx;
  return status;
}

EmsStatus storage_ems_free(uint16_t handle) {
  if (EmsStatus check = storage_ems_check(); check != EMS_OK) return check;
  EmsStatus status = EMS_ERROR;
  // Starting from EMS_ERROR gets the loop going. Each try fills new registers, and the status of
  // the last one is returned.
  for (int tries = 0; tries < 255 && status != EMS_OK; ++tries) {
    Registers r;
    r.dx = handle;
    status = ems_call(r, 0x45);
  }
  return status;
}

EmsStatus storage_ems_frame(uint16_t& segment_out) {
  if (EmsStatus check = storage_ems_check(); check != EMS_OK) return check;
  Registers r;
  EmsStatus status = ems_call(r, 0x41);
  if (status == EMS_OK) segment_out = r.bx;
  return status;
}

EmsStatus storage_ems_map(uint16_t handle, uint8_t physical_page, uint16_t logical_page) {
  if (EmsStatus check = storage_ems_check(); check != EMS_OK) return check;
  Registers r;
  platform::set_reg_low(r.ax, physical_page);
  r.bx = logical_page;
  r.dx = handle;
  return ems_call(r, 0x44);
}

EmsStatus storage_ems_fetch_line(void* destination, uint16_t handle, uint32_t column_offset, uint32_t row,
                                 uint32_t length, uint32_t bytes_per_line) {
  auto* out = static_cast<uint8_t*>(destination);
  return ems_transfer(handle, column_offset, row, length, bytes_per_line,
                      [out](uint16_t frame, uint16_t at, uint32_t done, uint32_t n) {
                        platform::address_copy_out(frame, at, out + done, n);
                      });
}

EmsStatus storage_ems_store_line(const void* source, uint16_t handle, uint32_t column_offset, uint32_t row,
                                 uint32_t length, uint32_t bytes_per_line) {
  const auto* in = static_cast<const uint8_t*>(source);
  return ems_transfer(handle, column_offset, row, length, bytes_per_line,
                      [in](uint16_t frame, uint16_t at, uint32_t done, uint32_t n) {
                        platform::address_copy_in(frame, at, in + done, n);
                      });
}

// Forgets the state without releasing any handle, so blocks still allocated have to be freed
// first.
void ems_xms_reset() {
  xms_present = 0;
  xms_entry = {};
  ems_state = {};
}
