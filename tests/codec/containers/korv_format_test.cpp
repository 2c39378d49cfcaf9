/*
 * Checks the 24-byte KORV header on its way from an image description to encoded bytes, back to
 * fields and on to the layout a reader works from. Headers are built both from plain dimensions
 * and from an existing TGA header, whose fields then take precedence. The last test sends a header
 * and its 768-byte palette through a real file, where the handle's final position matters as much
 * as the bytes. The byte transform is tested by itself: applied twice, it must restore its input.
 */
#include "codec/containers/korv_format.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

#include "core/errors.h"
#include "core/file_io.h"

namespace {

TEST(KorvTransform, IsItsOwnInverseOverEveryByte) {
  std::array<uint8_t, 256> bytes{};
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(i);
  korv_transform_bytes(bytes.data(), 256);
  int unchanged = 0;
  for (int i = 0; i < 256; ++i) unchanged += bytes[i] == i;
  // No byte value may map to itself, so a buffer left untransformed cannot pass by chance.
  EXPECT_EQ(unchanged, 0);
  korv_transform_bytes(bytes.data(), 256);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(bytes[i], i);
  // A length of zero must leave even the first byte alone.
  korv_transform_bytes(bytes.data(), 0);
  EXPECT_EQ(bytes[0], 0);
}

TEST(KorvHeader, EveryFlagCombination) {
  for (int sampling = 0; sampling < 3; ++sampling)
    for (bool grey : {false, true})
      for (bool half : {false, true})
        for (bool palette : {false, true})
          for (bool top : {false, true}) {
            SCOPED_TRACE(testing::Message() << sampling << grey << half << palette << top);
            // With no TGA header the size comes from the image itself. The odd height shows that
            // halving rounds down, 101 to 50, and 640 needs both width bytes: 0x80, then 2.
            const KorvImage image{nullptr, 640, 101, grey, top, static_cast<KorvSampling>(sampling), half, palette, 77};
            const KorvHeader h = korv_build_header(image);
            uint8_t expected_type = 0;
            // Grey sets the 1 x 1 flag whatever sampling was asked for. Grey with 2 x 2 therefore
            // carries both sampling flags, and the layout must still settle on 1 x 1.
            if (sampling == KORV_SAMPLING_1X1 || grey) expected_type |= KORV_FLAG_SAMPLING_1X1;
            if (sampling == KORV_SAMPLING_2X2) expected_type |= KORV_FLAG_SAMPLING_2X2;
            if (half) expected_type |= KORV_FLAG_HALF_HEIGHT;
            if (grey) expected_type |= KORV_FLAG_GREY;
            if (palette) expected_type |= 1;
            EXPECT_EQ(h.image_type, expected_type);
            EXPECT_EQ(h.colormap_type, palette ? 1 : 0);
            EXPECT_EQ(h.height, half ? 50 : 101);
            EXPECT_EQ(h.bits, grey ? 8 : 24);
            EXPECT_EQ(h.descriptor, top ? 0x20 : 0);
            EXPECT_EQ(h.id_length, 0);
            const auto bytes = korv_encode_header(h);
            EXPECT_EQ(bytes[0], 'K');
            EXPECT_EQ(bytes[3], 'V');
            EXPECT_EQ(bytes[6], expected_type);
            EXPECT_EQ(bytes[16], 640 & 0xFF);
            EXPECT_EQ(bytes[17], 640 >> 8);
            EXPECT_EQ(bytes[18], h.height);
            EXPECT_EQ(bytes[22], 77);
            KorvHeader back{};
            ASSERT_TRUE(korv_decode_header(bytes, &back));
            EXPECT_EQ(back.image_type, h.image_type);
            EXPECT_EQ(back.qfactor, 77);
            const KorvLayout l = korv_layout(back);
            EXPECT_EQ(l.top_down, top);
            EXPECT_EQ(l.half_height, half);
            EXPECT_EQ(l.grey, grey);
            EXPECT_EQ(l.sampling, grey ? KORV_SAMPLING_1X1 : sampling);
            // The scan follows the header at 24, or at 24 + 768 = 792 when a palette lies between
            // them.
            EXPECT_EQ(l.scan_offset, palette ? 792u : 24u);
          }
}

TEST(KorvHeader, TgaSourcesKeepTheirFields) {
  // An uncompressed header with low bytes first: id length 5, type 10, origin 12, 34, size 640 x
  // 480, 32 bits and descriptor 0x28.
  const std::array<uint8_t, 18> bytes = {5, 0, 10, 0, 0, 0, 0, 0, 12, 0, 34, 0, 0x80, 2, 0xE0, 1, 32, 0x28};
  const auto tga = header_from<TgaHeader>(bytes.data());
  // The zero size and the false top-down value are there to be overruled by the TGA header. Half
  // height still applies, so 480 becomes 240.
  const KorvImage image{&tga, 0, 0, false, false, KORV_SAMPLING_2X2, true, true, 25};
  const KorvHeader h = korv_build_header(image);
  // The id length of 5 is not carried over, and the TGA type 10 gives way to the KORV flags.
  EXPECT_EQ(h.id_length, 0);
  EXPECT_EQ(h.x_origin, 12);
  EXPECT_EQ(h.y_origin, 34);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 240);
  EXPECT_EQ(h.bits, 32);
  EXPECT_EQ(h.descriptor, 0x28);
  EXPECT_EQ(h.image_type, KORV_FLAG_HALF_HEIGHT | KORV_FLAG_SAMPLING_2X2 | 1);
  // Row order comes from bit 0x20 of the descriptor 0x28, not from the image's own field.
  EXPECT_TRUE(korv_layout(h).top_down);
  KorvHeader back{};
  std::array<uint8_t, 24> bad = korv_encode_header(h);
  bad[1] = 'X';
  EXPECT_FALSE(korv_decode_header(bad, &back));
}

TEST(KorvHeader, WrittenAndReadThroughAFileWithThePalette) {
  const std::string path = process_scratch_file("codec_header.korv");
  const KorvImage image{nullptr, 33, 44, false, true, KORV_SAMPLING_2X1, false, true, 200};
  const KorvHeader h = korv_build_header(image);
  std::array<uint8_t, KORV_PALETTE_BYTES> palette{};
  // The values wrap at 256 but neighbours always differ, so a palette read one byte off would not
  // compare equal.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7);
  int handle = file_open(path, FILE_CREATE_WRITE, FILE_PERM_WRITE);
  ASSERT_EQ(korv_write_header(handle, h, palette.data()), 0);
  file_close(handle);
  handle = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  EXPECT_EQ(file_length(handle), 792);
  KorvHeader back{};
  std::array<uint8_t, KORV_PALETTE_BYTES> read_palette{};
  ASSERT_EQ(korv_read_header(handle, &back, &read_palette), 0);
  // Moving by zero returns the current position. The reader must stop exactly behind the palette,
  // where the scan begins.
  EXPECT_EQ(file_seek(handle, 0, FILE_SEEK_CURRENT), 792);
  EXPECT_EQ(read_palette, palette);
  EXPECT_EQ(back.width, 33);
  file_close(handle);
}

}  // namespace
