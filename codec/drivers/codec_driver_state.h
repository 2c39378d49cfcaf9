// The run state of the compress and decompress drivers, their memory
// probe, strip buffers and the two file callbacks through which the codec
// reads and writes compressed bytes.
#pragma once
#include <cstdint>
#include <string>

#include "codec/containers/compressed_identify.h"
#include "codec/containers/output_format.h"
#include "codec/drivers/vga_output.h"
#include "codec/jpeg/codec_params.h"
#include "codec/jpeg/decode_target.h"
#include "core/errors.h"
#include "display/svga/svga_bank.h"

// Decoding: a file or BitMap, or straight into display memory; coding: from a file or the TARGA screen.
enum CodecTarget : int16_t { CODEC_TARGET_FILE = 0, CODEC_TARGET_SCREEN = 1, CODEC_TARGET_TARGA = 2 };

// The kind of file a decompress-to-file door makes, where the driver must know it.
enum TargetKind : int16_t {
  TARGET_KIND_OTHER = 0,
  TARGET_KIND_GIF = 1,
  TARGET_KIND_PCX = 2,
  TARGET_KIND_TIFF = 3,
  TARGET_KIND_BMP = 5,
};

// Begun afresh by the compress front doors (codec_set_format) and the
// decompress ones (codec_decompress_init), then set up by the door and read
// by the drivers and the file callbacks.
struct CodecDriverState {
  uint8_t* io_buffer;           // the I/O buffer of the file callbacks
  uint16_t io_length;           // capacity when allocated; then the bytes of the last read or write
  uint16_t io_capacity;         // the buffer's real size, which reads never exceed
  int16_t in_handle;            // the compressed input file
  int16_t out_handle;           // the output file: compressed, or TGA when decompressing
  int16_t src_handle;           // a TGA source the compress driver reads (recorded; nothing reads it)
  CodecFileType file_kind;      // decompress: KORV, JFIF or JTIF; compress: the source's kind
  bool korv_input;              // the read callback undoes the KORV byte transform
  bool korv_output;             // the write callback applies it
  uint8_t korv_flags;           // KORV_FLAG_* of the identified KORV header, 0 for other files
  int16_t width;                // the width identification found, then the decoded width
  int16_t height;               // the height likewise
  int16_t bits;                 // bits per pixel; 24 once a compression is set up
  int16_t src_bits;             // the depth byte of the file's header
  bool jtif;                    // the container is JTIF
  bool jfif_markers;            // compress: JFIF or KORV (not JTIF) output
  CompressFormat format;        // compress: the output format asked for
  bool no_palette;              // compress: no palette is stored with the image
  int16_t quality;              // compress: the Qfactor; decompress: a KORV file's
  bool half_height;             // compress: every second row is coded (KORV)
  bool sample_1x1;              // compress: luminance sampled 1x1
  bool sample_2x2;              // compress: luminance sampled 2x2
  int16_t components;           // 3, or 1 for a grey image
  bool top_down;                // compress: source rows come top line first
  CodecTarget target;           // a file or BitMap, the screen, or the TARGA screen
  bool row_alloc;               // the strip buffer holds its rows one allocation each
  uint8_t** strip_rows;         // the strip buffer's table of row pointers
  int16_t rows_done;            // rows coded or decoded so far (reset by both set-ups; the file drivers do not count)
  int16_t out_row;              // next output row of a bottom-up target
  int16_t read_size;            // above 0: every read asks for exactly this many bytes
  int16_t out_bytes_per_pixel;  // decoded pixel size, 1 to 4
  bool mcu8;                    // decoded luminance sampled 1x1 (MCUs 8 pixels wide)
  bool mcu16;                   // 2x2 sampling
  bool mcu32;                   // 4x1 sampling (recorded; nothing reads it)
  TargetKind target_kind;       // the file a decompress-to-file door makes
  int16_t tga_depth;            // 1 for the 8-bit TGA door (recorded; nothing reads it)
  int16_t bmp_bits;             // depth of a BMP target: 4, 8 or 24
  int16_t writer_bits;          // depth of a TIFF target: 8 or 24
  int16_t writer_flag;          // reset with the door's choices; no door sets it
  bool to_bitmap;               // decoding into a BitMap (the file doors' work record too)
  bool decode24;                // the BitMap is decoded at 24 bits
  bool keep_storage;            // the caller's BitMap keeps its storage
  bool indexed_output;          // the BitMap holds palette indices
  bool stored_palette_used;     // the rows are mapped to the file's stored or grey palette
  bool file_top_down;           // the file stores its top line first
  bool to_vga;                  // decoding for the VGA screen
  CodecVgaOutput vga_out_kind;  // where the VGA output stage sends its rows
  bool row_held;                // half-height one-row mode: a row waits in the work buffer
  uint32_t stream_start;        // file offset of the compressed stream's first byte
};

// The state of decoding straight into display memory.
struct CodecScreenOut {
  bool vga_rows;                // rows that cross the end of a 64 KB VGA window are split there
  int16_t pos_x;                // x of the screen position asked for
  int16_t pos_y;                // y of it
  int16_t origin_x;             // screen position of the image's first column
  int16_t origin_y;             // and of its first row
  int16_t bits;                 // bits per screen pixel
  uint16_t segment;             // the display window's segment
  int16_t page;                 // the window shown when a decode starts; -1 = none yet
  ScreenAddressFn row_address;  // maps a pixel to its window offset and window
  BankSwitchFn page_select;     // selects a window
  uint16_t io_base;             // the TARGA board's I/O base, for its page select
  int16_t scale;                // 1: pixel for pixel; 2: fitted to the board through decode_scale
  bool double_lines;            // a half-height image: every stored row shown twice
  bool row_split;               // a VGA row-address callback found the line crossing the window's end
};

// Screen positions run from 0 (-1 on the board: the file's own) to this.
constexpr int16_t CODEC_SCREEN_POSITION_MAX = 2048;

// Members of the codec's run record.
extern CodecDriverState& codec_driver;
extern CodecScreenOut& codec_screen;

constexpr uint32_t CODEC_SCREEN_BUDGET = 4194304;
constexpr uint32_t CODEC_STRIP_BLOCK_BYTES = 65280;
constexpr uint16_t CODEC_ONE_ROW_GROUP = 8;

// 0, or ERR_NO_MEMORY when not even the smallest block can be had.
CodecStatus codec_memory_budget(uint32_t* out);
// The I/O buffer's share of the budget: a quarter, at most 65535 bytes
// compressing and 65504 decompressing.
uint16_t codec_io_buffer_size(uint32_t budget, bool compressing);
// Allocates the I/O buffer: io_buffer, io_length and io_capacity. 0 or ERR_NO_MEMORY.
CodecStatus codec_alloc_io_buffer(uint16_t size);
void codec_free_io_buffer();
CodecStatus codec_alloc_strips(uint8_t*** table, const CodecParams* params, uint32_t* memory, uint16_t bits,
                               uint16_t* block_count, uint16_t* rows_per_block);
// rows: the table's length (the planned strip height it was allocated for).
void codec_free_strips(uint8_t** table, uint16_t rows, uint16_t block_count, uint16_t rows_per_block);
void* codec_alloc_aligned(uint32_t size);
void codec_free_block(void* block);
CodecStatus codec_read_callback(uint8_t** buffer, int32_t position, uint16_t* length, uint16_t* flag);
CodecStatus codec_write_callback(uint8_t** buffer, int32_t position, uint16_t* length, uint16_t flag);
uint32_t codec_write_block(void* context, const void* buffer, uint16_t size, uint16_t count, int handle);

// Identifies the file into codec_driver's width, height, bits, src_bits (and
// korv_flags for KORV).
CodecFileType codec_identify_file(const std::string& path);
