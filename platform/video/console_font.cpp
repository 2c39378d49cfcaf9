/*
 * Loads a PSF console font and reorders its glyphs by code page 437 character. The first call to
 * either public query reads the file, unpacks it if compressed and parses it, and later calls
 * share that result. Parsing checks the header and sizes before touching the output, then finds
 * each character's glyph through the font's Unicode table, or by plain index when it has none.
 */
#include "platform/video/console_font.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/video/cp437.h"
#include "platform/host/settings.h"

namespace platform {
namespace {

constexpr const char* kDefaultFont = "/usr/share/consolefonts/default8x16.psf.gz";

struct Font {
  std::array<Glyph, 256> glyphs{};
  bool loaded = false;
};

// The caller must make sure four bytes exist at this offset. The casts to unsigned keep bytes of
// 80h and above from being sign-extended.
uint32_t le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                               static_cast<uint8_t>(b[at + 2]) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

// A file that cannot be opened gives an empty string, which the parser rejects. Reading stops once
// 4 MB are held.
std::string read_font_file(const std::string& path) {
  std::string bytes;
  gzFile f = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (f == nullptr) return bytes;
  char chunk[16384];
  int n;
  while ((n = gzread(f, chunk, sizeof chunk)) > 0 && bytes.size() < (1u << 22))
    bytes.append(chunk, static_cast<size_t>(n));
  gzclose(f);
  return bytes;
}

// Unicode -> glyph index from the font's table: PSF 1 in 16-bit words, PSF 2
// in UTF-8, both with one entry a glyph ended by a terminator.
void read_unicode_table(const std::string& b, size_t at, uint32_t count, bool utf8,
                        std::unordered_map<char32_t, uint32_t>& map) {
  uint32_t glyph = 0;
  bool in_sequence = false;  // characters after a sequence start name combinations, not this glyph
  while (glyph < count && at < b.size()) {
    if (!utf8) {
      if (at + 1 >= b.size()) break;
      char32_t c = static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
      at += 2;
      if (c == 0xFFFF) {
        ++glyph;
        in_sequence = false;
      } else if (c == 0xFFFE) {
        in_sequence = true;
      } else if (!in_sequence) {
        // The first glyph to list a character keeps it; later duplicates are ignored.
        map.try_emplace(c, glyph);
      }
      continue;
    }
    auto lead = static_cast<uint8_t>(b[at]);
    // Neither byte occurs in UTF-8, so FFh can end a glyph's entry and FEh can start a sequence.
    if (lead == 0xFF || lead == 0xFE) {
      ++at;
      if (lead == 0xFF) ++glyph, in_sequence = false;
      else in_sequence = true;
      continue;
    }
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (at + static_cast<size_t>(extra) >= b.size()) break;
    // The mask strips the length bits from the lead byte: C3h A9h gives 3, then 3 * 64 + 29h =
    // E9h.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) c = c << 6 | (static_cast<uint8_t>(b[at + static_cast<size_t>(i)]) & 0x3F);
    at += static_cast<size_t>(extra) + 1;
    if (!in_sequence) map.try_emplace(c, glyph);
  }
}

// The static initialiser runs once, so a failed load is not retried. The glyphs then stay zero,
// because the parser writes none before its checks pass.
Font& font() {
  static Font f = [] {
    Font loaded;
    std::string path = setting_text("FONT").value_or(kDefaultFont);
    loaded.loaded = parse_console_font(read_font_file(path), loaded.glyphs);
    if (!loaded.loaded)
      std::fprintf(stderr, "stand-in PC: no 8x16 console font in %s; text shows blank\n", path.c_str());
    return loaded;
  }();
  return f;
}

}  // namespace

bool parse_console_font(const std::string& b, std::array<Glyph, 256>& glyphs) {
  size_t header = 0;
  uint32_t count = 0, glyph_bytes = 0, height = 0, width = 8;
  bool has_table = false, utf8 = false;
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0x36 && static_cast<uint8_t>(b[1]) == 0x04) {
    auto mode = static_cast<uint8_t>(b[2]);
    // Version 1 glyphs are 8 pixels wide, so the height is also the byte count.
    height = glyph_bytes = static_cast<uint8_t>(b[3]);
    header = 4;
    count = (mode & 1) != 0 ? 512 : 256;
    has_table = (mode & 6) != 0;
  } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
    header = le32(b, 8);
    has_table = (le32(b, 12) & 1) != 0;
    count = le32(b, 16);
    glyph_bytes = le32(b, 20);
    height = le32(b, 24);
    width = le32(b, 28);
    utf8 = true;
  } else {
    return false;
  }
  // The order matters: the glyph size is known to be 16 before the division, and the header to fit
  // before the subtraction, which would otherwise wrap. Dividing also avoids overflow from a huge
  // count.
  if (width != 8 || height != kGlyphHeight || glyph_bytes != kGlyphHeight || count == 0 || count > 65536 ||
      header > b.size() || (b.size() - header) / glyph_bytes < count)
    return false;
  std::unordered_map<char32_t, uint32_t> by_unicode;
  if (has_table) read_unicode_table(b, header + size_t{count} * glyph_bytes, count, utf8, by_unicode);
  for (int code = 0; code < 256; ++code) {
    uint32_t index = static_cast<uint32_t>(code);
    if (has_table) {
      auto it = by_unicode.find(cp437_to_unicode(static_cast<uint8_t>(code)));
      if (it == by_unicode.end()) {
        // Cleared explicitly, since the caller's array may hold earlier glyphs.
        glyphs[code] = {};
        continue;
      }
      index = it->second;
    }
    // Without a table the code is the index, so a font of 128 glyphs leaves codes 128 to 255
    // blank.
    if (index >= count) {
      glyphs[code] = {};
      continue;
    }
    std::memcpy(glyphs[code].data(), b.data() + header + size_t{index} * glyph_bytes, kGlyphHeight);
  }
  return true;
}

const Glyph& console_glyph(uint8_t code) { return font().glyphs[code]; }

// Asking this loads the font if nothing has yet.
bool console_font_loaded() { return font().loaded; }

}  // namespace platform
