// TGA files built byte by byte for reader tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builds TGA test input in memory as strings of raw bytes: a spec, by default one 24-bit pixel of
// type 2, is packed into a header, and the caller appends pixel data, plain or run-length packed.
struct TgaSpec {
  uint8_t id_length = 0, map_type = 0, type = 2;
  uint16_t map_first = 0, map_length = 0;
  uint8_t map_entry_bits = 0;
  uint16_t x = 0, y = 0, width = 1, height = 1;
  uint8_t depth = 24, descriptor = 0;
};

inline std::string tga_header(const TgaSpec& s) {
  // Low byte first whatever the host's byte order: 320 (0x0140) goes out as 40 01.
  auto w16 = [](std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  };
  std::string h;
  h += static_cast<char>(s.id_length);
  h += static_cast<char>(s.map_type);
  h += static_cast<char>(s.type);
  w16(h, s.map_first);
  w16(h, s.map_length);
  h += static_cast<char>(s.map_entry_bits);
  w16(h, s.x);
  w16(h, s.y);
  w16(h, s.width);
  w16(h, s.height);
  h += static_cast<char>(s.depth);
  h += static_cast<char>(s.descriptor);
  return h + std::string(s.id_length, 'i');
}

inline std::string tga_bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Run-length packets for pixels of bpp bytes: runs of equal pixels (2 or more)
// become run packets, the rest raw packets, both crossing row ends freely.
inline std::string tga_rle_encode(const std::vector<uint8_t>& pixels, int bpp) {
  std::string out;
  // Whole pixels only; leftover bytes short of one are dropped.
  size_t n = pixels.size() / bpp, i = 0;
  auto same = [&](size_t a, size_t b) {
    for (int k = 0; k < bpp; ++k)
      if (pixels[a * bpp + k] != pixels[b * bpp + k]) return false;
    return true;
  };
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      // The top bit marks a run and the low seven hold its length less one, hence the cap of 128,
      // written as FF.
      out += static_cast<char>(0x80 | (run - 1));
      out.append(reinterpret_cast<const char*>(&pixels[i * bpp]), bpp);
      i += run;
      continue;
    }
    // Stops before a pixel that equals its successor, leaving it to start a run: with bpp 1, AABCC
    // becomes 81 A, 00 B, 81 C.
    size_t raw = 1;
    while (i + raw < n && raw < 128 && !(i + raw + 1 < n && same(i + raw, i + raw + 1))) ++raw;
    out += static_cast<char>(raw - 1);
    out.append(reinterpret_cast<const char*>(&pixels[i * bpp]), raw * bpp);
    i += raw;
  }
  return out;
}
