/*
 * Maps segment:offset accesses onto 1 MB of plain memory or onto the device windows laid over it,
 * and settles which device gets which addresses. Attaching goes through claim or place, which keep
 * windows of the same kind from overlapping, by moving movable ones or by ending the program with
 * a message. Accesses go through resolve, which asks the windows in list order and falls back to
 * plain memory; walk repeats that for each contiguous piece. A map function must not attach or
 * detach windows, because resolve is iterating over the list when it calls it.
 */
#include "platform/bus/address_space.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/program_exit.h"
#include "platform/host/settings.h"

namespace platform {
namespace {

constexpr uint32_t kSpaceSize = 0x100000;

struct Window {
  uint32_t base;
  uint32_t size;
  WindowMapFn map;
  WindowKind kind;
  WindowOwner owner;
  // Stays with the window after it is placed, so that a later claim can move it again.
  std::vector<uint32_t> bases;  // where a movable window may lie, in order; empty: it stays
};

struct AddressSpace {
  std::array<uint8_t, kSpaceSize> memory{};
  std::vector<Window> windows;  // asking order: windows by mode first
};

AddressSpace& space() {
  static auto* s = new AddressSpace;  // 1 MB: kept off the stack and out of static destruction
  return *s;
}

// A window by mode shares its addresses with the fixed windows beneath it,
// and with nothing else.
bool clashes(const Window& w, uint32_t base, uint32_t size, WindowKind kind) {
  // Ranges are half-open, so neighbours do not clash: a window of 10000h bytes at A0000h ends
  // where one at B0000h begins.
  return w.kind == kind && base < w.base + w.size && w.base < base + size;
}

// Null when the range is free for this kind. The pointer goes into the window list and is good
// only until that list changes.
const Window* holder(uint32_t base, uint32_t size, WindowKind kind) {
  for (const Window& w : space().windows)
    if (clashes(w, base, size, kind)) return &w;
  return nullptr;
}

// Gives the prefixed name alone when the setting has no value, and name=value otherwise.
std::string setting_named(const char* name) {
  std::string text = std::string(kSettingPrefix) + name;
  if (auto value = setting_text(name)) text += "=" + *value;
  return text;
}

// claimant wants addresses that holder keeps; moving names the window that
// found no other place.
[[noreturn]] void refuse_overlap(const Window& claimant, const Window& holder, const Window* moving) {
  // The addresses both want, last one included: C8000h-CFFFFh against CC000h-CFFFFh reports
  // CC000h-CFFFFh.
  uint32_t first = std::max(claimant.base, holder.base);
  uint32_t last = std::min(claimant.base + claimant.size, holder.base + holder.size) - 1;
  std::string no_room =
      moving == nullptr ? "" : std::string(", and no other segment is free for ") + moving->owner.device;
  std::fprintf(stderr,
               "stand-in PC: %s (%s) and %s (%s) claim the same addresses, %05Xh-%05Xh%s; "
               "change one of the two settings\n",
               claimant.owner.device, setting_named(claimant.owner.setting).c_str(), holder.owner.device,
               setting_named(holder.owner.setting).c_str(), first, last, no_room.c_str());
  dos_exit(120);
}

void insert(Window w) {
  auto& ws = space().windows;
  // Windows by mode go to the very front, fixed ones just before the first fixed window. All
  // windows by mode are thus asked before any fixed one, and within each kind the newest comes
  // first.
  auto at = w.kind == WindowKind::kByMode
                ? ws.begin()
                : std::find_if(ws.begin(), ws.end(), [](const Window& x) { return x.kind == WindowKind::kFixed; });
  ws.insert(at, std::move(w));
}

// A movable window at the first of its bases that is free; false when none is.
bool place(Window w) {
  for (uint32_t base : w.bases) {
    if (holder(base, w.size, w.kind) != nullptr) continue;
    w.base = base;
    // w is moved from here, and the loop runs over its bases, so the return must follow at once.
    insert(std::move(w));
    return true;
  }
  return false;
}

// Movable windows in the claim's way move on; any other stops the program.
void claim(const Window& w) {
  std::vector<Window> displaced;
  auto& ws = space().windows;
  for (auto it = ws.begin(); it != ws.end();) {
    if (!clashes(*it, w.base, w.size, w.kind)) {
      ++it;
      continue;
    }
    // No bases means the window cannot move. The call does not return, so windows already taken
    // out need no putting back.
    if (it->bases.empty()) refuse_overlap(w, *it, nullptr);
    displaced.push_back(std::move(*it));
    it = ws.erase(it);
  }
  insert(w);
  for (const Window& d : displaced)
    if (!place(d)) refuse_overlap(w, d, &d);
}

// The bytes behind a linear address and how many follow in one piece.
uint8_t* resolve(uint32_t linear, Access access, uint32_t& contiguous) {
  AddressSpace& s = space();
  linear &= kSpaceSize - 1;
  uint32_t plain = kSpaceSize - linear;  // how far plain memory may answer
  for (const Window& w : s.windows) {
    if (linear >= w.base && linear - w.base < w.size) {
      uint32_t left = w.size - (linear - w.base);
      WindowSpan span;
      bool decoded = w.map(linear - w.base, access, span);
      // A device that reports 0 bytes still counts for one, or walk would make no progress; one
      // that reports too many is cut at the window's end.
      uint32_t n = std::clamp(span.contiguous, 1u, left);
      if (decoded) {
        // An earlier window that declined, or that starts further on, comes first again from that
        // point, so the piece must end there.
        contiguous = std::min(n, plain);
        return span.bytes;
      }
      // A window by mode that declines lets the search go on to a fixed window beneath it, but
      // only for these n bytes.
      plain = std::min(plain, n);
    } else if (w.base > linear) {
      plain = std::min(plain, w.base - linear);
    }
  }
  contiguous = plain;
  return s.memory.data() + linear;
}

template <typename Step>
void walk(uint32_t linear, uint32_t count, Access access, Step step) {
  uint32_t done = 0;
  while (done < count) {
    uint32_t contiguous = 0;
    uint8_t* bytes = resolve(linear + done, access, contiguous);
    uint32_t n = std::min(std::max(contiguous, 1u), count - done);
    step(bytes, done, n);
    done += n;
  }
}

}  // namespace

uint32_t real_address(uint16_t segment, uint16_t offset) {
  return ((uint32_t{segment} << 4) + offset) & (kSpaceSize - 1);
}

void address_window_attach(uint32_t base, uint32_t size, WindowMapFn map, WindowKind kind, WindowOwner owner) {
  // Without this, attaching the same window again would clash with its own earlier entry.
  address_window_detach(base, map);
  claim({base, size, map, kind, owner, {}});
}

void address_window_attach_movable(std::span<const uint32_t> bases, uint32_t size, WindowMapFn map, WindowOwner owner) {
  // The window may have been moved since it was attached, so its present base is looked up. With
  // none attached the lookup gives 0, and nothing matches the detach.
  address_window_detach(address_window_base(map), map);
  // bases must hold at least one entry, since front is taken without a check.
  Window w{bases.front(), size, map, WindowKind::kFixed, owner, {bases.begin(), bases.end()}};
  if (place(w)) return;
  // place was given a copy, so w still lies at its first base. That base was found taken, so
  // holder cannot return null here.
  refuse_overlap(w, *holder(w.base, size, w.kind), &w);
}

void address_window_detach(uint32_t base, WindowMapFn map) {
  auto& w = space().windows;
  w.erase(std::remove_if(w.begin(), w.end(), [&](const Window& x) { return x.base == base && x.map == map; }), w.end());
}

// Returns 0 when map has no window, which a window lying at address 0 would give too.
uint32_t address_window_base(WindowMapFn map) {
  for (const Window& w : space().windows)
    if (w.map == map) return w.base;
  return 0;
}

void address_copy_out(uint16_t segment, uint16_t offset, void* destination, uint32_t count) {
  auto* out = static_cast<uint8_t*>(destination);
  walk(real_address(segment, offset), count, Access::kRead, [out](uint8_t* bytes, uint32_t at, uint32_t n) {
    if (bytes == nullptr) std::memset(out + at, 0xFF, n);
    else std::memcpy(out + at, bytes, n);
  });
}

void address_copy_in(uint16_t segment, uint16_t offset, const void* source, uint32_t count) {
  const auto* in = static_cast<const uint8_t*>(source);
  walk(real_address(segment, offset), count, Access::kWrite, [in](uint8_t* bytes, uint32_t at, uint32_t n) {
    if (bytes != nullptr) std::memcpy(bytes, in + at, n);
  });
}

void address_fill(uint16_t segment, uint16_t offset, uint8_t value, uint32_t count) {
  walk(real_address(segment, offset), count, Access::kWrite, [value](uint8_t* bytes, uint32_t, uint32_t n) {
    if (bytes != nullptr) std::memset(bytes, value, n);
  });
}

uint8_t* address_direct(uint16_t segment, uint16_t offset, Access access, uint32_t& contiguous) {
  return resolve(real_address(segment, offset), access, contiguous);
}

uint8_t address_peek(uint16_t segment, uint16_t offset) {
  uint8_t value;
  address_copy_out(segment, offset, &value, 1);
  return value;
}

// The high byte's offset wraps from FFFFh to 0 within the segment, unlike a two-byte
// address_copy_out, which runs on linearly.
uint16_t address_peek16(uint16_t segment, uint16_t offset) {
  return static_cast<uint16_t>(address_peek(segment, offset) | address_peek(segment, static_cast<uint16_t>(offset + 1))
                                                                   << 8);
}

void address_poke(uint16_t segment, uint16_t offset, uint8_t value) { address_copy_in(segment, offset, &value, 1); }

void address_poke16(uint16_t segment, uint16_t offset, uint16_t value) {
  address_poke(segment, offset, static_cast<uint8_t>(value));
  address_poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

void address_space_reset() {
  AddressSpace& s = space();
  s.memory.fill(0);
  s.windows.clear();
}

}  // namespace platform
