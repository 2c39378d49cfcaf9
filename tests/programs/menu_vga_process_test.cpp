// IMGMENU's VGA items as a process: files and the current image on the
// screen as a peer decodes them, the adapter's information and settings,
// and the screen captured into screen.pcx.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/programs/menu_fixture.h"

namespace {

// A board with an R, G, B mode (the default machine) and one of 256 colours only.
constexpr const char* kTrueColour = "";
constexpr const char* kEightBit = "IMGPC_VIDEO=paradise";

// The bottom-left width x height of a screen, where a picture at position
// 0, 0 lies, and whether all the rest is one colour (that of pixel 0, 0).
peers::Rgb screen_corner(const peers::Rgb& screen, int width, int height, bool* rest_plain) {
  peers::Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  *rest_plain = true;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const uint8_t* p = &screen.pixels[(size_t(y) * screen.width + x) * 3];
      const int row = y - (screen.height - height);
      if (x < width && row >= 0) std::copy_n(p, 3, &out.pixels[(size_t(row) * width + x) * 3]);
      else if (!std::equal(p, p + 3, screen.pixels.begin())) *rest_plain = false;
    }
  return out;
}

// The DAC's six bits of each component, as an 8-bit display keeps them.
peers::Rgb six_bits(peers::Rgb picture) {
  for (uint8_t& c : picture.pixels) c >>= 2;
  return picture;
}

class MenuVga : public MenuProcessTest {
 protected:
  void SetUp() override { write_source(kWidth, kHeight); }
  // The one graphics screen of a session.
  ::testing::AssertionResult picture(const MenuRun& run, peers::Rgb* screen) {
    if (run.pictures.size() != 1) return ::testing::AssertionFailure() << run.pictures.size() << " graphics screens";
    return decode(run.pictures.front(), screen);
  }
  static constexpr int kWidth = 110, kHeight = 70;
};

struct ScreenView {
  const char* item;
  const char* name;
  const char* command;
  const char* machine;
  bool six_bit;  // shown through the 8-bit DAC
};

TEST_F(MenuVga, FilesOfEveryFormatShowAsPillowDecodesThem) {
  const ScreenView views[] = {
      {"23", "a.tga", "ppmtotga -rgb src.ppm > a.tga", kTrueColour, false},
      {"25", "a.pcx", "pnmquant 256 src.ppm | ppmtopcx -8bit > a.pcx", kEightBit, true},
      {"27", "a.gif", "pnmquant 200 src.ppm | pamtogif > a.gif", kEightBit, true},
      {"29", "a.tif", "pnmtotiff -lzw src.ppm > a.tif", kTrueColour, false},
      {"31", "a.bmp", "ppmtobmp src.ppm > a.bmp", kTrueColour, false},
      {"31", "m.bmp", "pnmquant 16 src.ppm | ppmtobmp -bpp=4 > m.bmp", kEightBit, true},
  };
  for (const ScreenView& v : views) {
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(make(std::string(v.command) + " 2>/dev/null"));
    const MenuRun run =
        run_menu(dir_, menu_answers({v.item, v.name, "0", "0", "0", "0"}) + kMenuNextKey + kMenuExit, v.machine);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.bells(), 0u);
    peers::Rgb screen, peer;
    ASSERT_TRUE(picture(run, &screen));
    ASSERT_TRUE(decode(dir_.file(v.name), &peer));
    bool rest_plain = false;
    const peers::Rgb shown = screen_corner(screen, kWidth, kHeight, &rest_plain);
    EXPECT_TRUE(rest_plain);
    EXPECT_TRUE(v.six_bit ? same_picture(six_bits(shown), six_bits(peer)) : same_picture(shown, peer));
    // The menu is back after the wait.
    ASSERT_FALSE(run.screens.empty());
    EXPECT_EQ(run.screens.back().row(21), "EXIT DEMO");
  }
}

// A JFIF file decoded straight to the screen shows what djpeg decodes; one
// that is not there is refused as no compressed file, and told on the menu.
TEST_F(MenuVga, CompressedFilesDecodeStraightToTheScreen) {
  ASSERT_TRUE(make("cjpeg -quality 95 -sample 1x1 src.ppm > a.jpg && djpeg -pnm a.jpg > djpeg.ppm"));
  const MenuRun run = run_menu(dir_, menu_answers({"33", "a.jpg", "0", "0"}) + kMenuNextKey + kMenuExit, kTrueColour);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.bells(), 0u);
  peers::Rgb screen, djpeg;
  ASSERT_TRUE(picture(run, &screen));
  ASSERT_TRUE(decode("djpeg.ppm", &djpeg));
  bool rest_plain = false;
  const peers::Rgb shown = screen_corner(screen, kWidth, kHeight, &rest_plain);
  EXPECT_TRUE(rest_plain);
  EXPECT_GT(peers::psnr(shown, djpeg), 40.0);
  ASSERT_FALSE(run.screens.empty());
  EXPECT_EQ(run.screens.back().row(21), "EXIT DEMO");

  const MenuRun missing = run_menu(dir_, menu_answers({"33", "none.jpg", "0", "0"}) + kMenuNextKey + kMenuExit);
  const char* failure = "Error: -9 Decompressing to VGA. Press any key to continue.";
  const MenuRun::Screen* message = missing.screen_with(failure);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->row(24), failure);
  EXPECT_EQ(missing.bells(), 1u);
}

struct Refusal {
  std::vector<std::string> answers;
  const char* text;
};

TEST_F(MenuVga, FileChecksAndFailures) {
  ASSERT_TRUE(make("ppmtopcx src.ppm > a.pcx 2>/dev/null && ppmtotga -rgb src.ppm > a.tga"));
  const Refusal cases[] = {
      {{"23", "missing.tga"}, "Error: missing.tga not a supported file format. Press any key to continue."},
      {{"29", "missing.tif"}, "Error: missing.tif not a supported file format. Press any key to continue."},
      {{"31", "missing.bmp"}, "Error: missing.bmp Not a supported file format. Press any key to continue."},
      {{"23", "a.pcx"}, "Error: a.pcx invalid TGA file format. Press any key to continue."},
      {{"29", "a.tga"}, "Error: a.tga Invalid TIF file format. Press any key to continue."},
      {{"31", "a.tga"}, "Error: a.tga invalid BMP file format. Press any key to continue."},
      {{"25", "missing.pcx", "0", "0", "0", "0"}, "Error: -10 viewing to VGA. Press any key to continue."},
      {{"27", "a.tga", "0", "0", "0", "0"}, "viewing VGA. Press any key to continue."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.text);
    const MenuRun run = run_menu(dir_, menu_answers(c.answers) + kMenuNextKey + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    const MenuRun::Screen* message = run.screen_with(c.text);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->row(24).ends_with(c.text)) << message->row(24);
    EXPECT_EQ(run.bells(), 1u);
  }
}

TEST_F(MenuVga, TheCurrentImageOnTheScreen) {
  ASSERT_TRUE(make("ppmtotga -rgb src.ppm > a.tga"));
  const std::string load = menu_answers({"1", "a.tga"}) + kMenuNextKey;
  const MenuRun run = run_menu(dir_, load + menu_answers({"21", "0", "0"}) + kMenuNextKey + kMenuExit, kTrueColour);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.bells(), 0u);
  peers::Rgb screen;
  ASSERT_TRUE(picture(run, &screen));
  bool rest_plain = false;
  EXPECT_TRUE(decodes_as(dir_.file("a.tga"), screen_corner(screen, kWidth, kHeight, &rest_plain)));

  // On a display of 256 colours the deep image is explained, until it is reduced.
  const MenuRun deep = run_menu(dir_, load + menu_answers({"21", "0", "0"}) + kMenuNextKey + kMenuExit, kEightBit);
  const MenuRun::Screen* text = deep.screen_with("containing more that 256 colors.");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->row(0), "This is a 24 bit/pixel image containing more that 256 colors.");
  EXPECT_EQ(text->row(1), "A VGA/SuperVGA card can only handle up to 256 colors.");
  EXPECT_EQ(text->row(6), "Press any key to continue.");
  EXPECT_EQ(deep.bells(), 1u);
  EXPECT_TRUE(deep.pictures.empty());
  const MenuRun reduced = run_menu(
      dir_, load + menu_answers({"17"}) + kMenuNextKey + menu_answers({"21", "0", "0"}) + kMenuNextKey + kMenuExit,
      kEightBit);
  EXPECT_EQ(reduced.bells(), 0u);
  EXPECT_EQ(reduced.pictures.size(), 1u);

  // A size that scales to nothing fails after the mode was set: the code is told on the menu.
  const MenuRun nothing = run_menu(dir_, load + menu_answers({"21", "1", "1"}) + kMenuNextKey + kMenuExit);
  const char* failure = "Error: -11 viewing the BitMap on VGA. Press any key to continue.";
  const MenuRun::Screen* message = nothing.screen_with(failure);
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->head.substr(0, 8), "mode 03h");
  EXPECT_EQ(message->row(24), failure);
  EXPECT_EQ(message->row(0), " 1- Load TGA file to BitMap.             2- Save BitMap as TGA file.");
  EXPECT_EQ(nothing.bells(), 1u);
}

struct Adapter {
  const char* machine;
  std::vector<std::string> lines;  // rows 2 and 3 of the screen
};

TEST_F(MenuVga, AdapterInformation) {
  const Adapter adapters[] = {
      {"", {"VIDEO TYPE =  SuperVGA with 512K or more memory", "Width = 640, Height = 480"}},
      {"IMGPC_VIDEO=vga", {"VIDEO TYPE = Standared VGA with 256K of memory", "Width = 320, Height = 200"}},
  };
  for (const Adapter& a : adapters) {
    SCOPED_TRACE(a.machine);
    const MenuRun run = run_menu(dir_, menu_answers({"47"}) + kMenuNextKey + kMenuExit, a.machine);
    EXPECT_EQ(run.status, 0) << run.errors;
    const MenuRun::Screen* screen = run.screen_with("Press any key to continue.");
    ASSERT_NE(screen, nullptr);
    for (size_t i = 0; i < a.lines.size(); ++i) EXPECT_TRUE(screen->row(2 + i).starts_with(a.lines[i])) << i;
  }
}

// Without a VGA (an EGA, a CGA, a monochrome adapter, none, or a VGA whose
// BIOS does not say it is one) every VGA item tells its error with the bell
// where it used to show nothing, and item 47 says what the adapter is. On
// the machine without a screen the console is standard output.
TEST_F(MenuVga, WithoutAVgaTheViewsFailAndItem47SaysSo) {
  ASSERT_TRUE(
      make("ppmtotga -rgb src.ppm > a.tga && cjpeg src.ppm > a.jpg && ppmquant 256 src.ppm 2>/dev/null | "
           "ppmtopcx -8bit > a.pcx 2>/dev/null"));
  const std::string keys = menu_answers({"23", "a.tga", "0", "0", "0", "0"}) + kMenuNextKey +
                           menu_answers({"33", "a.jpg", "0", "0"}) + kMenuNextKey + menu_answers({"1", "a.tga"}) +
                           kMenuNextKey + menu_answers({"21", "0", "0"}) + kMenuNextKey +
                           menu_answers({"51", "a.pcx", "0", "0", "0", "0"}) + kMenuNextKey + menu_answers({"47"}) +
                           kMenuNextKey + kMenuExit;
  const std::vector<std::string> failures = {"Error: -13 viewing VGA. Press any key to continue.",
                                             "Error: -13 Decompressing to VGA. Press any key to continue.",
                                             "Error: -13 viewing the BitMap on VGA. Press any key to continue."};
  const std::string ega = "VIDEO TYPE =  EGA\nNo VGA modes: images cannot be viewed\n";
  const std::string none = "VIDEO TYPE =  No VGA or EGA found\nImages cannot be viewed\n";
  const std::pair<const char*, std::string> machines[] = {
      {"ega", ega}, {"cga", none}, {"mono", none}, {"none", none}, {"vga-early", none}};
  for (const auto& [machine, adapter] : machines) {
    SCOPED_TRACE(machine);
    const MenuRun run = run_menu(dir_, keys, std::string("IMGPC_VIDEO=") + machine);
    EXPECT_EQ(run.status, 0) << run.errors;
    std::string text = run.output;
    for (const MenuRun::Screen& screen : run.screens) {
      for (const std::string& row : screen.rows) text += row + "\n";
    }
    for (const std::string& f : failures) EXPECT_NE(text.find(f), std::string::npos) << f;
    EXPECT_NE(text.find(adapter + "\nPress any key to continue."), std::string::npos) << text;
    EXPECT_EQ(text.find("Width = "), std::string::npos);
    EXPECT_EQ(run.bells(), 4u);  // items 23, 33, 21 and 51
    EXPECT_TRUE(run.pictures.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("screen.pcx")));
  }
}

TEST_F(MenuVga, ResolutionAndMemorySettingsHoldForLaterItems) {
  const std::string info = menu_answers({"47"}) + kMenuNextKey;
  struct Setting {
    std::string keys;
    const char* size;
  };
  const Setting settings[] = {
      {menu_answers({"48", "0"}) + kMenuNextKey, "Width = 320, Height = 200"},
      {menu_answers({"48", "4"}) + kMenuNextKey, "Width = 1024, Height = 768"},
      // 256 KB limits the chip to its small modes; 65536 is not 0 KB in 16 bits.
      {menu_answers({"48", "4"}) + kMenuNextKey + menu_answers({"49", "256"}) + kMenuNextKey,
       "Width = 640, Height = 400"},
      {menu_answers({"48", "4"}) + kMenuNextKey + menu_answers({"49"}) + "65536" + kMenuNextKey,
       "Width = 1024, Height = 768"},
      // 128 is refused and the setting kept.
      {menu_answers({"48", "4"}) + kMenuNextKey + menu_answers({"49", "128"}) + kMenuNextKey,
       "Width = 1024, Height = 768"},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.keys);
    const MenuRun run = run_menu(dir_, s.keys + info + kMenuExit);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.shows(s.size));
  }
  const MenuRun memory = run_menu(dir_, menu_answers({"49", "128"}) + kMenuNextKey + kMenuExit);
  EXPECT_TRUE(memory.shows("Error: 128 Unknown VGA memory size"));
  EXPECT_EQ(memory.bells(), 0u);
  const MenuRun unknown = run_menu(dir_, menu_answers({"48", "5"}) + kMenuNextKey + kMenuExit);
  EXPECT_TRUE(unknown.shows("Error: Unknown VGA resolution 5. Press any key to continue."));
  EXPECT_EQ(unknown.bells(), 1u);
}

TEST_F(MenuVga, TheCapturedScreenIsWhatTheScreenShowed) {
  ASSERT_TRUE(make("pnmquant 256 src.ppm 2>/dev/null | ppmtopcx -8bit > a.pcx 2>/dev/null && echo older > screen.pcx"));
  const MenuRun run =
      run_menu(dir_, menu_answers({"51", "a.pcx", "0", "0", "0", "0"}) + kMenuNextKey + kMenuExit, kEightBit);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.bells(), 0u);
  peers::Rgb screen, captured;
  ASSERT_TRUE(picture(run, &screen));
  ASSERT_TRUE(decode(dir_.file("screen.pcx"), &captured));
  EXPECT_EQ(captured.width, screen.width);
  EXPECT_EQ(captured.height, screen.height);
  EXPECT_TRUE(same_picture(six_bits(captured), six_bits(screen)));

  // Each step's failure is told: the load, the view (a deep picture on 256 colours), the save.
  ASSERT_TRUE(make("ppmtopcx -24bit src.ppm > deep.pcx 2>/dev/null"));
  const std::pair<std::string, std::string> failures[] = {
      {"none.pcx", "Error: -10 loading PCX to BitMap. Press any key to continue."},
      {"deep.pcx", "Error: -17 viewing the BitMap on VGA. Press any key to continue."},
  };
  for (const auto& [name, text] : failures) {
    const MenuRun failed =
        run_menu(dir_, menu_answers({"51", name, "0", "0", "0", "0"}) + kMenuNextKey + kMenuExit, kEightBit);
    const MenuRun::Screen* message = failed.screen_with(text);
    ASSERT_NE(message, nullptr) << name;
    EXPECT_EQ(message->row(24), text);
    EXPECT_EQ(failed.bells(), 1u);
  }
  std::filesystem::remove(dir_.path() / "screen.pcx");
  std::filesystem::create_directory(dir_.path() / "screen.pcx");
  const MenuRun unsaved =
      run_menu(dir_, menu_answers({"51", "a.pcx", "0", "0", "0", "0"}) + kMenuNextKey + kMenuExit, kEightBit);
  EXPECT_TRUE(unsaved.shows("saving the screen to screen.pcx. Press any key to continue."));
  EXPECT_EQ(unsaved.bells(), 1u);
}

}  // namespace
