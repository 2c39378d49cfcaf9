/*
 * Drives the compressed-data stream through in-memory callbacks, on the reading side and on the
 * writing side. Each test first installs a source or a sink, which also starts the shared
 * jpeg_stream state, and then issues operations that advance it. Checks compare the returned bytes
 * and lengths with the requests the callbacks recorded, showing when the stream works within its
 * buffer and when it goes to the callback. Lengths, and the operation word when reading, are
 * passed by pointer and changed by the calls, so tests set them again before reuse.
 */
#include "codec/jpeg/data_stream.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/errors.h"
#include "tests/codec/codec_fixture.h"

namespace {

class DataStream : public CodecFixture {
 protected:
  // The bytes count up and wrap at 256, so the byte at position p is p % 256 and a value read back
  // shows where it came from. The piece size limits what the callback delivers at a time.
  void source(size_t bytes, uint16_t piece) {
    std::vector<uint8_t> data(bytes);
    std::iota(data.begin(), data.end(), 0);
    MemoryInput::start(std::move(data), piece);
    jpeg_params.read_fn = MemoryInput::read;
    jpeg_stream_start();
  }
  void sink(uint16_t capacity) {
    MemoryOutput::start(capacity);
    jpeg_params.write_fn = MemoryOutput::write;
    jpeg_stream_start();
  }
  // The word goes in as the operation and comes back as a flag, which is why a local copy is
  // passed and then kept in last_flag. Position -1 means carrying on from the current place.
  CodecStatus chunk(uint8_t** data, uint16_t* length, uint16_t op = SOURCE_NEXT_CHUNK) {
    uint16_t word = op;
    const CodecStatus rc = jpeg_source_read(data, -1, length, &word);
    last_flag = word;
    return rc;
  }
  uint16_t last_flag = 0;
};

TEST_F(DataStream, ChunksStopAtTheSegmentLimit) {
  source(1000, 100);
  jpeg_stream.segment_limit = 150;
  uint8_t* data = nullptr;
  uint16_t length = 0;
  ASSERT_EQ(chunk(&data, &length), 0);
  EXPECT_EQ(length, 100);
  EXPECT_EQ(last_flag, 0);
  ASSERT_EQ(chunk(&data, &length), 0);
  // The second piece holds positions 100 to 199, but the limit of 150 cuts the chunk to 50 bytes
  // and raises the flag.
  EXPECT_EQ(length, 50);
  EXPECT_EQ(data[0], 100);
  EXPECT_EQ(last_flag, 1);
  ASSERT_EQ(chunk(&data, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(last_flag, 1);
  // For a new segment the length is an input, the segment's size. Reading resumes at byte 150, so
  // what the old limit held back in the buffer is not lost.
  length = 30;
  ASSERT_EQ(chunk(&data, &length, SOURCE_NEW_SEGMENT), 0);
  EXPECT_EQ(length, 30);
  EXPECT_EQ(data[0], 150);
  EXPECT_EQ(last_flag, 1);
  // The data's end is flagged, then refused.
  source(10, 100);
  jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
  ASSERT_EQ(chunk(&data, &length), 0);
  EXPECT_EQ(length, 10);
  // Running out of data is no error for chunks: the call succeeds with length 0 and the flag set.
  // A copy that runs out does fail, as the next test shows.
  ASSERT_EQ(chunk(&data, &length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(last_flag, 1);
}

TEST_F(DataStream, CopiesReadThroughShortGapsAndSeekOverLongOnes) {
  source(5000, 100);
  jpeg_stream.segment_limit = STREAM_NO_SEGMENT_LIMIT;
  std::array<uint8_t, 10> out{};
  uint16_t length = 10, op = SOURCE_COPY;
  ASSERT_EQ(jpeg_source_read(out.data(), 0, &length, &op), 0);
  EXPECT_EQ(out[9], 9);
  ASSERT_EQ(MemoryInput::requests.size(), 1u);
  // 300 bytes beyond the buffer's end: read on, no seek.
  MemoryInput::piece = 1000;
  op = SOURCE_COPY;
  ASSERT_EQ(jpeg_source_read(out.data(), 400, &length, &op), 0);
  EXPECT_EQ(out[0], 400 % 256);
  EXPECT_EQ(MemoryInput::requests.back().first, -1);
  // 600 and more beyond: the callback is asked for that position.
  op = SOURCE_COPY;
  ASSERT_EQ(jpeg_source_read(out.data(), 1100 + 600, &length, &op), 0);
  EXPECT_EQ(MemoryInput::requests.back().first, 1700);
  EXPECT_EQ(out[0], 1700 % 256);
  // Back inside the current buffer: no callback at all.
  const size_t calls = MemoryInput::requests.size();
  op = SOURCE_COPY;
  // The last copy ended at 1710, so this goes back 5 bytes, yet stays inside the piece that began
  // at 1700.
  ASSERT_EQ(jpeg_source_read(out.data(), 1705, &length, &op), 0);
  EXPECT_EQ(out[0], 1705 % 256);
  EXPECT_EQ(MemoryInput::requests.size(), calls);
  op = SOURCE_SKIP;
  // For a skip the position argument is a distance, not a place: from 1715, where the copy ended,
  // to 1735.
  ASSERT_EQ(jpeg_source_read(nullptr, 20, &length, &op), 0);
  uint8_t* data = nullptr;
  ASSERT_EQ(chunk(&data, &length), 0);
  EXPECT_EQ(data[0], (1715 + 20) % 256);
  // Copying past the data's end.
  op = SOURCE_COPY;
  length = 10;
  // Only 5 of the 10 bytes exist from 4995 on. The length is set again because the chunk call
  // above overwrote it.
  EXPECT_EQ(jpeg_source_read(out.data(), 4995, &length, &op), ERR_END_OF_DATA);
}

TEST_F(DataStream, UnknownOperationsAreRefused) {
  source(10, 10);
  uint16_t length = 1, op = 1;
  EXPECT_EQ(jpeg_source_read(nullptr, -1, &length, &op), ERR_STREAM_OP);
  // Set again because the word is also an output of the call before.
  op = 5;
  EXPECT_EQ(jpeg_source_read(nullptr, -1, &length, &op), ERR_STREAM_OP);
  uint8_t* data = nullptr;
  EXPECT_EQ(jpeg_sink_write(&data, -1, &length, 5), ERR_STREAM_OP);
}

TEST_F(DataStream, SinkCommitsCountTileBytesAndHandOverFullBuffers) {
  sink(16);
  uint8_t* data = nullptr;
  uint16_t length = 0;
  // Committing zero bytes is how the writer obtains its first buffer; the length comes back as the
  // room in it.
  ASSERT_EQ(jpeg_sink_write(&data, -1, &length, SINK_COMMIT), 0);
  ASSERT_EQ(length, 16);
  for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(i);
  length = 16;
  // Here the length goes in as the bytes filled. They use up the buffer, so it is handed over at
  // once, and the length returns the 16 bytes free in the next one.
  ASSERT_EQ(jpeg_sink_write(&data, -1, &length, SINK_COMMIT), 0);
  EXPECT_EQ(MemoryOutput::written.size(), 16u);
  EXPECT_EQ(jpeg_stream.segment_limit, 16u);
  EXPECT_EQ(length, 16);
  EXPECT_EQ(jpeg_stream.stream_position, 16u);
}

TEST_F(DataStream, WritingBackIntoTheBufferKeepsWhatFollows) {
  sink(64);
  std::vector<uint8_t> header(20, 0xAA);
  uint8_t* data = header.data();
  uint16_t length = 20;
  ASSERT_EQ(jpeg_sink_write(&data, -1, &length, SINK_WRITE_AT), 0);
  const uint16_t free_before = jpeg_stream.bytes_left;
  std::vector<uint8_t> patch = {1, 2, 3, 4};
  data = patch.data();
  length = 4;
  ASSERT_EQ(jpeg_sink_write(&data, 8, &length, SINK_WRITE_AT), 0);
  // The patch replaces bytes 8 to 11 of the 20 already written, so the free space stays at 64 - 20
  // = 44.
  EXPECT_EQ(jpeg_stream.bytes_left, free_before);
  EXPECT_EQ(jpeg_stream.segment_limit, 0u);  // headers are no tile bytes
  // Writing at the current end goes on from there.
  std::vector<uint8_t> body(50, 0xBB);
  data = body.data();
  length = 50;  // crosses into a second buffer
  // Position -1 means byte 20, the end of the header, and not byte 12 where the patch stopped. Of
  // the 50 bytes, 44 fill the first buffer and 6 go to the second.
  ASSERT_EQ(jpeg_sink_write(&data, -1, &length, SINK_WRITE_AT), 0);
  uint16_t used = static_cast<uint16_t>(jpeg_stream.buffer_length - jpeg_stream.bytes_left);
  uint8_t* buffer = jpeg_stream.buffer;
  // The second buffer is only partly filled and has not been handed over, so the test passes its
  // used bytes to the callback itself: 64 + 6 = 70.
  EXPECT_EQ(MemoryOutput::write(&buffer, -1, &used, 0), 0);
  ASSERT_EQ(MemoryOutput::written.size(), 70u);
  // The indices checked lie on both sides of each seam: 7 and 8, 11 and 12, 19 and 20, then the
  // last byte.
  EXPECT_EQ(MemoryOutput::written[7], 0xAA);
  EXPECT_EQ(MemoryOutput::written[8], 1);
  EXPECT_EQ(MemoryOutput::written[11], 4);
  EXPECT_EQ(MemoryOutput::written[12], 0xAA);
  EXPECT_EQ(MemoryOutput::written[19], 0xAA);
  EXPECT_EQ(MemoryOutput::written[20], 0xBB);
  EXPECT_EQ(MemoryOutput::written[69], 0xBB);
  // An earlier position outside the buffer: the callback is told to seek there.
  patch = {9, 9};
  data = patch.data();
  length = 2;
  // Position 2 was in the first buffer, which has already been handed over, so it can't be patched
  // in memory.
  ASSERT_EQ(jpeg_sink_write(&data, 2, &length, SINK_WRITE_AT), 0);
  EXPECT_EQ(MemoryOutput::positions.back(), 2);
}

}  // namespace
