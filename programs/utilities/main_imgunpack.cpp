/*
 * Ends the program with the status that unpack_main returns.
 */
#include "platform/program_exit.h"
#include "programs/utilities/unpack_main.h"

int main(int argc, char** argv) { platform::dos_exit(unpack_main(argc, argv)); }
