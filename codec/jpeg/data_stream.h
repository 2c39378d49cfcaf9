// The one buffered window through which all compressed bytes of a run pass:
// a source over the caller's read callback while decompressing, a sink over
// the write callback while compressing. The callbacks own the buffers.
//
// CodecReadFn(buffer out, position (-1 = after the last byte delivered, else
// a stream offset), length in: wanted / out: delivered, flag out) -> 0 or a code;
// no bytes or no buffer means the data has ended.
// CodecWriteFn(buffer in: to write / out: next empty one, position (-1 = here,
// else seek first), length in: bytes to write / out: capacity, flag 0) -> 0 or a code.
#pragma once
#include <cstdint>

#include "core/errors.h"

enum SourceOperation : uint16_t {
  SOURCE_NEXT_CHUNK = 0,
  SOURCE_COPY = 2,
  SOURCE_SKIP = 3,
  SOURCE_NEW_SEGMENT = 4,
};
enum SinkOperation : uint16_t { SINK_COMMIT = 0, SINK_WRITE_AT = 2, SINK_MOVE = 3 };

constexpr uint32_t STREAM_NO_SEGMENT_LIMIT = 0x0FFFFFFF;
constexpr uint32_t STREAM_DEFAULT_HINT = 65535;

struct JpegStream {
  uint8_t* buffer;
  uint16_t buffer_length;  // delivered (source) or capacity (sink)
  uint16_t bytes_left;     // not yet consumed (source) or free after the cursor (sink)
  uint8_t* cursor;
  uint32_t stream_position;  // stream offset of the buffer's first byte
  uint32_t segment_limit;    // source: bytes left in the segment; sink: the tile's byte count
  uint32_t contiguous_run;
  uint32_t read_ahead_hint;
};

extern JpegStream& jpeg_stream;  // a member of the codec's run record

// operation in: a SourceOperation; out: 1 when the chunk ends the segment or the data.
// SOURCE_NEXT_CHUNK and SOURCE_NEW_SEGMENT take a uint8_t** in first; SOURCE_COPY a destination.
CodecStatus jpeg_source_read(void* first, int32_t position, uint16_t* length, uint16_t* operation);
// SINK_COMMIT: *data receives the next free byte and *length its free space.
// SINK_WRITE_AT: *data holds the bytes to copy.
CodecStatus jpeg_sink_write(uint8_t** data, int32_t position, uint16_t* length, uint16_t operation);

// Run start: position, buffer length and bytes left 0, no buffer.
void jpeg_stream_start();
