// The compress front doors on arbitrary bytes: each door checks the kind of
// source it is given, so every one sees every input. Any result but a crash,
// hang or leak.
#include <cstdint>
#include <cstdio>
#include <string>

#include "codec/codec.h"
#include "codec/drivers/compress_doors.h"
#include "codec/containers/output_format.h"
#include "fuzz/fuzz_picture_size.h"
#include "tests/support/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFile file(data, size);
  if (fuzz_picture_too_big(file.path())) return 0;
  const std::string out = file.path() + ".cmp";
  // The JFIF container feeds rows top line first, KORV in stored order: both roads.
  const int16_t format = size % 2 == 0 ? COMPRESS_FORMAT_KORV : COMPRESS_FORMAT_JFIF;
  using Door = ErrorCode (*)(const char*, const char*, int16_t, int16_t, int16_t);
  for (Door door : {compress_tga_file, compress_pcx_file, compress_bmp_file, compress_tif_file, compress_gif_file}) {
    codec_reset();
    static_cast<void>(door(file.path().c_str(), out.c_str(), format, 25, 1));
    std::remove(out.c_str());
  }
  return 0;
}
