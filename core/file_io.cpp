/*
 * Wraps the DOS file calls, turning their failures into 0, false or -1, and adds a shared read
 * buffer and an Esc poll. Sequential readers call file_buffer_begin, then file_read_buffered, then
 * file_buffer_end; without a buffer the same reads go straight to file_read. The buffer does not
 * record which handle filled it, so it serves one file read forward at a time, and a seek leaves
 * the held bytes in place.
 */
#include "core/file_io.h"

#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "platform/dos/dos_files.h"
#include "platform/memory/heap.h"
#include "platform/screen/keyboard.h"

ReadBuffer file_read_buffer = {};
int16_t codec_esc_abort = 0;

namespace {

constexpr uint16_t kDosPiece = 32768;
constexpr uint16_t kLargestBuffer = 61440;
constexpr uint16_t kBufferStep = 1024;

platform::DosOpenMode open_mode(int flags) {
  switch (flags) {
    case FILE_CREATE_WRITE: return platform::DosOpenMode::kCreateWrite;
    case FILE_CREATE_READ_WRITE: return platform::DosOpenMode::kCreateReadWrite;
    default: return platform::DosOpenMode::kReadOnly;
  }
}

unsigned create_mode(int permission) { return (permission & FILE_PERM_WRITE) ? 0644 : 0444; }

}  // namespace

int file_open(const std::string& path, int flags, int permission) {
  return platform::dos_open(path, open_mode(flags), create_mode(permission));
}

int file_open_output(const std::string& path, int flags, int permission) {
  return platform::dos_create_output(path, open_mode(flags), create_mode(permission));
}

bool file_commit(int handle) { return platform::dos_commit(handle); }

ErrorCode file_commit_result(int handle, ErrorCode result) {
  // The commit is tried only for ERR_OK; a failed write keeps its own code and its output stays
  // uncommitted.
  return result == ERR_OK && !file_commit(handle) ? ERR_WRITE : result;
}

uint16_t file_read_dos(int handle, void* buffer, uint16_t count) {
  int64_t n = platform::dos_read(handle, buffer, count);
  // An error becomes 0 bytes, which the caller cannot tell from the end of the file.
  return n < 0 ? 0 : static_cast<uint16_t>(n);
}

uint16_t file_write_dos(int handle, const void* buffer, uint16_t count) {
  int64_t n = platform::dos_write(handle, buffer, count);
  return n < 0 ? 0 : static_cast<uint16_t>(n);
}

uint16_t file_read(int handle, void* buffer, uint16_t count) {
  // A count of 40000 becomes reads of 32768 and 7232 bytes, and the result is the sum of both.
  if (count <= kDosPiece) return file_read_dos(handle, buffer, count);
  uint16_t first = file_read_dos(handle, buffer, kDosPiece);
  uint16_t second = file_read_dos(handle, static_cast<uint8_t*>(buffer) + kDosPiece, count - kDosPiece);
  return static_cast<uint16_t>(first + second);
}

uint16_t file_write(int handle, const void* buffer, uint16_t count) {
  if (count <= kDosPiece) return file_write_dos(handle, buffer, count);
  uint16_t first = file_write_dos(handle, buffer, kDosPiece);
  uint16_t second = file_write_dos(handle, static_cast<const uint8_t*>(buffer) + kDosPiece, count - kDosPiece);
  return static_cast<uint16_t>(first + second);
}

int32_t file_seek(int handle, int32_t offset, int origin) {
  auto from = origin == FILE_SEEK_CURRENT ? platform::DosSeekFrom::kCurrent
              : origin == FILE_SEEK_END   ? platform::DosSeekFrom::kEnd
                                          : platform::DosSeekFrom::kStart;
  int64_t pos = platform::dos_seek(handle, offset, from);
  return pos < 0 || pos > INT32_MAX ? -1 : static_cast<int32_t>(pos);
}

bool file_seek_to(int handle, int64_t position) {
  if (position < 0 || position > INT32_MAX) return false;
  return file_seek(handle, static_cast<int32_t>(position), FILE_SEEK_START) == position;
}

void file_close(int handle) { platform::dos_close(handle); }

bool file_delete(const std::string& path) { return platform::dos_delete(path); }

int32_t file_length(int handle) {
  int64_t length = platform::dos_file_length(handle);
  return length < 0 || length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

bool file_buffer_begin() {
  ReadBuffer& b = file_read_buffer;
  b.filled = 0;
  b.capacity = 0;
  // Takes the largest block the heap grants, from 61440 bytes down to 1024 in steps of 1024. A
  // buffer already held must be ended first, since data is overwritten.
  for (uint32_t size = kLargestBuffer; size >= kBufferStep; size -= kBufferStep) {
    b.data = static_cast<uint8_t*>(platform::heap_alloc(size));
    if (b.data != nullptr) {
      b.capacity = static_cast<uint16_t>(size);
      break;
    }
  }
  b.position = kLargestBuffer;  // forces a refill at the first read
  return b.capacity != 0;
}

bool file_buffer_end() {
  ReadBuffer& b = file_read_buffer;
  platform::heap_free(b.data);
  b.data = nullptr;
  b.capacity = 0;
  return true;
}

uint16_t file_read_buffered(int handle, void* destination, uint16_t count) {
  ReadBuffer& b = file_read_buffer;
  if (b.data == nullptr || b.capacity == 0) return file_read(handle, destination, count);
  auto* out = static_cast<uint8_t*>(destination);
  uint32_t delivered = 0;
  for (;;) {
    uint32_t wanted = count - delivered;
    uint32_t left = b.position < b.filled ? b.filled - b.position : 0;
    // With 100 bytes left and 300 wanted, the 100 are copied, the buffer is refilled and the next
    // pass copies the other 200.
    if (wanted < left) {
      std::memcpy(out + delivered, b.data + b.position, wanted);
      b.position = static_cast<uint16_t>(b.position + wanted);
      return count;
    }
    // The request reaches the end of what is held: take it all, then refill.
    if (left != 0) std::memcpy(out + delivered, b.data + b.position, left);
    delivered += left;
    b.position = b.filled;
    wanted -= left;
    // A remainder of at least a whole buffer is read straight into the destination; the buffer is
    // drained by then, so the bytes stay in file order.
    if (wanted >= b.capacity)
      return static_cast<uint16_t>(delivered + file_read(handle, out + delivered, static_cast<uint16_t>(wanted)));
    b.filled = file_read(handle, b.data, b.capacity);
    b.position = 0;
    // A request that ends exactly at the last held byte has already refilled the buffer when it
    // returns here.
    if (b.filled == 0 || wanted == 0) return static_cast<uint16_t>(delivered);
  }
}

int abort_enable(int on) {
  codec_esc_abort = static_cast<int16_t>(on);
  return on;
}

// Keys ahead of Esc are read and discarded, so polling eats typed input; with the poll off they
// stay queued.
bool abort_check() {
  if (codec_esc_abort == 0) return false;
  for (;;) {
    if (!platform::bios_key_peek()) return false;
    if ((platform::bios_key_read() & 0xFF) == 27) return true;
  }
}

void file_io_reset() {
  // The buffer is freed before the record is cleared, or its pointer would be lost.
  file_buffer_end();
  file_read_buffer = {};
  codec_esc_abort = 0;
}
