/*
 * Reads the first bytes of a file once and judges its kind from them. identify_compressed_file
 * first fills the identity as if the bytes were a TGA header, then tests the signatures in order,
 * and tries JFIF and TGA only when none matched. For most source formats the handle is closed and
 * fileinfo_get, given the path, supplies the depth. A file that cannot be opened or recognised is
 * CODEC_TYPE_UNKNOWN.
 */
#include "codec/containers/compressed_identify.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "core/byte_order.h"
#include "codec/containers/korv_format.h"
#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/fileinfo.h"
#include "core/tiff_directory.h"

namespace {

using Header = std::array<uint8_t, FILE_PROBE_BYTES>;

// Owns the handle. An early close sets it to -1, so the destructor does not close it again;
// copying is barred because two owners would close one handle.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : handle_(file_open(path, FILE_READ_ONLY, FILE_PERM_READ)) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int handle() const { return handle_; }
  void close() {
    if (handle_ > 0) file_close(handle_);
    handle_ = -1;
  }

 private:
  int handle_;
};

// The depth fileinfo_get reports, or false when it does not know the file.
bool file_depth(const std::string& path, FileInfo* info) { return fileinfo_get(path, info) == ERR_OK; }

// A matching signature is not enough: if fileinfo_get rejects the file, the type is unknown. On
// success its depth replaces the TGA reading in bits, while src_bits stays.
CodecFileType source_result(const std::string& path, FileIdentity* id, CodecFileType type) {
  FileInfo info{};
  if (!file_depth(path, &info)) return CODEC_TYPE_UNKNOWN;
  id->bits = info.BitsPerPixel;
  return type;
}

// Follows the header's IFD offset and looks at up to 23 entries for JPEG compression.
bool tiff_is_jpeg(int handle, const Header& header) {
  const uint32_t ifd = read_le32(&header[4]);
  // The offset must fit the signed seek argument and leave room for the two-byte entry count.
  if (ifd > INT32_MAX - 2 || file_seek(handle, static_cast<int32_t>(ifd), FILE_SEEK_START) != static_cast<int32_t>(ifd))
    return false;
  std::array<uint8_t, 2> count{};
  if (file_read(handle, count.data(), 2) != 2) return false;
  const uint16_t entries = std::min<uint16_t>(read_le16(count.data()), CODEC_IDENTIFY_TIFF_ENTRIES);
  for (uint16_t i = 0; i < entries; ++i) {
    std::array<uint8_t, 12> entry{};
    if (file_read(handle, entry.data(), 12) != 12) return false;
    // An entry holds its tag at byte 0 and its value at byte 8. The first compression tag decides,
    // and the upper half of the value must be zero.
    if (read_le16(entry.data()) == TIFF_TAG_COMPRESSION)
      return read_le16(&entry[8]) == TIF_COMPRESSION_JPEG && read_le16(&entry[10]) == 0;
  }
  return false;
}

bool has_soi(const Header& h, uint16_t got) {
  // The bound keeps all three bytes within what was read, so fewer than three bytes find nothing.
  // A match may lie at any offset, which is why the caller confirms it.
  for (uint16_t i = 0; i + 2 < got; ++i)
    if (h[i] == 0xFF && h[i + 1] == 0xD8 && h[i + 2] == 0xFF) return true;
  return false;
}

bool looks_like_tga(const FileIdentity& d) {
  const uint16_t width = static_cast<uint16_t>(d.width), height = static_cast<uint16_t>(d.height);
  const int16_t depth = d.bits;
  // A row of whole bytes per pixel must fit in 16 bits: at depth 24 a width of 21845 gives 65535
  // and passes, 21846 does not.
  return width != 0 && height != 0 && depth >= 8 && depth <= 32 && uint32_t{uint16_t(depth / 8)} * width <= 65535;
}

}  // namespace

CodecFileType identify_compressed_file(const std::string& path, FileIdentity* id) {
  FileIdentity& d = *id;
  d.src_bits = 0;
  OpenFile file(path);
  if (file.handle() <= 0) return CODEC_TYPE_UNKNOWN;
  Header h{};
  const uint16_t got = file_read(file.handle(), h.data(), static_cast<uint16_t>(h.size()));
  if (got > offsetof(TgaHeader, bits)) {
    // Read as a TGA header whatever the file; the other kinds take their depth from identification.
    const auto tga = header_from<TgaHeader>(h.data());
    d.width = static_cast<int16_t>(tga.width);
    d.height = static_cast<int16_t>(tga.height);
    d.bits = d.src_bits = tga.bits;
  } else {
    d.width = d.height = d.bits = 0;
  }
  if (got >= 7 && std::memcmp(h.data(), KORV_MAGIC.data(), KORV_MAGIC.size()) == 0) {
    d.korv_flags = h[6];
    return CODEC_TYPE_KORV;
  }
  if (got >= 3 && h[0] == 0x0A && (h[1] == 5 || h[1] == 3) && h[2] == 1) {
    file.close();
    return source_result(path, id, CODEC_TYPE_PCX);
  }
  if (got >= 3 && std::memcmp(h.data(), "GIF", 3) == 0) {
    file.close();
    return source_result(path, id, CODEC_TYPE_GIF);
  }
  if (got >= 8 && h[0] == 'I' && h[1] == 'I' && h[2] == 42) {
    if (tiff_is_jpeg(file.handle(), h)) return CODEC_TYPE_JTIF;
    file.close();
    return source_result(path, id, CODEC_TYPE_TIFF);
  }
  // tiff_is_jpeg reads little-endian fields, so a big-endian file is reported as plain TIFF
  // without that search.
  if (got >= 4 && h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42) {
    file.close();
    return source_result(path, id, CODEC_TYPE_TIFF);
  }
  if (got >= 2 && h[0] == 'B' && h[1] == 'M') {
    file.close();
    return source_result(path, id, CODEC_TYPE_BMP);
  }
  file.close();
  // Bytes FF D8 FF in the pixels of another kind of file make no JPEG of it.
  FileInfo info{};
  if (has_soi(h, got) && file_depth(path, &info) && info.Format == FMT_JFIF) return CODEC_TYPE_JFIF;
  // Tested last, because this check rests on plausible sizes alone and could also accept files of
  // other kinds.
  if (got > offsetof(TgaHeader, bits) && looks_like_tga(d)) return CODEC_TYPE_TGA;
  return CODEC_TYPE_UNKNOWN;
}
