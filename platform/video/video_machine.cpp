/*
 * Turns the video settings into an adapter, family, memory size and variants, then rebuilds the
 * display hardware from them. Settings that cannot be met end the program with a message. The
 * installer takes the previous adapter's hooks and ROM away before it puts the new ones in place,
 * so it can run again after a reset.
 */
#include "platform/video/video_machine.h"

#include <array>
#include <optional>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/video/hicolor_dac.h"
#include "platform/dos/program_exit.h"
#include "platform/host/settings.h"
#include "platform/video/vga.h"
#include "platform/video/video_bios.h"
#include "platform/video/video_family.h"
#include "platform/video/video_rom.h"

namespace platform {
namespace {

struct BaseMachine {
  std::string_view name;
  VideoAdapter adapter;
  uint32_t memory_kb;
};

constexpr std::array<BaseMachine, 5> kBaseMachines = {{
    {"vga", VideoAdapter::kVga, 256},
    {"ega", VideoAdapter::kEga, 256},
    {"cga", VideoAdapter::kCga, 16},
    {"mono", VideoAdapter::kMda, 4},
    {"none", VideoAdapter::kNone, 0},
}};

// The board a user gets without choosing one.
constexpr const char* kDefaultFamily = "paradise";
constexpr const char* kDefaultVariants = "speedstar";
constexpr uint32_t kDefaultMemoryKb = 1024;

// Allocated once and not freed, so the pointer from video_machine_variants holds until the next
// install changes the string.
std::string& variants_in_place() {
  static auto* v = new std::string;
  return *v;
}

// Does not return, and callers rely on that: video_machine_install uses base right after its null
// check.
[[noreturn]] void refuse(const char* name, const std::string& value, const char* what) {
  std::fprintf(stderr, "stand-in PC: %s%s=%s is not %s\n", kSettingPrefix, name, value.c_str(), what);
  dos_exit(120);
}

// A board with bank registers has its memory in whole 64 KB banks, as the
// programs that measure it through the banks find it.
uint32_t memory_kb(uint32_t fallback, const VideoFamily* family) {
  auto text = setting_text("VIDEO_KB");
  if (!text) return fallback;
  int64_t kb = setting_number("VIDEO_KB", -1);
  // The -1 fallback above lies outside this range, so it is refused as well.
  if (kb < 4 || kb > 16384) refuse("VIDEO_KB", *text, "a video memory size in KB (4 to 16384)");
  // With bank registers, 512 passes and 100 is refused.
  if (family != nullptr && family->bank_reach_kb != 0 && kb % 64 != 0)
    refuse("VIDEO_KB", *text, "a SuperVGA board's video memory (whole 64 KB banks)");
  return static_cast<uint32_t>(kb);
}

}  // namespace

void video_machine_install() {
  std::optional<std::string> chosen = setting_text("VIDEO");
  std::optional<std::string> variants = setting_text("VIDEO_VARIANT");
  if (!chosen) {
    const VideoFamily* family = video_family_find(kDefaultFamily);
    // The default variants belong to the default board; a board chosen by name gets none unless
    // VIDEO_VARIANT is set.
    video_machine_install_adapter(VideoAdapter::kVga, family, memory_kb(kDefaultMemoryKb, family),
                                  variants ? variants->c_str() : kDefaultVariants);
    return;
  }
  const std::string& name = *chosen;
  VideoAdapter adapter = VideoAdapter::kVga;
  // Families are looked up before the base machines, so a family would win a shared name.
  const VideoFamily* family = video_family_find(name.c_str());
  uint32_t kb = 0;
  if (family != nullptr) {
    kb = family->default_memory_kb;
  } else {
    const BaseMachine* base = nullptr;
    for (const BaseMachine& m : kBaseMachines)
      if (m.name == name) base = &m;
    if (base == nullptr) refuse("VIDEO", name, "a known video adapter");
    adapter = base->adapter;
    kb = base->memory_kb;
  }
  video_machine_install_adapter(adapter, family, memory_kb(kb, family), variants.value_or("").c_str());
}

const char* video_machine_variants() { return variants_in_place().c_str(); }

void video_machine_install_adapter(VideoAdapter adapter, const VideoFamily* family, uint32_t memory_kb,
                                   const char* variants) {
  // Must come before vga_install, while vga().family still names the old family and its handler
  // can be found.
  if (const VideoFamily* old = vga().family; old != nullptr && old->bios != nullptr) interrupt_unhook(0x10, old->bios);
  interrupt_unhook(0x10, video_bios);
  video_rom_remove();
  hicolor_dac_remove();
  // Stored before family->install, which may read it.
  variants_in_place() = variants;
  vga_install(adapter, family, memory_kb * 1024);
  // Before family->install too: this clears the ROM image and would wipe signatures the family had
  // written.
  if (adapter == VideoAdapter::kEga || adapter == VideoAdapter::kVga) video_rom_install();
  if (family != nullptr) {
    if (family->install != nullptr) family->install();
    if (family->bios != nullptr) interrupt_hook(0x10, family->bios);  // ahead of the base BIOS
  }
  // Last, because the power-on mode set needs the new memory and calls the family's mode_set hook.
  video_bios_install();
}

}  // namespace platform
