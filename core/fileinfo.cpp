/*
 * Identifies an image file by running format probes in a fixed order over its first 1000 bytes;
 * the first that accepts it fills the FileInfo. fileinfo_get drives them. TGA, BMP, PCX and KORV
 * are judged from the block already in memory, while TIFF, GIF and JPEG read on through the
 * handle, so the file is rewound before each of those. TGA comes first and is recognised by
 * plausible field values rather than a signature. A probe may succeed with a size of 0 x 0, as the
 * JPEG one does when no frame header turns up.
 */
#include "core/fileinfo.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/byte_order.h"
#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/tiff_directory.h"

// The probe sets this only after reading a whole frame header, so otherwise it still holds the
// count from an earlier file.
int16_t jpeg_file_components = 0;

namespace {

bool rewind_file(int handle) { return file_seek(handle, 0, FILE_SEEK_START) == 0; }

int read_byte(int handle) {
  uint8_t b;
  return file_read(handle, &b, 1) == 1 ? b : -1;
}

bool skip_bytes(int handle, uint32_t count) {
  return file_seek(handle, static_cast<int32_t>(count), FILE_SEEK_CURRENT) >= 0;
}

void set_found(FileInfo* info, uint8_t format, int32_t width, int32_t height, int bpp) {
  info->Format = format;
  info->Width = width;
  info->Height = height;
  info->BitsPerPixel = static_cast<int16_t>(bpp);
}

const uint8_t* find_soi(const uint8_t* block, size_t length) {
  static constexpr uint8_t kSoi[] = {0xFF, 0xD8, 0xFF};
  const uint8_t* end = block + length;
  const uint8_t* at = std::search(block, end, kSoi, kSoi + 3);
  return at == end ? nullptr : at;
}

bool is_grey_tga(const TgaHeader& h) { return h.image_type == 3 || h.image_type == 11; }

// C4, C8 and CC lie within the frame range but stand for Huffman tables, a reserved code and
// arithmetic coding conditions.
bool is_frame_marker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// The segment right after the start marker (APP0 in a JFIF file), then up to
// 100 more, are looked through for the frame header.
constexpr int kSegmentsSearched = 1 + 100;

}  // namespace

bool fileinfo_is_tga(const TgaHeader& h) {
  const uint8_t type = h.image_type;
  // The second byte of the file is tested here, which turns away BMP ('M'), GIF ('I') and PCX
  // (version 3 or 5) before their own probes run.
  if (h.map_type > 1) return false;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  if ((type == 1 || type == 9) && (h.map_type != 1 || h.bits != 8)) return false;
  return true;
}

int fileinfo_tga_bits(const TgaHeader& h) { return is_grey_tga(h) ? 8 : h.bits; }

bool fileinfo_tga_type_known(const TgaHeader& h) { return !is_grey_tga(h) || h.bits == 8 || h.bits == 16; }

// Checks only ranges, not the type, so fileinfo_is_tga must have accepted the header first.
bool fileinfo_tga(HeaderBlock block, FileInfo* info) {
  const auto h = header_from<TgaHeader>(block.data());
  if (h.x_origin > 2000 || h.y_origin > 2000) return false;
  if (h.width > 4000 || h.height > 4000 || h.bits > 32) return false;
  set_found(info, FMT_TGA, h.width, h.height, fileinfo_tga_bits(h));
  return true;
}

bool fileinfo_bmp(HeaderBlock block, FileInfo* info) {
  const auto file = header_from<BmpFileHeader>(block.data());
  if (file.magic[0] != 'B' || file.magic[1] != 'M') return false;
  const uint8_t* at = block.data() + sizeof file;
  switch (header_from<Le32>(at)) {
    case 40:
    case 52:
    case 56:
    case 108:
    case 124: {
      const auto h = header_from<BmpInfoHeader>(at);
      const int32_t height = h.height;  // negative: rows stored top first
      // Negating INT32_MIN would overflow, so it counts as 0 rows; -480 becomes 480.
      int32_t rows = height == INT32_MIN ? 0 : height < 0 ? -height : height;
      set_found(info, FMT_BMP, h.width, rows, h.bits);
      return true;
    }
    case 12: {
      const auto h = header_from<BmpCoreHeader>(at);
      if (h.bits < 1 || h.bits > 32) return false;
      set_found(info, FMT_BMP, h.width, h.height, h.bits);
      return true;
    }
    default: return false;
  }
}

bool fileinfo_pcx(HeaderBlock block, FileInfo* info) {
  const auto h = header_from<PcxHeader>(block.data());
  if (h.manufacturer != 10 || (h.version != 5 && h.version != 3)) return false;
  // The corners are inclusive: x from 0 to 319 is 320 wide. Refusing reversed corners keeps both
  // sizes at 1 or more. Depth is bits times planes, so 8 bits in 3 planes give 24.
  if (h.x_max < h.x_min || h.y_max < h.y_min) return false;
  set_found(info, FMT_PCX, h.x_max - h.x_min + 1, h.y_max - h.y_min + 1, h.bits_per_plane * h.planes);
  return true;
}

bool fileinfo_tif(int handle, FileInfo* info) {
  TiffHeader header{};
  TiffIfdInfo ifd{};
  if (!tif_read_header(handle, &header) || !tif_read_ifd(handle, &header, &ifd)) return false;
  // Only the directory's numbers are needed; freeing the tables here spares both exits below from
  // doing it.
  tif_free_strip_tables(&ifd);
  uint8_t format;
  switch (ifd.compression) {
    case TIF_COMPRESSION_NONE:
    case TIF_COMPRESSION_CCITT_RLE:
    case TIF_COMPRESSION_LZW:
    case TIF_COMPRESSION_PACKBITS: format = FMT_TIF; break;
    case TIF_COMPRESSION_JPEG: format = FMT_JTIF; break;
    default: return false;
  }
  set_found(info, format, ifd.width, ifd.height, ifd.bits_per_pixel);
  return true;
}

int fileinfo_skip_gif_extensions(int handle, int byte) {
  while (byte == '!') {
    if (read_byte(handle) < 0) return -1;  // the label
    for (;;) {
      int length = read_byte(handle);
      if (length < 0) return -1;
      if (length == 0) break;
      uint8_t block[255];
      if (file_read(handle, block, static_cast<uint16_t>(length)) != length) return -1;
    }
    byte = read_byte(handle);
  }
  return byte;
}

bool fileinfo_gif(int handle, FileInfo* info) {
  GifScreenDescriptor screen;
  if (file_read(handle, &screen, sizeof screen) != sizeof screen || std::memcmp(screen.signature, "GIF", 3) != 0)
    return false;
  // Bit 7 announces a global colour table of 3 bytes an entry: low bits of 7 mean 3 << 8 = 768
  // bytes to skip.
  if ((screen.flags & 0x80) && !skip_bytes(handle, 3u << ((screen.flags & 7) + 1))) return false;
  int byte = read_byte(handle);
  if (byte == '!') byte = fileinfo_skip_gif_extensions(handle, byte);
  if (byte != ',') return false;
  GifImageDescriptor image;
  if (file_read(handle, &image, sizeof image) != sizeof image) return false;
  // The size is that of the first image, not of the screen, while the depth comes from the
  // screen's flags: low bits of 7 give 8.
  set_found(info, FMT_GIF, image.width, image.height, (screen.flags & 7) + 1);
  return true;
}

bool fileinfo_korv(HeaderBlock block, FileInfo* info) {
  if (!std::equal(KORV_MAGIC.begin(), KORV_MAGIC.end(), block.begin())) return false;
  const auto h = header_from<TgaHeader>(block.data() + KORV_MAGIC.size());
  int32_t height = h.height;
  if (h.image_type & KORV_FLAG_HALF_HEIGHT) height *= 2;
  int bpp = h.bits == 1 ? 1 : (h.image_type & KORV_FLAG_GREY) ? 8 : 24;
  set_found(info, FMT_KORV, h.width, height, bpp);
  return true;
}

bool fileinfo_jpeg(int handle, HeaderBlock header, FileInfo* info) {
  if (find_soi(header.data(), header.size()) == nullptr) return false;
  std::array<uint8_t, FILE_PROBE_BYTES> block{};
  // The handle must stand at the start of the file: the match's index in this block is used below
  // as an absolute position.
  uint16_t got = file_read(handle, block.data(), static_cast<uint16_t>(block.size()));
  const uint8_t* soi = find_soi(block.data(), got);
  if (soi == nullptr) return false;
  if (file_seek(handle, static_cast<int32_t>(soi - block.data()), FILE_SEEK_START) < 0) return false;
  return fileinfo_jpeg_find_sof(handle, info);
}

// Steps from segment to segment until the frame header. True with a size of 0 x 0 means a JPEG
// whose size was not found; only a segment length below 2 gives false.
bool fileinfo_jpeg_find_sof(int handle, FileInfo* info) {
  uint8_t two[2];
  set_found(info, FMT_JFIF, 0, 0, 24);
  if (file_read(handle, two, 2) != 2 || two[0] != 0xFF || two[1] != 0xD8) return true;
  for (int segment = 0; segment < kSegmentsSearched; ++segment) {
    int byte = read_byte(handle);
    if (byte != 0xFF) return true;  // not a marker where one must be: size unknown
    int marker;
    do marker = read_byte(handle);  // fill bytes
    while (marker == 0xFF);
    // After a start of scan comes compressed data, which cannot be walked by segments.
    if (marker < 0 || marker == 0xDA || marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a length
    uint8_t length_bytes[2];
    if (file_read(handle, length_bytes, 2) != 2) return true;
    uint16_t length = read_be16(length_bytes);
    if (length < 2) return false;
    if (!is_frame_marker(static_cast<uint8_t>(marker))) {
      // The length counts its own two bytes, already read: 16 leaves 14 to skip.
      if (!skip_bytes(handle, length - 2u)) return true;
      continue;
    }
    uint8_t frame[6];
    // Two length bytes and six of frame make 8: precision, height, width, components. Bytes 01 E0
    // as height give 480.
    if (length < 8 || file_read(handle, frame, 6) != 6) return true;
    info->Height = read_be16(&frame[1]);
    info->Width = read_be16(&frame[3]);
    jpeg_file_components = frame[5];
    return true;
  }
  return true;
}

ErrorCode fileinfo_get(const std::string& path, FileInfo* info) {
  int handle = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  if (handle < 0) return ERR_OPEN;
  std::array<uint8_t, FILE_PROBE_BYTES> block{};  // zero past the end of a short file
  if (file_read(handle, block.data(), static_cast<uint16_t>(block.size())) == 0) {
    file_close(handle);
    return ERR_READ;
  }
  HeaderBlock header(block);
  info->Format = 0;
  info->Width = info->Height = 0;
  info->BitsPerPixel = 0;
  int32_t length = file_length(handle);
  info->FileSize = length < 0 ? 0 : static_cast<uint32_t>(length);
  const auto tga = header_from<TgaHeader>(block.data());
  const bool is_tga = fileinfo_is_tga(tga) && fileinfo_tga(header, info);
  bool found = is_tga || fileinfo_bmp(header, info) || fileinfo_pcx(header, info) ||
               (rewind_file(handle) && fileinfo_tif(handle, info)) ||
               (rewind_file(handle) && fileinfo_gif(handle, info)) || fileinfo_korv(header, info) ||
               (rewind_file(handle) && fileinfo_jpeg(handle, header, info));
  file_close(handle);
  // The TGA probe fills info before the grey depth is judged, so this error comes with info
  // already set.
  if (is_tga && !fileinfo_tga_type_known(tga)) return ERR_TGA_TYPE;
  return found ? ERR_OK : ERR_BAD_FORMAT;
}
