/*
 * Searches a fixed list of I/O bases and window segments for a TARGA board by watching how ports
 * and memory react. targa_probe_board drives the search: a base must first show a running counter,
 * then a segment must follow the memory control register, and only then is the depth asked for.
 * The memory tests write to the board's control registers and to the first words of the window, so
 * they save what they overwrite and set the control word back to 0 when they end.
 */
#include "display/targa/targa_probe.h"

#include <array>

#include "display/targa/targa_driver.h"
#include "platform/bus/address_space.h"
#include "platform/bus/port_bus.h"

namespace {

// Order matters: when no board has the wanted depth, the earliest base here that answers is the
// one reported.
constexpr std::array<uint16_t, 16> kProbeBases = {0x220, 0x230, 0x200, 0x210, 0x240, 0x250, 0x260, 0x270,
                                                  0x280, 0x290, 0x2A0, 0x2B0, 0x2C0, 0x2D0, 0x2E0, 0x2F0};
constexpr std::array<uint16_t, 8> kProbeSegments = {0xA000, 0xD000, 0x8000, 0x9000, 0xC000, 0xE000, 0xF000, 0xB000};
constexpr int kCounterReads = 1000;
constexpr int kCounterSteps = 20;
constexpr uint8_t kLastCountedLine = 243;
constexpr int kAgreeingReads = 20;
constexpr uint16_t kAllOnes = 0xFFFF;
constexpr uint16_t kIdentify = 0x7FFE;

uint16_t at(uint16_t base, uint16_t offset) { return static_cast<uint16_t>(base + offset); }

void set_control(uint16_t base, uint16_t value) { platform::port_out16(at(base, 0xC00), value); }
void set_mem_control(uint16_t base, uint16_t value) { platform::port_out16(at(base, 0x800), value); }

void send_select(uint16_t base) {
  platform::port_out(at(base, 0x400), 0x72);
  platform::port_out(at(base, 0x402), 0x7D);
  platform::port_out(at(base, 0x400), 0x82);
}

// The select sequence precedes each access, after which a value is read at 802h but written at
// 402h.
uint8_t read_dac(uint16_t base) {
  send_select(base);
  return platform::port_in(at(base, 0x802));
}

void write_dac(uint16_t base, uint8_t value) {
  send_select(base);
  platform::port_out(at(base, 0x402), value);
}

bool is_depth(int16_t value) {
  return value == 8 || value == 16 || value == 24 || value == 32 || value == TARGA_DEPTH_8DAC;
}

}  // namespace

// A port that reads the same value throughout yields no steps and fails. A rise may skip values
// but must not pass 243, and a fall must land on 0: 241, 243, 0, 1 counts three steps, while 243
// followed by 5 rejects the base.
int16_t targa_probe_port(uint16_t io_base) {
  uint8_t last = platform::port_in(at(io_base, 0xC00));
  int steps = 0;
  for (int i = 1; i < kCounterReads; ++i) {
    uint8_t value = platform::port_in(at(io_base, 0xC00));
    if (value > last) {
      if (value > kLastCountedLine) return 0;
      ++steps;
    } else if (value < last) {
      if (value != 0) return 0;
      ++steps;
    }
    last = value;
  }
  return steps > kCounterSteps ? 1 : 0;
}

int16_t targa_probe_memory(uint16_t io_base, uint16_t segment) {
  set_control(io_base, 1);
  set_mem_control(io_base, 0);
  uint16_t first = platform::address_peek16(segment, 0);
  for (int i = 0; i < kAgreeingReads; ++i) {
    if (platform::address_peek16(segment, 0) != first) {
      set_control(io_base, 0);
      return 0;
    }
  }
  // All ones may be an empty address: memory must take a 0 there first.
  if (first == kAllOnes) {
    // Without this 0, a word that already held FFFFh would pass the next test whether or not it
    // followed the register.
    platform::address_poke16(segment, 0, 0);
    if (platform::address_peek16(segment, 0) != 0) {
      set_control(io_base, 0);
      return 0;
    }
  }
  set_mem_control(io_base, kAllOnes);
  bool answers = platform::address_peek16(segment, 0) == kAllOnes;
  // The register returns to 0 before the word is restored, so the write happens under the same
  // setting as the read that saved it.
  set_mem_control(io_base, 0);
  if (first == kAllOnes) platform::address_poke16(segment, 0, first);
  set_control(io_base, 0);
  return answers ? 1 : 0;
}

int16_t targa_memory_type(uint16_t io_base, uint16_t segment) {
  set_control(io_base, 1);
  set_mem_control(io_base, 0);
  // Both words are saved because the exchange below overwrites them, and they are put back once
  // the register is 0 again.
  uint16_t saved0 = platform::address_peek16(segment, 0);
  uint16_t saved2 = platform::address_peek16(segment, 2);
  platform::address_poke16(segment, 0, kAllOnes);
  platform::address_poke16(segment, 2, kAllOnes);
  set_mem_control(io_base, kIdentify);
  platform::address_poke16(segment, 0, 0);
  platform::address_poke16(segment, 2, 0);
  set_mem_control(io_base, 0);
  // The board answers its depth in the first word; plain memory keeps the 0.
  auto answer = static_cast<int16_t>(platform::address_peek16(segment, 0));
  platform::address_poke16(segment, 0, saved0);
  platform::address_poke16(segment, 2, saved2);
  set_control(io_base, 0);
  // The signed cast lets FFF8h match TARGA_DEPTH_8DAC (-8). Plain memory answers 0, which is no
  // depth and becomes -1.
  return is_depth(answer) ? answer : -1;
}

int16_t targa_probe_dac(uint16_t io_base) {
  uint8_t saved = read_dac(io_base);
  write_dac(io_base, 0);
  // Two different values are tried, since a port with a constant reading can match at most one of
  // them.
  if (read_dac(io_base) != 0) return 8;
  write_dac(io_base, 0x7F);
  if (read_dac(io_base) != 0x7F) return 8;
  write_dac(io_base, saved);
  return TARGA_DEPTH_8DAC;
}

int16_t targa_probe_board(int16_t* depth, uint16_t* io_base, uint16_t* segment) {
  bool found = false;
  int16_t first_depth = 0;
  uint16_t first_base = 0, first_segment = 0;
  for (uint16_t base : kProbeBases) {
    if (targa_probe_port(base) == 0) continue;
    for (uint16_t seg : kProbeSegments) {
      if (targa_probe_memory(base, seg) == 0) continue;
      int16_t type = targa_memory_type(base, seg);
      // A segment that passed the memory test but names no depth ends the search at this base; the
      // next base is tried.
      if (type == -1) break;
      if (type == *depth) {
        *io_base = base, *segment = seg;
        return 1;
      }
      // The find is kept in locals because *depth must go on holding the wanted depth for the
      // bases still to come.
      if (!found) found = true, first_depth = type, first_base = base, first_segment = seg;
      break;
    }
  }
  if (!found) return 0;
  *depth = first_depth, *io_base = first_base, *segment = first_segment;
  return 1;
}
