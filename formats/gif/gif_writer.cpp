/*
 * Writes a bitmap as a GIF file in one pass: preamble, coded rows, then the closing bytes. Images
 * deeper than 8 bits are reduced first, and size, colours and rows then come from the same record.
 * Arguments are checked before the output file is opened, and the save's result goes through the
 * commit step before the handle is closed.
 */
#include "formats/gif/gif_writer.h"

#include <algorithm>
#include <array>

#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/gif/gif_lzw.h"
#include "formats/writer_source.h"
#include "platform/memory/heap_buffer.h"

namespace {

constexpr int kCodeSize = 8;

// Header, screen descriptor, global table, image descriptor and code size.
ErrorCode write_preamble(int handle, const BitMap& bm) {
  // The struct goes to disk as it lies in memory, so member order is file order, and fields left
  // unset are written as 0.
  struct {
    GifScreenDescriptor screen;
    uint8_t table[768];
    uint8_t separator;
    GifImageDescriptor image;
    uint8_t code_size;
  } p{};
  std::copy_n("GIF87a", 6, p.screen.signature);
  p.screen.width = static_cast<uint16_t>(bm.Width);
  p.screen.height = static_cast<uint16_t>(bm.Height);
  p.screen.flags = 0xF7;  // a global table of 256 entries
  std::copy(bm.Palette.begin(), bm.Palette.end(), p.table);
  p.separator = ',';
  p.image.width = static_cast<uint16_t>(bm.Width);
  p.image.height = static_cast<uint16_t>(bm.Height);
  p.code_size = kCodeSize;
  return file_write(handle, &p, sizeof p) == sizeof p ? ERR_OK : ERR_WRITE;
}

ErrorCode save(int handle, BitMap& bm) {
  WriterSource source(bm);
  if (bm.BitsPerPixel > 8) {
    if (ErrorCode r = source.reduce(); r != ERR_OK) return r;
  }
  BitMap* record = &source.record();
  if (ErrorCode r = write_preamble(handle, *record); r != ERR_OK) return r;
  platform::HeapBuffer hash(GIF_HASH_SIZE * sizeof(int32_t)), codes(GIF_HASH_SIZE * sizeof(uint16_t));
  if (!hash.ok() || !codes.ok()) return ERR_NO_MEMORY;
  // Codes start one bit wider than the pixels because the clear and end codes, 256 and 257, need 9
  // bits.
  ErrorCode result =
      gif_lzw_encode(kCodeSize + 1, handle, *record, {reinterpret_cast<int32_t*>(hash.data()), GIF_HASH_SIZE},
                     {reinterpret_cast<uint16_t*>(codes.data()), GIF_HASH_SIZE});
  if (result != ERR_OK) return result;
  // The encoder stops after its last data block, so the empty block that ends the image data is
  // written here, ahead of the file's trailer byte.
  const uint8_t trailer[2] = {0x00, 0x3B};
  return file_write(handle, trailer, 2) == 2 ? ERR_OK : ERR_WRITE;
}

}  // namespace

ErrorCode gif_save(const char* path, BitMap& bm, int bits) {
  if (bits != 8 || bm.Width < 1 || bm.Height < 1) return ERR_UNSUPPORTED;
  if (!(bm.Flags & BMF_ALLOCATED)) return ERR_NO_STORAGE;
  if (path == nullptr) return ERR_NO_NAME;
  int handle = file_open_output(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  if (handle <= 0) return ERR_CREATE;
  ErrorCode result = file_commit_result(handle, save(handle, bm));
  file_close(handle);
  return result;
}
