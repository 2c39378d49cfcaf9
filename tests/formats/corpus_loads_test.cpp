// Every file of the shared corpus through the TGA and TIFF readers, in every
// way they can load it: a clean code, rows that read back, nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/errors.h"
#include "core/storage.h"
#include "formats/reader_contract.h"
#include "formats/tga/tga.h"
#include "formats/tiff/tiff_reader.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/corpus.h"

namespace {

class CorpusLoads : public MachineTest {};

using Loader = ErrorCode (*)(const char*, BitMap&, int, StorePrefs, int, int);

struct Reader {
  const char* name;
  Loader load;
  std::vector<int> clean_failures;  // the codes a damaged or foreign file may give
  int least_loaded;                 // loads that succeed over the whole corpus
};

TEST_F(CorpusLoads, EveryFileLoadsOrFailsCleanly) {
  const Reader readers[] = {
      {"tga", tga_load, {ERR_BAD_FORMAT, ERR_READ}, 41},
      {"tiff", tif_load, {ERR_BAD_FORMAT, ERR_READ, ERR_SEEK, ERR_TIF_COMPRESSION, ERR_NO_MEMORY}, 51},
  };
  const std::vector<std::string> files = corpus_files();
  for (const Reader& reader : readers) {
    int loaded = 0;
    for (const std::string& path : files) {
      for (StorePrefs prefs : {STORE_ANY, STORE_DISK_ONLY, STORE_FILE_BACKED}) {
        for (int targets : {0, int{LOAD_TO_BITMAP}}) {
          SCOPED_TRACE(std::string(reader.name) + " " + path + " prefs " + std::to_string(prefs) + " targets " +
                       std::to_string(targets));
          BitMap bm;
          const int result = reader.load(path.c_str(), bm, targets, prefs, 0, 0);
          const auto& clean = reader.clean_failures;
          EXPECT_TRUE(result == ERR_OK || std::find(clean.begin(), clean.end(), result) != clean.end()) << result;
          if (result == ERR_OK && (bm.Flags & (BMF_ALLOCATED | BMF_FILE_BACKED))) {
            std::vector<uint8_t> row(bm.BytesPerLine);
            for (int j = bm.Height - 1; j >= 0; --j) EXPECT_GE(bitmap_get_row(bm, row.data(), j, bm.BytesPerLine), 0);
            ++loaded;
          }
          if (result != ERR_OK) { EXPECT_EQ(bm.Flags & (BMF_ALLOCATED | BMF_FILE_BACKED | BMF_DISK), 0); }
          bitmap_free(bm);
        }
      }
    }
    if (!files.empty()) { EXPECT_GE(loaded, reader.least_loaded) << reader.name; }
  }
}

}  // namespace
