#include "codec/drivers/screen_doors.h"

#include "codec/containers/korv_format.h"
#include "codec/drivers/codec_driver_state.h"
#include "codec/drivers/decompress_driver.h"
#include "codec/drivers/vga_row_address.h"
#include "core/fileinfo.h"
#include "core/optimize.h"
#include "core/storage.h"
#include "display/vga/display_settings.h"
#include "display/hicolor/hicolor_mode.h"
#include "display/vga/hicolor_state.h"
#include "display/svga/svga_bank.h"
#include "display/view/svga_mode.h"
#include "display/svga/svga_setup.h"
#include "display/targa/targa_driver.h"
#include "display/targa/targa_pixels.h"
#include "display/targa/targa_registers.h"
#include "display/svga/vga_detect.h"
#include "display/view/vga_screen.h"
#include "display/view/vga_view.h"

namespace {

constexpr uint16_t kVideoSegment = 0xA000;

bool position_ok(int16_t v, int16_t lowest) { return v >= lowest && v <= CODEC_SCREEN_POSITION_MAX; }

// Mode 13h shows all its 64000 bytes through one window.
void select_no_window(uint16_t) {}

ErrorCode decode_straight(const char* source) {
  CodecDriverState& d = codec_driver;
  d.target = CODEC_TARGET_SCREEN;
  d.to_bitmap = false;
  codec_screen.page = -1;
  BitMap none;
  return codec_decompress_file(source, nullptr, &none, nullptr, nullptr, nullptr);
}

// The hi-colour family's bank routine, from the set-up of the 256-colour
// family its modes run on; null when that set-up refuses.
BankSwitchFn hicolor_bank_routine() {
  VgaAdapterInfo info{};
  vga_detect_adapter(&info);
  uint16_t width = 0, height = 0;
  int16_t accepted = 0;
  switch (vga_hicolor_chip) {
    case HICOLOR_SIERRA: accepted = svga_setup_tseng(0x38, &width, &height, 0); break;
    case HICOLOR_ATI: accepted = svga_setup_ati(0x62, &width, &height); break;
    case HICOLOR_TRIDENT: accepted = svga_setup_trident(0x5D, &width, &height); break;
    case HICOLOR_EVEREX: return svga_bank_everex;
    case HICOLOR_SPEEDSTAR: accepted = svga_setup_paradise(0x5F, &width, &height); break;
    default: return nullptr;
  }
  return accepted > 0 ? vga_bank.bank_switch : nullptr;
}

// The hi-colour mode is on: 5-5-5 words, or R, G, B bytes where the mode takes them.
ErrorCode decode_to_hicolor(const char* source) {
  CodecScreenOut& s = codec_screen;
  const bool rgb = vga_hicolor_rgb != 0;
  s.page_select = hicolor_bank_routine();
  if (s.page_select == nullptr) return ERR_UNSUPPORTED;
  s.bits = rgb ? 24 : 16;
  s.row_address = rgb ? decompress_vga_row_address_24 : decompress_vga_row_address_16;
  s.segment = kVideoSegment;
  vga_display_bpp = static_cast<uint16_t>(s.bits);
  const VgaSize size = vga_nominal_size(vga_max_resolution);
  targa_screen_width = static_cast<int16_t>(size.width);
  targa_screen_height = static_cast<int16_t>(size.height);
  return decode_straight(source);
}

// A grey image in the 8-bit mode of the resolution index, placed by the
// size of the mode that was set.
ErrorCode decode_grey(const char* source) {
  CodecScreenOut& s = codec_screen;
  vga_display_bpp = 8;
  vga_set_resolution(vga_max_resolution);
  const VgaSize nominal = vga_nominal_size(vga_max_resolution);
  uint16_t type = 0, width = nominal.width, height = nominal.height;
  svga_pick_mode(&type, &width, &height);
  if (!vga_screen_type_shows(type)) return ERR_UNSUPPORTED;
  s.page_select = type == VGA_SCREEN_MODE13 ? select_no_window : vga_bank.bank_switch;
  s.bits = 8;
  s.row_address = decompress_vga_row_address_8;
  s.segment = kVideoSegment;
  targa_screen_width = static_cast<int16_t>(width);
  targa_screen_height = static_cast<int16_t>(height);
  return decode_straight(source);
}

// Decoded into a BitMap, or onto the screen row by row through the output
// stage when the file's palette applies.
ErrorCode decode_and_view(const char* source) {
  const CodecDriverState& d = codec_driver;
  BitMap bm;
  ErrorCode r = codec_decompress_file(source, nullptr, &bm, nullptr, nullptr, nullptr);
  if (r != ERR_OK || d.vga_out_kind == CODEC_VGA_TO_SCREEN) return r;
  bm.ColorOrder = COLOR_ORDER_BGR;
  // No hi-colour mode took at this resolution, and the painter tries the
  // same one: the picture needs 256 colours.
  BitMap reduced;
  r = optimize_bitmap(bm, reduced, 0, 256);
  bitmap_free(bm);
  if (r != ERR_OK) return r;
  bitmap_copy_record(bm, reduced);
  bm.XPosition = codec_screen.pos_x;
  bm.YPosition = codec_screen.pos_y;
  vga_set_resolution(vga_max_resolution);
  // The rows came in from the record's last row upwards.
  bm.Origin = d.file_top_down ? ORIGIN_BOTTOM_LEFT : ORIGIN_TOP_LEFT;
  r = vga_view_bitmap(bm, 0, 0);
  bitmap_free(bm);
  return r;
}

bool is_grey(const CodecDriverState& d) {
  return (d.file_kind == CODEC_TYPE_KORV && (d.korv_flags & KORV_FLAG_GREY) != 0) || jpeg_file_components == 1;
}

}  // namespace

ErrorCode decompress_to_vga(const char* source, int16_t x, int16_t y) {
  if (!position_ok(x, 0)) return ERR_BAD_X;
  if (!position_ok(y, 0)) return ERR_BAD_Y;
  // Nothing would show: the file is not even opened.
  if (!vga_screen_present()) return ERR_UNSUPPORTED;
  if (ErrorCode r = codec_decompress_init(source); r != ERR_OK) return r;
  CodecDriverState& d = codec_driver;
  CodecScreenOut& s = codec_screen;
  s.vga_rows = true;
  d.to_bitmap = true;
  d.to_vga = true;
  s.pos_x = x;
  s.pos_y = y;
  if (hicolor_set_mode(vga_max_resolution) == vga_max_resolution) return decode_to_hicolor(source);
  if (is_grey(d)) return decode_grey(source);
  return decode_and_view(source);
}

ErrorCode decompress_to_targa(const char* source, int16_t x, int16_t y) {
  if (!position_ok(x, -1)) return ERR_BAD_X;
  if (!position_ok(y, -1)) return ERR_BAD_Y;
  if (!targa_is_open()) return ERR_UNSUPPORTED;
  if (ErrorCode r = codec_decompress_init(source); r != ERR_OK) return r;
  const TargaBoard& board = *targa_board;
  // 5-5-5 words, or B, G, R and a fourth byte in each 4-byte pixel.
  if (board.bytes_per_pixel < 2) return ERR_BAD_FORMAT;
  CodecScreenOut& s = codec_screen;
  s.pos_x = x;
  s.pos_y = y;
  s.bits = board.bytes_per_pixel == 2 ? 16 : 32;
  s.io_base = board.io_base;
  s.segment = board.memory_segment;
  s.row_address = targa_address_cb;
  s.page_select = targa_page_select_cb;
  targa_screen_x = targa_screen_y = 0;
  targa_screen_width = 512;
  targa_screen_height = 480;
  targa_set_control(1);
  const ErrorCode r = decode_straight(source);
  // The decoder switched pages behind the driver's mirror.
  targa_set_page(-1);
  return r;
}
