// The decompress front doors on arbitrary bytes, to a TGA file and to an
// 8-bit BitMap: any result but a crash, hang or leak.
#include <cstdint>
#include <cstdio>
#include <string>

#include "codec/codec.h"
#include "codec/drivers/decompress_doors.h"
#include "core/storage.h"
#include "tests/support/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  codec_reset();
  const std::string out = file.path() + ".tga";
  static_cast<void>(decompress_to_tga(file.path().c_str(), out.c_str(), OUTPUT_TGA24));
  BitMap bm;
  static_cast<void>(decompress_to_bitmap(file.path().c_str(), &bm, DECOMPRESS_DEPTH_8));
  bitmap_free(bm);
  std::remove(out.c_str());
  return 0;
}
