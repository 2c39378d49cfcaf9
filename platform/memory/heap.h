// The far and huge heaps of the stand-in PC: the process heap with an optional
// byte budget, an optional "fail the Nth allocation" switch and a live count,
// so that every out-of-memory path can be reached and leaks seen.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Null when the budget or the failure switch refuses, or the host has no memory.
void* heap_alloc(size_t bytes);
void heap_free(void* block);

// A pointer's distance from the start of the live block it points into (its
// end included), which stands for a far pointer's offset; 0 for memory the
// heap did not hand out.
size_t heap_block_offset(const void* p);

// Bytes that may be live at once; 0 means no limit. Read from IMGPC_HEAP_BUDGET at start.
void heap_set_budget(size_t bytes);
// The Nth allocation from now (1 = the next) fails; 0 turns the switch off.
// Read from IMGPC_HEAP_FAIL_AT at start.
void heap_fail_nth(uint64_t n);

size_t heap_live_count();  // blocks allocated and not yet freed
size_t heap_live_bytes();
// Largest block that could be had now (the budget's remainder, or a large figure).
size_t heap_largest_free();

void heap_reset();  // tests: no budget, no failure switch (live blocks stay counted)

}  // namespace platform
