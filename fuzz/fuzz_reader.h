// One image reader on arbitrary bytes, loaded every way: any result but a
// crash, hang or leak; loaded rows must read back and save again.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/reader_contract.h"
#include "platform/memory/heap.h"
#include "tests/support/fuzz_file.h"

using FuzzLoader = ErrorCode (*)(const char* path, BitMap& bm, int targets, StorePrefs prefs, int x, int y);
using FuzzSaver = ErrorCode (*)(const char* path, BitMap& bm);

inline void fuzz_read_all_rows(BitMap& bm) {
  std::vector<uint8_t> row(bm.BytesPerLine);
  for (int j = 0; j < bm.Height; ++j) static_cast<void>(bitmap_get_row(bm, row.data(), j, bm.BytesPerLine));
}

// Loads without a target, into storage (then saves), and file-backed unless the
// format has no such mode; extra runs whatever else the format offers on the file.
template <typename Extra>
int fuzz_reader(const uint8_t* data, size_t size, FuzzLoader load, FuzzSaver save, bool file_backed, Extra extra) {
  FuzzFile file(data, size);
  const char* path = file.path().c_str();
  const std::string out = file.path() + ".out";
  // Memory, not the disk, bounds what a header may ask for.
  platform::heap_set_budget(64u << 20);
  {
    BitMap bm;
    static_cast<void>(load(path, bm, 0, STORE_ANY, 0, 0));
    bitmap_free(bm);
  }
  {
    BitMap bm;
    if (load(path, bm, LOAD_TO_BITMAP, STORE_ANY | STORE_NO_DISK, 0, 0) == ERR_OK) {
      fuzz_read_all_rows(bm);
      static_cast<void>(save(out.c_str(), bm));
    }
    bitmap_free(bm);
  }
  if (file_backed) {
    BitMap bm;
    if (load(path, bm, LOAD_TO_BITMAP, STORE_FILE_BACKED, 0, 0) == ERR_OK) fuzz_read_all_rows(bm);
    bitmap_free(bm);
  }
  extra(path);
  std::remove(out.c_str());
  platform::heap_set_budget(0);
  return 0;
}

inline int fuzz_reader(const uint8_t* data, size_t size, FuzzLoader load, FuzzSaver save, bool file_backed) {
  return fuzz_reader(data, size, load, save, file_backed, [](const char*) {});
}
