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

// Fills codec_driver's width, height, bits, src_bits (and korv_flags for KORV).
CodecFileType codec_identify_file(const std::string& path);
