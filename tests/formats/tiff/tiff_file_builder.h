// Hand-made TIFF files for the reader's tests: entries in either byte order,
// values placed after the directory when they do not fit the entry, strips last.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Tests fill in entries and strips, then call build(), which leaves the builder unchanged, so it
// can be altered and built again. Values are held as 32 bits whatever their type; a rational (type
// 5) takes two of them.
struct TiffFileBuilder {
  struct Entry {
    uint16_t tag, type;
    std::vector<uint32_t> values;
  };
  bool big_endian = false;
  bool strip_offsets = true;      // add StripOffsets for the strips
  bool strip_byte_counts = true;  // add StripByteCounts for them
  std::vector<Entry> entries;
  std::vector<std::vector<uint8_t>> strips;

  TiffFileBuilder& add(uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
    entries.push_back({tag, type, std::move(values)});
    return *this;
  }
  TiffFileBuilder& short_tag(uint16_t tag, uint32_t value) { return add(tag, 3, {value}); }

  // Width, height, bits, photometric and one strip per row block: the usual start.
  static TiffFileBuilder image(uint32_t width, uint32_t height, uint32_t bits, uint32_t photometric) {
    TiffFileBuilder b;
    // Tests edit these four by position, 0 for width up to 3 for photometric, so their order must
    // stay.
    b.short_tag(256, width).short_tag(257, height).short_tag(258, bits).short_tag(262, photometric);
    return b;
  }

  std::string build() const {
    std::vector<Entry> all = entries;
    std::vector<uint32_t> offsets, counts;
    for (const auto& s : strips) counts.push_back(static_cast<uint32_t>(s.size()));
    // Zeros hold the place: the number of offsets fixes the layout, and their values are known
    // only after it.
    if (strip_offsets) all.push_back({273, 4, std::vector<uint32_t>(strips.size(), 0)});
    if (strip_byte_counts) all.push_back({279, 4, counts});
    // TIFF wants directory entries in ascending tag order, whatever order the test added them in.
    std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    std::string out(8, '\0');
    out[0] = out[1] = big_endian ? 'M' : 'I';
    put(out, 2, 2, 42);
    put(out, 4, 4, 8);
    // Entry count (2 bytes), 12 bytes an entry and a next-directory offset left at 0: six entries
    // give 8 + 2 + 72 + 4 = 86.
    const size_t dir = 8, data_start = dir + 2 + 12 * all.size() + 4;
    out.resize(data_start, '\0');
    put(out, dir, 2, static_cast<uint32_t>(all.size()));
    // Strips start after every out-of-line value.
    size_t data = data_start;
    for (const Entry& e : all) {
      size_t bytes = e.values.size() * size(e.type);
      // Must reserve just what the writing loop below appends, padding to an even size included,
      // or the strip offsets would point wrong.
      if (bytes > 4) data += bytes + (bytes & 1);
    }
    for (const auto& s : strips) {
      offsets.push_back(static_cast<uint32_t>(data));
      data += s.size();
    }
    for (size_t i = 0; i < all.size(); ++i) {
      Entry& e = all[i];
      if (e.tag == 273 && strip_offsets) e.values = offsets;
      const size_t at = dir + 2 + 12 * i, bytes = e.values.size() * size(e.type);
      put(out, at, 2, e.tag);
      put(out, at + 2, 2, e.type);
      put(out, at + 4, 4, static_cast<uint32_t>(e.type == 5 ? e.values.size() / 2 : e.values.size()));
      size_t where = at + 8;
      if (bytes > 4) {
        where = out.size();
        put(out, at + 8, 4, static_cast<uint32_t>(where));
        out.resize(where + bytes + (bytes & 1), '\0');
      }
      // Short values fill the 4-byte field from its first byte in both byte orders.
      for (size_t k = 0; k < e.values.size(); ++k) put(out, where + k * size(e.type), size(e.type), e.values[k]);
    }
    for (const auto& s : strips) out.append(s.begin(), s.end());
    return out;
  }

 private:
  static size_t size(uint16_t type) { return type == 3 ? 2 : 4; }
  void put(std::string& out, size_t at, size_t n, uint32_t v) const {
    for (size_t i = 0; i < n; ++i) {
      const size_t shift = big_endian ? 8 * (n - 1 - i) : 8 * i;
      out[at + i] = static_cast<char>((v >> shift) & 0xFF);
    }
  }
};
