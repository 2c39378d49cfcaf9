/*
 * Sets up the file size limit and the machine before pack_main, whose result becomes the exit
 * status.
 */
#include "platform/dos/file_size_limit.h"
#include "platform/machine.h"
#include "platform/dos/program_exit.h"
#include "programs/utilities/pack_main.h"

int main(int argc, char** argv) {
  platform::file_size_limit_fails_writes();
  platform::machine_start();
  platform::dos_exit(pack_main(argc, argv));
}
