#include "programs/menu/menu_main.h"

#include <span>

#include "display/console_wait.h"
#include "display/text_console.h"
#include "platform/console.h"
#include "platform/program_exit.h"
#include "programs/menu/menu_compress.h"
#include "programs/menu/menu_decompress.h"
#include "programs/menu/menu_files.h"
#include "programs/menu/menu_input.h"
#include "programs/menu/menu_load_save.h"
#include "programs/menu/menu_operations.h"
#include "programs/menu/menu_screen.h"
#include "programs/menu/menu_session.h"

namespace {

[[noreturn]] void exit_demo(MenuSession& s) {
  menu_release_image(s);
  platform::dos_print("\nEXIT DEMO\n\n\n");
  platform::dos_exit(0);
}

using MenuItemRun = void (*)(MenuSession&);

MenuItemRun find_item(int32_t number) {
  for (std::span<const MenuItem> items : {menu_load_save_items(), menu_compress_items(), menu_decompress_items(),
                                          menu_operations_items(), menu_files_items()})
    for (const MenuItem& item : items)
      if (item.number == number) return item.run;
  return nullptr;
}

}  // namespace

void menu_main() {
  MenuSession session;
  console_set_video_mode(3, 0);
  menu_draw();
  for (;;) {
    menu_restore_screen();
    const int32_t number = menu_read_number();
    if (number == 100) exit_demo(session);
    if (MenuItemRun run = find_item(number))
      run(session);
    else
      menu_fail("Wrong selection!  Press any key to continue.");
    console_wait_seconds(99);
  }
}
