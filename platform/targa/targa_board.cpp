/*
 * Emulates a frame-buffer board on the PC's port bus and address space, with one shared state
 * object behind both. Port writes land in board_out, which files them into that state and raises
 * the generation; port reads go to board_in, which can also advance the simulated beam or disarm
 * the DAC test register. Window accesses go through window_map, which turns page and offset into a
 * pointer according to the memory control word. At start the setting is parsed and checked before
 * the old board is detached, the state rebuilt, and the ports and window claimed.
 */
#include "platform/targa/targa_board.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/bus/address_space.h"
#include "platform/bus/port_bus.h"
#include "platform/dos/program_exit.h"
#include "platform/host/settings.h"

namespace platform {
namespace {

constexpr uint16_t kDefaultBase = 0x220;
constexpr uint16_t kDefaultSegment = 0xA000;
constexpr uint16_t kAllOnes = 0xFFFF;
constexpr uint16_t kIdentify = 0x7FFE;
// The port blocks at base + 0, 400h, 800h and C00h.
constexpr uint16_t kBlocks[] = {0x000, 0x400, 0x800, 0xC00};

// Created at first use and never destroyed, so the reference stays valid while the program exits.
TargaBoardState& board() {
  static auto* b = new TargaBoardState;
  return *b;
}

const std::array<uint8_t, kTargaWindowBytes>& all_ones() {
  static auto* ones = [] {
    auto* a = new std::array<uint8_t, kTargaWindowBytes>;
    a->fill(0xFF);
    return a;
  }();
  return *ones;
}

// The line counter and the field bit advance with every status read, as a
// program polling them sees a running display.
uint32_t beam_step() { return board().status_reads++ / 2; }

uint8_t line_counter() {
  uint32_t line = beam_step() % kTargaFrameLines;
  return static_cast<uint8_t>(line <= kTargaLastCountedLine ? line : 0);
}

uint8_t field_bit() { return static_cast<uint8_t>(beam_step() / kTargaFrameLines & 1); }

// An odd port replaces the high byte and an even one the low: ABh written to the odd half of 1234h
// gives AB34h.
void set_byte_of(uint16_t& word, uint16_t port, uint8_t value) {
  word = (port & 1) != 0 ? static_cast<uint16_t>((word & 0x00FF) | value << 8)
                         : static_cast<uint16_t>((word & 0xFF00) | value);
}

bool dac_armed() { return board().depth == kTargaDepth8Dac && board().unlock_step == 3; }

// Steps run 0, 1, 2, 3 for 72h, 7Dh, 82h. A wrong value at either expected point falls back to 0,
// while writes to 401h and 403h leave the step alone.
void kind_probe_step(uint16_t offset, uint8_t value) {
  TargaBoardState& b = board();
  if (offset == 0x400) {
    b.unlock_step = value == 0x72 ? 1 : value == 0x82 && b.unlock_step == 2 ? 3 : 0;
  } else if (offset == 0x402 && b.unlock_step == 1) {
    b.unlock_step = value == 0x7D ? 2 : 0;
  }
}

void write_block400(uint16_t offset, uint8_t value) {
  TargaBoardState& b = board();
  // An armed write is used up here and reaches neither block400 nor the extra registers. This test
  // must precede the probe step and the ordinary store.
  if (offset == 0x402 && dac_armed()) {
    b.dac_test = value;
    b.unlock_step = 0;
    return;
  }
  kind_probe_step(offset, value);
  b.block400[offset & 3] = value;
  if (offset == 0x401) {
    // Bit 7 of the control word becomes bit 8 of the data: with control word C0h, writing 34h
    // stores 134h. The index is masked to the 32 entries.
    if ((b.control_word & 0x40) == 0) b.crtc_index = value;
    else b.crtc[b.crtc_index & 31] = static_cast<uint16_t>(value | (b.control_word & 0x80) << 1);
  } else if (offset == 0x402 && b.depth == kTargaDepth8Dac) {
    b.extra[b.base_bytes[0] >> 4] = value;
  }
}

uint8_t board_in(uint16_t port) {
  TargaBoardState& b = board();
  switch (static_cast<uint16_t>(port - b.io_base)) {
    case 0x802:
      if (!dac_armed()) return 0xFF;
      // Reading disarms the register, so a second read gives FFh until the sequence is repeated.
      b.unlock_step = 0;
      return b.dac_test;
    case 0xC00: return line_counter();
    case 0xC02: return field_bit();
    case 0xC01:
    case 0xC03: return 0x00;
    default: return 0xFF;  // write-only registers
  }
}

void board_out(uint16_t port, uint8_t value) {
  TargaBoardState& b = board();
  auto offset = static_cast<uint16_t>(port - b.io_base);
  ++b.generation;
  switch (offset & 0xC00) {
    case 0x000: b.base_bytes[offset & 3] = value; break;
    case 0x400: write_block400(offset, value); break;
    case 0x800:
      if (offset < 0x802) set_byte_of(b.memory_control, offset, value);
      if (offset == 0x802) b.page = value;
      break;
    default:
      if (offset < 0xC02) set_byte_of(b.control_word, offset, value);
      // Tested after the new byte is merged in. Once set, the flag stays set until a board is
      // installed again.
      b.started |= (b.control_word & 3) != 0;
      break;
  }
}

uint16_t type_word() { return static_cast<uint16_t>(board().depth); }

// Gives the caller a pointer for this offset and the number of bytes usable from there. With the
// control word at FFFFh a read points at constant ones, and a write leaves span.bytes as it came
// in.
bool window_map(uint32_t offset, Access access, WindowSpan& span) {
  TargaBoardState& b = board();
  static std::array<uint8_t, 2> sink;
  span.contiguous = kTargaWindowBytes - offset;
  if (b.memory_control == kAllOnes) {
    if (access == Access::kRead) span.bytes = const_cast<uint8_t*>(all_ones().data()) + offset;
    return true;
  }
  // Pages beyond the memory wrap: a 16-bit board has 512 KB, or 16 pages, so page 17 shows page 1.
  // Memory is a whole number of windows at each depth, so a run to the window's end stays inside
  // it.
  uint32_t at = static_cast<uint32_t>((uint64_t{b.page} * kTargaWindowBytes + offset) % b.memory.size());
  if (access == Access::kWrite) ++b.generation;
  if (access == Access::kWrite && b.memory_control == kIdentify) {
    // The type word is stored while mapping, and the caller's data goes to the sink. The span ends
    // with the word, so a longer write must map again for the next one; offset 5 stores at bytes 4
    // and 5 of the page and spans one byte.
    uint32_t word = at & ~1u;
    b.memory[word] = static_cast<uint8_t>(type_word());
    b.memory[word + 1] = static_cast<uint8_t>(type_word() >> 8);
    span.bytes = sink.data() + (offset & 1);
    span.contiguous = 2 - (offset & 1);
    return true;
  }
  span.bytes = b.memory.data() + at;
  return true;
}

// Uses the base and segment still held in the state, so it must run before they are overwritten.
void remove_board() {
  TargaBoardState& b = board();
  if (b.depth == 0) return;
  for (uint16_t block : kBlocks) {
    auto first = static_cast<uint16_t>(b.io_base + block);
    port_release(first, static_cast<uint16_t>(first + 3), board_in, board_out);
  }
  address_window_detach(real_address(b.segment, 0), window_map);
}

[[noreturn]] void refuse(const std::string& value) {
  std::fprintf(stderr,
               "stand-in PC: %sTARGA=%s is not none or DEPTH[,PORT[,SEGMENT]] "
               "(8, 8dac, 16, 24 or 32; port 200-2F0; segment 8000-F000, hex)\n",
               kSettingPrefix, value.c_str());
  dos_exit(120);
}

int parse_depth(const std::string& word) {
  if (word == "8dac") return kTargaDepth8Dac;
  for (int depth : {8, 16, 24, 32})
    if (word == std::to_string(depth)) return depth;
  return 0;
}

// A hex field, with or without a trailing h; -1 when it is not one.
long parse_hex(std::string word) {
  if (!word.empty() && (word.back() == 'h' || word.back() == 'H')) word.pop_back();
  // Four digits at most keeps the value within 16 bits, so the caller's casts lose nothing.
  if (word.empty() || word.size() > 4) return -1;
  char* end = nullptr;
  long value = std::strtol(word.c_str(), &end, 16);
  return *end == '\0' ? value : -1;
}

}  // namespace

TargaBoardState& targa_board_state() { return board(); }

void targa_board_install_config(int depth, uint16_t io_base, uint16_t segment) {
  remove_board();
  TargaBoardState& b = board();
  // The count is carried across the reset, so a picture drawn from the old board does not pass for
  // current.
  uint32_t generation = b.generation + 1;
  b = TargaBoardState{};
  b.generation = generation;
  if (depth == 0) return;
  b.depth = depth;
  b.io_base = io_base;
  b.segment = segment;
  b.pixel_bytes = depth == 16 ? 2 : depth >= 24 ? 4 : 1;
  b.memory.assign(size_t{kTargaLines} * kTargaLinePixels * b.pixel_bytes, 0);
  for (uint16_t block : kBlocks) {
    auto first = static_cast<uint16_t>(io_base + block);
    port_claim(first, static_cast<uint16_t>(first + 3), board_in, board_out);
  }
  address_window_attach(real_address(segment, 0), kTargaWindowBytes, window_map, WindowKind::kFixed,
                        {"the TARGA board's window", "TARGA"});
}

void targa_board_install() {
  std::string text = setting_text("TARGA").value_or("16");
  if (text == "none") return targa_board_install_config(0, 0, 0);
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (fields.size() > 3) refuse(text);
  int depth = parse_depth(fields[0]);
  long base = fields.size() > 1 ? parse_hex(fields[1]) : kDefaultBase;
  long segment = fields.size() > 2 ? parse_hex(fields[2]) : kDefaultSegment;
  // An empty field parses as -1 and is refused, as in "16,,A000". No upper check is needed for the
  // segment: four digits and the mask leave F000h as the highest.
  if (depth == 0 || base < 0x200 || base > 0x2F0 || (base & 0xF) != 0 || segment < 0x8000 || (segment & 0xFFF) != 0)
    refuse(text);
  targa_board_install_config(depth, static_cast<uint16_t>(base), static_cast<uint16_t>(segment));
}

}  // namespace platform
