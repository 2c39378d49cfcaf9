/*
 * Emulates a display adapter's I/O ports and its memory window on one shared state object. Port
 * accesses enter through the base handlers, which split them into the control block and the CRTC
 * block; indexed data then goes to the installed family first and to the plain register arrays
 * after that. Memory accesses arrive separately through the window callback, which turns an offset
 * into a pointer by way of the graphics memory map and the bank bases. Port writes, write mappings
 * and bank changes raise a generation counter, so a changed picture can be noticed without
 * comparing memory.
 */
#include "platform/video/vga.h"

#include <span>
#include <utility>

#include "platform/bus/address_space.h"
#include "platform/bus/port_bus.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

// Window offsets count from here, so B8000h is offset 18000h and B0000h is offset 10000h.
constexpr uint32_t kWindowBase = 0xA0000;
constexpr uint32_t kWindowSize = 0x20000;
constexpr uint8_t kCgaCrtcCount = 0x12;  // the 6845's registers
// Attribute, misc, sequencer, DAC (3C0h-3CCh); graphics controller; the mono
// and colour CRTC blocks with their mode, colour and status ports.
constexpr std::pair<uint16_t, uint16_t> kPortRanges[] = {
    {0x3C0, 0x3CC}, {0x3CE, 0x3CF}, {0x3B4, 0x3BA}, {0x3D4, 0x3DA}};

bool is_ega_up() { return vga().adapter == VideoAdapter::kEga || vga().adapter == VideoAdapter::kVga; }

// The span's length is the bounds check for both register accessors: an index past it reads FFh or
// is dropped. Index 12h therefore exists in the CRTC of an EGA or VGA but not in that of a CGA or
// mono adapter.
std::span<uint8_t> register_file(VgaRegisterFile file) {
  VgaState& v = vga();
  switch (file) {
    case VgaRegisterFile::kSequencer: return v.sequencer;
    case VgaRegisterFile::kGraphics: return v.graphics;
    case VgaRegisterFile::kCrtc: return std::span(v.crtc).first(is_ega_up() ? kVgaCrtcCount : kCgaCrtcCount);
    case VgaRegisterFile::kAttribute: return v.attribute;
    case VgaRegisterFile::kMisc: return std::span(&v.misc_output, 1);
  }
  return {};
}

uint8_t read_register(VgaRegisterFile file, uint8_t index) {
  const VideoFamily* f = vga().family;
  uint8_t value = 0xFF;
  // The family's answer counts only when it returns true; otherwise whatever it left in value is
  // ignored and the base array decides.
  if (f != nullptr && f->read_register != nullptr && f->read_register(file, index, value)) return value;
  std::span<uint8_t> regs = register_file(file);
  return index < regs.size() ? regs[index] : 0xFF;
}

void write_register(VgaRegisterFile file, uint8_t index, uint8_t value) {
  const VideoFamily* f = vga().family;
  // A family that returns false still sees the value before it is stored here. The Video7 uses
  // this to follow its bank bit in the miscellaneous output.
  if (f != nullptr && f->write_register != nullptr && f->write_register(file, index, value)) return;
  std::span<uint8_t> regs = register_file(file);
  if (index < regs.size()) regs[index] = value;
}

// Retrace and display-enable as a program polling the status sees them: the
// display-enable bit changes every read, a vertical retrace comes every 32
// reads and lasts 8.
uint8_t input_status() {
  VgaState& v = vga();
  uint32_t n = v.status_reads++;
  // Bits 3-4 of the read count are both set for reads 24 to 31 of each 32. Read 24 gives 09h,
  // since retrace also forces bit 0 on; read 1 gives 01h and read 2 gives 00h.
  bool vertical = (n >> 3 & 3) == 3;
  v.attribute_data_next = false;
  return static_cast<uint8_t>((vertical ? 0x08 : 0) | ((n & 1) != 0 || vertical ? 0x01 : 0));
}

// The CRTC and status ports answer only at the I/O address the misc output
// selects on the EGA and VGA; the CGA and mono adapters have theirs fixed.
bool crtc_block_selected(uint16_t port) {
  bool colour_port = (port & 0xFFF0) == 0x3D0;
  switch (vga().adapter) {
    case VideoAdapter::kCga: return colour_port;
    case VideoAdapter::kMda: return !colour_port;
    // With bit 0 of the misc output set, 3D4h answers and 3B4h does not; with it clear, the
    // reverse.
    default: return colour_port == ((vga().misc_output & 1) != 0);
  }
}

uint8_t dac_read() {
  VgaState& v = vga();
  uint8_t value = v.dac[v.dac_read_index * 3u + v.dac_component];
  // Three accesses make one entry, and only the third moves the index on. The 8-bit index wraps
  // from 255 to 0, so the highest byte reached is 255 * 3 + 2 = 767, the last of the array.
  if (++v.dac_component == 3) {
    v.dac_component = 0;
    ++v.dac_read_index;
  }
  return value;
}

void dac_write(uint8_t value) {
  VgaState& v = vga();
  v.dac[v.dac_write_index * 3u + v.dac_component] = value & 0x3F;
  if (++v.dac_component == 3) {
    v.dac_component = 0;
    ++v.dac_write_index;
  }
}

uint8_t crtc_block_in(uint16_t port) {
  VgaState& v = vga();
  if (!crtc_block_selected(port)) return 0xFF;
  // The low digit alone picks the register, so 3B4h and 3D4h share one case once the block check
  // has passed.
  switch (port & 0x0F) {
    case 0x4: return v.crtc_index;
    case 0x5: {
      // The 6845 of the CGA and mono adapters reads back only its start address and cursor.
      if (!is_ega_up() && (v.crtc_index < 0x0C || v.crtc_index > 0x0F)) return 0xFF;
      return read_register(VgaRegisterFile::kCrtc, v.crtc_index);
    }
    case 0x8: return is_ega_up() ? 0xFF : v.cga_mode;
    case 0x9: return is_ega_up() ? 0xFF : v.cga_colour;
    case 0xA: return input_status();
    default: return 0xFF;
  }
}

void crtc_block_out(uint16_t port, uint8_t value) {
  VgaState& v = vga();
  if (!crtc_block_selected(port)) return;
  switch (port & 0x0F) {
    case 0x4: v.crtc_index = value; break;
    case 0x5: write_register(VgaRegisterFile::kCrtc, v.crtc_index, value); break;
    case 0x8:
      if (!is_ega_up()) v.cga_mode = value;
      break;
    case 0x9:
      if (!is_ega_up()) v.cga_colour = value;
      break;
    default: break;  // feature control at 3xAh: nothing to do
  }
}

bool has_dac() { return vga().adapter == VideoAdapter::kVga; }

uint8_t control_in(uint16_t port) {
  VgaState& v = vga();
  switch (port) {
    case 0x3C0: return v.attribute_index;
    // The stored index keeps six bits, but only the low five name a register: 31h selects register
    // 11h.
    case 0x3C1: return read_register(VgaRegisterFile::kAttribute, v.attribute_index & 0x1F);
    case 0x3C4: return v.sequencer_index;
    case 0x3C5: return read_register(VgaRegisterFile::kSequencer, v.sequencer_index);
    case 0x3CE: return v.graphics_index;
    case 0x3CF: return read_register(VgaRegisterFile::kGraphics, v.graphics_index);
    default: break;
  }
  if (!has_dac()) return 0xFF;  // the EGA's DAC and misc output read-back are the VGA's additions
  switch (port) {
    case 0x3C6: return v.pel_mask;
    case 0x3C7: return v.dac_reading ? 0x03 : 0x00;
    case 0x3C8: return v.dac_write_index;
    case 0x3C9: return dac_read();
    case 0x3CC: return read_register(VgaRegisterFile::kMisc, 0);
    default: return 0xFF;
  }
}

void control_out(uint16_t port, uint8_t value) {
  VgaState& v = vga();
  switch (port) {
    case 0x3C0:
      // One port takes index and data in turn: after a status read, writing 10h and then 01h
      // stores 01h in register 10h. Reading 3C0h does not disturb the turn.
      if (v.attribute_data_next) write_register(VgaRegisterFile::kAttribute, v.attribute_index & 0x1F, value);
      else v.attribute_index = value & 0x3F;
      v.attribute_data_next = !v.attribute_data_next;
      return;
    case 0x3C2: write_register(VgaRegisterFile::kMisc, 0, value); return;
    case 0x3C4: v.sequencer_index = value; return;
    case 0x3C5: write_register(VgaRegisterFile::kSequencer, v.sequencer_index, value); return;
    case 0x3CE: v.graphics_index = value; return;
    case 0x3CF: write_register(VgaRegisterFile::kGraphics, v.graphics_index, value); return;
    default: break;
  }
  if (!has_dac()) return;
  switch (port) {
    case 0x3C6: v.pel_mask = value; break;
    // Reads and writes share the component counter, so setting either index restarts at red and
    // abandons a half-finished entry.
    case 0x3C7: v.dac_read_index = value, v.dac_component = 0, v.dac_reading = true; break;
    case 0x3C8: v.dac_write_index = value, v.dac_component = 0, v.dac_reading = false; break;
    case 0x3C9: dac_write(value); break;
    default: break;
  }
}

// Bytes of video memory from a memory offset, wrapping at its end.
void memory_span(uint32_t at, uint32_t range_left, WindowSpan& span) {
  std::vector<uint8_t>& m = vga().memory;
  at %= static_cast<uint32_t>(m.size());
  span.bytes = m.data() + at;
  span.contiguous = std::min(range_left, static_cast<uint32_t>(m.size()) - at);
}

// The decoded part of A000h-BFFFFh as [first, first + size) of the window.
struct Decode {
  uint32_t first;
  uint32_t size;
};

Decode decoded_range() {
  switch (vga().adapter) {
    case VideoAdapter::kCga: return {0x18000, 0x8000};
    case VideoAdapter::kMda: return {0x10000, 0x8000};
    default: break;
  }
  constexpr Decode kMaps[4] = {{0, 0x20000}, {0, 0x10000}, {0x10000, 0x8000}, {0x18000, 0x8000}};
  // Bits 2-3 of graphics register 6 choose the map: 05h gives 64 KB at A0000h, 0Eh gives 32 KB at
  // B8000h.
  return kMaps[vga().graphics[6] >> 2 & 3];
}

// On false, contiguous holds the length of the undecoded run and bytes is left untouched.
bool window_map(uint32_t offset, Access access, WindowSpan& span) {
  VgaState& v = vga();
  Decode d = decoded_range();
  if (offset < d.first) {
    span.contiguous = d.first - offset;
    return false;
  }
  if (offset >= d.first + d.size) {
    span.contiguous = kWindowSize - offset;
    return false;
  }
  uint32_t bank = 0;
  // Banks apply only to maps that start at A0000h; text maps start at the beginning of memory.
  // With the B8000h map, offset 18010h reaches byte 10h with 7FF0h bytes left.
  if (d.first == 0) bank = access == Access::kWrite ? v.write_bank_base : v.read_bank_base;
  if (access == Access::kWrite) ++v.generation;
  memory_span(bank + offset - d.first, d.first + d.size - offset, span);
  return true;
}

}  // namespace

VgaState& vga() {
  static auto* v = new VgaState;
  return *v;
}

uint8_t vga_base_port_in(uint16_t port) {
  if (port >= 0x3C0 && port <= 0x3CF) return control_in(port);
  return crtc_block_in(port);
}

void vga_base_port_out(uint16_t port, uint8_t value) {
  // Counted before dispatch, so even a write that is dropped or only sets an index marks the
  // picture as changed.
  ++vga().generation;
  if (port >= 0x3C0 && port <= 0x3CF) control_out(port, value);
  else crtc_block_out(port, value);
}

uint16_t vga_crtc_index_port() {
  switch (vga().adapter) {
    case VideoAdapter::kCga: return 0x3D4;
    case VideoAdapter::kMda: return 0x3B4;
    default: return (vga().misc_output & 1) != 0 ? 0x3D4 : 0x3B4;
  }
}

// The bases are stored unreduced; wrapping to the memory size happens at each mapping.
void vga_set_banks(uint32_t read_base, uint32_t write_base) {
  vga().read_bank_base = read_base;
  vga().write_bank_base = write_base;
  ++vga().generation;
}

void vga_install(VideoAdapter adapter, const VideoFamily* family, uint32_t memory_bytes) {
  for (auto [first, last] : kPortRanges) port_release(first, last, vga_base_port_in, vga_base_port_out);
  address_window_detach(kWindowBase, window_map);
  VgaState& v = vga();
  uint32_t generation = v.generation + 1;  // a new adapter is always a changed picture
  // The state is overwritten in place, so references from vga() stay valid, while pointers into
  // the old video memory do not. The mode pointer is null again until a mode is set.
  v = VgaState{};
  v.generation = generation;
  if (adapter == VideoAdapter::kNone) return;
  // Must be set before the port loop, because is_ega_up() reads it from the state.
  v.adapter = adapter;
  v.family = family;
  v.memory.assign(memory_bytes, 0);
  for (auto [first, last] : kPortRanges) {
    bool control = first >= 0x3C0 && first <= 0x3CF;
    if ((control && !is_ega_up()) || (first == 0x3B4 && adapter == VideoAdapter::kCga) ||
        (first == 0x3D4 && adapter == VideoAdapter::kMda))
      continue;
    // An EGA or VGA claims both CRTC blocks, and the misc output picks the live one at each
    // access. Port 3CDh is in no range, which leaves it to the Tseng families' segment select.
    port_claim(first, last, vga_base_port_in, vga_base_port_out);
  }
  address_window_attach(kWindowBase, kWindowSize, window_map, WindowKind::kByMode, {"the video adapter", "VIDEO"});
}

}  // namespace platform
