/*
 * Wraps malloc with accounting: a header in front of each block holds its size, while counters and
 * an ordered map follow the live blocks. A countdown or a byte budget can refuse an allocation;
 * both are read from settings at first use and can be changed later. Callers get a pointer past
 * the header, so a block must go back through heap_free, not free.
 */
#include "platform/memory/heap.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/host/settings.h"

namespace platform {
namespace {

// Each block carries its size in front so that frees can return it to the budget.
constexpr size_t kHeader = 16;

struct HeapState {
  size_t budget = 0;
  uint64_t fail_countdown = 0;
  size_t live_count = 0;
  size_t live_bytes = 0;
  bool configured = false;
};

// Live blocks by start address, so that a pointer's offset in its block can be
// told. Never destroyed: blocks may still be freed during static destruction.
std::map<const unsigned char*, size_t>& live_blocks() {
  static auto* blocks = new std::map<const unsigned char*, size_t>;
  return *blocks;
}

HeapState& state() {
  static HeapState s;
  if (!s.configured) {
    s.configured = true;
    s.budget = static_cast<size_t>(setting_number("HEAP_BUDGET", 0));
    s.fail_countdown = static_cast<uint64_t>(setting_number("HEAP_FAIL_AT", 0));
  }
  return s;
}

}  // namespace

void* heap_alloc(size_t bytes) {
  HeapState& s = state();
  // Set to 2, the next call passes and the one after it fails; the countdown then rests at 0,
  // which is off.
  if (s.fail_countdown != 0 && --s.fail_countdown == 0) return nullptr;
  // Comparing bytes with the budget first keeps the subtraction from wrapping. With a budget of
  // 100 and 80 live, 30 is refused because 80 exceeds 70.
  if (s.budget != 0 && (bytes > s.budget || s.live_bytes > s.budget - bytes)) return nullptr;
  auto* raw = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &bytes, sizeof bytes);
  s.live_count++;
  s.live_bytes += bytes;
  live_blocks().emplace(raw + kHeader, bytes);
  return raw + kHeader;
}

void heap_free(void* block) {
  if (block == nullptr) return;
  HeapState& s = state();
  auto* raw = static_cast<unsigned char*>(block) - kHeader;
  size_t bytes;
  std::memcpy(&bytes, raw, sizeof bytes);
  s.live_count--;
  s.live_bytes -= bytes;
  live_blocks().erase(static_cast<unsigned char*>(block));
  std::free(raw);
}

size_t heap_block_offset(const void* p) {
  const auto* at = static_cast<const unsigned char*>(p);
  const auto& blocks = live_blocks();
  // Finds the first block starting beyond p, so the one before it is the only candidate. In a
  // 100-byte block, its end gives 100 and one byte further gives 0.
  auto it = blocks.upper_bound(at);
  if (it == blocks.begin()) return 0;
  --it;
  return at <= it->first + it->second ? static_cast<size_t>(at - it->first) : 0;
}

void heap_set_budget(size_t bytes) { state().budget = bytes; }
void heap_fail_nth(uint64_t n) { state().fail_countdown = n; }
size_t heap_live_count() { return state().live_count; }
size_t heap_live_bytes() { return state().live_bytes; }

size_t heap_largest_free() {
  const HeapState& s = state();
  if (s.budget == 0) return size_t{1} << 40;
  // A budget lowered later can be less than what is live, which would wrap the subtraction.
  return s.live_bytes >= s.budget ? 0 : s.budget - s.live_bytes;
}

// The configured flag stays set, so the settings are not read again.
void heap_reset() {
  HeapState& s = state();
  s.budget = 0;
  s.fail_countdown = 0;
}

}  // namespace platform
