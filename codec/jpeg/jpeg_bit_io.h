// The one bit-level state of the entropy coder: a writer while compressing,
// a reader while decompressing. Each direction's state is a record of its
// own, completed only in the header of the side that uses it
// (huffman_encoder.h, huffman_decoder.h): the encoder never sees the
// reader's fields, nor the decoder the writer's.
#pragma once
#include <array>
#include <cstdint>

struct HuffBitWriter;
struct HuffBitReader;

// The members name the two states, which the codec's run record holds: a
// type left incomplete here is enough to name it.
struct JpegBitIo {
  static HuffBitWriter& writer;
  static HuffBitReader& reader;
};

inline JpegBitIo jpeg_bits;

// Entry n keeps the low n bits.
inline constexpr std::array<uint16_t, 17> bit_masks = {0x0,   0x1,   0x3,   0x7,   0xF,    0x1F,   0x3F,   0x7F,  0xFF,
                                                       0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF, 0xFFFF};
