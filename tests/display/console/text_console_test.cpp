/*
 * Checks the text console's save, restore, cursor and mode calls by reading the emulated screen
 * memory at B800h directly. Cells written by a restore are compared with their source buffer, then
 * often saved back. The CGA tests also record port accesses, since there the copies poll the
 * status port for retrace, and the trace shows how they waited.
 */
#include "display/console/text_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/vga/hicolor_state.h"
#include "platform/bus/address_space.h"
#include "platform/screen/console.h"
#include "platform/bus/port_bus.h"
#include "tests/platform/video/video_fixture.h"

using namespace platform;

namespace {

class TextConsole : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    console_set_video_mode(3, 0);
  }
  // The offset is in bytes, two to a cell, so column c of row r in 80 columns is at 2 * (80 * r +
  // c).
  static uint16_t cell(uint16_t offset) { return address_peek16(0xB800, offset); }
  static std::vector<uint16_t> cells(size_t n, uint16_t attribute) {
    std::vector<uint16_t> v(n);
    // The attribute is the high byte and the character the low one; the letters repeat every 26
    // cells, so a shifted copy shows up.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(attribute << 8 | ('a' + i % 26));
    return v;
  }
};

TEST_F(TextConsole, TheWholeScreenIsSavedAndRestored) {
  auto screen = cells(2000, 0x1E);
  // The last two arguments place the cursor, which the save below must report back.
  console_restore_rect(0, 0, 79, 24, screen.data(), 10, 20);
  for (uint16_t i = 0; i < 2000; ++i) ASSERT_EQ(cell(static_cast<uint16_t>(2 * i)), screen[i]) << i;
  std::vector<uint16_t> back(2000);
  uint16_t column = 0, row = 0;
  console_save_rect(0, 0, 79, 24, back.data(), &column, &row);
  EXPECT_EQ(back, screen);
  EXPECT_EQ(column, 10);
  EXPECT_EQ(row, 20);
}

TEST_F(TextConsole, PagesStartWhereTheBiosSaysTheyDo) {
  auto line = cells(80, 0x07);
  // Function 05h selects page 1. An 80 x 25 page uses 4000 bytes, but the next one starts at 4096.
  int10(0x0501);
  console_restore_rect(0, 1, 79, 1, line.data(), -1, -1);
  EXPECT_EQ(cell(4096 + 160), line[0]);
  // Row 1 of page 0 is still blank: a space with attribute 07h.
  EXPECT_EQ(cell(160), 0x0720);
  console_set_video_mode(1, 0);  // 40 columns: pages 2 KB apart
  int10(0x0501);
  console_restore_rect(0, 1, 39, 1, line.data(), -1, -1);
  EXPECT_EQ(cell(2048 + 80), line[0]);
  EXPECT_EQ(cell(2048 + 80 + 78), line[39]);
}

TEST_F(TextConsole, ACursorOfMinusOneStaysWhereItIs) {
  console_set_cursor(7, 9);
  auto line = cells(10, 0x07);
  // One coordinate of -1 is enough to leave the whole cursor alone: row 3 is not applied either.
  console_restore_rect(0, 0, 9, 0, line.data(), -1, 3);
  uint16_t column = 0, row = 0;
  console_get_cursor(&column, &row);
  EXPECT_EQ(column, 7);
  EXPECT_EQ(row, 9);
  console_restore_rect(0, 0, 9, 0, line.data(), 2, 4);
  console_get_cursor(&column, &row);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(row, 4);
}

TEST_F(TextConsole, InvertedRectanglesMoveNothing) {
  auto buffer = cells(100, 0x07);
  auto before = buffer;
  uint16_t column = 0, row = 0;
  // First the right edge lies left of the left one, then the bottom lies above the top; neither
  // may be taken as a huge unsigned size.
  console_restore_rect(10, 5, 9, 5, buffer.data(), -1, -1);
  console_restore_rect(0, 5, 79, 4, buffer.data(), -1, -1);
  for (uint16_t i = 0; i < 2000; ++i) ASSERT_EQ(cell(static_cast<uint16_t>(2 * i)), 0x0720);
  console_save_rect(10, 5, 9, 5, buffer.data(), &column, &row);
  console_save_rect(0, 5, 79, 4, buffer.data(), &column, &row);
  EXPECT_EQ(buffer, before);
}

TEST_F(TextConsole, RectanglesAreClippedToTheScreen) {
  auto block = cells(20 * 2, 0x4F);  // columns 70-89, rows 23-24; 20 cells a row in the buffer
  console_restore_rect(70, 23, 89, 24, block.data(), -1, -1);
  EXPECT_EQ(cell(2 * (23 * 80 + 70)), block[0]);
  EXPECT_EQ(cell(2 * (23 * 80 + 79)), block[9]);
  EXPECT_EQ(cell(2 * (24 * 80 + 70)), block[20]);  // the second row starts at its own place in the buffer
  EXPECT_EQ(cell(2 * (24 * 80 + 0)), 0x0720);      // nothing wrapped onto the next row
  auto tall = cells(3, 0x4F);                      // rows 24-26 of column 0
  // Only row 24 exists; rows 25 and 26 are dropped.
  console_restore_rect(0, 24, 0, 26, tall.data(), -1, -1);
  EXPECT_EQ(cell(2 * (24 * 80)), tall[0]);
  console_set_video_mode(1, 0);  // columns 0-79 in 40 columns: the right half is off the screen
  auto wide = cells(160, 0x07);
  console_restore_rect(0, 0, 79, 1, wide.data(), -1, -1);
  EXPECT_EQ(cell(2 * 39), wide[39]);
  // Screen rows are 40 cells apart but buffer rows stay 80 apart, so the second row starts at
  // wide[80].
  EXPECT_EQ(cell(2 * 40), wide[80]);
}

TEST_F(TextConsole, TextAProgramPrintedSurvivesSaveClearAndRestore) {
  dos_print("Hello, screen\nsecond line");
  std::vector<uint16_t> saved(2000), blank(2000, 0x0700);
  uint16_t column = 0, row = 0;
  console_save_rect(0, 0, 79, 24, saved.data(), &column, &row);
  // The newline also returned to column 0, so the 11 letters of the second line leave the cursor
  // at column 11 of row 1.
  EXPECT_EQ(column, 11);
  EXPECT_EQ(row, 1);
  console_restore_rect(0, 0, 79, 24, blank.data(), 0, 0);
  EXPECT_EQ(cell(0), 0x0700);
  console_restore_rect(0, 0, 79, 24, saved.data(), static_cast<int16_t>(column), static_cast<int16_t>(row));
  std::string first;
  // The cast drops the attribute byte and keeps the character.
  for (uint16_t i = 0; i < 13; ++i) first.push_back(static_cast<char>(cell(static_cast<uint16_t>(2 * i))));
  EXPECT_EQ(first, "Hello, screen");
  EXPECT_EQ(cell(160), 0x0700 | 's');
}

TEST_F(TextConsole, SettingAModeClearsTheHicolourFlag) {
  vga_hicolor_mode_set = 1;
  console_set_video_mode(0x13, 0);
  EXPECT_EQ(vga_hicolor_mode_set, 0);
  // The page starts at 9 so that the 0 expected below must have been written by the call.
  uint16_t mode = 0, page = 9;
  console_get_video_mode(&mode, &page);
  EXPECT_EQ(mode, 0x13);
  EXPECT_EQ(page, 0);
}

// Status reads of one copy, and how many retraces of each kind it waited for.
struct RetraceCount {
  size_t reads = 0;
  int vertical = 0;
  int horizontal = 0;
};
// Counts rising edges: bit 3 for vertical retrace, bit 0 for display disabled. Reads of 00, 01,
// 01, 09 give one horizontal and one vertical. The first read has nothing before it and counts as
// no edge.
RetraceCount count_retraces(const std::vector<PortAccess>& trace) {
  RetraceCount c;
  uint8_t last = 0xFF;
  for (const PortAccess& a : trace) {
    EXPECT_EQ(a.port, 0x3DA);
    EXPECT_FALSE(a.write);
    auto s = static_cast<uint8_t>(a.value);
    if (c.reads > 0) {
      c.vertical += (s & 0x08) != 0 && (last & 0x08) == 0;
      c.horizontal += (s & 0x01) != 0 && (last & 0x01) == 0;
    }
    ++c.reads;
    last = s;
  }
  return c;
}

class CgaConsole : public TextConsole {
 protected:
  // Does not run the parent's SetUp; the machine has to be chosen before the mode is set on it.
  void SetUp() override {
    use_machine("cga");
    console_set_video_mode(3, 0);
  }
};

TEST_F(CgaConsole, CopiesWaitForRetrace) {
  auto hundred = cells(100, 0x07);
  port_trace_start();
  console_put_cells(100, 0, hundred.data());
  RetraceCount burst = count_retraces(port_trace_stop());
  EXPECT_EQ(burst.vertical, 1);  // all 100 cells in one vertical retrace
  EXPECT_LT(burst.reads, 64u);
  EXPECT_EQ(cell(198), hundred[99]);
  auto fifty = cells(50, 0x1F);
  port_trace_start();
  // A copy of 50 cells goes byte by byte, unlike the 100 above. Offset 400 is in bytes, so it
  // starts at cell 200.
  console_put_cells(50, 400, fifty.data());
  RetraceCount bytes = count_retraces(port_trace_stop());
  EXPECT_EQ(bytes.horizontal, 100);  // a display-enable edge before each of the 100 bytes
  EXPECT_EQ(cell(400 + 98), fifty[49]);
  std::vector<uint16_t> back(50);
  console_get_cells(50, 400, back.data());
  EXPECT_EQ(back, fifty);
}

// Neither retrace bit ever rises, so a wait with no limit would hang.
uint8_t stuck_status(uint16_t) { return 0x00; }
void no_write(uint16_t, uint8_t) {}

TEST_F(CgaConsole, AStuckStatusBitDelaysTheCopyButDoesNotStopIt) {
  port_claim(0x3DA, 0x3DA, stuck_status, no_write);
  auto screen = cells(2000, 0x07);
  port_trace_start();
  console_put_cells(2000, 0, screen.data());
  size_t reads = port_trace_stop().size();
  EXPECT_EQ(cell(2 * 1999), screen[1999]);
  EXPECT_LE(reads, 20001u);  // the first wait gives up; the rest goes ahead without waiting
  // Released with the same range and handlers it was claimed with, so later tests do not read the
  // stuck port.
  port_release(0x3DA, 0x3DA, stuck_status, no_write);
}

TEST_F(CgaConsole, GraphicsModesCopyPlainly) {
  // Sets mode 4, a CGA graphics mode, through the BIOS; the copy must then leave the status port
  // alone, hence the empty trace.
  int10(0x0004);
  auto some = cells(100, 0x07);
  port_trace_start();
  console_put_cells(100, 0, some.data());
  EXPECT_TRUE(port_trace_stop().empty());
}

}  // namespace
