// Every writer of a file the caller names, failed in each way a write can
// fail, with the target absent and present: afterwards the target is absent or
// byte for byte what it was, and the directory holds no new file. Runs that
// succeed write exactly the bytes of a run that nothing disturbed.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_format.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "formats/bmp/bmp_writer.h"
#include "formats/file_conversion.h"
#include "formats/gif/gif_lzw.h"
#include "formats/gif/gif_writer.h"
#include "formats/pcx/pcx_writer.h"
#include "formats/tga/tga_writer.h"
#include "formats/tiff/tiff_writer.h"
#include "platform/memory/heap.h"
#include "tests/core/machine_fixture.h"
#include "tests/support/failure_causes.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using failures::Cause;
using failures::Files;

constexpr int kWidth = 320, kHeight = 240;
constexpr const char* kTarget = "OUT.IMG";
// Stands at the target in the runs where the file already exists; a failed write must leave these
// bytes as they are.
const Files kEarlierPicture = failures::earlier_picture(kTarget);

struct Images {
  BitMap deep;                // 24 bits, B, G, R
  BitMap indexed;             // 8 bits with a palette
  std::vector<uint8_t> rows;  // kHeight rows of B, G, R, unpadded
  std::string tga_source;     // the deep image as a TGA file, for conversion
};

// Streams the rows through a row writer, committing only when every row went.
template <typename WriteRows, typename Close>
ErrorCode stream(int handle, const Images& im, size_t row_bytes, WriteRows write_rows, Close close) {
  // A failed open returns its error code in place of a handle, as a value of 0 or less, so there
  // is nothing to commit or close.
  if (handle <= 0) return static_cast<ErrorCode>(handle);
  std::vector<uint8_t> row(row_bytes, 0);
  ErrorCode result = ERR_OK;
  for (int y = 0; y < kHeight && result == ERR_OK; ++y) {
    // Only the pixel bytes are replaced; if row_bytes is larger, the rest of the row stays 0 as
    // padding.
    std::copy_n(im.rows.begin() + y * kWidth * 3, kWidth * 3, row.begin());
    result = write_rows(handle, row.data(), 1);
  }
  // The outcome of the rows is handed over before the close, after a failed row as well, and the
  // code that comes back is what the caller sees.
  result = file_commit_result(handle, result);
  close(handle);
  return result;
}

struct Writer {
  // Also the name of this writer's undisturbed output in sources_ and thus its key in clean_, so
  // names must be unique and usable as file names.
  const char* name;
  // A plain function pointer: the lambdas in the table can capture nothing and get their pictures
  // through im.
  ErrorCode (*write)(const char* path, Images& im);
};

const Writer kWriters[] = {
    {"TGA", [](const char* p, Images& im) { return tga_save(p, im.deep, 24); }},
    {"GIF", [](const char* p, Images& im) { return gif_save(p, im.indexed, 8); }},
    {"BMP", [](const char* p, Images& im) { return bmp_save(p, im.deep, 24, BMP_KIND_WINDOWS); }},
    {"PCX", [](const char* p, Images& im) { return pcx_save(p, im.indexed, 8); }},
    {"TIFF", [](const char* p, Images& im) { return tif_save(p, im.deep, 24); }},
    {"BMP rows",
     [](const char* p, Images& im) {
       // BMP rows are padded to a multiple of 4 bytes. Here 320 * 3 = 960 already is one, so (960
       // + 3) & ~3 stays 960.
       return stream(bmp_writer_open(p, kWidth, kHeight, BMP_KIND_WINDOWS), im, (kWidth * 3 + 3) & ~3,
                     bmp_writer_write_rows, bmp_writer_close);
     }},
    {"PCX rows",
     [](const char* p, Images& im) {
       return stream(pcx_writer24_open(p, kWidth, kHeight, 24, nullptr), im, kWidth * 3, pcx_writer24_write_rows,
                     pcx_writer24_close);
     }},
    {"TIFF rows",
     [](const char* p, Images& im) {
       // The TIFF row writer takes the depth as a fourth argument, so a lambda adds the 24 to the
       // three that stream passes.
       return stream(
           tif_writer_open(p, kWidth, kHeight, 24, nullptr, 1), im, kWidth * 3,
           [](int h, const uint8_t* rows, int n) { return tif_writer_write_rows(h, rows, n, 24); }, tif_writer_close);
     }},
    {"conversion",
     [](const char* p, Images& im) { return convert_file(im.tga_source.c_str(), FMT_TGA, p, FMT_BMP, 0, 0, 24); }},
};

class FailedWrites : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    im_.rows = failures::noise(size_t{kWidth} * kHeight * 3, 7);
    bitmap_init(im_.deep, kWidth, kHeight, 24);
    // The rows hold blue first, so the bitmap must say the same for its colours to match what the
    // row writers send.
    im_.deep.ColorOrder = COLOR_ORDER_BGR;
    bitmap_init(im_.indexed, kWidth, kHeight, 8);
    ASSERT_EQ(bitmap_allocate(im_.deep, STORE_ANY), ERR_OK);
    ASSERT_EQ(bitmap_allocate(im_.indexed, STORE_ANY), ERR_OK);
    const std::vector<uint8_t> indices = failures::noise(size_t{kWidth} * kHeight, 11),
                               palette = failures::noise(768, 13);
    std::copy(palette.begin(), palette.end(), im_.indexed.Palette.begin());
    for (int y = 0; y < kHeight; ++y) {
      ASSERT_GT(bitmap_put_row(im_.deep, &im_.rows[size_t{3} * kWidth * y], y, im_.deep.BytesPerLine), 0);
      ASSERT_GT(bitmap_put_row(im_.indexed, &indices[size_t{kWidth} * y], y, im_.indexed.BytesPerLine), 0);
    }
    im_.tga_source = sources_.file("in.tga");
    // Must be written before the loop below, because the conversion entry reads this file.
    ASSERT_EQ(tga_save(im_.tga_source.c_str(), im_.deep, 24), ERR_OK);
    // Runs every writer once undisturbed. A writer that fails here would make the later
    // comparisons meaningless, so setup stops.
    for (const Writer& w : kWriters) ASSERT_EQ(w.write(sources_.file(w.name).c_str(), im_), ERR_OK) << w.name;
    // The snapshot also holds in.tga, which is harmless as lookups go by writer name.
    clean_ = failures::snapshot(sources_.path());
  }
  void TearDown() override {
    bitmap_free(im_.deep);
    bitmap_free(im_.indexed);
    file_io_reset();
    gif_lzw_reset();
    MachineTest::TearDown();
  }

  ScratchDir sources_;
  failures::RunDirs runs_;
  Images im_;
  Files clean_;  // by writer name
};

// Each of the first allocations of a write fails in turn.
TEST_F(FailedWrites, AFailedAllocationCostsNoFile) {
  // Counts failed runs. If it stayed 0, no injected failure would have reached a writer and the
  // test would have shown nothing.
  int failed = 0;
  for (const Writer& w : kWriters)
    for (const Files& before : {Files{}, kEarlierPicture}) {
      // n picks the allocation that fails. A write that makes fewer than n succeeds, and its file
      // must then equal the clean one.
      for (uint64_t n = 1; n <= 40; ++n) {
        const fs::path dir = runs_.fresh();
        failures::place(dir, before);
        platform::heap_fail_nth(n);
        const int result = w.write((dir / kTarget).c_str(), im_);
        // Disarmed straight after the write, so that a failure not yet used up cannot strike later
        // code.
        platform::heap_fail_nth(0);
        failed += result != ERR_OK;
        EXPECT_EQ(failures::nothing_lost(before, failures::snapshot(dir), result == ERR_OK, kTarget, clean_[w.name]),
                  "")
            << w.name << ", allocation " << n << " failing, result " << result << ", target "
            << (before.empty() ? "absent" : "present");
      }
    }
  EXPECT_GT(failed, 0);
}

TEST_F(FailedWrites, AFullDiskAFileSizeLimitOrCtrlCCostsNoFile) {
  for (Cause cause : {Cause::kDiskFull, Cause::kFileSizeLimit, Cause::kInterrupt})
    for (const Writer& w : kWriters)
      for (const Files& before : {Files{}, kEarlierPicture}) {
        const fs::path dir = runs_.fresh();
        const std::string path = (dir / kTarget).string();
        // The write runs in a child, since SIGINT ends the process it hits; the child's result or
        // signal and the directory's files come back in end.
        const failures::ChildEnd end =
            failures::run_under(cause, dir, before, [&] { return w.write(path.c_str(), im_); });
        const std::string where = std::string(w.name) + ", " + failures::cause_name(cause) + ", target " +
                                  (before.empty() ? "absent" : "present");
        // A cause that could not be arranged counts as a test failure, not a pass, and the
        // remaining combinations still run.
        if (!end.set_up) {
          ADD_FAILURE() << "could not arrange " << where;
          continue;
        }
        // An interrupted child dies by the signal and gives no result to check, while the other
        // causes must be reported as ERR_WRITE.
        if (cause == Cause::kInterrupt) EXPECT_EQ(end.signal, SIGINT) << where;
        else EXPECT_EQ(end.result, ERR_WRITE) << where;
        // The false marks the run as failed, so the target may only be absent or unchanged and no
        // clean bytes are needed.
        EXPECT_EQ(failures::nothing_lost(before, end.after, false, kTarget, ""), "") << where;
      }
}

}  // namespace
