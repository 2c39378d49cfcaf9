// The JFIF reader on files of our own writer, patched: what it binds, what
// it accepts and what it refuses.
#include <gtest/gtest.h>

#include "tests/codec/codec_run.h"

namespace {

// SetUp encodes a 48 x 32 colour image and decodes it once, so every test starts with an intact
// file, its expected pixels and a segment list. Tests patch a copy of the file and decode that. A
// segment's data is the offset just past its length field: data - 1 is the low length byte, data -
// 3 the marker code and data - 4 the 0xFF before it. Its length counts the two length bytes, so
// length + 2 covers the whole segment.
class JfifReader : public CodecFixture {
 protected:
  void SetUp() override {
    CodecFixture::SetUp();
    img_ = synthetic(48, 32, 3);
    ASSERT_EQ(compress_pixels(img_, RunOptions{}, &file_), 0);
    ASSERT_EQ(decompress_bytes(file_, 3, RunOptions{}, &expected_), 0);
    seg_ = segments(file_);
  }
  const SegmentAt& find(uint8_t marker) {
    for (const SegmentAt& s : seg_)
      if (s.marker == marker) return s;
    // An absent marker yields the first segment rather than an error, so ask only for markers the
    // file has.
    return seg_.front();
  }
  int16_t decode(const std::vector<uint8_t>& b, Pixels* out = nullptr) {
    Pixels scratch;
    // The reset keeps state of the previous decode, failed or not, from deciding the result of
    // this one.
    codec_reset();
    return decompress_bytes(b, 3, RunOptions{}, out != nullptr ? out : &scratch);
  }
  // The file with the bytes at [at, at + n) replaced.
  std::vector<uint8_t> replaced(size_t at, size_t n, std::vector<uint8_t> with) {
    std::vector<uint8_t> b = file_;
    // The two lengths may differ, so bytes behind the cut can move. Offsets in seg_ describe file_
    // and not the returned copy; an empty replacement deletes the range.
    b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
    b.insert(b.begin() + static_cast<long>(at), with.begin(), with.end());
    return b;
  }
  Pixels img_, expected_;
  std::vector<uint8_t> file_;
  std::vector<SegmentAt> seg_;
};

TEST_F(JfifReader, BindsOurTablesToTheirComponents) {
  // Nothing is decoded here: these are the reader's values left by the decode in SetUp.
  EXPECT_EQ(jfif_reader.table_segments, 2);
  EXPECT_EQ(jfif_reader.quant_selector, (std::array<uint8_t, 3>{0, 1, 1}));
  EXPECT_EQ(jfif_reader.dc_selector, (std::array<uint8_t, 3>{0, 1, 1}));
  EXPECT_EQ(jfif_reader.ac_selector, (std::array<uint8_t, 3>{0, 1, 1}));
}

TEST_F(JfifReader, RefusesWhatItCannotDecode) {
  const SegmentAt& sof = find(0xC0);
  const SegmentAt& sos = find(0xDA);
  struct Patch {
    const char* name;
    size_t at;
    uint8_t value;
    int16_t rc;
  };
  // Offsets follow the JPEG layout. In SOF, byte 0 is the precision, 5 the component count and 8
  // the first quantiser selector; its length is 8 + 3 x 3 = 17, so 16 is one short. In SOS, a
  // selector byte holds DC in the high half and AC in the low: 0x20 asks for DC table 2, 0x12 for
  // AC table 2. The DHT length 418 is 0x01A2, and the patch makes it 416.
  const Patch patches[] = {
      {"quantiser selector 4", sof.data + 8, 4, ERR_BAD_FORMAT},
      {"precision 12", sof.data, 12, ERR_BAD_FORMAT},
      {"two components", sof.data + 5, 2, ERR_BAD_FORMAT},
      {"frame length", sof.data - 1, 16, ERR_BAD_FORMAT},
      {"DC selector 2", sos.data + 2, 0x20, ERR_BAD_FORMAT},
      {"AC selector 2", sos.data + 4, 0x12, ERR_BAD_FORMAT},
      {"scan component count", sos.data, 1, ERR_BAD_FORMAT},
      {"progressive frame", sof.data - 3, 0xC2, ERR_BAD_FORMAT},
      {"arithmetic frame", sof.data - 3, 0xC9, ERR_BAD_FORMAT},
      {"DHT shorter than its tables", find(0xC4).data - 1, 0xA0, ERR_BAD_FORMAT},
      {"DQT of 16-bit values", find(0xDB).data, 0x10, ERR_BAD_FORMAT},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.name);
    std::vector<uint8_t> b = file_;
    b[p.at] = p.value;
    EXPECT_EQ(decode(b), p.rc);
  }
  // Input that does not open with FF D8 is a format error, while a lone start marker counts as
  // data that ran out.
  EXPECT_EQ(decode({0x00, 0x01, 0x02}), ERR_BAD_FORMAT);
  EXPECT_EQ(decode({0xFF, 0xD8}), ERR_END_OF_DATA);
}

TEST_F(JfifReader, TableOneBeforeTableZeroKeepsBoth) {
  // Split DQT and DHT into one segment per table, table 1 first.
  const SegmentAt& dqt = find(0xDB);
  // 67 is two length bytes, one byte of precision and table number, and 64 values. The writer's
  // segment holds table 0 at data and table 1 at data + 65.
  std::vector<uint8_t> q1 = {0xFF, 0xDB, 0, 67};
  q1.insert(q1.end(), file_.begin() + static_cast<long>(dqt.data + 65),
            file_.begin() + static_cast<long>(dqt.data + 130));
  std::vector<uint8_t> q0 = {0xFF, 0xDB, 0, 67};
  q0.insert(q0.end(), file_.begin() + static_cast<long>(dqt.data), file_.begin() + static_cast<long>(dqt.data + 65));
  std::vector<uint8_t> both = q1;
  both.insert(both.end(), q0.begin(), q0.end());
  Pixels out;
  EXPECT_EQ(decode(replaced(dqt.data - 4, dqt.length + 2, both), &out), 0);
  EXPECT_EQ(out.data, expected_.data);
}

TEST_F(JfifReader, AFileWithoutTablesNeverUsesTheLastRunsTables) {
  const SegmentAt& dqt = find(0xDB);
  // The DQT segment goes out whole, marker included, although SetUp has just decoded a file that
  // had these tables.
  std::vector<uint8_t> b = replaced(dqt.data - 4, dqt.length + 2, {});
  EXPECT_LT(decode(b), 0);
}

TEST_F(JfifReader, AcceptsFillBytesVersionsAndThumbnails) {
  Pixels out;
  // Fill bytes before a marker.
  const SegmentAt& sof = find(0xC0);
  EXPECT_EQ(decode(replaced(sof.data - 4, 1, {0xFF, 0xFF, 0xFF}), &out), 0);
  EXPECT_EQ(out.data, expected_.data);
  // A JFIF block with a counted 1 x 1 thumbnail, versions 1.02 and 1.03.
  const SegmentAt& app0 = find(0xE0);
  // The length 19 is 2 + 14 + 3, the last three being the one thumbnail pixel. Minor versions up
  // to 2 are accepted and 3 is refused.
  for (uint8_t minor : std::initializer_list<uint8_t>{0, 1, 2, 3}) {
    SCOPED_TRACE(int(minor));
    std::vector<uint8_t> block = {0xFF, 0xE0, 0, 19, 'J', 'F', 'I', 'F', 0, 1, minor, 1, 0, 72, 0, 72, 1, 1, 9, 9, 9};
    codec_reset();
    CodecParams found{};
    const int16_t rc = decompress_bytes(replaced(app0.data - 4, app0.length + 2, block), 3, RunOptions{}, &out, &found);
    EXPECT_EQ(rc, minor <= 2 ? 0 : ERR_BAD_FORMAT);
    if (rc == 0) {
      EXPECT_EQ(found.density_units, 1);
      EXPECT_EQ(found.x_density, 72.0);
    }
  }
  // A thumbnail of 2 x 2 pixels, 3 bytes each, that the APP0 length does not count.
  std::vector<uint8_t> uncounted(file_.begin() + static_cast<long>(app0.data - 4),
                                 file_.begin() + static_cast<long>(app0.data + app0.length - 2));
  // The copy begins at the marker, so the payload starts at index 4 and its bytes 12 and 13 are
  // the thumbnail's width and height. The length stays 16 while 2 x 2 x 3 = 12 bytes follow the
  // segment.
  uncounted[4 + 12] = 2;
  uncounted[4 + 13] = 2;
  uncounted.insert(uncounted.end(), 12, 0x33);
  EXPECT_EQ(decode(replaced(app0.data - 4, app0.length + 2, uncounted), &out), 0);
  EXPECT_EQ(out.data, expected_.data);
  // An APP0 that is no JFIF block is passed over whatever its bytes.
  std::vector<uint8_t> other = {0xFF, 0xE0, 0, 16, 'J', 'F', 'X', 'X', 0, 1, 0, 0, 0, 1, 0, 1, 9, 9};
  EXPECT_EQ(decode(replaced(app0.data - 4, app0.length + 2, other), &out), 0);
}

TEST_F(JfifReader, OneComponentHasOneBlockPerMcuWhateverItsFactors) {
  Pixels grey = synthetic(37, 21, 1);
  std::vector<uint8_t> b;
  ASSERT_EQ(compress_pixels(grey, RunOptions{}, &b), 0);
  Pixels plain, sampled;
  ASSERT_EQ(decompress_bytes(b, 1, RunOptions{}, &plain), 0);
  EXPECT_EQ(codec_driver.components, 1);
  const auto s = segments(b);
  for (const SegmentAt& seg : s)
    if (seg.marker == 0xC0) b[seg.data + 7] = 0x22;
  ASSERT_EQ(decompress_bytes(b, 1, RunOptions{}, &sampled), 0);
  EXPECT_EQ(plain.data, sampled.data);
  EXPECT_LT(difference(grey, plain).mean, 2.0);
}

TEST_F(JfifReader, EndOfImageBeforeTheScanEndsTheHeader) {
  std::vector<uint8_t> b = {0xFF, 0xD8, 0xFF, 0xD9};
  codec_reset();
  CodecParams p;
  codec_default_params2(&p);
  p.read_fn = MemoryInput::read;
  MemoryInput::start(b, 100);
  jpeg_params = p;
  // An end marker straight after the start marker is no error to the marker reader itself. The
  // refusal comes from the full decode below, with ERR_TILE_SIZE.
  EXPECT_EQ(jfif_read_markers(&jpeg_params), 0);
  EXPECT_EQ(decode(b), ERR_TILE_SIZE);
}

}  // namespace
