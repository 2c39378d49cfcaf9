// The GIF reader on arbitrary bytes (GIF has no file-backed mode).
#include "formats/gif/gif.h"
#include "formats/gif/gif_writer.h"
#include "fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_reader(
      data, size, gif_load, [](const char* out, BitMap& bm) { return gif_save(out, bm, 8); }, false);
}
