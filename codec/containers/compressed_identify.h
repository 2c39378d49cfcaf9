// Which compressed kind (KORV, JFIF, JTIF) or compression source (GIF, PCX,
// TIFF, BMP, TGA) a file holds, judged from its first bytes.
#pragma once
#include <cstdint>
#include <string>

// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] CodecFileType : int16_t{
    CODEC_TYPE_KORV = 1,  CODEC_TYPE_JFIF = 2, CODEC_TYPE_JTIF = 3, CODEC_TYPE_GIF = -1,       CODEC_TYPE_PCX = -2,
    CODEC_TYPE_TIFF = -3, CODEC_TYPE_BMP = -4, CODEC_TYPE_TGA = -5, CODEC_TYPE_UNKNOWN = -100,
};
// clang-format on

constexpr uint16_t CODEC_IDENTIFY_TIFF_ENTRIES = 23;

// What identification reads of a file; a field the file gives nothing for
// keeps the value it came in with.
struct FileIdentity {
  int16_t width;       // of the first bytes read as a TGA header
  int16_t height;      // likewise
  int16_t bits;        // that header's depth, or the depth fileinfo_get reports
  int16_t src_bits;    // the depth byte of that header
  uint8_t korv_flags;  // KORV_FLAG_* of a KORV header
};
CodecFileType identify_compressed_file(const std::string& path, FileIdentity* id);
