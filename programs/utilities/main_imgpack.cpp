#include "platform/program_exit.h"
#include "programs/utilities/pack_main.h"

int main(int argc, char** argv) { platform::dos_exit(pack_main(argc, argv)); }
