/*
 * A nonzero flag opens a chip's extended registers and records what was there; zero puts it back.
 * The record is shared and holds one state per family, so each closing call needs its own family's
 * opening call before it, and a second opening would overwrite the original values.
 * svga_ati_read_port only fetches the port that svga_bank_ati uses.
 */
#include "display/svga/svga_extensions.h"

#include "display/vga/vga_ports.h"
#include "platform/bus/address_space.h"

uint16_t svga_ati_port = 0;

namespace {

// What an opening call found, for the closing call to put back.
struct SavedExtensions {
  uint8_t trident_memory_map;  // graphics-controller 06h
  uint8_t video7_lock;         // sequencer 06h: 0 while locked
  uint8_t video7_f9, video7_f6, video7_misc;
  uint8_t paradise_lock;  // graphics-controller 0Fh AND 7
};

SavedExtensions saved{};

}  // namespace

void svga_trident_extensions(uint16_t open) {
  if (open != 0) {
    saved.trident_memory_map = vga_read_indexed(VGA_GRAPHICS, 0x06);
    // Only bits 2 and 3 change: a colour text mode's 0Eh becomes 06h.
    vga_write_indexed(VGA_GRAPHICS, 0x06, static_cast<uint8_t>((saved.trident_memory_map & 0xF3) | 0x04));
    vga_read_indexed(VGA_SEQUENCER, 0x0B);  // reading it selects the new register set
    return;
  }
  vga_write_indexed(VGA_GRAPHICS, 0x06, saved.trident_memory_map);
  // The old register set returns only if the saved map had no bits besides 2 and 3, such as 0Ch;
  // after 05h the new set stays.
  if ((saved.trident_memory_map & 0xF3) == 0) vga_write_indexed(VGA_SEQUENCER, 0x0B, 0x00);
}

void svga_video7_extensions(uint16_t open) {
  if (open != 0) {
    saved.video7_lock = vga_read_indexed(VGA_SEQUENCER, 0x06);
    // Already open: nothing more is recorded, and the closing call leaves the registers alone.
    if (saved.video7_lock != 0) return;
    vga_write_indexed(VGA_SEQUENCER, 0x06, 0xEA);
    saved.video7_f9 = vga_read_indexed(VGA_SEQUENCER, 0xF9);
    saved.video7_f6 = vga_read_indexed(VGA_SEQUENCER, 0xF6);
    saved.video7_misc = vga_port_read(VGA_MISC_READ);
    return;
  }
  if (saved.video7_lock != 0) return;
  vga_port_write(VGA_MISC_WRITE, saved.video7_misc);
  vga_write_indexed(VGA_SEQUENCER, 0xF9, saved.video7_f9);
  vga_write_indexed(VGA_SEQUENCER, 0xF6, saved.video7_f6);
  // Locking comes last, as F9h and F6h must be written while the extension is open.
  vga_write_indexed(VGA_SEQUENCER, 0x06, 0xAE);
}

void svga_paradise_extensions(uint16_t open) {
  if (open != 0) {
    saved.paradise_lock = vga_read_indexed(VGA_GRAPHICS, 0x0F) & 7;
    if (saved.paradise_lock != 5) vga_write_indexed(VGA_GRAPHICS, 0x0F, 0x05);
    return;
  }
  // Bank 0 is selected while 09h can still be written, before the lock closes.
  vga_write_indexed(VGA_GRAPHICS, 0x09, 0x00);
  if (saved.paradise_lock != 5) vga_write_indexed(VGA_GRAPHICS, 0x0F, 0x00);
}

void svga_ati_read_port(uint16_t) { svga_ati_port = platform::address_peek16(0xC000, 0x0010); }

void svga_extensions_reset() {
  saved = SavedExtensions{};
  svga_ati_port = 0;
}
