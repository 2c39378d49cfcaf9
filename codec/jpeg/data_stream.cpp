/*
 * Moves compressed bytes between the JPEG core and the caller's read and write callbacks, through
 * the single buffer described by jpeg_stream. Reading enters at jpeg_source_read and writing at
 * jpeg_sink_write, each choosing a helper by operation code. In both directions stream_position is
 * the offset of the buffer's first byte, and adding buffer_length - bytes_left gives the current
 * offset. A used-up buffer's length must therefore be added to stream_position before the next
 * buffer replaces it. jpeg_stream_start has to run before the first transfer.
 */
#include "codec/jpeg/data_stream.h"

#include <algorithm>
#include <cstring>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"

namespace {

constexpr uint32_t kReadThroughGap = 512;

// The callbacks take 16-bit lengths, so larger wishes are cut to 65535; callers add in 64 bits so
// that the sum cannot wrap first.
uint16_t request_size(uint64_t wanted) { return static_cast<uint16_t>(std::min<uint64_t>(wanted, 65535)); }

uint32_t source_position() {
  const JpegStream& s = jpeg_stream;
  return s.stream_position + s.buffer_length - s.bytes_left;
}

// Asks the read callback for a new buffer; the stream position is the caller's business.
CodecStatus fetch(int32_t position, uint16_t wanted, uint16_t* flag) {
  JpegStream& s = jpeg_stream;
  uint8_t* buffer = nullptr;
  uint16_t length = wanted;
  uint16_t f = 0;
  const CodecStatus rc = jpeg_params.read_fn(&buffer, position, &length, &f);
  // On failure the old buffer and its counters are left as they were.
  if (rc != 0) return rc;
  if (flag != nullptr) *flag = f;
  // A null buffer counts as no data, whatever length came with it.
  if (buffer == nullptr) length = 0;
  s.buffer = buffer;
  s.buffer_length = s.bytes_left = length;
  s.cursor = buffer;
  return 0;
}

// Hands out a pointer into the buffer, without copying, for as much of the segment as the buffer
// holds. With 1000 bytes of segment to go and 600 buffered, the first call gives 600 with
// operation 0 and the next, after a fetch that brings enough, 400 with operation 1.
CodecStatus next_chunk(uint8_t** data, uint16_t* length, uint16_t* operation) {
  JpegStream& s = jpeg_stream;
  if (s.bytes_left == 0) {
    s.stream_position += s.buffer_length;
    uint16_t flag = 0;
    const CodecStatus rc = fetch(-1, request_size(uint64_t{s.contiguous_run} + s.segment_limit), &flag);
    if (rc != 0) return rc;
    if (s.buffer_length == 0) {
      // An empty read with the flag set is an error; without it the caller gets an empty chunk
      // marked as the last.
      if (flag != 0) return ERR_END_OF_DATA;
      *data = s.buffer;
      *length = 0;
      *operation = 1;
      return 0;
    }
  }
  const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(s.bytes_left, s.segment_limit));
  *data = s.cursor;
  *length = n;
  *operation = n == s.segment_limit ? 1 : 0;
  s.bytes_left -= n;
  s.segment_limit -= n;
  s.cursor += n;
  return 0;
}

// Picks the cheapest way to the target: within the buffer, by reading on over a small gap, or by a
// positioned read. If the buffer ends at offset 1500, target 1600 is reached by reading on and
// dropping 100 bytes, while 2012 lies 512 ahead and is requested directly.
CodecStatus source_seek(uint32_t target, uint16_t length, uint32_t hint) {
  JpegStream& s = jpeg_stream;
  const uint64_t start = s.stream_position, end = start + s.buffer_length;
  if (target >= start && target < end) {
    s.cursor = s.buffer + (target - start);
    s.bytes_left = static_cast<uint16_t>(end - target);
    return 0;
  }
  const uint16_t wanted = request_size(uint64_t{length} + hint);
  if (target >= end && target < end + kReadThroughGap) {
    s.stream_position = static_cast<uint32_t>(end);
    const CodecStatus rc = fetch(-1, wanted, nullptr);
    if (rc != 0) return rc;
    const uint32_t gap = static_cast<uint32_t>(target - end);
    if (s.buffer_length == 0 || s.buffer_length < gap) return ERR_END_OF_DATA;
    s.cursor += gap;
    s.bytes_left = static_cast<uint16_t>(s.buffer_length - gap);
    return 0;
  }
  const CodecStatus rc = fetch(static_cast<int32_t>(target), wanted, nullptr);
  if (rc != 0) return rc;
  if (s.buffer_length == 0) return ERR_END_OF_DATA;
  // Set only after the read succeeded, because the new buffer begins exactly at the target.
  s.stream_position = target;
  return 0;
}

// Position -1 continues at the current offset. If the data ends early the destination is left
// partly filled.
CodecStatus source_copy(uint8_t* destination, int32_t position, uint16_t length, uint32_t hint) {
  JpegStream& s = jpeg_stream;
  if (position != -1) {
    const CodecStatus rc = source_seek(static_cast<uint32_t>(position), length, hint);
    if (rc != 0) return rc;
  }
  uint16_t remaining = length;
  while (remaining > 0) {
    if (s.bytes_left == 0) {
      s.stream_position += s.buffer_length;
      // Asking for the hint on top of the remainder lets following reads be served from the same
      // buffer.
      const CodecStatus rc = fetch(-1, request_size(uint64_t{remaining} + hint), nullptr);
      if (rc != 0) return rc;
      if (s.buffer_length == 0) return ERR_END_OF_DATA;
    }
    const uint16_t piece = std::min(remaining, s.bytes_left);
    std::memcpy(destination, s.cursor, piece);
    destination += piece;
    s.cursor += piece;
    s.bytes_left -= piece;
    remaining -= piece;
  }
  return 0;
}

// Hands length bytes of the current buffer to the write callback and takes
// the buffer it returns.
CodecStatus hand_over(uint16_t length, int32_t position) {
  JpegStream& s = jpeg_stream;
  uint8_t* buffer = s.buffer;
  // The length works both ways: it goes in as the number of bytes handed over, possibly 0, and
  // comes back as the size of the new buffer.
  uint16_t capacity = length;
  const CodecStatus rc = jpeg_params.write_fn(&buffer, position, &capacity, 0);
  if (rc != 0) return rc;
  if (buffer == nullptr || capacity == 0) return ERR_END_OF_DATA;
  s.buffer = s.cursor = buffer;
  s.buffer_length = s.bytes_left = capacity;
  return 0;
}

// Takes the n bytes the caller has placed at the cursor and answers with the next free place and
// its size. A length of 0 just asks for room, which is also how the first buffer is obtained.
CodecStatus sink_commit(uint8_t** data, uint16_t* length) {
  JpegStream& s = jpeg_stream;
  const uint16_t n = *length;
  if (n != 0) {
    // While writing, this field counts the committed bytes upwards instead of running down.
    s.segment_limit += n;
    s.bytes_left = s.bytes_left > n ? static_cast<uint16_t>(s.bytes_left - n) : 0;
    s.cursor += n;
  }
  if (s.bytes_left == 0) {
    s.stream_position += s.buffer_length;
    const CodecStatus rc = hand_over(s.buffer_length, -1);
    if (rc != 0) return rc;
  }
  *data = s.cursor;
  *length = s.bytes_left;
  return 0;
}

// Moves the write position to a stream offset, flushing the buffer when the
// target lies outside it.
CodecStatus sink_seek(uint32_t target) {
  JpegStream& s = jpeg_stream;
  const uint64_t start = s.stream_position;
  if (target >= start && target < start + s.buffer_length) {
    // bytes_left is left alone, so it still marks the end of the written data while the cursor
    // goes back to patch earlier bytes.
    s.cursor = s.buffer + (target - start);
    return 0;
  }
  const uint16_t used = static_cast<uint16_t>(s.buffer_length - s.bytes_left);
  // The written part has to go out before the jump, since the buffer is about to be replaced.
  if (used != 0) {
    uint8_t* buffer = s.buffer;
    uint16_t length = used;
    const CodecStatus rc = jpeg_params.write_fn(&buffer, -1, &length, 0);
    if (rc != 0) return rc;
  }
  const bool at_end = target == start + used;
  // Hands over no bytes; the call only sets the position, with -1 when the target directly follows
  // the flushed data, and fetches a buffer.
  const CodecStatus rc = hand_over(0, at_end ? -1 : static_cast<int32_t>(target));
  if (rc != 0) return rc;
  s.stream_position = target;
  return 0;
}

// Measured from a pointer rather than taken from bytes_left, because the two differ while earlier
// bytes are being patched.
uint16_t room_after(const uint8_t* p) {
  const JpegStream& s = jpeg_stream;
  return static_cast<uint16_t>(s.buffer + s.buffer_length - p);
}

CodecStatus sink_write_at(const uint8_t* data, int32_t position, uint16_t length) {
  JpegStream& s = jpeg_stream;
  const uint32_t current = s.stream_position + s.buffer_length - s.bytes_left;
  CodecStatus rc = sink_seek(position == -1 ? current : static_cast<uint32_t>(position));
  if (rc != 0) return rc;
  uint16_t remaining = length;
  while (remaining > 0) {
    if (room_after(s.cursor) == 0) {
      s.stream_position += s.buffer_length;
      rc = hand_over(s.buffer_length, -1);
      if (rc != 0) return rc;
    }
    const uint16_t piece = std::min(remaining, room_after(s.cursor));
    std::memcpy(s.cursor, data, piece);
    data += piece;
    s.cursor += piece;
    remaining -= piece;
    // Shrinks only when the write passes the former end of the data. Patching 2 bytes near the
    // start of a half-full buffer leaves it unchanged.
    s.bytes_left = std::min(s.bytes_left, room_after(s.cursor));
  }
  return 0;
}

// Counts from the end of the written data, not from the cursor, so a distance of 0 brings the
// cursor back there after a patch.
CodecStatus sink_move(int32_t distance) {
  JpegStream& s = jpeg_stream;
  const uint32_t current = s.stream_position + s.buffer_length - s.bytes_left;
  const CodecStatus rc = sink_seek(static_cast<uint32_t>(current + distance));
  if (rc != 0) return rc;
  s.bytes_left = std::min(s.bytes_left, room_after(s.cursor));
  return 0;
}

}  // namespace

CodecStatus jpeg_source_read(void* first, int32_t position, uint16_t* length, uint16_t* operation) {
  JpegStream& s = jpeg_stream;
  const uint16_t op = *operation;
  if (op != SOURCE_NEXT_CHUNK && op != SOURCE_COPY && op != SOURCE_SKIP && op != SOURCE_NEW_SEGMENT)
    return ERR_STREAM_OP;
  const uint32_t hint = s.read_ahead_hint;
  // The hint holds for one request only; a caller wanting another read-ahead must set it again
  // before each call.
  s.read_ahead_hint = STREAM_DEFAULT_HINT;
  switch (op) {
    case SOURCE_NEW_SEGMENT:
      s.segment_limit = *length;
      // Kept for the whole segment: next_chunk adds it to each later request, so one read can also
      // cover data behind the segment.
      s.contiguous_run = hint;
      [[fallthrough]];
    case SOURCE_NEXT_CHUNK: return next_chunk(static_cast<uint8_t**>(first), length, operation);
    case SOURCE_COPY: return source_copy(static_cast<uint8_t*>(first), position, *length, hint);
    // Here position is a signed distance. Unsigned wrap-around makes backward skips work: -2 from
    // offset 100 gives 98.
    default: return source_seek(source_position() + static_cast<uint32_t>(position), 0, hint);
  }
}

CodecStatus jpeg_sink_write(uint8_t** data, int32_t position, uint16_t* length, uint16_t operation) {
  switch (operation) {
    case 0:
    case 1:
    case 4: return sink_commit(data, length);
    case SINK_WRITE_AT: return sink_write_at(*data, position, *length);
    case SINK_MOVE: return sink_move(position);
    default: return ERR_STREAM_OP;
  }
}

// Zero lengths make the first read fetch a buffer and the first commit ask for one. The old buffer
// is dropped without being freed, and the segment and hint fields are not touched.
void jpeg_stream_start() {
  JpegStream& s = jpeg_stream;
  s.buffer = s.cursor = nullptr;
  s.stream_position = 0;
  s.buffer_length = s.bytes_left = 0;
}
