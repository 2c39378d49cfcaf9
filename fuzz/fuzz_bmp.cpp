// The BMP reader on arbitrary bytes.
#include "formats/bmp/bmp.h"
#include "formats/bmp/bmp_writer.h"
#include "fuzz/fuzz_reader.h"

// Passes the bytes to fuzz_reader with bmp_load and a save at 24 bits for deep pictures, else 8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_reader(
      data, size, bmp_load,
      [](const char* out, BitMap& bm) { return bmp_save(out, bm, bm.BitsPerPixel > 8 ? 24 : 8, BMP_KIND_WINDOWS); },
      true);
}
