// Images in storage for the whole-image tests: make one, fill it, read it back.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/storage.h"
#include "tests/core/machine_fixture.h"

using Rows = std::vector<std::vector<uint8_t>>;

// A record of the given geometry in the storage kind the preference word picks.
inline void make_image(BitMap& bm, int width, int height, int bpp, StorePrefs prefs = STORE_ANY) {
  bitmap_init(bm, width, height, bpp);
  ASSERT_EQ(bitmap_allocate(bm, prefs), ERR_OK);
}

// Every row's stored bytes, row 0 first.
inline Rows read_rows(BitMap& bm) {
  Rows rows(bm.Height, std::vector<uint8_t>(bm.BytesPerLine));
  for (int r = 0; r < bm.Height; ++r)
    EXPECT_EQ(bitmap_get_row(bm, rows[r].data(), r, bm.BytesPerLine), bm.BytesPerLine);
  return rows;
}

inline void write_rows(BitMap& bm, const Rows& rows) {
  for (int r = 0; r < bm.Height; ++r)
    ASSERT_EQ(bitmap_put_row(bm, rows[r].data(), r, bm.BytesPerLine), bm.BytesPerLine);
}

// Rows of BytesPerLine bytes from a pixel function of (x, y) giving the row's bytes for one pixel.
inline Rows pattern_rows(const BitMap& bm, const std::function<uint8_t(int row, int byte)>& byte_at) {
  Rows rows(bm.Height, std::vector<uint8_t>(bm.BytesPerLine, 0));
  for (int r = 0; r < bm.Height; ++r)
    for (int i = 0; i < bm.BytesPerLine; ++i) rows[r][i] = byte_at(r, i);
  return rows;
}
