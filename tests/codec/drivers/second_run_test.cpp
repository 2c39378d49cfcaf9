// A run after a failed one is a first run: every front door of the codec
// (compress, decompress to a file or a BitMap, to the VGA screen and the
// TARGA board, the board's compressor, the control layer), run first in a
// clean process, gives the same bytes and result when it runs again after
// any run of any door that failed (a refused or cut source, a failed
// allocation, Esc, a write over a file-size limit) or that left unusual
// settings behind (4x1 or 2x2 sampling, tiles, restart intervals, grey,
// half height, OS/2 headers, top line first). Nothing resets the codec
// between the two runs: each run must start clean by itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/compress_doors.h"
#include "codec/drivers/decompress_doors.h"
#include "codec/drivers/screen_doors.h"
#include "codec/drivers/targa_screen_compress.h"
#include "core/ems_xms.h"
#include "core/file_io.h"
#include "core/storage.h"
#include "display/console/text_console.h"
#include "display/targa/targa_driver.h"
#include "display/view/svga_mode.h"
#include "platform/memory/heap.h"
#include "platform/screen/keyboard.h"
#include "platform/targa/targa_board.h"
#include "platform/video/vga.h"
#include "tests/codec/codec_run.h"
#include "tests/display/adapter_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/indexed_records.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A SpeedStar: hi-colour at 640 x 480 (R, G, B) and 800 x 600 (5-5-5), 256
// colours at the other sizes; the 32-bit board's window at D000h stays
// visible in graphics modes.
const Board kMachine{"paradise", "", "", "speedstar"};
// start_clean puts this in IMGPC_TARGA before it resets the driver and opens the board, so every
// run in the suite meets the same board.
constexpr const char* kBoard = "32,220,D000";
// The size of most sources and of the BitMap and control-layer pictures. Cut into 32 x 16 tiles it
// gives 2 across and 3 down, six whole tiles with no partial ones.
constexpr int kWidth = 64, kHeight = 48;
// Below every output the doors make of the pictures here.
constexpr rlim_t kWriteLimitBytes = 200;

// What a run leaves: its result and what it made (a file, a BitMap, the
// screen or the board), as bytes.
struct Outcome {
  // ERR_OK on success, whichever layer ran; control_result brings the control layer's codes to the
  // same form.
  int rc = 0;
  std::string bytes;
};

// Returns an empty string when the outcomes are equal, so the test can print the reason by
// comparing with "". The result is told before the size and the size before the content: 880 bytes
// after a first run of 900 reads "880 bytes instead of 900".
std::string difference(const Outcome& first, const Outcome& second) {
  if (first.rc == second.rc && first.bytes == second.bytes) return "";
  if (first.rc != second.rc) return "result " + std::to_string(second.rc) + " instead of " + std::to_string(first.rc);
  if (first.bytes.size() != second.bytes.size())
    return std::to_string(second.bytes.size()) + " bytes instead of " + std::to_string(first.bytes.size());
  // The sizes are known to be equal here. This form of std::mismatch takes no end for the second
  // range and would read past it if that range were shorter.
  const auto at = std::mismatch(first.bytes.begin(), first.bytes.end(), second.bytes.begin()).first;
  return "bytes differ from offset " + std::to_string(at - first.bytes.begin());
}

// Appends raw memory, so zero bytes are kept and the length comes from size alone.
void append(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
// Appends the value's own bytes in the machine's order, which is enough because outcomes are
// compared only within one process. Pass plain numbers or enums, since the bytes of a string
// object would hold pointers instead of its text.
template <typename T>
void append(std::string& out, const T& value) {
  append(out, &value, sizeof value);
}

// The sources, made once by the peers and by our own compressor, and the
// one directory every run writes its target into.
class Files {
 public:
  // The chain stops at the first step that fails, and its order matters: the PPM files feed cjpeg,
  // the converter and Python, and the TGA files Python saves feed our own compressor. A missing
  // tool leaves ok_ false, which SetUp turns into a failed test.
  Files() {
    const std::string d = dir_.path().string();
    fs::create_directory(dir_.path() / "out");
    ok_ = peers::write_ppm(file("pic.ppm"), peers::test_picture(kWidth, kHeight)) &&
          peers::write_ppm(file("wide.ppm"), peers::test_picture(640, 96)) &&
          peers::run("cd '" + d +
                     "' && cjpeg -quality 85 pic.ppm > pic.jpg && cjpeg -grayscale pic.ppm > grey.jpg"
                     " && cjpeg -sample 2x2 -restart 1 pic.ppm > restart.jpg && cjpeg wide.ppm > wide.jpg && " +
                     peers::kConvert + " pic.ppm BMP2:os2.bmp && echo not a picture > text") &&
          peers::python("import os\nfrom PIL import Image\nos.chdir('" + d +
                        "')\nim = Image.open('pic.ppm')\nim.save('pic.tga', orientation=-1)\n"
                        "im.save('top.tga', orientation=1)\nim.convert('L').save('grey.tga')\n"
                        "im.convert('RGBA').save('rgba.tga')\n"
                        "im.save('pic.pcx')\nim.save('pic.bmp')\nim.save('pic.tif')\n"
                        "im.convert('P', palette=Image.ADAPTIVE).save('pic.gif')\n") &&
          ours("pic.tga", "palette.cmp", COMPRESS_FORMAT_KORV, 20, 1) &&
          ours("pic.tga", "half.cmp", COMPRESS_FORMAT_KORV, 150, 0) &&
          ours("grey.tga", "grey.cmp", COMPRESS_FORMAT_KORV, 20, 0) &&
          ours("top.tga", "top.cmp", COMPRESS_FORMAT_KORV, 60, 0) &&
          ours("pic.tga", "pic.jtf", COMPRESS_FORMAT_JTIF, 30, 0) && tiled_jtif();
    // Each cut source is the first half of a whole one, stored as "cut-" plus its name. The names
    // used in earlier_runs must have their whole file in this list.
    for (const char* name :
         {"pic.jpg", "grey.jpg", "restart.jpg", "wide.jpg", "pic.tga", "palette.cmp", "half.cmp", "tiles.jtf"}) {
      const std::string whole = file_bytes<std::string>(file(name));
      // A whole file of more than 100 bytes leaves at least 50 in its cut copy, so a cut source is
      // never empty.
      ok_ = ok_ && whole.size() > 100;
      dir_.write(std::string("cut-") + name, whole.substr(0, whole.size() / 2));
    }
  }
  bool ok() const { return ok_; }
  std::string file(const std::string& name) const { return dir_.file(name); }
  // The target has a directory to itself, so clear_target can empty it without touching the
  // sources.
  std::string target() const { return dir_.file("out/OUT.IMG"); }
  // The target directory as a run finds it: empty.
  void clear_target() const {
    // Everything in the directory goes, not only OUT.IMG, so a file left under another name cannot
    // reach the next run either.
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path() / "out")) fs::remove_all(e.path());
  }
  // The marker keeps a run that left no file apart from one that left an empty file.
  std::string target_bytes() const { return fs::exists(target()) ? file_bytes<std::string>(target()) : "<none>"; }

 private:
  // Runs the codec under test, so building the sources changes its state; SetUp cleans up again
  // afterwards for that reason.
  bool ours(const char* from, const char* to, int16_t format, int16_t qfactor, int16_t palette) const {
    return compress_tga_file(file(from).c_str(), file(to).c_str(), format, qfactor, palette) == ERR_OK;
  }
  // A JTIF file of 32 x 16 tiles, each a scan of its own.
  bool tiled_jtif() const {
    // Goes through the control layer because the compress doors take no tile size. The result
    // serves both as a source and, through its cut copy, as a damaged one.
    Pixels img = synthetic(kWidth, kHeight, 3);
    RunOptions o;
    o.container = CODEC_CONTAINER_JTIF;
    o.tile_width = 32;
    o.tile_height = 16;
    std::vector<uint8_t> bytes;
    if (compress_pixels(img, o, &bytes) != 0) return false;
    dir_.write("tiles.jtf", std::string(bytes.begin(), bytes.end()));
    return true;
  }

  ScratchDir dir_;
  bool ok_ = false;
};

// Made by the first SetUp and shared by all the suite's tests, since the sources need outside
// tools to build. The doors' functions read this pointer only when they run, so the door table can
// be built while it is still null.
Files* files = nullptr;

// One repeatable call of a front door. The name is also the key by which earlier_runs finds the
// door, so renaming an entry means changing it there as well.
struct Door {
  std::string name;
  std::string source;  // a name in Files, or empty
  // The source is passed in rather than fixed, so that an earlier run can send a refused or cut
  // file through the same door.
  std::function<Outcome(const std::string& source)> run;
};

using FileDoor = std::function<ErrorCode(const char* source, const char* target)>;

// Wraps a door that writes a file. The target is cleared before the door runs, so the bytes come
// from this run alone, and a failed run's partial file is part of its outcome.
Door to_file(const std::string& name, const std::string& source, FileDoor door) {
  return {name, source, [door](const std::string& s) {
            files->clear_target();
            const int rc = door(files->file(s).c_str(), files->target().c_str());
            return Outcome{rc, files->target_bytes()};
          }};
}

// Fixes the output kind, leaving the source and target form that to_file expects. Door pointer and
// kind are captured by value because the function outlives this call.
FileDoor decompress(ErrorCode (*door)(const char*, const char*, int16_t), int16_t kind) {
  return [door, kind](const char* s, const char* t) { return door(s, t, kind); };
}
// Does the same for the compress doors, fixing format, Qfactor and palette choice. Palette is 0
// unless the table asks for it.
FileDoor compress(ErrorCode (*door)(const char*, const char*, int16_t, int16_t, int16_t), int16_t format,
                  int16_t qfactor, int16_t palette = 0) {
  return [=](const char* s, const char* t) { return door(s, t, format, qfactor, palette); };
}

// The record: geometry, order, palette and every row.
std::string record_bytes(BitMap& bm) {
  std::string out;
  for (int16_t v : {bm.Width, bm.Height, bm.BitsPerPixel, bm.Colors, bm.XPosition, bm.YPosition}) append(out, v);
  // Of the flags only these two are compared; a difference in the other bits does not count as a
  // difference between runs.
  append(out, static_cast<uint16_t>(bm.Flags & (BMF_GREY | BMF_OPTIMIZED)));
  append(out, bm.Origin);
  append(out, bm.ColorOrder);
  append(out, bm.Palette.data(), bm.Palette.size());
  // One buffer serves all rows, so it still holds the previous row when a read comes up short.
  std::string row(bm.BytesPerLine, '\0');
  for (int y = 0; y < bm.Height; ++y) {
    const int got = bitmap_get_row(bm, row.data(), y, bm.BytesPerLine);
    // A short read is recorded by its count, for example "<row 0>", rather than by whatever the
    // buffer holds. Such a row then cannot pass for a complete one.
    out += got == bm.BytesPerLine ? row : "<row " + std::to_string(got) + ">";
  }
  return out;
}

// Wraps a decode to memory. The record is read only after ERR_OK and before it is freed; a failed
// decode leaves no bytes, so its result code alone describes it. The free is made on both paths.
Door to_bitmap(const std::string& name, const std::string& source, int16_t code) {
  return {name, source, [code](const std::string& s) {
            BitMap bm;
            const int rc = decompress_to_bitmap(files->file(s).c_str(), &bm, code);
            Outcome o{rc, rc == ERR_OK ? record_bytes(bm) : ""};
            bitmap_free(bm);
            return o;
          }};
}

// The caller's BitMap, compressed: the test picture, or a grey ramp.
Door from_bitmap(const std::string& name, bool grey, int16_t format, int16_t qfactor, int16_t palette) {
  // The source name is ignored, as the picture is built anew for every run and freed once it has
  // been compressed.
  return {name, "", [=](const std::string&) {
            BitMap bm;
            if (grey) {
              make_indexed(bm, kWidth, kHeight, 8, 256);
              // Entry i becomes the grey (i, i, i): entry 100 fills palette bytes 300 to 302 with
              // 100.
              for (int i = 0; i < 256; ++i) std::fill_n(&bm.Palette[3 * i], 3, static_cast<uint8_t>(i));
              bm.Flags |= BMF_GREY;
            } else {
              make_rgb(bm, peers::test_picture(kWidth, kHeight), COLOR_ORDER_BGR);
            }
            files->clear_target();
            const int rc = compress_bitmap(bm, files->target().c_str(), format, qfactor, palette);
            bitmap_free(bm);
            return Outcome{rc, files->target_bytes()};
          }};
}

// What the adapter shows: its mode, its DAC and its memory.
std::string screen_bytes() {
  // The mode is stored as -1 when none is set. All of the adapter's memory is taken, not just the
  // visible part, so a stray write outside the picture shows up as a difference too.
  const platform::VgaState& v = platform::vga();
  std::string out;
  append(out, v.mode == nullptr ? -1 : int{v.mode->number});
  append(out, v.dac.data(), v.dac.size());
  append(out, v.memory.data(), v.memory.size());
  return out;
}

// From text mode, as a program leaves the screen between pictures, at the
// resolution asked for.
Door to_vga(const std::string& name, const std::string& source, int16_t resolution, int16_t x, int16_t y) {
  return {name, source, [=](const std::string& s) {
            // The door run before may have left any mode on, so each run first goes to the same
            // one. The resolution is set before the decode because the mode the door picks depends
            // on it.
            console_set_video_mode(3, 0);
            vga_set_resolution(resolution);
            const int rc = decompress_to_vga(files->file(s).c_str(), x, y);
            return Outcome{rc, screen_bytes()};
          }};
}

// Onto a black board, as the target directory is empty for the file doors.
Door to_board(const std::string& name, const std::string& source, int16_t x, int16_t y) {
  return {name, source, [=](const std::string& s) {
            // The whole board memory is compared while the picture may cover only part of it.
            // Without the clearing, pixels of an earlier run around the picture would look like a
            // difference.
            std::vector<uint8_t>& memory = platform::targa_board_state().memory;
            std::memset(memory.data(), 0, memory.size());
            const int rc = decompress_to_targa(files->file(s).c_str(), x, y);
            std::string bytes;
            append(bytes, memory.data(), memory.size());
            return Outcome{rc, bytes};
          }};
}

// The board's own picture, put afresh into its memory, compressed.
Door board_compress(const std::string& name, int16_t format, int16_t qfactor) {
  return {name, "", [=](const std::string&) {
            // Built on the first call and kept, so each run compresses identical input.
            static const std::vector<uint8_t> picture = [] {
              std::vector<uint8_t> p(platform::targa_board_state().memory.size());
              // A fixed pattern that varies along and between 2048-byte stretches, cut to one
              // byte. Byte 2050 is 1 * 3 + 2 * 3 = 9; byte 2047 is 2047 * 4 = 8188, which is kept
              // as 252.
              for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i / 2048 * 3 + i % 2048 * (i % 4 + 1));
              return p;
            }();
            // The other board doors draw into this same memory, so the picture is copied back
            // before every run. The smaller of the two sizes bounds the copy.
            std::vector<uint8_t>& memory = platform::targa_board_state().memory;
            std::memcpy(memory.data(), picture.data(), std::min(memory.size(), picture.size()));
            files->clear_target();
            const int rc = compress_targa_screen(files->target().c_str(), format, qfactor);
            return Outcome{rc, files->target_bytes()};
          }};
}

// Turns the control layer's 0 into ERR_OK and passes other codes on, so the test can check every
// door against ERR_OK.
int control_result(int16_t rc) { return rc == 0 ? int{ERR_OK} : rc; }

// The options are copied into the function, which lets the table pass temporaries. The pixels are
// made afresh in each run, so a run that altered its input could not affect the next.
Door control_compress(const std::string& name, const RunOptions& o, uint16_t pixel_bytes) {
  return {name, "", [=](const std::string&) {
            Pixels img = synthetic(kWidth, kHeight, pixel_bytes);
            std::vector<uint8_t> out;
            const int rc = control_result(compress_pixels(img, o, &out));
            return Outcome{rc, std::string(out.begin(), out.end())};
          }};
}

// The decoded size goes in ahead of the pixels, so two pictures with the same bytes but different
// shapes still differ.
Door control_decompress(const std::string& name, const std::string& source, const RunOptions& o, uint16_t pixel_bytes) {
  return {name, source, [=](const std::string& s) {
            Pixels out;
            const int rc = control_result(decompress_bytes(file_bytes(files->file(s)), pixel_bytes, o, &out));
            std::string bytes;
            append(bytes, out.width);
            append(bytes, out.height);
            append(bytes, out.data.data(), out.data.size());
            return Outcome{rc, bytes};
          }};
}

// A tile height is half the width given: 32 makes tiles of 32 x 16. The default 0xFFFF is stored
// unchanged in both fields; halving it would turn the height into 0x7FFF.
RunOptions options(uint16_t container, uint16_t h, uint16_t v, uint16_t restart = 0, uint16_t tile = 0xFFFF) {
  RunOptions o;
  o.container = container;
  o.sampling_h = h;
  o.sampling_v = v;
  o.restart = restart;
  o.tile_width = tile;
  o.tile_height = tile == 0xFFFF ? tile : static_cast<uint16_t>(tile / 2);
  return o;
}

// Built once, on the first call, which comes while the tests are being registered and no sources
// exist yet. An entry's position is its test parameter and the number in its test name, so
// inserting one renumbers those after it.
const std::vector<Door>& doors() {
  static const std::vector<Door> table = {
      // Compress front doors.
      to_file("KORV from TGA, Qfactor 20, palette", "pic.tga",
              compress(compress_tga_file, COMPRESS_FORMAT_KORV, 20, 1)),
      to_file("JFIF from top-down TGA", "top.tga", compress(compress_tga_file, COMPRESS_FORMAT_JFIF, 35)),
      to_file("JFIF from grey TGA", "grey.tga", compress(compress_tga_file, COMPRESS_FORMAT_JFIF, 25)),
      to_file("KORV from 32-bit TGA", "rgba.tga", compress(compress_tga_file, COMPRESS_FORMAT_KORV, 45)),
      to_file("KORV from TGA, preset MC", "pic.tga", compress(compress_tga_file, COMPRESS_FORMAT_KORV, QFACTOR_MC)),
      to_file("KORV from PCX, Qfactor 5", "pic.pcx", compress(compress_pcx_file, COMPRESS_FORMAT_KORV, 5)),
      to_file("KORV2JFIF from BMP", "pic.bmp", compress(compress_bmp_file, COMPRESS_FORMAT_KORV2JFIF, 40)),
      to_file("KORV from OS/2 BMP, Qfactor 60", "os2.bmp", compress(compress_bmp_file, COMPRESS_FORMAT_KORV, 60)),
      to_file("KORV1JTIF from TIF", "pic.tif", compress(compress_tif_file, COMPRESS_FORMAT_KORV1JTIF, 30)),
      to_file("JTIF from TIF", "pic.tif", compress(compress_tif_file, COMPRESS_FORMAT_JTIF, 50)),
      to_file("KORV from GIF, palette", "pic.gif", compress(compress_gif_file, COMPRESS_FORMAT_KORV, 20, 1)),
      from_bitmap("KORV from a BitMap, Qfactor 150", false, COMPRESS_FORMAT_KORV, 150, 0),
      from_bitmap("JFIF from a grey BitMap", true, COMPRESS_FORMAT_JFIF, 20, 0),
      // Decompress-to-file front doors.
      to_file("TGA8 from JFIF", "pic.jpg", decompress(decompress_to_tga, OUTPUT_TGA8)),
      to_file("TGA16 from JFIF", "pic.jpg", decompress(decompress_to_tga, OUTPUT_TGA16)),
      to_file("TGA24 from palette KORV", "palette.cmp", decompress(decompress_to_tga, OUTPUT_TGA24)),
      to_file("TGA32 from JTIF", "pic.jtf", decompress(decompress_to_tga, OUTPUT_TGA32)),
      to_file("BMP4 from JFIF", "pic.jpg", decompress(decompress_to_bmp, OUTPUT_BMP4)),
      to_file("BMP8 from palette KORV", "palette.cmp", decompress(decompress_to_bmp, OUTPUT_BMP8)),
      to_file("BMP24 from JFIF", "pic.jpg", decompress(decompress_to_bmp, OUTPUT_BMP24)),
      to_file("PM4 from top-down KORV", "top.cmp", decompress(decompress_to_bmp, OUTPUT_PM4)),
      to_file("PM8 from grey JFIF", "grey.jpg", decompress(decompress_to_bmp, OUTPUT_PM8)),
      to_file("PM24 from half-height KORV", "half.cmp", decompress(decompress_to_bmp, OUTPUT_PM24)),
      to_file("TIF8 from grey KORV", "grey.cmp", decompress(decompress_to_tif, OUTPUT_TIF8)),
      to_file("TIF24 from half-height KORV", "half.cmp", decompress(decompress_to_tif, OUTPUT_TIF24)),
      to_file("PCX from tiled JTIF", "tiles.jtf", decompress(decompress_to_pcx, OUTPUT_PCX)),
      to_file("GIF from palette KORV", "palette.cmp", decompress(decompress_to_gif, OUTPUT_GIF)),
      to_bitmap("8-bit BitMap from JFIF", "pic.jpg", DECOMPRESS_DEPTH_8),
      to_bitmap("8-bit BitMap from grey KORV", "grey.cmp", DECOMPRESS_DEPTH_8),
      to_bitmap("24-bit BitMap from half-height KORV", "half.cmp", DECOMPRESS_DEPTH_24),
      // Decompress-to-screen front doors.
      to_vga("VGA 640 x 480 R, G, B from JFIF", "pic.jpg", VGA_RES_640X480, 10, 20),
      to_vga("VGA 800 x 600 5-5-5 from half-height KORV", "half.cmp", VGA_RES_800X600, 0, 0),
      to_vga("VGA 320 x 200, 256 colours, from JFIF", "pic.jpg", VGA_RES_320X200, 5, 5),
      to_vga("VGA 640 x 350 grey JFIF", "grey.jpg", VGA_RES_640X350, 30, 10),
      to_vga("VGA 640 x 350 palette KORV", "palette.cmp", VGA_RES_640X350, 0, 0),
      to_board("board from JFIF", "pic.jpg", 20, 30),
      to_board("board from top-down KORV at its origin", "top.cmp", -1, -1),
      to_board("board from wide JFIF, reduced", "wide.jpg", 0, 0),
      // The TARGA screen compressor.
      board_compress("board picture to KORV, Qfactor 30", COMPRESS_FORMAT_KORV, 30),
      // The control layer, whole runs.
      control_compress("control: JFIF, 2x2, a restart every 3 MCUs", options(CODEC_CONTAINER_JFIF, 2, 2, 3), 3),
      control_compress("control: JTIF, 32 x 16 tiles", options(CODEC_CONTAINER_JTIF, 2, 1, 0, 32), 3),
      control_compress("control: KORV, 4x1", options(CODEC_CONTAINER_KORV, 4, 1), 3),
      control_compress("control: grey JFIF", options(CODEC_CONTAINER_JFIF, 1, 1), 1),
      control_decompress("control: 2x2 JFIF with restarts to 5-5-5", "restart.jpg", options(CODEC_CONTAINER_JFIF, 2, 1),
                         2),
      control_decompress("control: tiled JTIF to 32 bits", "tiles.jtf", options(CODEC_CONTAINER_JTIF, 2, 1), 4),
  };
  return table;
}

// Finds a door by its exact name. A misspelt name in earlier_runs throws, rather than quietly
// dropping that case.
const Door& door_named(const std::string& name) {
  const auto& t = doors();
  const auto it = std::find_if(t.begin(), t.end(), [&](const Door& d) { return d.name == name; });
  if (it == t.end()) throw std::invalid_argument("no door " + name);
  return *it;
}

// What is forced on an earlier run from outside. kNone leaves it alone, so a failure must then
// come from the source.
enum class Cause { kNone, kAllocation, kEsc, kWriteLimit };

// A run of a door, with another source or under a cause; those that fail
// must fail.
struct EarlierRun {
  std::string name;
  std::string door;
  std::string source;  // empty: the door's own
  Cause cause = Cause::kNone;
  // Used only with kAllocation and 0 otherwise. It must not exceed the number of allocations the
  // door makes, or nothing fails and the test reports that the run did not fail.
  uint64_t n = 0;  // the allocation that fails
  bool fails = true;
};

// A write that passes kWriteLimitBytes fails, as a full disk makes it fail.
class WriteLimit {
 public:
  // The signal is ignored before the limit is lowered, because by default SIGXFSZ ends the
  // process. Once ignored, a write past the limit just returns an error to the caller.
  WriteLimit() : handler_(signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    limit.rlim_cur = kWriteLimitBytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undone in reverse order, so the signal is never back at its old handling while the low limit
  // still holds.
  ~WriteLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, handler_);
  }
  WriteLimit(const WriteLimit&) = delete;
  WriteLimit& operator=(const WriteLimit&) = delete;

 private:
  sighandler_t handler_;
  rlimit saved_{};
};

// Runs a door once under its cause and takes the cause away again before returning, so the run
// that follows meets normal conditions.
Outcome run_earlier(const EarlierRun& e) {
  const Door& door = door_named(e.door);
  const std::string source = e.source.empty() ? door.source : e.source;
  switch (e.cause) {
    case Cause::kNone: return door.run(source);
    case Cause::kAllocation: {
      platform::heap_fail_nth(e.n);
      Outcome o = door.run(source);
      // Disarmed even when the door never reached the nth allocation; otherwise the failure could
      // strike the next run.
      platform::heap_fail_nth(0);
      return o;
    }
    case Cause::kEsc: {
      // The abort check is switched on only for this run, and the script supplies a single Esc.
      abort_enable(1);
      platform::keyboard_set_script("\x1b");
      Outcome o = door.run(source);
      abort_enable(0);
      return o;
    }
    case Cause::kWriteLimit: {
      // Lives until the return value has been made, so the limit covers the whole run. It stops
      // writes only; reading the target back into the outcome still works.
      const WriteLimit limit;
      return door.run(source);
    }
  }
  return {};
}

// Pairs a door with a source not its own; the name serves only in failure messages.
EarlierRun refused(const std::string& door, const std::string& source) {
  return {source + " refused by " + door, door, source};
}
EarlierRun under(Cause cause, const std::string& door, uint64_t n = 0) {
  // Builds names such as "allocation 5 in TGA16 from JFIF" or "Esc in board from JFIF"; the number
  // is left out when n is 0.
  const char* why = cause == Cause::kAllocation ? "allocation " : cause == Cause::kEsc ? "Esc" : "write limit";
  return {std::string(why) + (n > 0 ? std::to_string(n) : "") + " in " + door, door, "", cause, n};
}
// The one helper that clears fails: the run must succeed, and what matters is the settings it
// leaves behind.
EarlierRun succeeded(const std::string& door) { return {door + " (succeeded)", door, "", Cause::kNone, 0, false}; }

// Every door is tried after each of these, in this order, within one test. An entry names a door
// of doors() and, if refused, a file made by Files.
const std::vector<EarlierRun>& earlier_runs() {
  static const std::vector<EarlierRun> table = {
      refused("TGA16 from JFIF", "text"),
      refused("KORV2JFIF from BMP", "text"),
      refused("VGA 320 x 200, 256 colours, from JFIF", "text"),
      refused("PM24 from half-height KORV", "cut-pic.jpg"),
      refused("TIF24 from half-height KORV", "cut-half.cmp"),
      refused("KORV from TGA, Qfactor 20, palette", "cut-pic.tga"),
      refused("8-bit BitMap from JFIF", "cut-tiles.jtf"),
      refused("GIF from palette KORV", "cut-palette.cmp"),
      refused("board from wide JFIF, reduced", "cut-wide.jpg"),
      refused("VGA 640 x 350 grey JFIF", "cut-grey.jpg"),
      refused("VGA 800 x 600 5-5-5 from half-height KORV", "cut-half.cmp"),
      refused("control: 2x2 JFIF with restarts to 5-5-5", "cut-restart.jpg"),
      under(Cause::kAllocation, "control: KORV, 4x1", 2),
      under(Cause::kAllocation, "control: JTIF, 32 x 16 tiles", 4),
      under(Cause::kAllocation, "TGA16 from JFIF", 5),
      under(Cause::kAllocation, "JTIF from TIF", 12),
      under(Cause::kAllocation, "BMP4 from JFIF", 12),
      under(Cause::kAllocation, "24-bit BitMap from half-height KORV", 3),
      under(Cause::kAllocation, "VGA 800 x 600 5-5-5 from half-height KORV", 3),
      under(Cause::kAllocation, "board from top-down KORV at its origin", 7),
      under(Cause::kAllocation, "KORV from GIF, palette", 3),
      under(Cause::kEsc, "TGA32 from JTIF"),
      under(Cause::kEsc, "KORV1JTIF from TIF"),
      under(Cause::kEsc, "PM8 from grey JFIF"),
      under(Cause::kEsc, "VGA 640 x 350 palette KORV"),
      under(Cause::kEsc, "board from JFIF"),
      under(Cause::kWriteLimit, "GIF from palette KORV"),
      under(Cause::kWriteLimit, "BMP24 from JFIF"),
      under(Cause::kWriteLimit, "TIF24 from half-height KORV"),
      under(Cause::kWriteLimit, "KORV from OS/2 BMP, Qfactor 60"),
      under(Cause::kWriteLimit, "board picture to KORV, Qfactor 30"),
      succeeded("control: KORV, 4x1"),
      succeeded("control: JTIF, 32 x 16 tiles"),
      succeeded("control: JFIF, 2x2, a restart every 3 MCUs"),
      succeeded("JFIF from grey TGA"),
      succeeded("KORV from TGA, preset MC"),
      succeeded("PM4 from top-down KORV"),
      succeeded("VGA 640 x 480 R, G, B from JFIF"),
      succeeded("board from wide JFIF, reduced"),
  };
  return table;
}

class SecondRun : public AdapterTest, public ::testing::WithParamInterface<size_t> {
 protected:
  static void TearDownTestSuite() {
    // The pointer is cleared as well, so a repeat of the suite in the same process builds its
    // sources again.
    delete files;
    files = nullptr;
  }
  void SetUp() override {
    // Needed before the sources are built as well as after, since building them runs the
    // compressor. The block count is taken last, so that the state set up here is not counted as a
    // leak.
    start_clean();
    if (files == nullptr) {
      files = new Files;
      start_clean();
    }
    ASSERT_TRUE(files->ok());
    live_before_ = platform::heap_live_count();
  }
  void TearDown() override {
    // The coding tables and tile arrays are released by hand before the count, so they do not show
    // as leaked blocks. The driver and codec are reset only after it.
    coding_tables_release();
    jpeg_free_tile_arrays();
    platform::heap_reset();
    EXPECT_EQ(platform::heap_live_count(), live_before_) << "blocks leaked";
    targa_driver_reset();
    unsetenv("IMGPC_TARGA");
    codec_reset();
    file_io_reset();
    platform::keyboard_reset();
    AdapterTest::TearDown();
  }

 private:
  // A process as it starts: the machine, the display's and the codec's state.
  static void start_clean() {
    // The board setting and the adapter must be in place before the driver is reset and opened, so
    // opening comes last, after every other piece of state has been cleared.
    setenv("IMGPC_TARGA", kBoard, 1);
    use_board(kMachine);
    targa_driver_reset();
    ems_xms_reset();
    file_io_reset();
    platform::keyboard_reset();
    coding_tables_release();
    jpeg_free_tile_arrays();
    platform::heap_reset();
    codec_reset();
    ASSERT_TRUE(targa_open());
  }

  size_t live_before_ = 0;
};

// The first outcome is the reference for all the later runs of the door. State is never reset
// inside the loop, so each comparison follows not just the earlier run it names but all those
// before it.
TEST_P(SecondRun, EqualsAFirstRunAfterAnyFailedRun) {
  const Door& door = doors()[GetParam()];
  const Outcome first = door.run(door.source);
  // Stops here if the clean run fails, as two equal failures would otherwise compare as a match.
  ASSERT_EQ(first.rc, ERR_OK) << door.name;
  for (const EarlierRun& earlier : earlier_runs()) {
    const Outcome failed = run_earlier(earlier);
    // Checks that the earlier run went as its entry says; a cause that no longer bites would make
    // the comparison below prove little. The loop goes on after a mismatch, so one test can report
    // several.
    if (earlier.fails) EXPECT_NE(failed.rc, ERR_OK) << earlier.name << " did not fail";
    else EXPECT_EQ(failed.rc, ERR_OK) << earlier.name;
    EXPECT_EQ(difference(first, door.run(door.source)), "") << door.name << " after " << earlier.name;
  }
}

// The parameter is an index into doors(), so a new table entry becomes a test without any change
// here.
INSTANTIATE_TEST_SUITE_P(EveryDoor, SecondRun, ::testing::Range(size_t{0}, doors().size()),
                         [](const ::testing::TestParamInfo<size_t>& door) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores, so every
                           // other character is replaced. The index in front keeps names unique:
                           // the first door becomes "0_KORV_from_TGA__Qfactor_20__palette".
                           for (char c : doors()[door.param].name)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return std::to_string(door.param) + "_" + name;
                         });

}  // namespace
