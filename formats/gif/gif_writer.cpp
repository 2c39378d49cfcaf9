#include "formats/gif/gif_writer.h"

#include <algorithm>
#include <array>

#include "core/byte_order.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/gif/gif_lzw.h"
#include "formats/writer_source.h"
#include "platform/heap_buffer.h"

namespace {

constexpr int kCodeSize = 8;

// Header, screen descriptor, global table, image descriptor and code size.
int write_preamble(int handle, const BitMap& bm) {
  std::array<uint8_t, 13 + 768 + 10 + 1> p{};
  std::copy_n("GIF87a", 6, p.begin());
  write_le16(&p[6], bm.Width);
  write_le16(&p[8], bm.Height);
  p[10] = 0xF7;
  std::copy(bm.Palette.begin(), bm.Palette.end(), p.begin() + 13);
  uint8_t* d = &p[13 + 768];
  d[0] = 0x2C;
  write_le16(d + 5, bm.Width);
  write_le16(d + 7, bm.Height);
  d[10] = kCodeSize;
  return file_write(handle, p.data(), p.size()) == p.size() ? ERR_OK : ERR_WRITE;
}

int save(int handle, BitMap& bm) {
  WriterSource source(bm);
  if (bm.BitsPerPixel > 8) {
    if (int r = source.reduce(); r != ERR_OK) return r;
  }
  BitMap* record = &source.record();
  if (int r = write_preamble(handle, *record); r != ERR_OK) return r;
  platform::HeapBuffer hash(GIF_HASH_SIZE * sizeof(int32_t)), codes(GIF_HASH_SIZE * sizeof(uint16_t));
  if (!hash.ok() || !codes.ok()) return ERR_NO_MEMORY;
  int result = gif_lzw_encode(kCodeSize + 1, handle, *record,
                              {reinterpret_cast<int32_t*>(hash.data()), GIF_HASH_SIZE},
                              {reinterpret_cast<uint16_t*>(codes.data()), GIF_HASH_SIZE});
  if (result != ERR_OK) return result;
  const uint8_t trailer[2] = {0x00, 0x3B};
  return file_write(handle, trailer, 2) == 2 ? ERR_OK : ERR_WRITE;
}

}  // namespace

int gif_save(const char* path, BitMap& bm, int bits) {
  if (bits != 8 || bm.Width < 1 || bm.Height < 1) return ERR_UNSUPPORTED;
  if (!(bm.Flags & BMF_ALLOCATED)) return ERR_NO_STORAGE;
  if (path == nullptr) return ERR_NO_NAME;
  int handle = file_open_output(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  if (handle <= 0) return ERR_CREATE;
  int result = file_commit_result(handle, save(handle, bm));
  file_close(handle);
  return result;
}
