// Result codes of the whole library. ERR_OK is 1; every failure is negative.
// The numbers are fixed: the programs print them. A function that returns
// one of these types cannot have its result dropped unnoticed.
#pragma once
#include <cstdint>

// clang-format off: it reads the attribute as the start of a braced list
enum [[nodiscard]] ErrorCode : int16_t{
    ERR_OK = 1,
    ERR_NO_MEMORY = -1,
    ERR_NO_STORAGE = -2,
    ERR_NO_CACHE = -3,
    ERR_SEEK = -4,
    ERR_WRITE = -5,
    ERR_NO_HANDLE = -6,
    ERR_READ = -7,
    ERR_NO_NAME = -8,
    ERR_BAD_FORMAT = -9,
    ERR_OPEN = -10,
    ERR_OUT_OF_RANGE = -11,
    ERR_TGA_TYPE = -12,
    ERR_UNSUPPORTED = -13,
    ERR_CREATE = -14,
    ERR_TIF_COMPRESSION = -15,
    ERR_UNSUITABLE = -16,
    ERR_TOO_MANY_COLORS = -17,
    ERR_QFACTOR = -21,
    ERR_OUTPUT_KIND = -23,
    ERR_BAD_X = -24,
    ERR_BAD_Y = -25,
    ERR_DEPTH_MISMATCH = -27,
    ERR_ABORTED = -29,
    ERR_NOT_STARTED = -30,
    ERR_ALREADY_STARTED = -31,
    ERR_TABLE_KIND = -32,
    ERR_DIFFERENT = -33,
    ERR_END_OF_DATA = -34,
    ERR_QFACTOR_RANGE = -36,
    ERR_COMPONENTS = -38,
    ERR_MODE = -40,
    ERR_PIXEL_FORMAT = -41,
    ERR_OPEN_SOURCE = -42,
    ERR_CREATE_OUTPUT = -43,
    ERR_TILE_SIZE = -44,
    ERR_TILE_MULTIPLE = -45,
    ERR_TILE_MEMORY = -46,
    ERR_BAND_ROW = -47,
    ERR_SAMPLING = -48,
    ERR_QUANT_TABLE = -49,
    ERR_DC_TABLE = -50,
    ERR_AC_TABLE = -51,
    ERR_MARKER_LENGTH = -52,
    ERR_NO_CALLBACK = -53,
    ERR_TOO_MANY_DC = -54,
    ERR_TOO_MANY_AC = -55,
    ERR_BAD_WINDOW = -56,
    ERR_NOT_ACTIVE = -57,
    ERR_LAYOUT = -58,
    ERR_STREAM_OP = -59,
    ERR_ROW_BUFFER = -60,
    ERR_TRUNCATED = -62,
};
// clang-format on

// True for ERR_OK and every code of the table above.
bool error_code_is_known(int code);

// The code a negative count-or-code result carries (row transfers, opened handles).
constexpr ErrorCode failure_code(int negative) { return static_cast<ErrorCode>(negative); }

// The results of the JPEG layer below the front doors: 0 for success, else a
// failure of the table above. A type of its own, so that ERR_OK (1) cannot be
// returned where 0 means success, nor a result be handed from one convention
// to the other without saying so.
class [[nodiscard]] CodecStatus {
 public:
  // Success is spelled 0 and a failure by its name; anything else does not compile.
  consteval CodecStatus(int zero) : code_(zero == 0 ? 0 : throw "a codec status is 0 or a failure") {}
  consteval CodecStatus(ErrorCode failure) : code_(failure < 0 ? failure : throw "ERR_OK is no codec status") {}
  // A step's ERR_* result in this convention: ERR_OK becomes 0.
  static constexpr CodecStatus from(ErrorCode code) { return CodecStatus(code == ERR_OK ? 0 : int16_t{code}, 0); }
  // The other way: 0 becomes ERR_OK.
  constexpr ErrorCode error() const { return code_ == 0 ? ERR_OK : static_cast<ErrorCode>(code_); }
  // Compared and printed as its number.
  constexpr operator int16_t() const { return code_; }

 private:
  constexpr CodecStatus(int16_t code, int) : code_(code) {}
  int16_t code_;
};
