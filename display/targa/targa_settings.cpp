/*
 * Reads the board's configuration from two environment variables. TARGASET is a run of letters,
 * some followed by a number, applied left to right over the settings passed in, so unnamed
 * settings keep their values and a later letter overrides an earlier one. TARGA is a set of switch
 * digits that add up to the I/O base and window segment. targa_switches_in_range then tells
 * whether such a pair lies where a board can be.
 */
#include "display/targa/targa_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint16_t kSwitchSegment = 0x8000;
constexpr uint16_t kSwitchBase = 0x200;
// The last values equal the starting ones with each switch added once: 8000h + 7000h and 200h +
// F0h.
constexpr uint16_t kLastSegment = 0xF000;
constexpr uint16_t kLastBase = 0x2F0;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// n x scale / 100 for n of 0..100; other n leave the setting.
void apply_percent(uint16_t* setting, int n, int scale) {
  if (n >= 0 && n <= 100) *setting = static_cast<uint16_t>(n * scale / 100);
}

// A letter that takes no number: true when it is one.
bool apply_flag(TargaSettings& s, char letter) {
  switch (letter) {
    case 'N': s.interlace = 2; return true;
    case 'G': s.setting_g = 1; return true;
    case 'R': s.setting_r = 1; return true;
    case 'B': s.setting_bv = 0; return true;
    case 'V': s.setting_bv = 1; return true;
    case 'E': s.setting_e = 1; return true;
    default: return false;
  }
}

bool takes_number(char letter) {
  switch (letter) {
    case 'T':
    case 'X':
    case 'Y':
    case 'P':
    case 'I':
    case 'C':
    case 'H':
    case 'S':
    case 'O':
    case 'A':
    case 'L': return true;
    default: return false;
  }
}

// The change a numbered letter makes before its number is read.
void apply_letter(TargaSettings& s, char letter) {
  if (letter == 'I') s.interlace = 0;
  if (letter == 'L') s.l_flag = 1;
}

void apply_number(TargaSettings& s, char letter, int n) {
  switch (letter) {
    case 'T':
      if (n == 8 || n == 16 || n == 24 || n == 32) s.depth = static_cast<int16_t>(n);
      break;
    case 'X': s.x_shift = static_cast<int16_t>(std::clamp(n, -10, 10)); break;
    case 'Y': s.y_shift = static_cast<int16_t>(n); break;
    // Zero or less selects 200 lines, and anything above 241 becomes 241.
    case 'P': s.display_lines = static_cast<uint16_t>(n <= 0 ? 200 : std::min(n, 241)); break;
    case 'I':
      if (n >= 0 && n <= 3) s.interlace = static_cast<uint16_t>(n);
      break;
    case 'C': apply_percent(&s.setting_c, n, 31); break;
    case 'H': apply_percent(&s.setting_h, n, 31); break;
    case 'S': apply_percent(&s.setting_s, n, 7); break;
    case 'O': s.reg5 = static_cast<uint16_t>(std::clamp(n, 0, 255)); break;
    case 'A': s.reg4 = static_cast<uint16_t>(std::clamp(n, 0, 255)); break;
    case 'L': s.l_value = static_cast<uint16_t>(std::clamp(n, 0, 3)); break;
    default: break;
  }
}

}  // namespace

// The first scan takes blanks, minus signs and digits in order to set *end; the second accepts
// just the strict form. So "--5" is consumed whole but yields 0, while " -12" yields -12.
int16_t targa_env_number(const char* text, const char** end) {
  const char* p = text;
  while (is_blank(*p) || *p == '-') ++p;
  while (is_digit(*p)) ++p;
  *end = p;
  // Blanks, then one '-' directly before the digits; anything else is 0.
  const char* q = text;
  while (q < p && is_blank(*q)) ++q;
  bool negative = q < p && *q == '-';
  if (negative) ++q;
  int32_t value = 0;
  // Stopping at 32768 prevents overflow on long digit runs and still allows -32768; a positive
  // result is cut to 32767.
  for (; q < p && is_digit(*q); ++q) value = std::min<int32_t>(value * 10 + (*q - '0'), INT16_MAX + 1);
  if (q != p) return 0;
  return static_cast<int16_t>(negative ? -value : std::min<int32_t>(value, INT16_MAX));
}

TargaSettings targa_read_targaset(TargaSettings s) {
  const char* text = std::getenv("TARGASET");
  if (text == nullptr) return s;
  for (const char* p = text; *p != '\0';) {
    // The cast to unsigned char is required because toupper is undefined for negative values other
    // than EOF.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p++)));
    if (apply_flag(s, letter) || !takes_number(letter)) continue;
    apply_letter(s, letter);
    const char* end = p;
    int n = targa_env_number(p, &end);
    // With nothing consumed, just the change from apply_letter stands. A blank or minus sign alone
    // does move end and counts as 0.
    if (end == p) continue;
    p = end;
    apply_number(s, letter, n);
  }
  return s;
}

// An unset variable leaves both outputs untouched, while one without switch digits gives 200h and
// 8000h. "25" gives segment C000h and base 280h.
bool targa_read_switches(uint16_t* io_base, uint16_t* segment) {
  const char* text = std::getenv("TARGA");
  if (text == nullptr) return false;
  // Every digit adds its amount, a repeated one too; a sum past FFFFh stays
  // there, where no board can be.
  uint32_t seg = kSwitchSegment;
  uint32_t base = kSwitchBase;
  for (const char* p = text; *p != '\0'; ++p) {
    switch (*p) {
      case '2': seg += 0x4000; break;
      case '3': seg += 0x2000; break;
      case '4': seg += 0x1000; break;
      case '5': base += 0x80; break;
      case '6': base += 0x40; break;
      case '7': base += 0x20; break;
      case '8': base += 0x10; break;
      default: break;
    }
    // Clamping on each pass stops the sums from wrapping back into range: "22" reaches 10000h and
    // stays at FFFFh, above the last segment.
    seg = std::min<uint32_t>(seg, UINT16_MAX);
    base = std::min<uint32_t>(base, UINT16_MAX);
  }
  *io_base = static_cast<uint16_t>(base);
  *segment = static_cast<uint16_t>(seg);
  return true;
}

bool targa_switches_in_range(uint16_t io_base, uint16_t segment) {
  return io_base >= kSwitchBase && io_base <= kLastBase && segment >= kSwitchSegment && segment <= kLastSegment;
}
