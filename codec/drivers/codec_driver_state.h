// The program-wide state of the compress and decompress drivers, their memory
// probe, strip buffers and the two file callbacks through which the codec
// reads and writes compressed bytes.
#pragma once
#include <cstdint>

#include "codec/jpeg/codec_params.h"
#include "core/errors.h"

struct CodecDriverState {
  uint8_t* io_buffer;
  uint16_t io_length;    // capacity when allocated; then the bytes of the last read or write
  uint16_t io_capacity;  // the buffer's real size, which reads never exceed
  int16_t in_handle;
  int16_t out_handle;
  int16_t src_handle;
  int16_t file_kind;
  int16_t korv_input;
  int16_t korv_output;
  int16_t korv_flags;
  int16_t width;
  int16_t height;
  int16_t bits;
  int16_t src_bits;
  int16_t jtif;
  int16_t jfif_markers;
  int16_t format;
  int16_t no_palette;
  int16_t quality;
  int16_t half_height;
  int16_t sample_1x1;
  int16_t sample_2x2;
  int16_t components;
  int16_t top_down;
  int16_t target;
  int16_t row_alloc;
  uint8_t** strip_rows;
  int16_t rows_done;
  int16_t out_row;
  int16_t read_size;
  int16_t out_bytes_per_pixel;
  int16_t mcu8;
  int16_t mcu16;
  int16_t mcu32;
  int16_t target_kind;
  int16_t tga_depth;
  int16_t bmp_bits;
  int16_t writer_bits;
  int16_t writer_flag;
  int16_t to_bitmap;
  int16_t decode24;
  int16_t keep_storage;
  int16_t indexed_output;
  int16_t stored_palette_used;
  int16_t file_top_down;
  int16_t to_vga;
  int16_t vga_out_kind;
  int16_t row_held;
  uint32_t stream_start;  // file offset of the compressed stream's first byte
};

enum CodecTarget : int16_t { CODEC_TARGET_FILE = 0, CODEC_TARGET_SCREEN = 1, CODEC_TARGET_TARGA = 2 };

// Screen position (offset out, window out) of a pixel; the last word is -1.
using ScreenAddressFn = void (*)(uint16_t* offset, int16_t* page, int16_t x, int16_t y, int16_t flag);
using BankSwitchFn = void (*)(int16_t page);

struct CodecScreenOut {
  int16_t vga_rows;
  int16_t pos_x;
  int16_t pos_y;
  int16_t origin_x;
  int16_t origin_y;
  int16_t bits;
  uint16_t segment;
  int16_t page;
  ScreenAddressFn row_address;
  BankSwitchFn page_select;
  uint16_t io_base;
  int16_t scale;
  int16_t double_lines;
  int16_t row_split;
};

extern CodecDriverState codec_driver;
extern CodecScreenOut codec_screen;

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

void codec_driver_state_reset();  // tests: both records back to zero
