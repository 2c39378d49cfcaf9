/*
 * Gathers settings that the drivers and the display keep in separate globals into one DecodeTarget
 * value for the decoder.
 */
#include "codec/drivers/decode_target_setup.h"

#include "codec/drivers/codec_driver_state.h"
#include "display/targa/targa_driver.h"
#include "display/vga/hicolor_state.h"

DecodeTarget codec_decode_target() {
  const CodecDriverState& d = codec_driver;
  CodecScreenOut& s = codec_screen;
  DecodeTarget t{};
  t.to_screen = d.target == CODEC_TARGET_SCREEN;
  t.rgb = d.writer_bits == 24 || (t.to_screen && s.vga_rows && vga_hicolor_rgb != 0);
  t.height = static_cast<uint16_t>(d.height);
  t.file_top_down = d.file_top_down;
  // row_split goes in by address, so the target refers to codec_screen's own field and not to its
  // present value.
  t.screen = {s.vga_rows,         s.origin_x,          s.origin_y, s.scale,       s.double_lines, s.segment,
              targa_screen_width, targa_screen_height, s.page,     s.row_address, &s.row_split,   s.page_select};
  return t;
}
