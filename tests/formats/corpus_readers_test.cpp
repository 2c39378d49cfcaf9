// Every corpus file through the GIF, PCX and BMP readers, kept in storage and
// left in the file: a result code and no crash, hang or leak.
#include <gtest/gtest.h>

#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/bmp/bmp.h"
#include "formats/compress_source.h"
#include "formats/gif/gif.h"
#include "formats/gif/gif_lzw.h"
#include "formats/pcx/pcx.h"
#include "formats/pcx/pcx_rle.h"
#include "formats/reader_contract.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/corpus.h"

namespace {

// The readers keep state in globals, so TearDown clears it before the base class does its own
// teardown.
class CorpusReadersTest : public MachineTest {
 protected:
  void TearDown() override {
    compress_source_reset();
    file_io_reset();
    gif_lzw_reset();
    pcx_stream_reset();
    MachineTest::TearDown();
  }
};

using Loader = ErrorCode (*)(const char*, BitMap&, int, StorePrefs, int, int);

TEST_F(CorpusReadersTest, EveryFileGivesACodeAndLeaksNothing) {
  const std::vector<std::string> files = corpus_files();
  const Loader loaders[] = {gif_load, pcx_load, bmp_load};
  for (const std::string& path : files) {
    for (Loader loader : loaders) {
      for (StorePrefs prefs : {StorePrefs{STORE_ANY | STORE_NO_DISK}, StorePrefs{STORE_FILE_BACKED}}) {
        BitMap bm;
        int result = loader(path.c_str(), bm, LOAD_TO_BITMAP, prefs, 0, 0);
        // Each file goes to all three readers, so failures are expected; only a code outside the
        // known set is wrong.
        EXPECT_TRUE(error_code_is_known(result)) << path << ": " << result;
        if (result == ERR_OK) {
          // With STORE_FILE_BACKED the pixels stay in the file, so a successful load alone does
          // not show that rows can be fetched.
          std::vector<uint8_t> row(bm.BytesPerLine);
          for (int r = 0; r < bm.Height; ++r) EXPECT_GE(bitmap_get_row(bm, row.data(), r, bm.BytesPerLine), 0);
        }
        // Runs after failed loads too, so a reader must leave bm in a state that can be freed.
        bitmap_free(bm);
      }
    }
  }
}

}  // namespace
