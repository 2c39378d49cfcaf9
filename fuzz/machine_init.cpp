// Every fuzz target runs on a built machine, as the programs do.
#include "platform/machine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::machine_start();
  return 0;
}
