// IMGPACK, the batch compressor: every TGA, TIFF, BMP, PCX or GIF file
// matching a wildcard pattern into a KORV, JFIF or JTIF file.
#pragma once

// IMGPACK source target [options]. Returns the exit status.
int pack_main(int argc, const char* const* argv);
