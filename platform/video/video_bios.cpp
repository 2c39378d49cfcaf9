/*
 * Answers int 10h by keeping the shared VGA state and the BIOS data area in step. A mode set finds
 * the mode, checks that its picture fits, programs the registers, clears memory unless told to
 * keep it, rewrites the data area and runs the family's mode_set hook last. Cursor and page calls
 * store positions in the data area and copy them into CRTC registers, so they rely on a mode set
 * having filled it. The public setters also run the before-mode hook and put the console on
 * screen; the power-on mode set skips both.
 */
#include "platform/video/video_bios.h"

#include <algorithm>

#include "platform/bus/address_space.h"
#include "platform/video/bios_data_area.h"
#include "platform/video/default_palettes.h"
#include "platform/video/hicolor_dac.h"
#include "platform/video/vga.h"
#include "platform/video/video_family.h"

namespace platform {
namespace {

bool console_on_screen = false;       // see video_bios_console_on_screen
void (*before_mode_set)() = nullptr;  // see video_bios_on_mode_set

bool is_mono(const VideoMode& m) { return m.segment == 0xB000; }
bool ega_up() { return vga().adapter == VideoAdapter::kEga || vga().adapter == VideoAdapter::kVga; }

// Bytes of the CPU window a text mode's pages share.
uint32_t text_window_bytes() {
  switch (vga().adapter) {
    case VideoAdapter::kMda: return 0x1000;
    case VideoAdapter::kCga: return 0x4000;
    default: return 0x8000;  // B800h-BFFFFh, or B000h-B7FFFh in mode 7
  }
}

// Capped at the eight cursor slots of the data area. Mode 03h has 4000h / 1000h = 4 pages on a CGA
// and 8 on a VGA; mode 00h on a VGA would give 8000h / 800h = 16 and is cut to 8.
uint8_t page_count(const VideoMode& m) {
  if (!is_text(m)) return 1;
  return static_cast<uint8_t>(std::min<uint32_t>(8, text_window_bytes() / m.page_bytes));
}

// Graphics modes are measured in cells of 8 by 16 pixels: mode 12h (640x480) counts 30 rows and 80
// columns.
uint8_t text_rows(const VideoMode& m) { return static_cast<uint8_t>(is_text(m) ? m.height : m.height / 16); }
uint8_t text_columns(const VideoMode& m) { return static_cast<uint8_t>(is_text(m) ? m.width : m.width / 8); }

void program_registers(const VideoMode& m) {
  VgaState& v = vga();
  bool text = is_text(m);
  bool mono = is_mono(m);
  if (!ega_up()) {
    // The 6845 adapters: mode control 80 columns, graphics, enable, blink.
    uint8_t control = static_cast<uint8_t>(0x08 | (m.width >= 80 && text ? 0x01 : 0) | (text ? 0x20 : 0x02) |
                                           (m.width == 640 ? 0x10 : 0));
    // Mode 03h comes to 08h | 01h | 20h = 29h.
    v.cga_mode = control;
    v.cga_colour = m.kind == ModeKind::kCga ? 0x30 : 0x00;
    v.crtc[0x0A] = text ? 0x06 : 0x20;
    v.crtc[0x0B] = 0x07;
    return;
  }
  // Bit 0 puts the CRTC at 3D4h for colour; clear, it is at 3B4h for mono.
  v.misc_output = mono ? 0x62 : 0x63;
  // Index 4 picks the memory layout: 0Eh chains the planes for linear modes, 02h leaves odd/even
  // addressing on for text, 06h addresses planes directly.
  v.sequencer = {0x03, 0x01, 0x0F, 0x00, static_cast<uint8_t>(is_linear(m) ? 0x0E : text ? 0x02 : 0x06)};
  // Bits 2-3 place the CPU window: 04h at A000h (64 KB), 08h at B000h and 0Ch at B800h (32 KB
  // each).
  uint8_t memory_map = text || m.kind == ModeKind::kCga ? (mono ? 0x08 : 0x0C) : 0x04;
  v.graphics = {0,
                0,
                0,
                0,
                0,
                static_cast<uint8_t>(is_linear(m) ? 0x40
                                     : text       ? 0x10
                                                  : 0x00),
                static_cast<uint8_t>(memory_map | (text ? 0x02 : 0x01)),
                0x0F,
                0xFF};
  // Also zeroes the start address (0Ch, 0Dh) and cursor location (0Eh, 0Fh), matching the page 0
  // and home cursor that update_data_area records.
  v.crtc.fill(0);
  v.crtc[0x0A] = text ? 0x0D : 0x20;  // cursor lines, or off
  v.crtc[0x0B] = 0x0E;
  v.crtc[0x13] = static_cast<uint8_t>(std::min<uint32_t>(m.bytes_per_line / (text ? 2 : 8), 0xFF));
  auto palette = default_attribute_palette(mono);
  std::copy(palette.begin(), palette.end(), v.attribute.begin());
  // Attribute mode control: 41h is graphics with 8-bit pixels, 01h other graphics; text turns on
  // line graphics and blinking (0Ch), plus mono attributes (0Eh).
  v.attribute[0x10] = text ? (mono ? 0x0E : 0x0C) : is_linear(m) ? 0x41 : 0x01;
  v.attribute[0x11] = 0;
  v.attribute[0x12] = 0x0F;
  v.attribute[0x13] = 0;
  v.attribute[0x14] = 0;
  v.dac = is_linear(m) ? default_dac_256() : default_dac_16();
  v.pel_mask = 0xFF;
  // A program may have stopped partway through a red, green, blue triple; its next DAC access must
  // start at a first component.
  v.dac_write_index = v.dac_read_index = v.dac_component = 0;
}

void clear_memory(const VideoMode& m) {  // text cells sit at the start of memory in every text mode
  VgaState& v = vga();
  if (!is_text(m)) {
    std::fill(v.memory.begin(), v.memory.end(), 0);
    return;
  }
  // The smaller of the two, so an adapter with less memory than its window is not written past the
  // end.
  uint32_t bytes = std::min<uint32_t>(text_window_bytes(), static_cast<uint32_t>(v.memory.size()));
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    v.memory[i] = ' ';
    v.memory[i + 1] = 0x07;
  }
}

// Runs after program_registers, because it copies the cursor shape and mode control from the
// registers just set.
void update_data_area(const VideoMode& m, bool keep_memory) {
  bda_set_byte(kBdaVideoMode, m.number);
  bda_set_word(kBdaColumns, text_columns(m));
  bda_set_word(kBdaPageSize, m.page_bytes);
  bda_set_word(kBdaPageStart, 0);
  // All eight slots go home, even where the mode has fewer pages.
  for (uint16_t p = 0; p < 8; ++p) address_poke16(kBiosDataSegment, static_cast<uint16_t>(kBdaCursors + 2 * p), 0);
  bda_set_word(kBdaCursorShape, static_cast<uint16_t>(vga().crtc[0x0A] << 8 | vga().crtc[0x0B]));
  bda_set_byte(kBdaActivePage, 0);
  bda_set_word(kBdaCrtcBase, vga_crtc_index_port());
  bda_set_byte(kBdaModeControl, vga().cga_mode);
  if (!ega_up()) return;
  bda_set_byte(kBdaRowsMinusOne, static_cast<uint8_t>(text_rows(m) - 1));
  bda_set_word(kBdaCharHeight, 16);
  // Counts 64 KB steps less one, up to 3: 256 KB gives 4 - 1 = 3, and so does 1 MB. Shifted into
  // bits 5-6 below, that is 60h, or E0h when memory was kept.
  uint8_t memory_code = static_cast<uint8_t>(std::min<size_t>(3, vga().memory.size() / 0x10000 - 1));
  bda_set_byte(kBdaEgaInfo, static_cast<uint8_t>((keep_memory ? 0x80 : 0) | memory_code << 5));
}

// The CRTC counts cells, not bytes, so the page start is halved. Page 1 of mode 03h, row 2, column
// 5: 1000h / 2 + 2 * 80 + 5 = 08A5h, stored as 08h and A5h.
void set_hardware_cursor(uint8_t column, uint8_t row) {
  VgaState& v = vga();
  uint16_t at = static_cast<uint16_t>(bda_word(kBdaPageStart) / 2 + row * bda_word(kBdaColumns) + column);
  v.crtc[0x0E] = static_cast<uint8_t>(at >> 8);
  v.crtc[0x0F] = static_cast<uint8_t>(at);
  vga_touch();
}

// Ignores a page the mode lacks, and any page while no mode is set. The page start must reach the
// data area before set_hardware_cursor, which reads it from there.
void select_page(uint8_t page) {
  const VideoMode* m = vga().mode;
  if (m == nullptr || page >= page_count(*m)) return;
  VgaState& v = vga();
  uint16_t start = static_cast<uint16_t>(page * m->page_bytes);
  bda_set_byte(kBdaActivePage, page);
  bda_set_word(kBdaPageStart, start);
  v.crtc[0x0C] = static_cast<uint8_t>(start / 2 >> 8);
  v.crtc[0x0D] = static_cast<uint8_t>(start / 2);
  uint16_t cursor = address_peek16(kBiosDataSegment, static_cast<uint16_t>(kBdaCursors + 2 * page));
  set_hardware_cursor(static_cast<uint8_t>(cursor), static_cast<uint8_t>(cursor >> 8));
}

// Checks nothing itself. It keeps the address of m, so the mode must outlive its time on screen.
// The family hook follows the base registers, so what it sets stands.
void set_mode_to(const VideoMode& m, bool keep_memory) {
  VgaState& v = vga();
  v.mode = &m;
  v.read_bank_base = v.write_bank_base = 0;
  program_registers(m);
  if (!keep_memory) clear_memory(m);
  update_data_area(m, keep_memory);
  if (v.family != nullptr && v.family->mode_set != nullptr) v.family->mode_set(m);
  vga_touch();
}

bool set_mode(uint8_t number, bool keep_memory) {
  const VideoMode* m = video_mode_find(number);
  if (m == nullptr || !video_mode_fits(*m)) return false;
  // Both checks come first, so a refused number leaves registers, memory and data area alone.
  set_mode_to(*m, keep_memory);
  return true;
}

void palette_registers(Registers& r) {
  uint8_t bytes[17];
  std::copy_n(vga().attribute.begin(), 16, bytes);
  bytes[16] = vga().attribute[0x11];
  address_copy_in(r.es, r.dx, bytes, sizeof bytes);
}

// Switch settings the EGA information reports; only the EGA's match an EGA
// configuration in the display code's switch table.
uint8_t switch_setting() { return vga().adapter == VideoAdapter::kEga ? 0x09 : 0x06; }

bool ega_information(Registers& r) {
  if (!ega_up() || reg_low(r.bx) != 0x10) return false;
  // Taken from the CRTC port the last mode set recorded, so the answer follows the mode rather
  // than the adapter.
  set_reg_high(r.bx, bda_word(kBdaCrtcBase) == 0x3B4 ? 1 : 0);
  set_reg_low(r.bx, static_cast<uint8_t>(std::min<size_t>(3, vga().memory.size() / 0x10000 - 1)));
  set_reg_high(r.cx, 0);
  set_reg_low(r.cx, switch_setting());
  return true;
}

}  // namespace

// The first match wins, so a family can replace a standard number. Base entries must also list the
// fitted adapter: the base table offers 13h on a VGA but not on an EGA.
const VideoMode* video_mode_find(uint8_t number) {
  const VgaState& v = vga();
  if (v.family != nullptr)
    for (const VideoMode& m : v.family->modes)
      if (m.number == number) return &m;
  if (const VideoMode* m = hicolor_dac_mode(number)) return m;
  for (const VideoMode& m : base_video_modes())
    if (m.number == number && (m.adapters & adapter_bit(v.adapter)) != 0) return &m;
  return nullptr;
}

bool video_mode_fits(const VideoMode& mode) {
  if (!is_linear(mode)) return true;
  const VgaState& v = vga();
  uint64_t shown = v.memory.size();
  if (v.family != nullptr && v.family->bank_reach_kb != 0)
    shown = std::min<uint64_t>(shown, uint64_t{v.family->bank_reach_kb} * 1024);
  // 640x480 at one byte a pixel needs 307200 bytes: too much for 256 KB (262144), fine with 512
  // KB. The 64-bit product cannot wrap.
  return uint64_t{mode.bytes_per_line} * mode.height <= shown;
}

bool video_bios_set_mode(uint8_t number, bool keep_memory) {
  // The hook must run while the old mode and its memory are still in place.
  if (before_mode_set != nullptr) before_mode_set();
  console_on_screen = true;
  return set_mode(number, keep_memory);
}

void video_bios_set_mode_to(const VideoMode& mode, bool keep_memory) {
  if (before_mode_set != nullptr) before_mode_set();
  console_on_screen = true;
  set_mode_to(mode, keep_memory);
}

void video_bios_on_mode_set(void (*before)()) { before_mode_set = before; }

bool video_bios_console_on_screen() { return console_on_screen; }

bool video_bios_take_console() {
  if (vga().mode == nullptr) return false;
  console_on_screen = true;
  return true;
}

void video_bios_set_cursor(uint8_t page, uint8_t column, uint8_t row) {
  // A higher page would write beyond the eight cursor words.
  if (page > 7) return;
  // Row in the high byte, column in the low: row 12, column 40 is 0C28h. A hidden page's position
  // is just stored, and select_page applies it later.
  address_poke16(kBiosDataSegment, static_cast<uint16_t>(kBdaCursors + 2 * page),
                 static_cast<uint16_t>(row << 8 | column));
  if (page == bda_byte(kBdaActivePage)) set_hardware_cursor(column, row);
}

bool video_bios(Registers& r) {
  if (vga().adapter == VideoAdapter::kNone) return false;
  uint8_t ah = reg_high(r.ax), al = reg_low(r.ax);
  bool vga_bios = vga().adapter == VideoAdapter::kVga;
  switch (ah) {
    // AL 83h sets mode 03h and keeps memory.
    case 0x00: video_bios_set_mode(al & 0x7F, (al & 0x80) != 0); return true;
    case 0x02: video_bios_set_cursor(reg_high(r.bx), reg_low(r.dx), reg_high(r.dx)); return true;
    case 0x03:
      // The mask keeps the read within the eight slots.
      r.dx = address_peek16(kBiosDataSegment, static_cast<uint16_t>(kBdaCursors + 2 * (reg_high(r.bx) & 7)));
      r.cx = bda_word(kBdaCursorShape);
      return true;
    case 0x05: select_page(al); return true;
    case 0x0E: video_bios_teletype(al, reg_low(r.bx)); return true;
    case 0x0F:
      set_reg_low(r.ax, static_cast<uint8_t>(bda_byte(kBdaVideoMode) | (bda_byte(kBdaEgaInfo) & 0x80)));
      set_reg_high(r.ax, static_cast<uint8_t>(bda_word(kBdaColumns)));
      set_reg_high(r.bx, bda_byte(kBdaActivePage));
      return true;
    case 0x10:
      if (!vga_bios || al != 0x09) return false;
      palette_registers(r);
      return true;
    case 0x12: return ega_information(r);
    case 0x1A:
      if (!vga_bios || al != 0x00) return false;
      // AL = 1Ah is how a caller learns that the function exists.
      set_reg_low(r.ax, 0x1A);
      r.bx = 0x0008;  // VGA with an analog colour display, no second display
      return true;
    default: return false;
  }
}

void video_bios_install() {
  console_on_screen = false;
  if (vga().adapter == VideoAdapter::kNone) return;
  interrupt_hook(0x10, video_bios);
  bool mono = vga().adapter == VideoAdapter::kMda;
  // The equipment word's initial video mode: 3 is mono 80x25, 2 colour 80x25.
  bda_set_equipment_video(mono ? 3 : 2);
  set_mode(mono ? 0x07 : 0x03, false);
}

}  // namespace platform
