#include "codec/jpeg/dct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "tests/codec/codec_fixture.h"

namespace {

class Dct : public CodecFixture {
 protected:
  void quantisers(uint8_t q) {
    jpeg_free(enc_);
    jpeg_free(dec_);
    std::array<uint8_t, 64> definition{};
    definition.fill(q);
    void* e = nullptr;
    void* d = nullptr;
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_COMPRESS, definition.data(), &e), 0);
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_DECOMPRESS, definition.data(), &d), 0);
    enc_ = static_cast<QuantEncodeTable*>(e);
    dec_ = static_cast<QuantDecodeTable*>(d);
  }
  void TearDown() override {
    jpeg_free(enc_);
    jpeg_free(dec_);
    CodecFixture::TearDown();
  }
  QuantEncodeTable* enc_ = nullptr;
  QuantDecodeTable* dec_ = nullptr;
};

double true_coefficient(const std::array<int, 64>& s, int u, int v) {
  double sum = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      sum += s[8 * y + x] * std::cos((2 * y + 1) * u * M_PI / 16) * std::cos((2 * x + 1) * v * M_PI / 16);
  const double cu = u == 0 ? M_SQRT1_2 : 1, cv = v == 0 ? M_SQRT1_2 : 1;
  return sum * cu * cv / 4;
}

double true_sample(const std::array<double, 64>& f, int y, int x) {
  double sum = 0;
  for (int u = 0; u < 8; ++u)
    for (int v = 0; v < 8; ++v) {
      const double cu = u == 0 ? M_SQRT1_2 : 1, cv = v == 0 ? M_SQRT1_2 : 1;
      sum += cu * cv * f[8 * u + v] * std::cos((2 * y + 1) * u * M_PI / 16) * std::cos((2 * x + 1) * v * M_PI / 16);
    }
  return sum / 4;
}

TEST_F(Dct, FlatBlockGivesOneDcAndComesBack) {
  quantisers(16);
  JpegBlock b;
  b.fill(9216);  // 128 x (200 - 128)
  dct_forward_quantize(b, *enc_);
  EXPECT_EQ(b[0], 36);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(b[i], 0) << i;
  dct_dequantize_inverse(b, *dec_);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(b[i], 18432) << i;  // 18432 / 256 + 128 = 200
}

TEST_F(Dct, OutputSaturatesAtTheEdgesOfTheRange) {
  quantisers(128);
  JpegBlock b{};
  b[0] = 12;  // 6144 before the final x 8
  dct_dequantize_inverse(b, *dec_);
  for (int16_t v : b) EXPECT_EQ(v, 32767);
  b.fill(0);
  b[0] = -12;
  dct_dequantize_inverse(b, *dec_);
  for (int16_t v : b) EXPECT_EQ(v, -32768);
  // At the limits: a DC-only block passes its dequantised DC y (4 x c x Q)
  // through both passes: 4092 is kept as 8 x y, 4096 saturates to 32767 (not a
  // wrapped 32768), -4096 is -32768 and -4100 saturates to it.
  std::set<int> seen;
  for (int q = 1; q < 256 && seen.size() < 4; ++q) {
    quantisers(static_cast<uint8_t>(q));
    for (int c = -1100; c <= 1100; ++c) {
      const auto s16 = static_cast<int16_t>(static_cast<uint16_t>(c) << dec_->shift[0]);
      const int y = (s16 * dec_->multiplier[0] + 0x4000) >> 15;
      if (y != 4092 && y != 4096 && y != -4096 && y != -4100) continue;
      seen.insert(y);
      b.fill(0);
      b[0] = static_cast<int16_t>(c);
      dct_dequantize_inverse(b, *dec_);
      const int expected = y == 4092 ? 32736 : y == 4096 ? 32767 : -32768;
      for (int16_t v : b) ASSERT_EQ(v, expected) << "q " << q << " c " << c;
    }
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Dct, ThresholdSkipsOnlyWhatWouldRoundToZero) {
  quantisers(16);
  // A horizontal ramp: the DC is 0 and only first-row coefficients are set.
  JpegBlock b;
  for (int i = 0; i < 64; ++i) b[i] = static_cast<int16_t>(128 * ((i % 8) * 2 - 7) * 4);
  dct_forward_quantize(b, *enc_);
  EXPECT_EQ(b[0], 0);
  EXPECT_LT(b[1], 0);  // zig-zag position 1 is (0, 1)
  EXPECT_EQ(b[2], 0);  // position 2 is (1, 0): no vertical change
}

// FNV-1a over the little-endian bytes of a block's 16-bit values.
uint32_t fold(const JpegBlock& b, uint32_t h) {
  for (int16_t v : b)
    for (int byte : {v & 0xFF, (static_cast<uint16_t>(v) >> 8) & 0xFF})
      h = (h ^ static_cast<uint32_t>(byte)) * 16777619u;
  return h;
}

// Bit for bit the 16-bit definition: the hashes come from an independent
// rendering of the row and column passes, their rounding constants, the
// quantiser and the dequantiser, over 64 blocks of noise per table. A wrong
// rounding constant anywhere changes them, although it stays far inside the
// error bound of the test above.
TEST_F(Dct, BitExactOverNoiseBlocks) {
  struct Case {
    const char* name;
    std::array<uint8_t, 64> definition;
    uint32_t forward, inverse;
  };
  std::array<uint8_t, 64> ones{}, annex{};
  ones.fill(1);
  ASSERT_EQ(codec_scale_quant_table(annex_k1_luma_quant.data(), 25, annex.data()), 0);
  const Case cases[] = {{"all ones", ones, 0x19636aebu, 0x30f8f114u},
                        {"luminance at Qfactor 25", annex, 0x7688fe59u, 0xe6e51d9au}};
  for (const Case& c : cases) {
    void* e = nullptr;
    void* d = nullptr;
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_COMPRESS, c.definition.data(), &e), 0);
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_DECOMPRESS, c.definition.data(), &d), 0);
    const auto& enc = *static_cast<QuantEncodeTable*>(e);
    const auto& dec = *static_cast<QuantDecodeTable*>(d);
    uint32_t x = 1, forward = 2166136261u, inverse = 2166136261u;
    auto next = [&x] {
      x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
      return static_cast<int>((x >> 16) & 255);
    };
    for (int n = 0; n < 64; ++n) {
      JpegBlock b;
      for (int16_t& v : b) v = static_cast<int16_t>(128 * (next() - 128));
      dct_forward_quantize_scalar(b, enc);
      forward = fold(b, forward);
      dct_dequantize_inverse_scalar(b, dec);
      inverse = fold(b, inverse);
      for (int16_t& v : b) v = static_cast<int16_t>((next() & 127) - 64);
      dct_dequantize_inverse_scalar(b, dec);
      inverse = fold(b, inverse);
    }
    EXPECT_EQ(forward, c.forward) << c.name;
    EXPECT_EQ(inverse, c.inverse) << c.name;
    jpeg_free(e);
    jpeg_free(d);
  }
}

TEST_F(Dct, ForwardAndInverseStayCloseToTheTrueTransform) {
  quantisers(1);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pixel(0, 255);
  double worst_forward = 0, worst_inverse = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::array<int, 64> s{};
    JpegBlock b;
    const int smooth = trial % 3;  // noise, gradients and flat areas
    for (int i = 0; i < 64; ++i) {
      s[i] = smooth == 0 ? pixel(rng) : smooth == 1 ? (i % 8) * 30 + (i / 8) * 2 : 17 + trial % 200;
      b[i] = static_cast<int16_t>(128 * (s[i] - 128));
    }
    std::array<int, 64> centred{};
    for (int i = 0; i < 64; ++i) centred[i] = s[i] - 128;
    dct_forward_quantize(b, *enc_);
    std::array<double, 64> f{};
    for (int i = 0; i < 64; ++i) {
      const int u = i / 8, v = i % 8;
      const double exact = true_coefficient(centred, u, v);
      worst_forward = std::max(worst_forward, std::abs(b[jpeg_zigzag_position[i]] - exact));
      f[i] = b[jpeg_zigzag_position[i]];
    }
    dct_dequantize_inverse(b, *dec_);
    for (int i = 0; i < 64; ++i)
      worst_inverse = std::max(worst_inverse, std::abs(b[i] / 256.0 - true_sample(f, i / 8, i % 8)));
  }
  // What the 16-bit arithmetic costs: the forward pass rounds its row
  // products with small constants, the inverse keeps 5 fraction bits.
  EXPECT_LT(worst_forward, 2.5) << worst_forward;
  EXPECT_LT(worst_inverse, 1.25) << worst_inverse;
}

}  // namespace

namespace {

// The vector forms against the scalar forms: every input, valid or not, gives the same bytes.
TEST_F(Dct, VectorFormsMatchTheScalarFormsExactly) {
  if (!dct_vector_available()) GTEST_SKIP() << "no SSSE3";
  std::mt19937 rng(21);
  std::uniform_int_distribution<int> q(1, 255), any(-32768, 32767), sample(0, 255), pick(0, 3);
  for (int table = 0; table < 40; ++table) {
    std::array<uint8_t, 64> definition{};
    for (uint8_t& v : definition) v = static_cast<uint8_t>(table < 2 ? (table == 0 ? 1 : 255) : q(rng));
    void* e = nullptr;
    void* d = nullptr;
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_COMPRESS, definition.data(), &e), 0);
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_DECOMPRESS, definition.data(), &d), 0);
    const auto& enc = *static_cast<QuantEncodeTable*>(e);
    const auto& dec = *static_cast<QuantDecodeTable*>(d);
    for (int trial = 0; trial < 200; ++trial) {
      JpegBlock in;
      const int kind = pick(rng);
      for (int16_t& v : in)
        v = static_cast<int16_t>(kind == 0   ? any(rng)
                                 : kind == 1 ? 128 * (sample(rng) - 128)
                                             : (kind == 2 ? 32767 : -32768));
      JpegBlock a = in, b = in;
      dct_forward_quantize_scalar(a, enc);
      dct_forward_quantize_vector(b, enc);
      ASSERT_EQ(a, b) << "forward, table " << table << " trial " << trial;
      JpegBlock c = kind == 1 ? a : in, v = c;
      dct_dequantize_inverse_scalar(c, dec);
      dct_dequantize_inverse_vector(v, dec);
      ASSERT_EQ(c, v) << "inverse, table " << table << " trial " << trial;
    }
    jpeg_free(e);
    jpeg_free(d);
  }
}

// Pairs: each half of the vectors takes its own block and its own table,
// and gives what the scalar form gives that block, with AVX2 or without.
TEST_F(Dct, PairsMatchTheScalarFormOnEachBlock) {
  std::mt19937 rng(22);
  std::uniform_int_distribution<int> q(1, 255), any(-32768, 32767), small(-300, 300), sample(0, 255), pick(0, 7);
  std::vector<void*> enc, dec;
  for (int t = 0; t < 8; ++t) {
    std::array<uint8_t, 64> definition{};
    for (uint8_t& v : definition) v = static_cast<uint8_t>(t == 0 ? 1 : t == 1 ? 255 : q(rng));
    void* e = nullptr;
    void* d = nullptr;
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_COMPRESS, definition.data(), &e), 0);
    ASSERT_EQ(jpeg_make_quant_table(CODEC_MODE_DECOMPRESS, definition.data(), &d), 0);
    enc.push_back(e);
    dec.push_back(d);
  }
  // Samples as the encoder takes them, or any values; coefficients small or any.
  const auto block = [&](int kind, bool samples) {
    JpegBlock b;
    for (int16_t& v : b)
      v = static_cast<int16_t>(samples ? (kind % 2 == 0 ? 128 * (sample(rng) - 128) : any(rng))
                                       : (kind % 2 == 0 ? small(rng) : any(rng)));
    return b;
  };
  for (int trial = 0; trial < 2000; ++trial) {
    const int ta = pick(rng), tb = pick(rng);
    const auto& ea = *static_cast<const QuantEncodeTable*>(enc[ta]);
    const auto& eb = *static_cast<const QuantEncodeTable*>(enc[tb]);
    const auto& da = *static_cast<const QuantDecodeTable*>(dec[ta]);
    const auto& db = *static_cast<const QuantDecodeTable*>(dec[tb]);
    const JpegBlock fa = block(trial, true), fb = block(trial / 2, true);
    const JpegBlock ia = block(trial, false), ib = block(trial / 2, false);
    JpegBlock want_fa = fa, want_fb = fb, want_ia = ia, want_ib = ib;
    dct_forward_quantize_scalar(want_fa, ea);
    dct_forward_quantize_scalar(want_fb, eb);
    dct_dequantize_inverse_scalar(want_ia, da);
    dct_dequantize_inverse_scalar(want_ib, db);
    for (bool pairs : {true, false}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " pairs " << pairs);
      const bool was = dct_set_pairs(pairs);
      JpegBlock got_fa = fa, got_fb = fb, got_ia = ia, got_ib = ib;
      dct_forward_quantize_pair(got_fa, ea, got_fb, eb);
      dct_dequantize_inverse_pair(got_ia, da, got_ib, db);
      dct_set_pairs(was);
      ASSERT_EQ(got_fa, want_fa);
      ASSERT_EQ(got_fb, want_fb);
      ASSERT_EQ(got_ia, want_ia);
      ASSERT_EQ(got_ib, want_ib);
    }
  }
  for (void* e : enc) jpeg_free(e);
  for (void* d : dec) jpeg_free(d);
}

}  // namespace
