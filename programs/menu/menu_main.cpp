/*
 * Runs the menu as an endless loop over one session: show the menu, read a number, run the
 * matching item, pause, and start again. The items come from tables that the other menu sources
 * supply. Number 100 is handled before the lookup and ends the program through exit_demo.
 */
#include "programs/menu/menu_main.h"

#include <span>

#include "display/console/console_wait.h"
#include "display/targa/targa_driver.h"
#include "display/console/text_console.h"
#include "platform/screen/console.h"
#include "platform/dos/program_exit.h"
#include "programs/menu/menu_adapter.h"
#include "programs/menu/menu_compress.h"
#include "programs/menu/menu_decompress.h"
#include "programs/menu/menu_files.h"
#include "programs/menu/menu_input.h"
#include "programs/menu/menu_load_save.h"
#include "programs/menu/menu_operations.h"
#include "programs/menu/menu_screen.h"
#include "programs/menu/menu_session.h"
#include "programs/menu/menu_targa.h"
#include "programs/menu/menu_vga.h"

namespace {

// menu_main has no normal return, so the image and the board are released by hand here, before
// dos_exit.
[[noreturn]] void exit_demo(MenuSession& s) {
  menu_release_image(s);
  targa_close();
  platform::dos_print("\nEXIT DEMO\n\n\n");
  platform::dos_exit(0);
}

using MenuItemRun = void (*)(MenuSession&);

// The first match wins, so a number listed twice would run the entry of the earlier table. A null
// result means that no table has the number.
MenuItemRun find_item(int32_t number) {
  for (std::span<const MenuItem> items :
       {menu_load_save_items(), menu_compress_items(), menu_decompress_items(), menu_operations_items(),
        menu_files_items(), menu_targa_items(), menu_vga_items(), menu_adapter_items()})
    for (const MenuItem& item : items)
      if (item.number == number) return item.run;
  return nullptr;
}

// The board's items refuse to run when it does not answer now.
void start_board(MenuSession& s) {
  s.targa_ready = targa_open() ? 1 : 0;
  if (s.targa_ready == 1) return;
  platform::dos_print("TARGA board initialization error or TARGA not present!\n");
  platform::dos_print("Do not atempt to use any of the TARGA functions!\n\n");
  platform::dos_print("Press any key to continue.\n");
  menu_ring_bell();
  menu_wait_key();
}

}  // namespace

void menu_main() {
  MenuSession session;
  // The board comes first so that its warning is read, and a key pressed, before the menu is
  // drawn.
  start_board(session);
  console_set_video_mode(3, 0);
  // Must run before the loop, since menu_restore_screen puts back the copy that is saved here.
  menu_draw();
  for (;;) {
    menu_restore_screen();
    const int32_t number = menu_read_number();
    if (number == 100) exit_demo(session);
    if (MenuItemRun run = find_item(number)) run(session);
    else menu_fail("Wrong selection!  Press any key to continue.");
    console_wait_seconds(99);
  }
}
