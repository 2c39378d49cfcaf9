/*
 * Ends the program with the status that viewer_main returns.
 */
#include "platform/program_exit.h"
#include "programs/utilities/view_main.h"

int main(int argc, char** argv) { platform::dos_exit(viewer_main(argc, argv)); }
