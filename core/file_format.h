// File format codes, shared by identification, the BitMap record, file
// conversion and the programs.
#pragma once
#include <cstdint>

enum FileFormat : int16_t {
  FMT_PCX = 1,
  FMT_GIF = 2,
  FMT_TIF = 3,  // TIFF without JPEG compression
  FMT_TGA = 4,
  FMT_KORV = 5,  // the system's own compressed format
  FMT_BMP = 6,   // identification reports OS/2 files as this too
  FMT_JFIF = 10,
  FMT_JTIF = 11,     // JPEG inside TIFF
  FMT_BMP_OS2 = 14,  // chooses the OS/2 kind of the BMP writer
};
