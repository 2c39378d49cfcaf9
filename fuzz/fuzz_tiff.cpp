// The TIFF reader on arbitrary bytes, loaded every way: any result but a
// crash, hang or leak; loaded rows must read back and save again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/compress_source.h"
#include "formats/reader_contract.h"
#include "formats/tiff_reader.h"
#include "formats/tiff_writer.h"
#include "platform/heap.h"
#include "tests/support/fuzz_file.h"

namespace {

void read_all_rows(BitMap& bm) {
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int j = 0; j < bm.Height; ++j) bitmap_get_row(bm, row.data(), j, bm.BytesPerLine);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  const char* path = file.path().c_str();
  // Memory, not the disk, bounds what a directory may ask for.
  platform::heap_set_budget(64u << 20);
  {
    BitMap bm;
    if (tif_load(path, bm, LOAD_TO_BITMAP, STORE_ANY | STORE_NO_DISK, 0, 0) == ERR_OK) {
      read_all_rows(bm);
      tif_save((file.path() + ".out").c_str(), bm, bm.BitsPerPixel == 1 ? 1 : bm.BitsPerPixel == 24 ? 24 : 8);
    }
    bitmap_free(bm);
  }
  {
    BitMap bm;
    if (tif_load(path, bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0) == ERR_OK) read_all_rows(bm);
    bitmap_free(bm);
  }
  {
    int width = 0, height = 0;
    uint8_t grey = 0;
    if (tif_compress_source_open(path, &width, &height, STORE_ANY, 0, &grey) == 1) {
      std::vector<uint8_t> rows(size_t(width) * 3 * 4);
      for (int done = 0; done < height; done += 4) compress_source_read_rows(rows.data(), std::min(4, height - done));
      compress_source_close();
    }
  }
  std::remove((file.path() + ".out").c_str());
  platform::heap_set_budget(0);
  return 0;
}
