// File identification: which image format a file holds, and its size and
// depth, from its first bytes and without loading it.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_format.h"

struct FileInfo {
  uint8_t Format;
  uint8_t Reserved[13];
  int32_t Width;
  int32_t Height;
  int16_t BitsPerPixel;
  uint32_t FileSize;
};

// Component count of the last JPEG frame header the JPEG probe found.
extern int16_t jpeg_file_components;

// The first bytes of a file that identification looks through: every
// probe's header block, and the stretch searched for a JPEG start.
inline constexpr size_t FILE_PROBE_BYTES = 1000;
using HeaderBlock = std::span<const uint8_t, FILE_PROBE_BYTES>;

ErrorCode fileinfo_get(const std::string& path, FileInfo* info);
bool fileinfo_is_tga(const TgaHeader& header);
// The depth a TGA file's pixels load at. A grey file has 8 bits a pixel, or
// 16 of grey and alpha whose alpha is dropped; a grey file of any other depth
// is no known type: every road refuses it with ERR_TGA_TYPE.
int fileinfo_tga_bits(const TgaHeader& header);
bool fileinfo_tga_type_known(const TgaHeader& header);

// Probes: true when the file is of the format (Format, Width, Height and BitsPerPixel filled).
[[nodiscard]] bool fileinfo_tga(HeaderBlock header, FileInfo* info);
[[nodiscard]] bool fileinfo_bmp(HeaderBlock header, FileInfo* info);
[[nodiscard]] bool fileinfo_pcx(HeaderBlock header, FileInfo* info);
[[nodiscard]] bool fileinfo_tif(int handle, FileInfo* info);
[[nodiscard]] bool fileinfo_gif(int handle, FileInfo* info);
[[nodiscard]] bool fileinfo_korv(HeaderBlock header, FileInfo* info);
[[nodiscard]] bool fileinfo_jpeg(int handle, HeaderBlock header, FileInfo* info);
[[nodiscard]] bool fileinfo_jpeg_find_sof(int handle, FileInfo* info);

// The first byte after a run of GIF extension blocks starting at byte; -1 when the file ends first.
[[nodiscard]] int fileinfo_skip_gif_extensions(int handle, int byte);
