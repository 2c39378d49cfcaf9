#include "codec/drivers/codec_driver_state.h"

#include <algorithm>
#include <cstring>

#include "codec/containers/jfif_reader.h"
#include "codec/containers/korv_format.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "platform/memory/heap.h"

namespace {

constexpr uint32_t kProbeLargest = 511 * 1024;
constexpr uint32_t kProbeSmallest = 20 * 1024;
constexpr uint32_t kProbeStep = 1024;
constexpr uint32_t kKeptBack = 16384;

// Row size of the strip buffer, in 32 bits so that no width wraps.
uint32_t strip_row_bytes(const CodecParams& p, uint16_t bits) {
  if (codec_driver.bmp_bits == 24) return ((uint32_t{p.strip_width} + 1) * 3) & ~3u;
  return uint32_t{p.strip_width} * (bits / 8);
}

// Rows of one block: one allocation serves rows_per_block rows, or (one-row
// mode) each row is its own allocation. Rows start zeroed: the pad bytes of
// streamed BMP rows go to the file as they are.
CodecStatus fill_rows(uint8_t** table, uint16_t rows, uint32_t row_bytes, uint16_t rows_per_block,
                      uint16_t* block_count) {
  const bool one_row = codec_driver.row_alloc;
  for (uint32_t first = 0; first < rows; first += rows_per_block) {
    const uint32_t in_block = std::min<uint32_t>(rows_per_block, rows - first);
    if (one_row) {
      for (uint32_t r = 0; r < in_block; ++r) {
        table[first + r] = static_cast<uint8_t*>(codec_alloc_aligned(row_bytes));
        if (table[first + r] == nullptr) return ERR_NO_MEMORY;
        std::memset(table[first + r], 0, row_bytes);
      }
    } else {
      auto* block = static_cast<uint8_t*>(codec_alloc_aligned(in_block * row_bytes));
      if (block == nullptr) return ERR_NO_MEMORY;
      std::memset(block, 0, in_block * row_bytes);
      for (uint32_t r = 0; r < in_block; ++r) table[first + r] = block + r * row_bytes;
    }
    ++*block_count;
  }
  return 0;
}

bool at_end_of_file(int handle) {
  const int32_t here = file_seek(handle, 0, FILE_SEEK_CURRENT);
  return here >= 0 && here == file_length(handle);
}

}  // namespace

CodecStatus codec_memory_budget(uint32_t* out) {
  if (codec_driver.target == CODEC_TARGET_SCREEN) {
    *out = CODEC_SCREEN_BUDGET;
    return 0;
  }
  for (uint32_t size = kProbeLargest; size >= kProbeSmallest; size -= kProbeStep) {
    void* block = platform::heap_alloc(size);
    if (block == nullptr) continue;
    platform::heap_free(block);
    *out = size - kKeptBack;
    return 0;
  }
  return ERR_NO_MEMORY;  // -1
}

uint16_t codec_io_buffer_size(uint32_t budget, bool compressing) {
  return static_cast<uint16_t>(std::min<uint32_t>(budget / 4, compressing ? 65535 : 65504));
}

CodecStatus codec_alloc_io_buffer(uint16_t size) {
  codec_driver.io_buffer = static_cast<uint8_t*>(codec_alloc_aligned(size));
  if (codec_driver.io_buffer == nullptr) return ERR_NO_MEMORY;
  codec_driver.io_length = codec_driver.io_capacity = size;
  return 0;
}

void codec_free_io_buffer() {
  codec_free_block(codec_driver.io_buffer);
  codec_driver.io_buffer = nullptr;
  codec_driver.io_length = codec_driver.io_capacity = 0;
}

CodecStatus codec_alloc_strips(uint8_t*** table, const CodecParams* params, uint32_t* memory, uint16_t bits,
                               uint16_t* block_count, uint16_t* rows_per_block) {
  *table = nullptr;
  *block_count = 0;
  if (codec_driver.target == CODEC_TARGET_SCREEN) *memory = CODEC_SCREEN_BUDGET;
  const uint32_t row_bytes = strip_row_bytes(*params, bits);
  if (row_bytes == 0 || row_bytes > CODEC_STRIP_BLOCK_BYTES) return ERR_OUT_OF_RANGE;
  const uint16_t rows = params->strip_height;
  uint32_t per_block = std::min(*memory, CODEC_STRIP_BLOCK_BYTES) / row_bytes;
  per_block = std::min<uint32_t>(per_block, rows);
  codec_driver.row_alloc = false;
  if (per_block < CODEC_ONE_ROW_GROUP) {
    codec_driver.row_alloc = true;
    per_block = CODEC_ONE_ROW_GROUP;
  }
  *rows_per_block = static_cast<uint16_t>(per_block);
  auto* rows_table = static_cast<uint8_t**>(codec_alloc_aligned(uint32_t{rows} * sizeof(uint8_t*)));
  if (rows_table == nullptr) return ERR_NO_MEMORY;
  std::fill_n(rows_table, rows, nullptr);
  *table = rows_table;
  if (codec_driver.target == CODEC_TARGET_SCREEN) return 0;
  const CodecStatus rc = fill_rows(rows_table, rows, row_bytes, *rows_per_block, block_count);
  if (rc != 0) {
    codec_free_strips(rows_table, rows, *block_count + 1, *rows_per_block);
    *table = nullptr;
    *block_count = 0;
  }
  return rc;
}

void codec_free_strips(uint8_t** table, uint16_t rows, uint16_t block_count, uint16_t rows_per_block) {
  if (table == nullptr) return;
  const bool one_row = codec_driver.row_alloc;
  const uint32_t used = std::min<uint32_t>(rows, uint32_t{block_count} * rows_per_block);
  for (uint32_t i = 0; i < used; ++i) {
    if (one_row || i % rows_per_block == 0) codec_free_block(table[i]);
    table[i] = nullptr;
  }
  codec_free_block(table);
}

void* codec_alloc_aligned(uint32_t size) { return platform::heap_alloc(size); }
void codec_free_block(void* block) { platform::heap_free(block); }

CodecStatus codec_read_callback(uint8_t** buffer, int32_t position, uint16_t* length, uint16_t* flag) {
  CodecDriverState& d = codec_driver;
  *flag = 0;
  *buffer = d.io_buffer;
  if (position != -1) {
    const int64_t target = int64_t{d.stream_start} + position;
    if (position < 0 || target > INT32_MAX ||
        file_seek(d.in_handle, static_cast<int32_t>(target), FILE_SEEK_START) != target)
      return ERR_READ;
  }
  // Requests are cut to the buffer's capacity; io_length only records the last count.
  const bool fixed = d.read_size > 0 && !jfif_reader.thumbnail_skipped;
  const uint16_t asked = fixed ? static_cast<uint16_t>(d.read_size) : *length;
  const uint16_t wanted = std::min(asked, d.io_capacity);
  uint16_t got = wanted == 0 ? 0 : file_read(d.in_handle, d.io_buffer, wanted);
  if (!d.korv_input) {
    if (got >= 2 && d.io_buffer[got - 2] == 0xFF && d.io_buffer[got - 1] == 0xD9 && at_end_of_file(d.in_handle))
      got -= 2;
  } else {
    korv_transform_bytes(d.io_buffer, got);
  }
  d.io_length = *length = got;
  return 0;
}

CodecStatus codec_write_callback(uint8_t** buffer, int32_t position, uint16_t* length, uint16_t) {
  CodecDriverState& d = codec_driver;
  if (position != -1 && file_seek(d.out_handle, position, FILE_SEEK_START) != position) return ERR_WRITE;
  const uint16_t count = *length;
  uint8_t* data = *buffer;
  if (d.korv_output) korv_transform_bytes(data, count);
  const uint16_t written = count > 0 ? file_write(d.out_handle, data, count) : 0;
  *length = d.io_capacity;
  *buffer = d.io_buffer;
  return written == count ? CodecStatus(0) : ERR_WRITE;
}

uint32_t codec_write_block(void*, const void* buffer, uint16_t size, uint16_t count, int handle) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint32_t left = uint32_t{size} * count, written = 0;
  while (left > 0) {
    const uint16_t piece = static_cast<uint16_t>(std::min<uint32_t>(left, 32768));
    const uint16_t n = file_write(handle, bytes + written, piece);
    written += n;
    if (n != piece) break;
    left -= piece;
  }
  return written;
}

CodecFileType codec_identify_file(const std::string& path) {
  CodecDriverState& d = codec_driver;
  FileIdentity id{d.width, d.height, d.bits, d.src_bits, d.korv_flags};
  const CodecFileType kind = identify_compressed_file(path, &id);
  d.width = id.width;
  d.height = id.height;
  d.bits = id.bits;
  d.src_bits = id.src_bits;
  d.korv_flags = id.korv_flags;
  return kind;
}
