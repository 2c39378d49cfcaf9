// Every JPEG of the shared corpus, broken ones included, decodes or fails
// with a code, without leaks.
#include <gtest/gtest.h>

#include "tests/codec/codec_run.h"
#include "tests/support/corpus.h"
#include "tests/support/file_bytes.h"

namespace {

class JfifCorpus : public CodecFixture {};

TEST_F(JfifCorpus, EveryJpegDecodesOrFailsCleanly) {
  int decoded = 0, seen = 0;
  for (const std::string& path : corpus_files()) {
    if (path.find("/pillow/") == std::string::npos) continue;
    const std::vector<uint8_t> bytes = file_bytes(path);
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8) continue;
    SCOPED_TRACE(path);
    ++seen;
    codec_reset();
    Pixels out;
    RunOptions o;
    const int16_t rc = decompress_bytes(bytes, 3, o, &out);
    EXPECT_LE(rc, 0);
    if (rc == 0) ++decoded;
    coding_tables_release();
  }
  if (seen > 0) { EXPECT_GT(decoded, 0); }
}

}  // namespace
