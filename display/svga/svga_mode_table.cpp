/*
 * Answers questions about SuperVGA modes from one constant table: which mode suits a requested
 * size, which to try after a refusal, and which resolution index goes with it. The entry points
 * look up the chip's row first and give a neutral answer (false, null or the current index) when
 * there is none. Choosing a mode touches no hardware. Asking for a mode's size or for the bank
 * routine really runs the family's set-up, inside a guard that puts vga_bank and the memory map
 * back when the call ends.
 */
#include "display/svga/svga_mode_table.h"

#include <algorithm>
#include <array>

#include "display/svga/svga_setup.h"
#include "display/svga/vga_detect.h"
#include "display/vga/vga_ports.h"

namespace {

// All comparisons are strict: 810 wide is neither a 600 nor a 768 request.
enum class Test : uint8_t {
  kNone,
  kLow,         // W < 650 and H < 410
  kLowShort,    // W < 650 and H < 360
  k600,         // 650 < W < 810, or 490 < H < 610
  kHigh,        // W > 650 or H > 490
  k768,         // W > 810 or H > 610
  kVideo7Mid,   // W > 650 or H > 490, within the limit
  kVideo7High,  // W > 730 or H > 550, within the limit
  kVesa1024,    // 810 < W < 1034, or 610 < H < 778
  kVesa1280,    // W > 1034 or H > 778
};

struct ModeTest {
  Test test = Test::kNone;
  uint16_t mode = 0;
};

struct ModeIndex {
  uint16_t mode = 0;
  int16_t index = -1;  // -1: no entry
};

// small serves a card with little memory, start a request that no test matches. Unfilled tests
// stay kNone, which never matches, and unfilled indexes stay at -1, so a row may list fewer than
// four tests or five indexes.
struct Row {
  uint16_t chip;
  uint16_t small;
  uint16_t start;
  std::array<ModeTest, 4> tests;  // in order; a later match overrides
  SvgaSetThrough through;
  SvgaSetupFn setup;
  std::array<ModeIndex, 5> indexes;
  bool indexes_after_refusal_only = false;
};

// Fits the four-argument set-up to SvgaSetupFn; wide is 0, so the size comes from the mode tables.
ErrorCode setup_tseng(uint16_t mode, uint16_t* width, uint16_t* height) {
  return svga_setup_tseng(mode, width, height, 0);
}

using enum Test;
constexpr auto kBios = SvgaSetThrough::kBios;

// Tests in a row run from small sizes to large, because the last match wins in svga_choose_mode
// and modes_by_size walks them backwards. A mode number has meaning only within its row: 5Ch is
// 800 x 600 on the Paradise but 640 x 400 on the Trident.
constexpr Row kRows[] = {
    {SVGA_CHIP_TSENG3000,
     0x2D,
     0x2E,
     {{{kLowShort, 0x2D}, {k600, 0x30}, {k768, 0x38}}},
     kBios,
     setup_tseng,
     {{{0x2D, 1}, {0x2E, 2}, {0x2F, 2}, {0x30, 3}, {0x38, 4}}}},
    {SVGA_CHIP_ATI,
     0x61,
     0x62,
     {{{kLow, 0x61}, {k600, 0x63}, {k768, 0x64}}},
     kBios,
     svga_setup_ati,
     {{{0x61, 1}, {0x62, 2}, {0x63, 3}, {0x64, 4}}}},
    {SVGA_CHIP_PARADISE,
     0x5E,
     0x5F,
     {{{kLow, 0x5E}, {k600, 0x5C}, {k768, 0x60}}},
     kBios,
     svga_setup_paradise,
     {{{0x5E, 1}, {0x5F, 2}, {0x5C, 3}, {0x60, 4}}}},
    {SVGA_CHIP_VIDEO7,
     0x66,
     0x67,
     {{{kLow, 0x66}, {kVideo7Mid, 0x68}, {kVideo7High, 0x69}}},
     SvgaSetThrough::kVideo7,
     svga_setup_video7,
     {{{0x66, 1}, {0x67, 2}, {0x68, 2}, {0x69, 3}}}},
    {SVGA_CHIP_TRIDENT,
     0x5C,
     0x5D,
     {{{kLow, 0x5C}, {k600, 0x5E}, {k768, 0x62}}},
     kBios,
     svga_setup_trident,
     {{{0x5C, 1}, {0x5D, 2}, {0x5E, 3}, {0x62, 4}}}},
    {SVGA_CHIP_TSENG4000,
     0x2D,
     0x2E,
     {{{k600, 0x30}, {k768, 0x38}}},
     kBios,
     setup_tseng,
     {{{0x2D, 1}, {0x2E, 2}, {0x2F, 2}, {0x30, 3}, {0x38, 4}}}},
    {SVGA_CHIP_7,
     0x60,
     0x61,
     {{{k600, 0x62}, {k768, 0x63}}},
     kBios,
     svga_setup_chip7,
     {{{0x60, 2}, {0x61, 2}, {0x62, 3}, {0x63, 4}}}},
    {SVGA_CHIP_8,
     0x60,
     0x61,
     {{{k600, 0x62}, {k768, 0x63}}},
     kBios,
     svga_setup_chip8,
     {{{0x60, 2}, {0x61, 2}, {0x62, 3}, {0x63, 4}}}},
    {SVGA_CHIP_CHIPS_TECH,
     0x78,
     0x79,
     {{{kHigh, 0x7B}}},
     kBios,
     svga_setup_chips_tech,
     {{{0x78, 2}, {0x79, 2}, {0x7B, 3}}}},
    {SVGA_CHIP_10, 0x2E, 0x2E, {}, kBios, svga_setup_chip10, {{{0x2E, 2}}}},
    {SVGA_CHIP_EVEREX,
     0x13,
     0x30,
     {{{kLow, 0x14}, {k600, 0x31}, {k768, 0x32}}},
     SvgaSetThrough::kEverex,
     svga_setup_everex,
     {{{0x13, 1}, {0x14, 2}, {0x30, 2}, {0x31, 3}, {0x32, 4}}}},
    {SVGA_CHIP_GENOA,
     0x5B,
     0x5C,
     {{{kLow, 0x5B}, {kHigh, 0x5E}}},
     kBios,
     svga_setup_genoa,
     {{{0x5B, 1}, {0x5C, 2}, {0x5E, 3}}}},
    {SVGA_CHIP_13,
     0x5E,
     0x5F,
     {{{kLow, 0x5E}, {kHigh, 0x5C}}},
     kBios,
     svga_setup_chip13,
     {{{0x5C, 3}, {0x5E, 2}, {0x5F, 2}}}},
    {SVGA_CHIP_OAK, 0x53, 0x53, {{{kHigh, 0x54}}}, kBios, svga_setup_oak, {{{0x53, 2}, {0x54, 3}}}},
    {SVGA_CHIP_XGA, 4, 4, {{{k600, 7}, {k768, 2}}}, kBios, nullptr, {}},
    {SVGA_CHIP_VESA, 0, 1, {{{kLow, 0}, {k600, 3}, {kVesa1024, 5}, {kVesa1280, 7}}}, kBios, nullptr, {}},
    {SVGA_CHIP_17,
     0x5C,
     0x5D,
     {{{kLow, 0x5C}, {k600, 0x5E}, {k768, 0x62}}},
     kBios,
     svga_setup_trident,
     {{{0x5C, 1}, {0x5D, 2}, {0x5E, 3}, {0x62, 4}}},
     true},
};

// A set-up asked about a mode, not to show it: the bank state it installs
// and the memory map an extension hook may change (the Trident's maps the
// window at A000h) are put back.
class QuietSetUp {
 public:
  QuietSetUp() : bank_(vga_bank), memory_map_(vga_read_indexed(VGA_GRAPHICS, kMemoryMap)) {}
  // Runs on every way out of the caller, a refused mode included. Extensions the hook has opened
  // are not closed again here.
  ~QuietSetUp() {
    vga_bank = bank_;
    vga_write_indexed(VGA_GRAPHICS, kMemoryMap, memory_map_);
  }
  QuietSetUp(const QuietSetUp&) = delete;
  QuietSetUp& operator=(const QuietSetUp&) = delete;

 private:
  static constexpr uint8_t kMemoryMap = 0x06;
  SvgaBankState bank_;
  uint8_t memory_map_;
};

const Row* row_of(uint16_t chip) {
  for (const Row& r : kRows)
    if (r.chip == chip) return &r;
  return nullptr;
}

// The bands join width and height with "or", so one request can match two: 1024 x 600 is k600 by
// its height and k768 by its width. limit counts for the two Video7 tests alone.
bool matches(Test test, uint32_t w, uint32_t h, VgaSize limit) {
  bool within = w <= limit.width && h <= limit.height;
  switch (test) {
    case kNone: return false;
    case kLow: return w < 650 && h < 410;
    case kLowShort: return w < 650 && h < 360;
    case k600: return (w > 650 && w < 810) || (h > 490 && h < 610);
    case kHigh: return w > 650 || h > 490;
    case k768: return w > 810 || h > 610;
    case kVideo7Mid: return within && (w > 650 || h > 490);
    case kVideo7High: return within && (w > 730 || h > 550);
    case kVesa1024: return (w > 810 && w < 1034) || (h > 610 && h < 778);
    case kVesa1280: return w > 1034 || h > 778;
  }
  return false;
}

// Largest first: the size tests from the last, then the start, the low test's and the small-memory mode.
std::array<uint16_t, 7> modes_by_size(const Row& r, int& count) {
  // Four tests plus start and small give at most six modes, within the array's seven; entries from
  // count on are filler. For the Trident the tests give 62h and 5Eh, start adds 5Dh, the low test
  // 5Ch, and small, 5Ch again, is dropped.
  std::array<uint16_t, 7> order{};
  count = 0;
  auto add = [&](uint16_t mode) {
    if (std::find(order.begin(), order.begin() + count, mode) == order.begin() + count) order[count++] = mode;
  };
  for (auto t = r.tests.rbegin(); t != r.tests.rend(); ++t)
    if (t->test != kNone && t->test != kLow && t->test != kLowShort) add(t->mode);
  add(r.start);
  for (const ModeTest& t : r.tests)
    if (t.test == kLow || t.test == kLowShort) add(t.mode);
  add(r.small);
  return order;
}

}  // namespace

bool svga_choose_mode(uint16_t chip, uint16_t width, uint16_t height, VgaSize limit, SvgaModeChoice* choice) {
  const Row* r = row_of(chip);
  if (r == nullptr) return false;
  uint16_t mode = r->small;
  if (vga_memory_kb > VGA_SMALL_MEMORY_KB) {
    mode = r->start;
    // The loop must not stop at the first match. On the ATI, 1024 x 600 picks 63h and then 64h,
    // which stands; 640 x 480 matches nothing and keeps 62h.
    for (const ModeTest& t : r->tests)
      if (matches(t.test, width, height, limit)) mode = t.mode;
  }
  *choice = {mode, r->through, r->setup};
  return true;
}

bool svga_next_smaller_mode(uint16_t chip, uint16_t refused, uint16_t* next) {
  const Row* r = row_of(chip);
  if (r == nullptr) return false;
  int count = 0;
  std::array<uint16_t, 7> order = modes_by_size(*r, count);
  auto at = std::find(order.begin(), order.begin() + count, refused);
  // The end check comes first because at + 1 is not valid from the end. A mode outside the list
  // and the smallest mode both give false: on the Trident 62h leads to 5Eh, 5Ch to nothing.
  if (at == order.begin() + count || at + 1 == order.begin() + count) return false;
  *next = *(at + 1);
  return true;
}

int16_t svga_mode_index(uint16_t chip, uint16_t mode, int16_t current, bool fell_back) {
  const Row* r = row_of(chip);
  if (r == nullptr || (r->indexes_after_refusal_only && !fell_back)) return current;
  // The sign test keeps the filler entries out: they carry mode 0, so asking for mode 0 would
  // otherwise return -1.
  for (const ModeIndex& m : r->indexes)
    if (m.index >= 0 && m.mode == mode) return m.index;
  return current;
}

SvgaSetupFn svga_chip_setup(uint16_t chip) {
  const Row* r = row_of(chip);
  return r != nullptr ? r->setup : nullptr;
}

bool svga_mode_size(uint16_t chip, uint16_t mode, VgaSize* size) {
  const Row* r = row_of(chip);
  if (r == nullptr || r->setup == nullptr) return false;
  // Built before the set-up runs, so it saves the untouched state, and after the null checks, so a
  // family without a set-up causes no port access.
  const QuietSetUp quiet;
  uint16_t width = 0, height = 0;
  if (r->setup(mode, &width, &height) != ERR_OK) return false;
  *size = {width, height};
  return true;
}

BankSwitchFn svga_chip_bank_routine(uint16_t chip) {
  const Row* r = row_of(chip);
  if (r == nullptr || r->setup == nullptr) return nullptr;
  const QuietSetUp quiet;
  uint16_t width = 0, height = 0;
  // The start mode is used because every set-up in the table accepts it without a memory
  // condition. bank_switch is read before quiet's destructor restores the old state, so the newly
  // installed routine is returned.
  return r->setup(r->start, &width, &height) == ERR_OK ? vga_bank.bank_switch : nullptr;
}
