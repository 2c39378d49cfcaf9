/*
 * Dispatches software interrupts and far calls to host functions, with a Registers block carrying
 * arguments in and results out. Handlers are kept per vector and far entries by segment:offset,
 * all in one shared state. The vector table in the address space is separate: interrupt_set_vector
 * writes it and dos_get_vector reads it, but interrupt_call never consults it.
 */
#include "platform/bus/interrupts.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/bus/address_space.h"

namespace platform {
namespace {

struct FarEntry {
  uint16_t segment;
  uint16_t offset;
  FarEntryFn entry;
};

struct InterruptState {
  std::array<std::vector<InterruptHandler>, 256> handlers;
  std::vector<FarEntry> far_entries;
  bool tracing = false;
  std::vector<InterruptCall> trace;
};

InterruptState& state() {
  static auto* s = new InterruptState;
  return *s;
}

}  // namespace

bool dos_get_vector(Registers& r) {
  if (reg_high(r.ax) != 0x35) return false;
  // Each vector takes four bytes, offset word first: for AL = 21h, BX comes from 0084h and ES from
  // 0086h.
  uint16_t slot = static_cast<uint16_t>(reg_low(r.ax) * 4);
  r.bx = address_peek16(0, slot);
  r.es = address_peek16(0, static_cast<uint16_t>(slot + 2));
  return true;
}

void interrupt_hook(uint8_t vector, InterruptHandler handler) {
  auto& list = state().handlers[vector];
  // Hooking a handler twice keeps its first place in the list, so one unhook removes it.
  if (std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

void interrupt_unhook(uint8_t vector, InterruptHandler handler) {
  auto& list = state().handlers[vector];
  list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

void interrupt_set_vector(uint8_t vector, uint16_t segment, uint16_t offset) {
  address_poke16(0, static_cast<uint16_t>(vector * 4), offset);
  address_poke16(0, static_cast<uint16_t>(vector * 4 + 2), segment);
}

void interrupt_call(uint8_t vector, Registers& regs) {
  // Recorded before any handler runs, so the trace shows the registers as the caller passed them.
  if (state().tracing) state().trace.push_back({vector, regs.ax, regs.bx, regs.cx, regs.dx});
  // The handler hooked first is asked first, and the first to return true ends the call. Handlers
  // must not hook or unhook this same vector meanwhile, as the list is being iterated.
  for (InterruptHandler handler : state().handlers[vector])
    if (handler(regs)) return;
}

Registers interrupt_call_with(uint8_t vector, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  interrupt_call(vector, r);
  return r;
}

void interrupt_trace_start() {
  state().trace.clear();
  state().tracing = true;
}

std::vector<InterruptCall> interrupt_trace_stop() {
  state().tracing = false;
  return std::move(state().trace);
}

void far_entry_register(uint16_t segment, uint16_t offset, FarEntryFn entry) {
  // A new entry at the same address replaces the old one.
  far_entry_unregister(segment, offset);
  state().far_entries.push_back({segment, offset, entry});
}

void far_entry_unregister(uint16_t segment, uint16_t offset) {
  auto& e = state().far_entries;
  e.erase(
      std::remove_if(e.begin(), e.end(), [&](const FarEntry& x) { return x.segment == segment && x.offset == offset; }),
      e.end());
}

// With no entry at the address, the call returns and leaves the registers as they were.
void far_call(uint16_t segment, uint16_t offset, Registers& regs) {
  for (const FarEntry& e : state().far_entries)
    if (e.segment == segment && e.offset == offset) return e.entry(regs);
}

// Leaves the vector table in memory alone; address_space_reset zeroes that.
void interrupts_reset() {
  InterruptState& s = state();
  for (auto& list : s.handlers) list.clear();
  s.far_entries.clear();
  s.tracing = false;
  s.trace.clear();
}

}  // namespace platform
