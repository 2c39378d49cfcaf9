#include "platform/machine.h"

#include <cstdio>
#include <new>

#include "platform/bus/address_space.h"
#include "platform/memory/ems_manager.h"
#include "platform/bus/interrupts.h"
#include "platform/bus/port_bus.h"
#include "platform/dos/program_exit.h"
#include "platform/screen/screen.h"
#include "platform/targa/targa_board.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_machine.h"
#include "platform/memory/xms_manager.h"

namespace platform {

void machine_start() {
  // The machine's memories are the process's own: without room for them
  // there is no machine to run on, which is said, not aborted.
  try {
    ems_manager_reset();
    xms_manager_reset();
    interrupts_reset();
    address_space_reset();
    port_bus_reset();
    interrupt_hook(0x21, dos_get_vector);
    ems_manager_install();
    xms_manager_install();
    video_bios_on_mode_set(screen_before_mode_set);
    video_machine_install();
    targa_board_install();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "stand-in PC: not enough memory for its devices (video memory, the TARGA board)\n");
    dos_exit(120);
  }
}

}  // namespace platform
