/*
 * Lets a writer read through a copy of the caller's record or a reduced image, and returns the row
 * and cache state on destruction.
 */
#include "formats/writer_source.h"

#include "core/errors.h"
#include "core/optimize.h"
#include "core/palette_choice.h"
#include "core/storage.h"

WriterSource::WriterSource(BitMap& caller_in) : caller(caller_in) { bitmap_copy_record(copy, caller_in); }

WriterSource::~WriterSource() {
  bitmap_free(temporary);
  caller.CacheDirty = copy.CacheDirty;
  caller.CacheFill = copy.CacheFill;
  caller.CacheUsed = copy.CacheUsed;
  caller.CachePos = copy.CachePos;
  caller.RowOffset = copy.RowOffset;
  caller.CurrentRow = copy.CurrentRow;
}

ErrorCode WriterSource::reduce() {
  // The reduction reads through the caller's record itself.
  ErrorCode result = optimize_bitmap(caller, temporary, bitmap_reduce_method, 256);
  // The reduction moved the caller's cache state; without a fresh copy the destructor would put
  // the old state back.
  bitmap_copy_record(copy, caller);
  reduced = true;
  return result;
}
