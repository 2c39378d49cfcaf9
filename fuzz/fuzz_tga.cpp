// The TGA reader on arbitrary bytes.
#include "formats/tga/tga.h"
#include "formats/tga/tga_writer.h"
#include "fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_reader(
      data, size, tga_load, [](const char* out, BitMap& bm) { return tga_save(out, bm, 24); }, true);
}
