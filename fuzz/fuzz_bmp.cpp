// The BMP reader on arbitrary bytes, loaded every way: any result but a
// crash, hang or leak; loaded rows must read back and save again.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/bmp.h"
#include "formats/bmp_writer.h"
#include "formats/reader_contract.h"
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
  const std::string out = file.path() + ".out";
  // Memory, not the disk, bounds what a header may ask for.
  platform::heap_set_budget(64u << 20);
  {
    BitMap bm;
    bmp_load(path, bm, 0, STORE_ANY, 0, 0);
  }
  {
    BitMap bm;
    if (bmp_load(path, bm, LOAD_TO_BITMAP, STORE_ANY | STORE_NO_DISK, 0, 0) == ERR_OK) {
      read_all_rows(bm);
      bmp_save(out.c_str(), bm, bm.BitsPerPixel > 8 ? 24 : 8, BMP_KIND_WINDOWS);
    }
    bitmap_free(bm);
  }
  {
    BitMap bm;
    if (bmp_load(path, bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0) == ERR_OK) read_all_rows(bm);
    bitmap_free(bm);
  }
  std::remove(out.c_str());
  platform::heap_set_budget(0);
  return 0;
}
