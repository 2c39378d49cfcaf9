// The PCX reader on arbitrary bytes.
#include "formats/pcx/pcx.h"
#include "formats/pcx/pcx_writer.h"
#include "fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A 24-bit bitmap is saved at 24 bits, every other depth at 8; true adds the file-backed load.
  return fuzz_reader(
      data, size, pcx_load,
      [](const char* out, BitMap& bm) { return pcx_save(out, bm, bm.BitsPerPixel == 24 ? 24 : 8); }, true);
}
