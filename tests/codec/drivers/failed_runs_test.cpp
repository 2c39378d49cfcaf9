// The compress and decompress front doors, failed in each way a run can fail
// (a refused or cut source, a failed allocation, a full disk, a file-size
// limit, Ctrl-C), with the target absent and present: afterwards the target
// is absent or byte for byte what it was, and the directory holds no new file.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "codec/containers/output_format.h"
#include "codec/drivers/compress_doors.h"
#include "codec/drivers/decompress_doors.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "platform/memory/heap.h"
#include "tests/codec/codec_fixture.h"
#include "tests/support/failure_causes.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using failures::Cause;
using failures::Files;

constexpr const char* kTarget = "OUT.IMG";
const Files kEarlierPicture = failures::earlier_picture(kTarget);

struct Door {
  const char* name;
  const char* source;  // extension of the door's sources
  ErrorCode (*run)(const char* source, const char* target);
};

const Door kDoors[] = {
    {"TGA24", "jpg", [](const char* s, const char* t) { return decompress_to_tga(s, t, OUTPUT_TGA24); }},
    {"TGA8", "jpg", [](const char* s, const char* t) { return decompress_to_tga(s, t, OUTPUT_TGA8); }},
    {"BMP24", "jpg", [](const char* s, const char* t) { return decompress_to_bmp(s, t, OUTPUT_BMP24); }},
    {"TIF24", "jpg", [](const char* s, const char* t) { return decompress_to_tif(s, t, OUTPUT_TIF24); }},
    {"GIF", "jpg", [](const char* s, const char* t) { return decompress_to_gif(s, t, OUTPUT_GIF); }},
    {"JFIF from TGA", "tga",
     [](const char* s, const char* t) { return compress_tga_file(s, t, COMPRESS_FORMAT_JFIF, 20, 0); }},
    {"KORV from BMP", "bmp",
     [](const char* s, const char* t) { return compress_bmp_file(s, t, COMPRESS_FORMAT_KORV, 5, 1); }},
};

bool decompresses(const Door& door) { return std::string(door.source) == "jpg"; }

// Sources made once by the peers from a noise picture, which no output
// squeezes below the limits of a failed write: good, cut and (JPEG only)
// progressive, by extension; "text" is no picture at all.
class Sources {
 public:
  Sources() {
    const peers::Rgb picture{320, 240, failures::noise(320 * 240 * 3, 5)};
    ok_ = peers::write_ppm(dir_.file("noise.ppm"), picture) &&
          peers::run("cd '" + dir_.path().string() +
                     "' && cjpeg noise.ppm > good.jpg && cjpeg -progressive noise.ppm > progressive.jpg"
                     " && echo not a picture > text && /usr/bin/python3 -c \"from PIL import Image;"
                     " im = Image.open('noise.ppm'); im.save('good.tga'); im.save('good.bmp')\""
                     " && for e in jpg tga bmp; do head -c 40000 good.$e > cut.$e; done");
  }
  bool ok() const { return ok_; }
  std::string file(const std::string& stem, const Door& door) const {
    return dir_.file(stem == "text" ? stem : stem + "." + door.source);
  }

 private:
  ScratchDir dir_;
  bool ok_ = false;
};

class FailedRuns : public CodecFixture {
 protected:
  static void SetUpTestSuite() { sources_ = new Sources; }
  static void TearDownTestSuite() { delete sources_; }
  void SetUp() override {
    CodecFixture::SetUp();
    ASSERT_TRUE(sources_->ok());
  }
  void TearDown() override {
    file_io_reset();
    CodecFixture::TearDown();
  }

  // What a run that nothing disturbed writes.
  std::string clean(const Door& door) {
    const fs::path dir = runs_.fresh();
    EXPECT_EQ(door.run(sources_->file("good", door).c_str(), (dir / kTarget).c_str()), ERR_OK) << door.name;
    return failures::snapshot(dir)[kTarget];
  }

  static Sources* sources_;
  failures::RunDirs runs_;
};

Sources* FailedRuns::sources_ = nullptr;

std::string where(const Door& door, const std::string& cause, const Files& before) {
  return std::string(door.name) + ", " + cause + ", target " + (before.empty() ? "absent" : "present");
}

// A source refused at identification or by the JPEG probe, or cut in the scan.
TEST_F(FailedRuns, ARefusedOrCutSourceCostsNoFile) {
  struct Refusal {
    const char* cause;
    const char* source;
    bool jpeg_only;
    int16_t decompress_result, compress_result;
  };
  const Refusal refusals[] = {
      {"identification", "text", false, ERR_BAD_FORMAT, ERR_BAD_FORMAT},
      {"JPEG probe", "progressive", true, ERR_BAD_FORMAT, 0},
      {"cut source", "cut", false, ERR_END_OF_DATA, ERR_READ},
  };
  for (const Refusal& r : refusals)
    for (const Door& door : kDoors)
      for (const Files& before : {Files{}, kEarlierPicture}) {
        if (r.jpeg_only && !decompresses(door)) continue;
        const fs::path dir = runs_.fresh();
        failures::place(dir, before);
        const int16_t result = door.run(sources_->file(r.source, door).c_str(), (dir / kTarget).c_str());
        EXPECT_EQ(result, decompresses(door) ? r.decompress_result : r.compress_result) << where(door, r.cause, before);
        EXPECT_EQ(failures::nothing_lost(before, failures::snapshot(dir), false, kTarget, ""), "")
            << where(door, r.cause, before);
      }
}

// Each of the first allocations of a run fails in turn.
TEST_F(FailedRuns, AFailedAllocationCostsNoFile) {
  for (const Door& door : kDoors) {
    const std::string good = clean(door);
    for (const Files& before : {Files{}, kEarlierPicture})
      for (uint64_t n = 1; n <= 48; ++n) {
        const fs::path dir = runs_.fresh();
        failures::place(dir, before);
        platform::heap_fail_nth(n);
        const int16_t result = door.run(sources_->file("good", door).c_str(), (dir / kTarget).c_str());
        platform::heap_fail_nth(0);
        EXPECT_EQ(failures::nothing_lost(before, failures::snapshot(dir), result == ERR_OK, kTarget, good), "")
            << where(door, "allocation " + std::to_string(n), before) << ", result " << result;
      }
  }
}

TEST_F(FailedRuns, AFullDiskAFileSizeLimitOrCtrlCCostsNoFile) {
  for (Cause cause : {Cause::kDiskFull, Cause::kFileSizeLimit, Cause::kInterrupt})
    for (const Door& door : kDoors)
      for (const Files& before : {Files{}, kEarlierPicture}) {
        const fs::path dir = runs_.fresh();
        const std::string source = sources_->file("good", door), target = (dir / kTarget).string();
        const failures::ChildEnd end =
            failures::run_under(cause, dir, before, [&] { return door.run(source.c_str(), target.c_str()); });
        const std::string at = where(door, failures::cause_name(cause), before);
        ASSERT_TRUE(end.set_up) << at;
        if (cause == Cause::kInterrupt) EXPECT_EQ(end.signal, SIGINT) << at;
        else EXPECT_EQ(end.result, ERR_WRITE) << at;
        EXPECT_EQ(failures::nothing_lost(before, end.after, false, kTarget, ""), "") << at;
      }
}

}  // namespace
