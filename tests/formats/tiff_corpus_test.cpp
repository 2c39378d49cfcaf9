// Every file of the shared corpus through the TIFF reader, in every way it
// can be loaded: a clean code, rows that read back, nothing left behind.
#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/reader_contract.h"
#include "formats/tiff_reader.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/corpus.h"

namespace {

class TiffCorpus : public MachineTest {};

// The closed set of errors a damaged or unsupported file may give. A code outside it fails the
// test even though the load was refused.
bool clean_failure(int result) {
  return result == ERR_BAD_FORMAT || result == ERR_READ || result == ERR_SEEK || result == ERR_TIF_COMPRESSION ||
         result == ERR_NO_MEMORY;
}

TEST_F(TiffCorpus, EveryFileLoadsOrFailsCleanly) {
  int loaded = 0;
  for (const std::string& path : corpus_files()) {
    for (StorePrefs prefs : {STORE_ANY, STORE_DISK_ONLY, STORE_FILE_BACKED}) {
      for (int targets : {0, int{LOAD_TO_BITMAP}}) {
        SCOPED_TRACE(path + " prefs " + std::to_string(prefs) + " targets " + std::to_string(targets));
        BitMap bm;
        const int result = tif_load(path.c_str(), bm, targets, prefs, 0, 0);
        EXPECT_TRUE(result == ERR_OK || clean_failure(result)) << result;
        // A load can succeed without leaving rows in the record, so rows are read only when it has
        // storage.
        if (result == ERR_OK && (bm.Flags & (BMF_ALLOCATED | BMF_FILE_BACKED))) {
          std::vector<uint8_t> row(bm.BytesPerLine);
          // Reads from the last row to the first, so storage has to serve rows against their
          // numbering.
          for (int j = bm.Height - 1; j >= 0; --j) EXPECT_GE(bitmap_get_row(bm, row.data(), j, bm.BytesPerLine), 0);
          ++loaded;
        }
        if (result != ERR_OK) {
          // A failed load must not leave the record claiming memory, a source file or disk
          // storage.
          EXPECT_EQ(bm.Flags & (BMF_ALLOCATED | BMF_FILE_BACKED | BMF_DISK), 0);
        }
        bitmap_free(bm);
      }
    }
  }
  if (!corpus_files().empty()) {
    // Counts loads, not files: one file can add up to 3 * 2 = 6. An empty corpus passes.
    EXPECT_GT(loaded, 50);
  }
}

}  // namespace
