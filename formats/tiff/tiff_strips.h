// The rows of a TIFF image, read from its strips by compression: none,
// PackBits, LZW (with the horizontal predictor) and CCITT modified Huffman.
// Every row is found from its strip's offset, so short, padded or missing
// strips never shift the rows that follow; rows the file does not hold are 0.
// CCITT rows hold the stored bit values, as libtiff codes them: their
// meaning comes from the photometric interpretation like any other rows.
#pragma once
#include <cstdint>

#include "core/errors.h"
#include "core/tiff_directory.h"
#include "formats/tiff/fax_codec.h"
#include "formats/tiff/tiff_lzw.h"
#include "platform/memory/heap_buffer.h"

// Decoding state of one load; owns its work buffers.
struct TiffStripReader {
  TiffStripReader() = default;
  ~TiffStripReader();
  TiffStripReader(const TiffStripReader&) = delete;
  TiffStripReader& operator=(const TiffStripReader&) = delete;

  int handle = -1;
  const TiffIfdInfo* info = nullptr;
  uint32_t line_bytes = 0;      // one row in the file
  uint32_t rows_per_strip = 0;  // at least 1
  uint32_t file_size = 0;
  int32_t strip = -1;           // the strip held in input or output
  uint32_t strip_bytes = 0;     // bytes of it in input
  uint32_t cursor = 0;          // next PackBits byte in input
  platform::HeapBuffer input;   // a whole compressed strip
  platform::HeapBuffer output;  // a whole decoded strip (LZW, CCITT)
  platform::HeapBuffer predicted;
  LzwStringEntry* lzw_table = nullptr;
  uint16_t* lzw_codes = nullptr;
  uint32_t lzw_capacity = 0;
  FaxDecoder fax{};
};

// Bytes of one row in the file: 1 bit (w + 7) / 8, 4 bits (w + 1) / 2, else w x bits / 8.
uint32_t tif_file_bytes_per_line(const TiffIfdInfo& info);
// RowsPerStrip when it lies between 1 and the height, else the height.
uint32_t tif_rows_per_strip(const TiffIfdInfo& info);
// The bytes of strip k that the file holds (its count, clipped to the file).
uint32_t tif_strip_length(const TiffIfdInfo& info, uint32_t file_size, uint32_t k);

// Takes the work buffers for the file's compression: ERR_OK,
// ERR_TIF_COMPRESSION or ERR_NO_MEMORY.
ErrorCode tif_strips_begin(TiffStripReader& reader, int handle, const TiffIfdInfo& info);
// Decodes file row j (rows come in order) into row, line_bytes bytes. A
// damaged strip is no failure: output past its rows is dropped, and rows it
// does not fill keep what decoded before the fault, the rest 0.
void tif_strips_read_row(TiffStripReader& reader, uint32_t j, uint8_t* row);
