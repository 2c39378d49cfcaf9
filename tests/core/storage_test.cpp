/*
 * Exercises image rows in conventional memory, EMS, XMS, temporary files and source files read
 * through callbacks. Each test sets up a record with bitmap_init, allocates it with a preference
 * word, moves rows in and out, and frees it. The fixture gives every test a fresh machine and
 * temporary directory, and at the end looks for leaked heap blocks and leftover files. Several
 * tests arm a failing heap request or swap the file behind a handle to check what a failed step
 * leaves in the record.
 */
#include "core/storage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "machine_fixture.h"
#include "platform/machine.h"

namespace {

class Storage : public MachineTest {
 protected:
  // The file lies in the directory that the fixture expects to find empty at the end, so tests
  // that write it must also unlink it.
  std::string source_path() const { return tmp_dir_ + "/source.img"; }
};

// A small format reader for file-backed images: a 16-byte header, then rows
// of FileBytesPerLine bytes.
constexpr int32_t kHeader = 16;

// Stands for a reader's private data. It lives on the far heap through ProcData, and bitmap_free
// releases it, not the close callback.
struct TestReaderState {
  int closes;
};
// Counts closes outside the record's state, because that state is already freed when a test wants
// to look.
int test_reader_closes = 0;

uint16_t test_read(int handle, int32_t position, uint8_t* buffer, uint16_t count, void*) {
  // Positions count from the first pixel byte, so the header is added here; a failed seek reports
  // 0 bytes read.
  if (file_seek(handle, kHeader + position, FILE_SEEK_START) != kHeader + position) return 0;
  return file_read(handle, buffer, count);
}

void test_close(int handle, void* proc_data) {
  static_cast<TestReaderState*>(proc_data)->closes++;
  test_reader_closes++;
  file_close(handle);
}

std::vector<uint8_t> write_source(const std::string& path, int height, int file_row, int seed) {
  // The header is filled with 0x99, so a read that forgot to skip it would return bytes that do
  // not match the row pattern.
  std::vector<uint8_t> data(kHeader, 0x99);
  for (int r = 0; r < height; ++r) {
    std::vector<uint8_t> row = row_pattern(r, static_cast<size_t>(file_row), seed);
    data.insert(data.end(), row.begin(), row.end());
  }
  int fd = file_open(path, FILE_CREATE_WRITE, FILE_PERM_READ_WRITE);
  EXPECT_GT(fd, 0);
  EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  file_close(fd);
  return data;
}

int open_file_backed(BitMap& bm, const std::string& path, int width, int height, int bpp, int file_row) {
  bitmap_init(bm, width, height, bpp);
  // The format has to be set before allocation, which refuses file backing for some formats.
  bm.Format = FMT_TGA;
  int rc = bitmap_allocate(bm, STORE_FILE_BACKED);
  if (rc != ERR_OK) return rc;
  // The file is opened only after allocation succeeded, so the early return above leaves no handle
  // to close. From here on bitmap_free closes it through CloseProc.
  bm.Handle = file_open(path, FILE_READ_ONLY, FILE_PERM_READ);
  bm.ReadProc = test_read;
  bm.CloseProc = test_close;
  bm.ProcData = platform::heap_alloc(sizeof(TestReaderState));
  *static_cast<TestReaderState*>(bm.ProcData) = {};
  bm.FileBytesPerLine = static_cast<uint16_t>(file_row);
  return ERR_OK;
}

// What a stored row holds: the file's row, padded with zeros.
std::vector<uint8_t> expected_row(int row, size_t stored, size_t written, int seed) {
  // With 333 pixels of 24 bits the file holds 999 bytes per row and the record 1000, so the last
  // byte is expected to be 0.
  std::vector<uint8_t> v = row_pattern(row, written, seed);
  v.resize(stored, 0);
  return v;
}

void expect_rows(BitMap& bm, int seed, size_t written, bool bottom_up, const char* what) {
  std::vector<uint8_t> back(bm.BytesPerLine);
  for (int i = 0; i < bm.Height; ++i) {
    // Going from the last row to the first makes a cached window move backwards through the file,
    // a different path from reading downwards.
    int r = bottom_up ? bm.Height - 1 - i : i;
    ASSERT_EQ(bitmap_get_row(bm, back.data(), r, bm.BytesPerLine), bm.BytesPerLine) << what << " row " << r;
    ASSERT_EQ(back, expected_row(r, bm.BytesPerLine, written, seed)) << what << " row " << r;
  }
}

void put_rows(BitMap& bm, int seed, bool bottom_up) {
  for (int i = 0; i < bm.Height; ++i) {
    int r = bottom_up ? bm.Height - 1 - i : i;
    std::vector<uint8_t> row = row_pattern(r, bm.BytesPerLine, seed);
    ASSERT_EQ(bitmap_put_row(bm, row.data(), r, bm.BytesPerLine), bm.BytesPerLine) << "row " << r;
  }
}

// One storage kind to test: the preference word to ask with, the flag that must come out, and the
// image shape. The shapes are chosen for size limits: 1000 x 60 is 60000 bytes, more than one 32
// KB window, and 6000 pixels of 24 bits make rows of 18000 bytes, more than a 16 KB page.
struct RoundTrip {
  const char* name;
  StorePrefs prefs;
  uint16_t kind;
  int width, height, bpp;
  bool no_cache;
  int file_row;  // file-backed: bytes per row in the source file
};

}  // namespace

TEST_F(Storage, RoundTripOverEveryKind) {
  const RoundTrip cases[] = {
      {"conventional", STORE_ANY, BMF_CONVENTIONAL, 1000, 60, 8, false, 0},
      {"ems", STORE_EXTENDED, BMF_EMS, 1000, 60, 8, false, 0},
      {"ems, rows over 16 KB", STORE_EXTENDED, BMF_EMS, 6000, 7, 24, false, 0},
      {"xms, image over 32 KB", STORE_NO_EMS, BMF_XMS, 1000, 60, 8, false, 0},
      {"temporary file, cached", STORE_DISK_ONLY, BMF_DISK, 1000, 60, 8, false, 0},
      {"temporary file, rows over 32 KB", STORE_DISK_ONLY, BMF_DISK, 12000, 5, 24, false, 0},
      {"temporary file, no cache", STORE_DISK_ONLY, BMF_DISK, 1000, 60, 8, true, 0},
      {"file-backed, short file rows", STORE_FILE_BACKED, BMF_FILE_BACKED, 333, 100, 24, false, 999},
      {"file-backed, rows over 32 KB", STORE_FILE_BACKED, BMF_FILE_BACKED, 12000, 4, 24, false, 36000},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    BitMap bm;
    if (c.kind == BMF_FILE_BACKED) {
      write_source(source_path(), c.height, c.file_row, 1);
      ASSERT_EQ(open_file_backed(bm, source_path(), c.width, c.height, c.bpp, c.file_row), ERR_OK);
      // A file-backed image also carries the disk flag, so code that tests BMF_DISK alone sees
      // both sorts of file.
      EXPECT_EQ(bm.Flags & (BMF_FILE_BACKED | BMF_DISK | BMF_DIRECT), BMF_FILE_BACKED | BMF_DISK);
      expect_rows(bm, 1, static_cast<size_t>(c.file_row), false, "top-down");
      expect_rows(bm, 1, static_cast<size_t>(c.file_row), true, "bottom-up");
      // The last columns with the row's padding, which the file does not hold.
      int tail = bm.BytesPerLine - (c.width - 10) * 3;
      std::vector<uint8_t> at(60);
      ASSERT_EQ(bitmap_get_row_at(bm, at.data(), 3, c.width - 10, 60), tail);
      std::vector<uint8_t> want = expected_row(3, bm.BytesPerLine, static_cast<size_t>(c.file_row), 1);
      EXPECT_EQ(std::vector<uint8_t>(at.begin(), at.begin() + tail),
                std::vector<uint8_t>(want.end() - tail, want.end()));
      bitmap_free(bm);
      // Removed at once, because the next file-backed case writes its own source under the same
      // name.
      unlink(source_path().c_str());
      continue;
    }
    bitmap_init(bm, c.width, c.height, c.bpp);
    if (c.no_cache) platform::heap_fail_nth(1);  // the cache is the first block asked for
    ASSERT_EQ(bitmap_allocate(bm, c.prefs), ERR_OK);
    // Ends the armed failure, so that the row transfers below run with a working heap.
    platform::heap_reset();
    EXPECT_EQ(bm.Flags & (BMF_CONVENTIONAL | BMF_EMS | BMF_XMS | BMF_DISK), c.kind);
    // A cache exists exactly for temporary files whose cache request was not made to fail.
    EXPECT_EQ(bm.Cache == nullptr, c.kind != BMF_DISK || c.no_cache);
    put_rows(bm, 1, false);
    expect_rows(bm, 1, bm.BytesPerLine, false, "top-down");
    expect_rows(bm, 1, bm.BytesPerLine, true, "bottom-up");
    // A second seed makes every row differ from the first pass, so a stale row left in the cache
    // or in storage would show.
    put_rows(bm, 2, true);
    expect_rows(bm, 2, bm.BytesPerLine, true, "bottom-up after bottom-up writes");
    expect_rows(bm, 2, bm.BytesPerLine, false, "top-down after bottom-up writes");

    // A piece of a row in the middle: the bytes around it survive.
    int row = c.height / 2 + 2;
    // 8-bit images of 1000-byte rows: row 32, bytes 150..849, across the window end.
    std::vector<uint8_t> piece(700, 0xC3);
    // The column is in pixels but the length in bytes. Rows of 18000 bytes give (9000 - 350) / 3 =
    // 2883, which starts at byte 8649, not 8650; the expected row below multiplies back for that
    // reason.
    int column = (bm.BytesPerLine / 2 - 350) / (c.bpp / 8);
    ASSERT_EQ(bitmap_put_row_at(bm, piece.data(), row, column, 700), 700);
    std::vector<uint8_t> want = row_pattern(row, bm.BytesPerLine, 2);
    std::memset(want.data() + column * (c.bpp / 8), 0xC3, 700);
    std::vector<uint8_t> back(bm.BytesPerLine);
    EXPECT_GE(bitmap_get_row(bm, back.data(), row - 1, bm.BytesPerLine), 0);  // move away and come back
    ASSERT_EQ(bitmap_get_row(bm, back.data(), row, bm.BytesPerLine), bm.BytesPerLine);
    EXPECT_EQ(back, want);
    bitmap_free(bm);
    // Freeing must clear the flags, the handle and the cache pointer, since later calls judge the
    // record by them.
    EXPECT_EQ(bm.Flags & (BMF_ALLOCATED | BMF_CONVENTIONAL | BMF_EMS | BMF_XMS | BMF_DISK), 0);
    EXPECT_EQ(bm.Handle, 0);
    EXPECT_EQ(bm.Cache, nullptr);
  }
}

TEST_F(Storage, StraddlingRowAndWritesBeforeAndAfterTheWindowMoves) {
  BitMap bm;
  bitmap_init(bm, 1000, 60, 8);  // row 32 spans 32000..32999, across the window end
  ASSERT_EQ(bitmap_allocate(bm, STORE_DISK_ONLY), ERR_OK);
  std::vector<uint8_t> row = row_pattern(32, 1000, 5);
  // The boundary at 32768 splits this row: 768 bytes lie before it and 232 after it, so one write
  // has to cover two window positions.
  ASSERT_EQ(bitmap_put_row(bm, row.data(), 32, 1000), 1000);
  std::vector<uint8_t> back(1000);
  ASSERT_EQ(bitmap_get_row(bm, back.data(), 32, 1000), 1000);  // before the window moves
  EXPECT_EQ(back, row);
  // Reading the row back does not flush it; the changed bytes are still marked as waiting to be
  // written.
  EXPECT_EQ(bm.CacheDirty, 1);

  ASSERT_EQ(bitmap_get_row(bm, back.data(), 0, 1000), 1000);  // the window moves back to 0
  std::vector<uint8_t> on_disk(1000);
  // Reads the file directly, past the cache, at 32 * 1000. pread leaves the handle's file position
  // alone, so it does not disturb the storage code.
  ASSERT_EQ(pread(bm.Handle, on_disk.data(), 1000, 32000), 1000);
  EXPECT_EQ(on_disk, row);  // written back when the window moved
  ASSERT_EQ(bitmap_get_row(bm, back.data(), 32, 1000), 1000);
  EXPECT_EQ(back, row);
  bitmap_free(bm);
}

TEST_F(Storage, TemporaryFileNameLengthAndRemoval) {
  BitMap bm;
  bitmap_init(bm, 100, 700, 24);
  // Extended memory is asked for with both of its managers excluded, which leaves the temporary
  // file as the only choice.
  ASSERT_EQ(bitmap_allocate(bm, STORE_EXTENDED | STORE_NO_EMS | STORE_NO_XMS), ERR_OK);
  ASSERT_TRUE(bm.Flags & BMF_DISK);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(bm.TempName.rfind(tmp_dir_ + "/KV", 0), 0u) << bm.TempName;
  struct stat st;
  ASSERT_EQ(stat(bm.TempName.c_str(), &st), 0);
  EXPECT_EQ(static_cast<uint32_t>(st.st_size), bm.Size);
  // Only the owner may read and write the file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Cleared rows read back as zeros, also after something was written.
  std::vector<uint8_t> row = row_pattern(0, bm.BytesPerLine, 1);
  for (int r = 0; r < bm.Height; r += 50) EXPECT_GE(bitmap_put_row(bm, row.data(), r, bm.BytesPerLine), 0);
  ASSERT_EQ(bitmap_clear(bm), ERR_OK);
  std::vector<uint8_t> zeros(bm.BytesPerLine, 0), back(bm.BytesPerLine);
  for (int r = bm.Height - 1; r >= 0; --r) {
    ASSERT_EQ(bitmap_get_row(bm, back.data(), r, bm.BytesPerLine), bm.BytesPerLine);
    ASSERT_EQ(back, zeros) << r;
  }
  // The name is copied first, because bitmap_free empties TempName and the check for the removed
  // file still needs it.
  std::string name = bm.TempName;
  bitmap_free(bm);
  EXPECT_NE(access(name.c_str(), F_OK), 0);
  EXPECT_TRUE(bm.TempName.empty());
  bitmap_free(bm);  // a second free is harmless
}

TEST_F(Storage, ClearZeroesEveryKind) {
  // At 640 bytes these three words give conventional memory, EMS and XMS in turn; the cached
  // temporary file is cleared in the test above.
  for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_NO_EMS}) {
    BitMap bm;
    bitmap_init(bm, 30, 20, 8);
    ASSERT_EQ(bitmap_allocate(bm, prefs), ERR_OK);
    put_rows(bm, 3, false);
    ASSERT_EQ(bitmap_clear(bm), ERR_OK);
    std::vector<uint8_t> back(bm.BytesPerLine), zeros(bm.BytesPerLine, 0);
    for (int r = 0; r < bm.Height; ++r) {
      EXPECT_GE(bitmap_get_row(bm, back.data(), r, bm.BytesPerLine), 0);
      EXPECT_EQ(back, zeros) << prefs << " row " << r;
    }
    bitmap_free(bm);
  }
}

TEST_F(Storage, PreferenceWordAndManagersChooseTheKind) {
  struct Case {
    StorePrefs prefs;
    uint32_t ems_kb, xms_kb;
    uint8_t ems_version;
    int width, height;  // 8 bits per pixel
    int result;
    uint16_t kind;
    uint32_t ems_pages;  // pages taken when EMS was chosen
  };
  const uint32_t E = 1024, X = 1024;
  // EMS takes size / 16384 + 1 pages: 65536 bytes take 5, 16384 take 2 and 15360 take 1.
  // Conventional memory is used below 65536 bytes, so 4 x 16383 = 65532 still fits. When one kind
  // is missing or too small the next permitted one is tried, and if none is left the result is
  // ERR_NO_MEMORY.
  const Case cases[] = {
      {STORE_ANY, E, X, 0x40, 100, 100, ERR_OK, BMF_CONVENTIONAL, 0},
      {STORE_ANY, E, X, 0x40, 256, 256, ERR_OK, BMF_EMS, 5},  // 65536 bytes skip conventional
      {STORE_ANY, E, X, 0x40, 4, 16383, ERR_OK, BMF_CONVENTIONAL, 0},
      {STORE_ANY, 0, 0, 0x40, 256, 256, ERR_OK, BMF_DISK, 0},
      {STORE_EXTENDED, E, X, 0x40, 128, 128, ERR_OK, BMF_EMS, 2},  // 16384 bytes: 2 pages
      {STORE_EXTENDED, E, X, 0x40, 128, 120, ERR_OK, BMF_EMS, 1},  // 15 KB: 1 page
      {STORE_EXTENDED_ALT, E, X, 0x40, 100, 100, ERR_OK, BMF_EMS, 1},
      {STORE_EXTENDED, 0, X, 0x40, 100, 100, ERR_OK, BMF_XMS, 0},
      {STORE_EXTENDED, E, X, 0x30, 100, 100, ERR_OK, BMF_XMS, 0},  // EMS 3.0 counts as absent
      {STORE_EXTENDED, 0, 0, 0x40, 100, 100, ERR_OK, BMF_DISK, 0},
      {STORE_ANY | STORE_NO_EMS, E, X, 0x40, 100, 100, ERR_OK, BMF_CONVENTIONAL, 0},
      {STORE_ANY | STORE_NO_EMS, E, X, 0x40, 300, 300, ERR_OK, BMF_XMS, 0},
      {STORE_NO_EMS, E, 0, 0x40, 100, 100, ERR_OK, BMF_DISK, 0},
      {STORE_XMS_ONLY, E, X, 0x40, 100, 100, ERR_OK, BMF_XMS, 0},
      {STORE_XMS_ONLY, E, 0, 0x40, 100, 100, ERR_NO_MEMORY, 0, 0},
      {STORE_ANY | STORE_XMS_ONLY, E, X, 0x40, 10, 10, ERR_OK, BMF_XMS, 0},
      {STORE_NO_XMS, E, X, 0x40, 100, 100, ERR_OK, BMF_EMS, 1},
      {STORE_NO_XMS, 0, X, 0x40, 100, 100, ERR_OK, BMF_DISK, 0},
      {STORE_DISK_ONLY, E, X, 0x40, 100, 100, ERR_OK, BMF_DISK, 0},
      {STORE_ANY | STORE_DISK_ONLY, E, X, 0x40, 10, 10, ERR_OK, BMF_DISK, 0},
      {STORE_NO_DISK, 0, 0, 0x40, 100, 100, ERR_NO_MEMORY, 0, 0},
      {STORE_NO_DISK, 0, X, 0x40, 100, 100, ERR_OK, BMF_XMS, 0},
      {STORE_ANY | STORE_NO_DISK, 0, 0, 0x40, 300, 300, ERR_NO_MEMORY, 0, 0},
      {STORE_EXTENDED, 16, 0, 0x40, 200, 200, ERR_OK, BMF_DISK, 0},  // too little EMS
      {0, E, X, 0x40, 10, 10, ERR_NO_MEMORY, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "prefs " << std::hex << c.prefs << std::dec << " ems " << c.ems_kb << " xms "
                                    << c.xms_kb << " v" << std::hex << int{c.ems_version} << std::dec << " " << c.width
                                    << "x" << c.height);
    // Each case restarts the machine before setting sizes and version, so no pages or settings
    // carry over from the case before.
    platform::machine_start();
    ems_xms_reset();
    platform::ems_manager_set_size_kb(c.ems_kb);
    platform::ems_manager_set_version(c.ems_version);
    platform::xms_manager_set_size_kb(c.xms_kb);
    // Taken before the allocation, these counts show both what the image uses and whether freeing
    // gives it all back.
    uint32_t free_pages = platform::ems_manager_free_pages();
    uint32_t free_kb = platform::xms_manager_free_kb();
    BitMap bm;
    bitmap_init(bm, c.width, c.height, 8);
    ASSERT_EQ(bitmap_allocate(bm, c.prefs), c.result);
    EXPECT_EQ(bm.Flags & (BMF_CONVENTIONAL | BMF_EMS | BMF_XMS | BMF_DISK), c.kind);
    EXPECT_EQ(bool(bm.Flags & BMF_ALLOCATED), c.result == ERR_OK);
    if (c.kind == BMF_EMS) { EXPECT_EQ(free_pages - platform::ems_manager_free_pages(), c.ems_pages); }
    // XMS is handed out in whole kilobytes, rounded up: 10000 bytes take 10.
    if (c.kind == BMF_XMS) { EXPECT_EQ(free_kb - platform::xms_manager_free_kb(), (bm.Size + 1023) / 1024); }
    if (c.result != ERR_OK) { EXPECT_TRUE(temp_files().empty()); }
    // Called for refused allocations as well, so freeing a record without storage must be
    // harmless.
    bitmap_free(bm);
    EXPECT_EQ(platform::ems_manager_free_pages(), free_pages);
    EXPECT_EQ(platform::xms_manager_free_kb(), free_kb);
  }
}

TEST_F(Storage, EveryFailedAllocationLeavesNothingBehind) {
  // Fail each far-heap request in turn: a later kind takes over, or the
  // allocation fails, and freeing returns every block.
  for (StorePrefs prefs : {STORE_ANY, STORE_EXTENDED, STORE_NO_EMS, STORE_DISK_ONLY, STORE_NO_DISK}) {
    for (uint64_t nth = 1; nth <= 4; ++nth) {
      SCOPED_TRACE(testing::Message() << "prefs " << prefs << " failing request " << nth);
      // Counted before the record exists, so every block that allocation takes, even on a path it
      // gave up, must be back after the free.
      size_t live = platform::heap_live_count();
      BitMap bm;
      bitmap_init(bm, 200, 100, 8);
      // Armed just before the allocation and disarmed right after it, so that only requests made
      // inside bitmap_allocate can fail.
      platform::heap_fail_nth(nth);
      int rc = bitmap_allocate(bm, prefs);
      platform::heap_reset();
      EXPECT_TRUE(rc == ERR_OK || rc == ERR_NO_MEMORY);
      if (rc == ERR_OK) {
        // When another kind took over, one row goes through it to show that the storage works and
        // is not merely flagged as allocated.
        std::vector<uint8_t> row = row_pattern(7, bm.BytesPerLine, 1), back(bm.BytesPerLine);
        EXPECT_EQ(bitmap_put_row(bm, row.data(), 7, bm.BytesPerLine), bm.BytesPerLine);
        EXPECT_EQ(bitmap_get_row(bm, back.data(), 7, bm.BytesPerLine), bm.BytesPerLine);
        EXPECT_EQ(back, row);
      } else {
        EXPECT_EQ(bm.Flags & 0x3F, 0);
      }
      bitmap_free(bm);
      EXPECT_EQ(platform::heap_live_count(), live);
      EXPECT_TRUE(temp_files().empty());
    }
  }
  // Clearing EMS or XMS storage needs one row of memory.
  BitMap bm;
  bitmap_init(bm, 200, 100, 8);
  ASSERT_EQ(bitmap_allocate(bm, STORE_EXTENDED), ERR_OK);
  platform::heap_fail_nth(1);
  EXPECT_EQ(bitmap_clear(bm), ERR_NO_MEMORY);
  platform::heap_reset();
  bitmap_free(bm);
}

TEST_F(Storage, TemporaryFileThatCannotTakeItsLengthIsDeleted) {
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Files may now grow to 4096 bytes while the image needs 100000. The hard limit is kept, so that
  // the old soft limit can be set again.
  struct rlimit small = {4096, old.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // By default this signal ends the process; ignored, the write past the limit fails with an error
  // that the storage code can handle.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);  // set after the last check that could end the test
  BitMap bm;
  bitmap_init(bm, 1000, 100, 8);
  int rc = bitmap_allocate(bm, STORE_DISK_ONLY);
  int rc_no_cache = ERR_OK;
  {
    BitMap other;
    bitmap_init(other, 1000, 100, 8);
    // Repeats the attempt without a cache, since giving the file its length must also fail cleanly
    // there.
    platform::heap_fail_nth(1);
    rc_no_cache = bitmap_allocate(other, STORE_DISK_ONLY);
    platform::heap_reset();
    bitmap_free(other);
  }
  // Limit and handler are restored before any result is checked, so a failed check cannot leave
  // the limit on later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(rc, ERR_NO_MEMORY);
  EXPECT_EQ(rc_no_cache, ERR_NO_MEMORY);
  EXPECT_EQ(bm.Flags & 0x3F, 0);
  EXPECT_EQ(bm.Handle, 0);
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(Storage, FailedWriteBackIsReportedAndLosesNoRow) {
  BitMap bm;
  bitmap_init(bm, 1000, 100, 8);
  ASSERT_EQ(bitmap_allocate(bm, STORE_DISK_ONLY), ERR_OK);
  std::vector<uint8_t> row0 = row_pattern(0, 1000, 9), row31 = row_pattern(31, 1000, 9);
  std::vector<uint8_t> row80 = row_pattern(80, 1000, 9), back(1000);
  // Rows 0 and 31 both lie within the first 32768 bytes, so they wait in the cache when the disk
  // fills up.
  ASSERT_EQ(bitmap_put_row(bm, row0.data(), 0, 1000), 1000);
  ASSERT_EQ(bitmap_put_row(bm, row31.data(), 31, 1000), 1000);

  // Keeps the real file open under a second descriptor, because dup2 below closes the one in the
  // record.
  int saved = dup(bm.Handle);
  int full = open("/dev/full", O_RDWR);
  ASSERT_GE(full, 0);
  // The handle number stays the same but now leads to a device that refuses every write for lack
  // of space.
  ASSERT_GE(dup2(full, bm.Handle), 0);                               // the disk is full from now on
  EXPECT_EQ(bitmap_put_row(bm, row80.data(), 80, 1000), ERR_WRITE);  // miss: the window cannot go
  EXPECT_EQ(bitmap_put_row(bm, row31.data(), 32, 1000), ERR_WRITE);  // straddle: nor step on
  ASSERT_GE(dup2(saved, bm.Handle), 0);                              // space again
  close(saved);
  close(full);

  // The same write now succeeds, and moving the window first writes out rows 0 and 31, which the
  // failed attempts must have kept.
  ASSERT_EQ(bitmap_put_row(bm, row80.data(), 80, 1000), 1000);
  // Row 32 is not compared, because its write was refused.
  for (auto [r, want] : {std::pair{0, &row0}, std::pair{31, &row31}, std::pair{80, &row80}}) {
    ASSERT_EQ(bitmap_get_row(bm, back.data(), r, 1000), 1000);
    EXPECT_EQ(back, *want) << r;
  }
  bitmap_free(bm);
}

TEST_F(Storage, FileBackedImagesAreReadOnlyAndFreedOnce) {
  std::vector<uint8_t> original = write_source(source_path(), 10, 30, 4);
  BitMap bm;
  ASSERT_EQ(open_file_backed(bm, source_path(), 10, 10, 24, 30), ERR_OK);
  auto* state = static_cast<TestReaderState*>(bm.ProcData);
  // Filled with 0x77, so a read that reported success without storing anything would not match.
  std::vector<uint8_t> row(32, 0x77);
  EXPECT_EQ(bitmap_put_row(bm, row.data(), 2, 32), ERR_UNSUITABLE);
  EXPECT_EQ(bitmap_clear(bm), ERR_UNSUITABLE);
  ASSERT_EQ(bitmap_get_row(bm, row.data(), 3, 32), 32);
  EXPECT_EQ(row, expected_row(3, 32, 30, 4));
  // Row 3 starts at 3 * 30 = 90 in the source file; the padded row size of 32 would give 96.
  EXPECT_EQ(bm.RowOffset, 90u);  // the source file's row step
  // There is no memory address for a pixel whose rows live in a file, so callers must handle
  // nullptr.
  EXPECT_EQ(bitmap_pixel_address(bm, 0, 0), nullptr);

  int closes_before = test_reader_closes;
  bitmap_free(bm);
  EXPECT_EQ(test_reader_closes, closes_before + 1);
  (void)state;  // freed by bitmap_free
  EXPECT_EQ(bm.Cache, nullptr);
  EXPECT_EQ(bm.ProcData, nullptr);
  EXPECT_EQ(bm.Handle, 0);
  EXPECT_EQ(bm.Flags & (BMF_FILE_BACKED | BMF_DISK | BMF_DIRECT), 0);
  // A freed record refuses reads with an error code and does not touch the old handle.
  EXPECT_EQ(bitmap_get_row(bm, row.data(), 3, 32), ERR_NO_MEMORY);
  // The second free must not reach the close callback again, as the handle number could by then
  // belong to another file.
  bitmap_free(bm);
  EXPECT_EQ(test_reader_closes, closes_before + 1);

  // Reads the whole source back, header included, to show that the refused write and clear left it
  // unchanged.
  std::vector<uint8_t> now(original.size());
  int fd = open(source_path().c_str(), O_RDONLY);
  ASSERT_EQ(read(fd, now.data(), now.size()), static_cast<ssize_t>(now.size()));
  close(fd);
  EXPECT_EQ(now, original);
  unlink(source_path().c_str());
}

TEST_F(Storage, FileBackedRefusals) {
  BitMap korv;
  bitmap_init(korv, 10, 10, 24);
  korv.Format = FMT_KORV;
  // An extra flag is set so that a refusal which reset the flags would be noticed.
  korv.Flags |= BMF_GREY;
  uint16_t flags = korv.Flags;
  // Even with STORE_ANY added, the refusal does not fall back to another storage kind.
  EXPECT_EQ(bitmap_allocate(korv, STORE_FILE_BACKED | STORE_ANY), ERR_UNSUITABLE);
  EXPECT_EQ(korv.Flags, flags);

  BitMap tga;
  bitmap_init(tga, 10, 10, 24);
  tga.Format = FMT_TGA;
  platform::heap_fail_nth(1);
  // File-backed storage cannot do without its cache, unlike a temporary file, so one failed
  // request ends the allocation.
  EXPECT_EQ(bitmap_allocate(tga, STORE_FILE_BACKED), ERR_NO_MEMORY);
  platform::heap_reset();
  EXPECT_EQ(tga.Flags & 0x3F, 0);
}

TEST_F(Storage, EmsAndXmsRowFailuresAreNegativeCodes) {
  for (StorePrefs prefs : {STORE_EXTENDED, STORE_NO_EMS}) {
    SCOPED_TRACE(prefs);
    BitMap bm;
    bitmap_init(bm, 8, 4, 8);
    ASSERT_EQ(bitmap_allocate(bm, prefs), ERR_OK);
    // An odd piece inside a row leaves its neighbours alone.
    std::vector<uint8_t> fill(8, 0xAA), piece(3, 0x11), back(8);
    ASSERT_EQ(bitmap_put_row(bm, fill.data(), 1, 8), 8);
    // XMS moves only even lengths, so three bytes from column 3 cannot go as one plain move, and
    // the bytes on both sides must come through unchanged.
    ASSERT_EQ(bitmap_put_row_at(bm, piece.data(), 1, 3, 3), 3);
    ASSERT_EQ(bitmap_get_row(bm, back.data(), 1, 8), 8);
    EXPECT_EQ(back, (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0x11, 0x11, 0x11, 0xAA, 0xAA}));
    // The memory goes away behind the record's back.
    uint16_t handle = static_cast<uint16_t>(bm.Handle);
    // With both managers present, STORE_EXTENDED gives EMS and STORE_NO_EMS gives XMS, so the
    // preference tells which manager owns the handle.
    if (prefs == STORE_EXTENDED) {
      ASSERT_EQ(storage_ems_free(handle), 0);
    } else {
      ASSERT_EQ(storage_xms_free(handle), 0);
    }
    EXPECT_EQ(bitmap_get_row(bm, back.data(), 2, 8), ERR_READ);
    EXPECT_EQ(bitmap_put_row(bm, back.data(), 2, 8), ERR_WRITE);
    EXPECT_EQ(bitmap_clear(bm), ERR_WRITE);
    // The manager no longer knows this handle, yet the free must still bring the record to its end
    // without trouble.
    bitmap_free(bm);
  }
}

TEST_F(Storage, EmptyWriteLeavesAnUncachedFileWhole) {
  BitMap bm;
  bitmap_init(bm, 100, 50, 8);
  platform::heap_fail_nth(1);  // no cache: rows go straight to the file
  ASSERT_EQ(bitmap_allocate(bm, STORE_DISK_ONLY), ERR_OK);
  platform::heap_reset();
  ASSERT_EQ(bm.Cache, nullptr);
  // Clearing a temporary file works through the cache, so without one it returns its own code.
  EXPECT_EQ(bitmap_clear(bm), ERR_NO_CACHE);
  uint8_t byte = 1;
  // In DOS a write of zero bytes cuts the file at the current position. Passed on, this one would
  // shorten the file from 5000 bytes to 3 * 100 + 100 = 400, so the empty piece must return before
  // any write.
  EXPECT_EQ(bitmap_put_row_at(bm, &byte, 3, 100, 1), 0);  // column = Width: nothing to move
  struct stat st;
  ASSERT_EQ(fstat(bm.Handle, &st), 0);
  EXPECT_EQ(static_cast<uint32_t>(st.st_size), bm.Size);
  bitmap_free(bm);
}
