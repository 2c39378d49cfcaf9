// IMGUNPACK, the batch decompressor: every KORV, JFIF or JTIF file matching a
// wildcard pattern into a TGA, TIFF, BMP, PCX or GIF file.
#pragma once

// IMGUNPACK source target [options]. Returns the exit status.
int unpack_main(int argc, const char* const* argv);
