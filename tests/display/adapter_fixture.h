// A stand-in PC with the adapter a test names (family, memory, revision,
// variants), and the display code's kept detection, bank window, settings
// and hi-colour state cleared with it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <string>

#include "display/vga/display_settings.h"
#include "display/vga/hicolor_state.h"
#include "display/svga/svga_bank.h"
#include "display/svga/svga_extensions.h"
#include "display/svga/vga_detect.h"
#include "tests/platform/video/video_fixture.h"

// GoogleTest finds this by argument type and prints the fields when a comparison fails.
inline void PrintTo(const VgaAdapterInfo& i, std::ostream* os) {
  *os << "{vga " << i.vga_present << ", only " << i.vga_only << ", ega " << i.ega << ", colour " << i.colour_crtc
      << ", mono " << i.mono_crtc << ", chip " << i.chip << "}";
}

struct Board {
  const char* name;
  const char* kb = "";
  const char* revision = "";
  const char* variant = "";
};

class AdapterTest : public VideoTest {
 protected:
  void SetUp() override { use_board({"vga"}); }
  // The variables go before the base teardown, and the display state after it, so neither reaches
  // the next test.
  void TearDown() override {
    unsetenv("IMGPC_VIDEO_REVISION");
    unsetenv("IMGPC_VIDEO_VARIANT");
    VideoTest::TearDown();
    forget_adapter();
  }

  static void use_board(const Board& b) {
    // Both variables are in place before the machine is chosen, and the kept state is dropped
    // last, so a test can change boards midway and detection starts afresh.
    set_or_unset("IMGPC_VIDEO_REVISION", b.revision);
    set_or_unset("IMGPC_VIDEO_VARIANT", b.variant);
    use_machine(b.name, b.kb);
    forget_adapter();
  }

  static VgaAdapterInfo detect() {
    VgaAdapterInfo info{};
    vga_detect_adapter(&info);
    return info;
  }

 private:
  static void set_or_unset(const char* key, const std::string& value) {
    // An empty value removes the variable, so a setting of the previous board does not linger.
    if (value.empty()) unsetenv(key);
    else setenv(key, value.c_str(), 1);
  }
  // This state is global and outlives a fixture, so each board change has to clear it.
  static void forget_adapter() {
    vga_detect_reset();
    svga_bank_reset();
    svga_extensions_reset();
    display_settings_reset();
    hicolor_state_reset();
  }
};
