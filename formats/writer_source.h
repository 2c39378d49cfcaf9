// The record an image writer reads its rows from: a copy of the caller's
// record, or a temporary 256-colour reduction of it. The caller's record is
// never changed, except that the row and cache state its storage shares with
// the copy is handed back, so that a disk-stored image stays consistent.
#pragma once
#include "core/bitmap.h"
#include "core/errors.h"

struct WriterSource {
  explicit WriterSource(BitMap& caller);
  ~WriterSource();  // releases the reduction, or hands the row state back
  WriterSource(const WriterSource&) = delete;
  WriterSource& operator=(const WriterSource&) = delete;

  // Reduces the caller's image to 256 colours with bitmap_reduce_method and
  // reads from the result from then on: ERR_OK or the reduction's code.
  ErrorCode reduce();
  BitMap& record() { return reduced ? temporary : copy; }

  BitMap& caller;
  BitMap copy;
  BitMap temporary;
  bool reduced = false;
};
