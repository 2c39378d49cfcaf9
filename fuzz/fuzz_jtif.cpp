// The JTIF reader and decoder on arbitrary bytes: any result but a crash, hang or leak.
#include <cstdint>

#include "fuzz/fuzz_decode.h"
#include "tests/support/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  fuzz_decode_file(file.path(), CODEC_CONTAINER_JTIF);
  return 0;
}
