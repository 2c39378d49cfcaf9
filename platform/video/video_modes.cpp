/*
 * Holds the constant table of standard modes, each marked with the adapters that have it; the mode
 * lookup filters on those marks.
 */
#include "platform/video/video_modes.h"

#include <array>

namespace platform {
namespace {

constexpr uint8_t kColour =
    adapter_bit(VideoAdapter::kCga) | adapter_bit(VideoAdapter::kEga) | adapter_bit(VideoAdapter::kVga);
constexpr uint8_t kMono =
    adapter_bit(VideoAdapter::kMda) | adapter_bit(VideoAdapter::kEga) | adapter_bit(VideoAdapter::kVga);
constexpr uint8_t kEgaUp = adapter_bit(VideoAdapter::kEga) | adapter_bit(VideoAdapter::kVga);
constexpr uint8_t kVgaOnly = adapter_bit(VideoAdapter::kVga);

using K = ModeKind;
// Page sizes are the picture rounded up to a round boundary: mode 03h needs 80 * 25 * 2 = 4000
// bytes and gets 1000h (4096), mode 0Dh 40 * 200 = 8000 and gets 2000h. Mode 13h has its exact 320
// * 200 = FA00h.
constexpr std::array<VideoMode, 15> kModes = {{
    {0x00, K::kText, 40, 25, 4, 80, 0xB800, 0x0800, kColour},
    {0x01, K::kText, 40, 25, 4, 80, 0xB800, 0x0800, kColour},
    {0x02, K::kText, 80, 25, 4, 160, 0xB800, 0x1000, kColour},
    {0x03, K::kText, 80, 25, 4, 160, 0xB800, 0x1000, kColour},
    {0x04, K::kCga, 320, 200, 2, 80, 0xB800, 0x4000, kColour},
    {0x05, K::kCga, 320, 200, 2, 80, 0xB800, 0x4000, kColour},
    {0x06, K::kCga, 640, 200, 1, 80, 0xB800, 0x4000, kColour},
    {0x07, K::kText, 80, 25, 4, 160, 0xB000, 0x1000, kMono},
    {0x0D, K::kPlanar, 320, 200, 4, 40, 0xA000, 0x2000, kEgaUp},
    {0x0E, K::kPlanar, 640, 200, 4, 80, 0xA000, 0x4000, kEgaUp},
    {0x0F, K::kPlanar, 640, 350, 2, 80, 0xA000, 0x8000, kEgaUp},
    {0x10, K::kPlanar, 640, 350, 4, 80, 0xA000, 0x8000, kEgaUp},
    {0x11, K::kPlanar, 640, 480, 1, 80, 0xA000, 0xA000, kVgaOnly},
    {0x12, K::kPlanar, 640, 480, 4, 80, 0xA000, 0xA000, kVgaOnly},
    {0x13, K::kPacked8, 320, 200, 8, 320, 0xA000, 0xFA00, kVgaOnly},
}};

}  // namespace

// The span points into a table that lasts as long as the program, so the address of an entry can
// be kept as the current mode.
std::span<const VideoMode> base_video_modes() { return kModes; }

}  // namespace platform
