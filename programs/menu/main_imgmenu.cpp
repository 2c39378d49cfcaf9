/*
 * Prepares the platform layer, then hands control to a menu that never returns.
 */
#include "platform/dos/file_size_limit.h"
#include "platform/machine.h"
#include "programs/menu/menu_main.h"

int main() {
  platform::file_size_limit_fails_writes();
  platform::machine_start();
  menu_main();
}
