/*
 * Decodes run-length coded PCX images, either whole into a bitmap or piece by piece from the file
 * on demand. Loading checks the header, picks up the palette and prepares the target, then decodes
 * the lines or, for a single-plane file-backed target, registers the state that later reads
 * continue from. Those reads address decoded bytes, not file offsets, and swap their progress in
 * and out of shared stream variables around the decoding. Row decoding relies on the file standing
 * just past the header when it starts.
 */
#include "formats/pcx/pcx.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/errors.h"
#include "core/file_headers.h"
#include "core/file_io.h"
#include "formats/compress_source.h"
#include "formats/pcx/pcx_rle.h"
#include "formats/reader_contract.h"
#include "platform/memory/heap.h"
#include "platform/memory/heap_buffer.h"

namespace {

constexpr int kPaletteTail = 769;  // marker and 256 R, G, B entries at the file's end

struct PcxImage {
  ReaderImage image;
  int bits_per_plane = 0;
  int planes = 0;
  uint16_t line_bytes = 0;  // one plane's line in the file
};

// Accepts 2, 16 or 256 colours in one plane, 16 colours as four 1-bit planes, and 24-bit colour as
// three 8-bit planes.
bool layout_read(int bits, int planes) {
  return (planes == 1 && (bits == 1 || bits == 4 || bits == 8)) || (planes == 4 && bits == 1) ||
         (planes == 3 && bits == 8);
}

ErrorCode read_palette_tail(int handle, ReaderImage& image) {
  if (file_seek(handle, -kPaletteTail, FILE_SEEK_END) < 0) return ERR_SEEK;
  std::array<uint8_t, kPaletteTail> tail;
  if (file_read(handle, tail.data(), kPaletteTail) != kPaletteTail || tail[0] != 0x0C) return ERR_READ;
  std::copy(tail.begin() + 1, tail.end(), image.palette.begin());
  // The tail read left the file at its end, so the position goes back to the start of the coded
  // data.
  if (file_seek(handle, sizeof(PcxHeader), FILE_SEEK_START) != int32_t{sizeof(PcxHeader)}) return ERR_SEEK;
  return ERR_OK;
}

ErrorCode read_header(int handle, PcxImage& pcx) {
  PcxHeader h;
  if (file_read(handle, &h, sizeof h) != sizeof h || h.manufacturer != 10) return ERR_BAD_FORMAT;
  if (h.x_max < h.x_min || h.y_max < h.y_min) return ERR_BAD_FORMAT;
  const int width = h.x_max - h.x_min + 1, height = h.y_max - h.y_min + 1;
  pcx.bits_per_plane = h.bits_per_plane;
  pcx.planes = h.planes;
  pcx.line_bytes = h.bytes_per_line;
  if (width > INT16_MAX || height > INT16_MAX || !layout_read(pcx.bits_per_plane, pcx.planes)) return ERR_BAD_FORMAT;
  // A plane's line may be padded but not short: 10 pixels at 1 bit need (10 + 7) / 8 = 2 bytes.
  // The plane merges rely on this to stay inside the decoded line.
  if (pcx.line_bytes < (width * pcx.bits_per_plane + 7) / 8) return ERR_BAD_FORMAT;
  ReaderImage& image = pcx.image;
  image.width = width;
  image.height = height;
  image.bits_per_pixel = pcx.bits_per_plane * pcx.planes;
  image.colors = image.bits_per_pixel == 24 ? 0 : 1 << image.bits_per_pixel;
  image.origin = ORIGIN_TOP_LEFT;
  image.color_order = COLOR_ORDER_RGB;
  image.format = FMT_PCX;
  if (image.colors == 256) return read_palette_tail(handle, image);
  if (image.colors == 16 || image.colors == 2) std::copy_n(h.palette16, 3 * image.colors, image.palette.begin());
  // Two equal entries would make the whole picture one colour, so the second becomes the
  // complement of the first: 0, 0, 0 is paired with 255, 255, 255.
  if (image.colors == 2 && std::equal(h.palette16, h.palette16 + 3, h.palette16 + 3))
    for (int c = 0; c < 3; ++c) image.palette[3 + c] = static_cast<uint8_t>(~image.palette[c]);
  return ERR_OK;
}

// Four 1-bit planes of one line into 4-bit pixels, two to a byte.
void merge_bit_planes(const uint8_t* planes, uint16_t line_bytes, int width, uint8_t* row) {
  // Plane p supplies bit p, so a pixel set in planes 0 and 2 has the value 5. An even pixel
  // overwrites the whole byte, so the row needs no clearing; the odd one then fills the low half.
  for (int x = 0; x < width; ++x) {
    int value = 0;
    for (int p = 0; p < 4; ++p) value |= ((planes[p * line_bytes + x / 8] >> (7 - x % 8)) & 1) << p;
    row[x / 2] = static_cast<uint8_t>(x & 1 ? (row[x / 2] & 0xF0) | value : value << 4);
  }
}

void merge_rgb_planes(const uint8_t* planes, uint16_t line_bytes, int width, uint8_t* row) {
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < 3; ++c) row[x * 3 + c] = planes[c * line_bytes + x];
}

ErrorCode decode_rows(ReaderLoad& load, const PcxImage& pcx) {
  BitMap& bm = load.bitmap;
  if (!pcx_rle_read_begin()) return ERR_NO_MEMORY;
  // Ends the run decoder on every return below. It is declared after the begin call has succeeded,
  // so a failed begin is not ended.
  struct Release {
    ~Release() { pcx_rle_read_end(); }
  } release;
  // The file's lines decode into a scratch of their own length, and what fits is kept.
  platform::HeapBuffer scratch(size_t{pcx.line_bytes} * pcx.planes);
  if (!scratch.ok()) return ERR_NO_MEMORY;
  for (int j = 0; j < bm.Height; ++j) {
    for (int p = 0; p < pcx.planes; ++p)
      pcx_rle_decode_line(scratch.data() + static_cast<size_t>(p) * pcx.line_bytes, load.handle, pcx.line_bytes);
    uint8_t* row = reader_row(load, j);
    if (row == nullptr) return ERR_NO_STORAGE;
    // A file line and a bitmap row can differ in length, so the shorter one bounds the copy.
    if (pcx.planes == 1) std::memcpy(row, scratch.data(), std::min<size_t>(pcx.line_bytes, bm.BytesPerLine));
    else if (pcx.planes == 4) merge_bit_planes(scratch.data(), pcx.line_bytes, bm.Width, row);
    else merge_rgb_planes(scratch.data(), pcx.line_bytes, bm.Width, row);
    if (ErrorCode r = reader_put_row(load, j, row); r != ERR_OK) return r;
  }
  return ERR_OK;
}

ErrorCode parse(ReaderLoad& load, const char* path) {
  const BitMap& bm = load.bitmap;
  PcxImage pcx;
  if (ErrorCode r = read_header(load.handle, pcx); r != ERR_OK) return r;
  if (ErrorCode r = reader_prepare(load, path, pcx.image); r != ERR_OK) return r;
  if (reader_file_backed(load)) {
    // The coded stream holds plane lines, not pixels, in a multi-plane file.
    if (pcx.planes != 1) return ERR_UNSUITABLE;
    PcxFileBackedState state{};
    state.data_position = state.file_position = sizeof(PcxHeader);
    state.chunk = bm.BytesPerLine;
    return reader_keep_in_file(load, pcx_reader.file_backed, &state, sizeof state, pcx.line_bytes);
  }
  if (ErrorCode r = reader_begin_rows(load, bm.BytesPerLine); r != ERR_OK) return r;
  if (ErrorCode r = decode_rows(load, pcx); r != ERR_OK) return r;
  return reader_finish(load);
}

}  // namespace

const ReaderFormat pcx_reader = {parse, {pcx_filebacked_begin, pcx_filebacked_read, pcx_filebacked_end}};

ErrorCode pcx_filebacked_begin() {
  pcx_stream_reset();
  return ERR_OK;
}

uint16_t pcx_filebacked_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void* data) {
  auto* s = static_cast<PcxFileBackedState*>(data);
  if (s == nullptr || position < 0 || s->chunk == 0 || count == 0) return 0;
  if (s->block == nullptr) {
    s->block = static_cast<uint8_t*>(platform::heap_alloc(s->chunk));
    if (s->block == nullptr) return 0;
  }
  if (position < s->decoded) {  // before the decoded bytes: start over
    s->file_position = s->data_position;
    s->decoded = 0;
    s->run_left = 0;
    s->block_position = s->block_filled = 0;
    s->ended = false;
  }
  if (s->ended || file_seek(handle, s->file_position, FILE_SEEK_START) != s->file_position) return 0;
  // The stream variables are shared, so this image's progress is loaded here and saved again after
  // decoding; otherwise images read in turn would continue each other's runs.
  pcx_stream_run_byte = s->run_byte;
  pcx_stream_run_left = s->run_left;
  pcx_stream_position = s->block_position;
  pcx_stream_filled = s->block_filled;
  // Bytes up to the position are decoded into the caller's buffer and dropped.
  auto decode = [&](uint16_t length) {
    const uint16_t got = pcx_rle_decode_stream(handle, buffer, length, s->block, s->chunk);
    s->decoded += got;
    // A short decode marks the end of the data. In the final decode its bytes are still delivered,
    // and later reads return 0 until an earlier position starts over.
    s->ended = got < length;
    return got;
  };
  // Each pass is capped at count to stay within the caller's buffer: skipping 600 bytes with a
  // count of 256 takes passes of 256, 256 and 88.
  while (s->decoded < position && !s->ended)
    decode(static_cast<uint16_t>(std::min<int32_t>(position - s->decoded, count)));
  const uint16_t delivered = s->ended ? 0 : decode(count);
  s->file_position = file_seek(handle, 0, FILE_SEEK_CURRENT);
  s->run_byte = pcx_stream_run_byte;
  s->run_left = pcx_stream_run_left;
  s->block_position = pcx_stream_position;
  s->block_filled = pcx_stream_filled;
  return delivered;
}

void pcx_filebacked_end(int handle, void* data) {
  auto* s = static_cast<PcxFileBackedState*>(data);
  reader_filebacked_end(handle, data);
  if (s == nullptr) return;
  // The first read allocated this block for the state, so it is released along with the image.
  platform::heap_free(s->block);
  s->block = nullptr;
}

SourceOpen pcx_compress_source_open(const char* path, int* width, int* height, StorePrefs prefs, int orientation,
                                    uint8_t* grey) {
  // Every load error becomes the same result, so the caller cannot tell a file that would not open
  // from a malformed one.
  if (pcx_load(path, compress_source_start(), LOAD_TO_BITMAP, prefs, 0, 0) != ERR_OK) return SOURCE_NOT_LOADED;
  return compress_source_loaded(width, height, orientation, grey, true);
}
