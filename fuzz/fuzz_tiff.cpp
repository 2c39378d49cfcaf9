// The TIFF reader on arbitrary bytes, also opened as a compression source.
#include <algorithm>

#include "formats/compress_source.h"
#include "formats/tiff/tiff_reader.h"
#include "formats/tiff/tiff_writer.h"
#include "fuzz/fuzz_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto save = [](const char* out, BitMap& bm) {
    // Depths 1 and 24 are saved as they are; every other depth is saved as 8.
    return tif_save(out, bm, bm.BitsPerPixel == 1 ? 1 : bm.BitsPerPixel == 24 ? 24 : 8);
  };
  return fuzz_reader(data, size, tif_load, save, true, [](const char* path) {
    int width = 0, height = 0;
    uint8_t grey = 0;
    if (tif_compress_source_open(path, &width, &height, STORE_ANY, 0, &grey) == SOURCE_OPENED) {
      // Room for four rows at three bytes per pixel; width is widened first so that the product is
      // not computed in int.
      std::vector<uint8_t> rows(size_t(width) * 3 * 4);
      // A height of 10 is read in bands of 4, 4 and 2 rows.
      for (int done = 0; done < height; done += 4)
        static_cast<void>(compress_source_read_rows(rows.data(), std::min(4, height - done)));
      compress_source_close();
    }
  });
}
