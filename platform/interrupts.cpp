/*
 * Emulates interrupts and far calls by looking up registered functions: a vector number selects a
 * list of handlers, a segment:offset pair selects a far entry. Handlers see the registers in the
 * order they were hooked until one returns true. All tables live in one state object, and the
 * first interrupt or far call starts the devices. A reset empties the tables and starts the
 * devices again.
 */
#include "platform/interrupts.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <array>
#include <utility>
#include <vector>

#include "platform/address_space.h"
#include "platform/ems_manager.h"
#include "platform/port_bus.h"
#include "platform/program_exit.h"
#include "platform/targa_board.h"
#include "platform/video_machine.h"
#include "platform/xms_manager.h"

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
  bool started = false;
  bool tracing = false;
  std::vector<InterruptCall> trace;
};

InterruptState& state() {
  // Never destroyed, so the tables can still be used while other static objects are torn down.
  static auto* s = new InterruptState;
  return *s;
}

// DOS function 35h: the vector's segment:offset in ES:BX.
bool dos_services(Registers& r) {
  if (reg_high(r.ax) != 0x35) return false;
  // Each vector takes four bytes, offset word first: for AL = 21h the slot is 84h, so BX comes
  // from 0:84h and ES from 0:86h.
  uint16_t slot = static_cast<uint16_t>(reg_low(r.ax) * 4);
  r.bx = address_peek16(0, slot);
  r.es = address_peek16(0, static_cast<uint16_t>(slot + 2));
  return true;
}

void start_devices() {
  InterruptState& s = state();
  // Set before the installs, so an interrupt raised during them does not start the devices a
  // second time.
  s.started = true;
  interrupt_hook(0x21, dos_services);
  // The devices' memories are the process's own: without room for them
  // there is no machine to run on, which is said, not aborted.
  try {
    ems_manager_install();
    xms_manager_install();
    video_machine_install();
    targa_board_install();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "stand-in PC: not enough memory for its devices (video memory, the TARGA board)\n");
    dos_exit(120);
  }
}

}  // namespace

void machine_start() {
  if (!state().started) start_devices();
}

void interrupt_hook(uint8_t vector, InterruptHandler handler) {
  auto& list = state().handlers[vector];
  // Hooking a handler again changes nothing: it keeps its first place in the order and still runs
  // once.
  if (std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
}

void interrupt_unhook(uint8_t vector, InterruptHandler handler) {
  auto& list = state().handlers[vector];
  list.erase(std::remove(list.begin(), list.end(), handler), list.end());
}

// Writes only the table in low memory that function 35h reads back; interrupt_call goes by the
// handler lists and does not look here.
void interrupt_set_vector(uint8_t vector, uint16_t segment, uint16_t offset) {
  address_poke16(0, static_cast<uint16_t>(vector * 4), offset);
  address_poke16(0, static_cast<uint16_t>(vector * 4 + 2), segment);
}

void interrupt_call(uint8_t vector, Registers& regs) {
  machine_start();
  // Recorded before a handler runs, so the trace holds the values passed in, not the results.
  if (state().tracing) state().trace.push_back({vector, regs.ax, regs.bx, regs.cx, regs.dx});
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
  // Drops an earlier entry at the same address, so at most one can match in far_call.
  far_entry_unregister(segment, offset);
  state().far_entries.push_back({segment, offset, entry});
}

void far_entry_unregister(uint16_t segment, uint16_t offset) {
  auto& e = state().far_entries;
  e.erase(std::remove_if(e.begin(), e.end(),
                         [&](const FarEntry& x) { return x.segment == segment && x.offset == offset; }),
          e.end());
}

void far_call(uint16_t segment, uint16_t offset, Registers& regs) {
  machine_start();
  for (const FarEntry& e : state().far_entries)
    if (e.segment == segment && e.offset == offset) return e.entry(regs);
}

void machine_reset() {
  InterruptState& s = state();
  ems_manager_reset();
  xms_manager_reset();
  for (auto& list : s.handlers) list.clear();
  s.far_entries.clear();
  s.tracing = false;
  s.trace.clear();
  address_space_reset();
  port_bus_reset();
  // After an earlier start the started flag is still true and machine_start would do nothing, so
  // the devices are started directly.
  start_devices();
}

}  // namespace platform
