// IMGMENU's operations on the current image as a process: each result saved
// and judged by ImageMagick or by the operation's own arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/programs/menu_fixture.h"

namespace {

// Each test loads a picture, runs one item on it and saves the result as out.tga, which is then
// compared with a picture worked out outside the menu.
class MenuOperations : public MenuProcessTest {
 protected:
  void SetUp() override {
    // The picture is kept in memory as well as on disk, so the reference functions below can
    // compute expected pixels straight from it.
    source_ = peers::test_picture(100, 50);
    ASSERT_TRUE(peers::write_ppm(dir_.file("src.ppm"), source_));
    ASSERT_TRUE(make("ppmtotga -rgb src.ppm > pic.tga"));
  }
  // Load, one item with its answers, save at 24 bits; the session must end with item 100.
  MenuRun operate(const std::string& load_item, const std::string& source, const std::vector<std::string>& operation,
                  const std::string& environment = "") {
    // All three items run in one process, because the image lives only as long as the session.
    // With {"17"} the middle of the script is 17{Enter}{Space}. The operation must wait for
    // exactly one key after its answers, whether it succeeds or fails; otherwise the keys of the
    // save would go to the wrong question.
    return run_menu(dir_,
                    menu_answers({load_item, source}) + kMenuNextKey + menu_answers(operation) + kMenuNextKey +
                        menu_answers({"2", "out.tga", "24"}) + kMenuNextKey + kMenuExit,
                    environment);
  }
  peers::Rgb source_;
};

struct Mirror {
  const char* load_item;
  const char* source;
  const char* command;  // makes the source from src.ppm
};

TEST_F(MenuOperations, FlipAndReverseMatchImageMagick) {
  // Of the narrow sources, 71 pixels of 4 bits take 35 and a half bytes and 67 pixels of 1 bit
  // take 8 bytes and 3 bits. A mirror that only swapped whole bytes would shift them.
  const Mirror sources[] = {
      {"1", "pic.tga", "true"},
      {"5", "pic.gif", "pnmquant 256 src.ppm | pamtogif > pic.gif"},
      // 4 and 1 bits a pixel, widths that leave part of the last byte unused.
      {"9", "four.bmp", "pnmquant 16 src.ppm | pnmcut -width 71 | ppmtobmp > four.bmp"},
      {"3", "one.pcx", "ppmtopgm src.ppm | pgmtopbm | pnmcut -width 67 | ppmtopcx -packed > one.pcx 2>/dev/null"},
  };
  for (const Mirror& m : sources) {
    SCOPED_TRACE(m.source);
    ASSERT_TRUE(make(m.command));
    // ImageMagick mirrors the source as Pillow decodes it (it reads TGA rows
    // upside down and 1-bit PCX colours inverted).
    peers::Rgb source;
    ASSERT_TRUE(decode(m.source, &source));
    ASSERT_TRUE(peers::write_ppm(dir_.file("ref.ppm"), source));
    for (const auto& [item, option, text] :
         {std::array<std::string, 3>{"13", "-flip", "Image fliped. Press any key to continue."},
          std::array<std::string, 3>{"14", "-flop", "Image reversed. Press any key to continue."}}) {
      SCOPED_TRACE(item);
      // Every item starts from a fresh load, so the second mirror is not applied on top of the
      // first.
      const MenuRun run = operate(m.load_item, m.source, {item});
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_TRUE(run.shows(text));
      ASSERT_TRUE(make("/usr/bin/convert ref.ppm " + option + " want.png"));
      peers::Rgb want;
      ASSERT_TRUE(decode("want.png", &want));
      EXPECT_TRUE(decodes_as("out.tga", want));
    }
  }
}

// Brightness: luminance up by delta / 4 in a scale of 1000, back to R, G, B.
std::array<uint8_t, 3> brighter(const uint8_t* rgb, int delta) {
  // With (100, 150, 200) and a delta of 400, y is 140750 + 100000 = 240750, cb is 33450 and cr is
  // -29050. The three results are 200, 250 and 300, and the last is cut to 255.
  const int32_t r = rgb[0], g = rgb[1], b = rgb[2];
  // The integer division drops the fraction towards zero before scaling, so 400 adds 100, -123
  // takes away 30 and 3 adds nothing.
  const int32_t y = 299 * r + 587 * g + 114 * b + 1000 * (delta / 4);
  const int32_t cb = 500 * b - 169 * r - 331 * g, cr = 500 * r - 419 * g - 81 * b;
  // The 500 added to y below is half a unit in the scale of 1000, so the last division rounds.
  // With the deltas tested here the products stay well inside 32 bits.
  auto clamp = [](int32_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v, 0, 255)); };
  return {clamp(((y + 500) * 1000 + 1402 * cr) / 1000000), clamp(((y + 500) * 1000 - 344 * cb - 714 * cr) / 1000000),
          clamp(((y + 500) * 1000 + 1772 * cb) / 1000000)};
}

peers::Rgb brightened(const peers::Rgb& image, int delta) {
  peers::Rgb out = image;
  for (size_t i = 0; i < out.pixels.size(); i += 3) {
    const auto c = brighter(&image.pixels[i], delta);
    std::copy(c.begin(), c.end(), out.pixels.begin() + static_cast<long>(i));
  }
  return out;
}

TEST_F(MenuOperations, BrightnessFollowsTheLuminanceRule) {
  ASSERT_TRUE(make("pnmquant 256 src.ppm | pamtogif > pic.gif"));
  // One delta raises, one lowers and is no multiple of 4, and 3 changes no luminance, which leaves
  // only the rounding of the way there and back.
  for (int delta : {400, -123, 3}) {
    SCOPED_TRACE(delta);
    const MenuRun run = operate("1", "pic.tga", {"50", std::to_string(delta)});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.shows("Change Intensity Successful!"));
    EXPECT_TRUE(decodes_as("out.tga", brightened(source_, delta)));
    // An 8-bit image changes its palette only.
    const MenuRun eight = operate("5", "pic.gif", {"50", std::to_string(delta)});
    EXPECT_EQ(eight.status, 0) << eight.errors;
    peers::Rgb gif;
    ASSERT_TRUE(decode("pic.gif", &gif));
    // Changing a palette entry gives the same colour as changing each pixel that uses it, so the
    // per-pixel rule also serves here. It starts from the GIF's own colours, not from source_.
    EXPECT_TRUE(decodes_as("out.tga", brightened(gif, delta)));
  }
}

TEST_F(MenuOperations, ClearLeavesABlackImageOfTheSameSize) {
  const MenuRun run = operate("1", "pic.tga", {"18"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.shows("BitMap cleared and filled with zeros OK. Press any key to continue."));
  peers::Rgb out;
  ASSERT_TRUE(decode("out.tga", &out));
  EXPECT_EQ(out.width, 100);
  EXPECT_EQ(out.height, 50);
  // An empty picture would pass this check too, which is why the size is checked first.
  EXPECT_TRUE(std::all_of(out.pixels.begin(), out.pixels.end(), [](uint8_t v) { return v == 0; }));
}

// Builds the expected picture of a resize by whole steps. When shrinking, dx and dy choose which
// pixel of each block is kept, and the last sample must still lie inside the image; when enlarging
// they are not used.
peers::Rgb sampled(const peers::Rgb& image, int width, int height, int step_x, int step_y, int dx, int dy,
                   bool shrink) {
  peers::Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Enlarging by 2 takes columns 0 and 1 from source column 0. Shrinking by 2 with dx 1 takes
      // column 49 from 99, the last of 100.
      const int sx = shrink ? x * step_x + dx : x / step_x, sy = shrink ? y * step_y + dy : y / step_y;
      std::copy_n(&image.pixels[(size_t{3} * (static_cast<size_t>(sy) * image.width + sx))], 3,
                  &out.pixels[size_t{3} * (static_cast<size_t>(y) * width + x)]);
    }
  return out;
}

TEST_F(MenuOperations, ResizeDoublesEveryPixelOrKeepsEverySecondOne) {
  const MenuRun twice = operate("1", "pic.tga", {"15", "200", "100"});
  EXPECT_EQ(twice.status, 0) << twice.errors;
  EXPECT_TRUE(twice.shows("BitMap resized in NewBitMap."));
  EXPECT_TRUE(decodes_as("out.tga", sampled(source_, 200, 100, 2, 2, 0, 0, false)));

  const MenuRun half = operate("1", "pic.tga", {"15", "50", "25"});
  EXPECT_EQ(half.status, 0) << half.errors;
  peers::Rgb out;
  ASSERT_TRUE(decode("out.tga", &out));
  // Which pixel of each 2 x 2 block survives is left open, but a single offset must explain the
  // whole picture.
  bool kept = false;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) kept = kept || same_picture(out, sampled(source_, 50, 25, 2, 2, dx, dy, true));
  EXPECT_TRUE(kept);
}

// The 99999 is typed without Enter because the fifth character already ends the answer. An Enter
// after it would be taken as the answer for the height and put the rest of the script out of step.
TEST_F(MenuOperations, AFailedResizeKeepsTheImage) {
  // No storage for a width beyond 16 bits; a width of 1 from 100 scales to nothing.
  const MenuRun none = run_menu(dir_, menu_answers({"1", "pic.tga"}) + kMenuNextKey + menu_answers({"15"}) + "99999" +
                                          menu_answers({"50"}) + kMenuNextKey + menu_answers({"2", "out.tga", "24"}) +
                                          kMenuNextKey + kMenuExit);
  EXPECT_TRUE(none.shows("Error: -1 Alloctating a new bitmap for resizing. Press any key to continue."));
  EXPECT_EQ(none.bells(), 1u);
  // The save after the error must still give the loaded pixels, so the failed item may neither
  // drop nor alter the image.
  EXPECT_TRUE(decodes_as("out.tga", source_));
  const MenuRun nothing = operate("1", "pic.tga", {"15", "1", "50"});
  EXPECT_TRUE(nothing.shows("Error: -11 Resizing the BitMap. Press any key to continue."));
  EXPECT_EQ(nothing.bells(), 1u);
  EXPECT_TRUE(decodes_as("out.tga", source_));
}

// Rotation as the library defines it: each new pixel takes the source pixel
// under its centre turned by 180 - degrees, on 10000 x sine tables.
peers::Rgb rotated(const peers::Rgb& image, int degrees, bool enlarge) {
  // The remainder of a negative number is negative in C++, hence the second one after adding 360.
  // Degrees of 90 give 90, -90 gives 270, and 360 gives 180.
  const int angle = ((180 - degrees) % 360 + 360) % 360;
  const double radians = angle * std::acos(-1.0) / 180;
  // Adding a half and cutting off rounds positive values, but a sine of -1 becomes -9999 and not
  // -10000. The reference keeps to that value.
  const auto sin = static_cast<int32_t>(10000 * std::sin(radians) + 0.5);
  const auto cos = static_cast<int32_t>(10000 * std::cos(radians) + 0.5);
  // Turns a point and divides the scale out again, cutting towards zero. At 90 degrees the sine is
  // 10000 and the cosine 0, so (10, 3) becomes (-2, 10): -25000 / 10000 is cut to -2.
  auto turn = [&](int32_t x, int32_t y) {
    return std::array<int32_t, 2>{(cos * x - sin * y + 5000) / 10000, (cos * y + sin * x + 5000) / 10000};
  };
  const int hw = (image.width + 1) / 2, hh = (image.height + 1) / 2;
  int width = image.width, height = image.height;
  // The new size is the span of the four turned corners, made even by adding 1 and clearing the
  // lowest bit. For 100 x 50 at 90 degrees the corners run from -24 to 25 and from -49 to 50,
  // which gives 50 x 100.
  if (enlarge) {
    std::array<int32_t, 4> xs{}, ys{};
    const int corners[4][2] = {{-hw, hh}, {hw, hh}, {-hw, -hh}, {hw, -hh}};
    for (int i = 0; i < 4; ++i) std::tie(xs[i], ys[i]) = std::tuple_cat(turn(corners[i][0], corners[i][1]));
    width = (*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end()) + 1) & ~1;
    height = (*std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end()) + 1) & ~1;
  }
  // The samples start at zero, so output pixels that no source pixel covers stay black.
  peers::Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  for (int k = 0; k < height; ++k)
    for (int l = 0; l < width; ++l) {
      // The row offset goes in first and the column offset second, and they come back in that
      // order.
      const auto [u, v] = turn(height / 2 - k, width / 2 - l);
      const int row = hh + u, column = hw + v;
      // At 180 degrees without enlarging, output row 0 asks for source row 25 + 25 = 50, which a
      // height of 50 does not have, and stays black; row 1 takes row 49.
      if (row < 0 || row >= image.height || column < 0 || column >= image.width) continue;
      std::copy_n(&image.pixels[size_t{3} * (static_cast<size_t>(row) * image.width + column)], 3,
                  &out.pixels[size_t{3} * (static_cast<size_t>(k) * width + l)]);
    }
  return out;
}

TEST_F(MenuOperations, RotationByWholeDegrees) {
  // The second number is the enlarge answer. With 0 the old size is kept, so a 100 x 50 picture
  // turned by 90 degrees loses its ends.
  for (const auto& [degrees, enlarge] : {std::pair{90, 1}, {-90, 1}, {90, 0}, {180, 0}, {30, 1}, {360, 0}}) {
    SCOPED_TRACE(std::to_string(degrees) + " " + std::to_string(enlarge));
    const MenuRun run = operate("1", "pic.tga", {"16", std::to_string(degrees), std::to_string(enlarge)});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.shows("Bitmap Rotated! Press any key to continue."));
    EXPECT_TRUE(decodes_as("out.tga", rotated(source_, degrees, enlarge != 0)));
  }
  // 100 x 50 turned by 90 degrees with enlarging stands upright.
  EXPECT_EQ(rotated(source_, 90, true).width, 50);
}

TEST_F(MenuOperations, ReductionTo256Colours) {
  const MenuRun run = operate("1", "pic.tga", {"17"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.shows("Bitmap optimized.  Press any key to continue."));
  // The mean difference per colour sample from the original. It indexes source_ by the other
  // picture's length, so both sizes must be known to match before it is called.
  auto mean_error = [&](const peers::Rgb& image) {
    double total = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) total += std::abs(image.pixels[i] - source_.pixels[i]);
    return total / static_cast<double>(image.pixels.size());
  };
  peers::Rgb out;
  ASSERT_TRUE(decode("out.tga", &out));
  std::vector<uint32_t> colours;
  for (size_t i = 0; i < out.pixels.size(); i += 3)
    colours.push_back(uint32_t{out.pixels[i]} << 16 | out.pixels[i + 1] << 8 | out.pixels[i + 2]);
  // std::unique only drops equal neighbours, so the packed colours must be sorted for the count to
  // be right.
  std::sort(colours.begin(), colours.end());
  EXPECT_LE(std::unique(colours.begin(), colours.end()) - colours.begin(), 256);
  ASSERT_EQ(out.pixels.size(), source_.pixels.size());
  // Against netpbm's median cut on the same picture (9.8 against 8.2 when written).
  ASSERT_TRUE(make("pnmquant 256 src.ppm > quant.ppm 2>/dev/null"));
  peers::Rgb quantised;
  ASSERT_TRUE(decode("quant.ppm", &quantised));
  ASSERT_EQ(quantised.pixels.size(), source_.pixels.size());
  // The margin is relative: with 8.2 for netpbm the limit is 10.25, and 9.8 lies below it.
  EXPECT_LT(mean_error(out), 1.25 * mean_error(quantised));

  ASSERT_TRUE(make("pnmquant 256 src.ppm | pamtogif > pic.gif"));
  const MenuRun eight =
      run_menu(dir_, menu_answers({"5", "pic.gif"}) + kMenuNextKey + menu_answers({"17"}) + kMenuNextKey + kMenuExit);
  EXPECT_TRUE(eight.shows("Cannot optimize a 8 bits/pixel BitMap. Press any key to continue."));
  EXPECT_EQ(eight.bells(), 1u);
}

TEST_F(MenuOperations, PositionIsSet) {
  // The second coordinate is negative, so the minus sign must be accepted as part of an answer.
  const MenuRun run = run_menu(dir_, menu_answers({"1", "pic.tga"}) + kMenuNextKey + menu_answers({"19", "10", "-20"}) +
                                         kMenuNextKey + kMenuExit);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(run.shows("Set BitMap position OK.  Press any key to continue."));
}

// Every allocation the operation makes may fail in turn: one of them is the
// one that cannot be done without, and that failure is reported.
TEST_F(MenuOperations, RotateAndBrightnessReportAFailedAllocation) {
  for (const auto& [answers, success, failure] :
       {std::tuple<std::vector<std::string>, std::string, std::string>{
            {"16", "90", "1"}, "Bitmap Rotated!", "Error: -1 Rotating the BitMap. Press any key to continue."},
        {{"50", "400"},
         "Change Intensity Successful!",
         "Error: -1 Changing the BitMap intensity. Press any key to continue."}}) {
    SCOPED_TRACE(answers[0]);
    bool reported = false;
    // Each n is a new session in which the nth allocation fails. The search ends at the first one
    // that the operation reports.
    for (int n = 1; n <= 40 && !reported; ++n) {
      SCOPED_TRACE(n);
      const MenuRun run = operate("1", "pic.tga", answers, "IMGPC_HEAP_FAIL_AT=" + std::to_string(n));
      // A failure this early hit the load or something before it and says nothing about the
      // operation.
      if (!run.shows("pic.tga loaded to the BitMap.")) continue;
      reported = run.shows(failure);
      // Exactly one of the two messages must appear: the operation either manages without the
      // allocation or reports the error, never both and never neither.
      EXPECT_NE(reported, run.shows(success));
      if (!reported) continue;
      EXPECT_EQ(run.bells(), 1u);
      EXPECT_TRUE(decodes_as("out.tga", source_));  // as it was loaded
    }
    // Without this, a loop in which every session was skipped or succeeded would pass unnoticed.
    EXPECT_TRUE(reported);
  }
}

}  // namespace
