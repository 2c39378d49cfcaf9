// Every file of the shared corpus through the decompress doors: a clean
// result (1 or a code), no crash and nothing left allocated.
#include <gtest/gtest.h>

#include "codec/drivers/decompress_doors.h"
#include "core/errors.h"
#include "core/storage.h"
#include "tests/codec/codec_fixture.h"
#include "tests/support/corpus.h"
#include "tests/support/scratch_dir.h"

namespace {

class DecompressCorpus : public CodecFixture {};

TEST_F(DecompressCorpus, EveryFileEndsCleanly) {
  ScratchDir dir;
  const std::string out = dir.file("out");
  int decoded = 0;
  for (const std::string& path : corpus_files()) {
    const int16_t r = decompress_to_tga(path.c_str(), out.c_str(), OUTPUT_TGA24);
    EXPECT_TRUE(r == ERR_OK || r < 0) << path;
    decoded += r == ERR_OK;
    BitMap bm;
    const int16_t b = decompress_to_bitmap(path.c_str(), &bm, DECOMPRESS_DEPTH_8);
    EXPECT_TRUE(b == ERR_OK || b < 0) << path;
    bitmap_free(bm);
    EXPECT_EQ(codec_active, CODEC_IDLE) << path;
  }
  if (!corpus_files().empty()) { EXPECT_GT(decoded, 0); }
}

}  // namespace
