// Software interrupts and far calls of the stand-in PC. A caller fills a
// register record and calls a vector (or a far entry point such as the XMS
// driver's); the device that owns the function answers in the same record.
// A function that no device implements leaves every register unchanged.
#pragma once
#include <cstdint>
#include <vector>

namespace platform {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0;
  bool carry = false;  // the flag many BIOS functions answer with
  // Buffers that a function reads or fills at ES:DI or ES:DX are in the
  // address space; a caller places its own there with a FarBuffer.
  // Far and huge pointers are plain pointers: a request block that DS:SI
  // would address in the caller's memory is passed here.
  void* ds_si = nullptr;
};

inline uint8_t reg_high(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
inline uint8_t reg_low(uint16_t r) { return static_cast<uint8_t>(r); }
inline void set_reg_high(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0x00FF) | v << 8); }
inline void set_reg_low(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }

// True when the handler answered the function; an unanswered call goes on
// to the next handler of the vector.
using InterruptHandler = bool (*)(Registers& regs);
using FarEntryFn = void (*)(Registers& regs);

// Devices hook vectors and far entry points; the vector table itself
// (0000:0000, 4 bytes a vector) is plain memory of the address space.
void interrupt_hook(uint8_t vector, InterruptHandler handler);
void interrupt_unhook(uint8_t vector, InterruptHandler handler);
void interrupt_set_vector(uint8_t vector, uint16_t segment, uint16_t offset);

void interrupt_call(uint8_t vector, Registers& regs);
// One call with these registers, every other one 0; the registers it answers.
Registers interrupt_call_with(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

// Tests: every interrupt call from start to stop, with its registers on entry.
struct InterruptCall {
  uint8_t vector;
  uint16_t ax, bx, cx, dx;
  bool operator==(const InterruptCall&) const = default;
};
void interrupt_trace_start();
std::vector<InterruptCall> interrupt_trace_stop();

void far_entry_register(uint16_t segment, uint16_t offset, FarEntryFn entry);
void far_entry_unregister(uint16_t segment, uint16_t offset);
void far_call(uint16_t segment, uint16_t offset, Registers& regs);

// DOS function 35h: the vector's segment:offset in ES:BX, read from the
// vector table; the machine hooks it on int 21h.
bool dos_get_vector(Registers& regs);

// No handler on any vector, no far entry point, no trace.
void interrupts_reset();

}  // namespace platform
