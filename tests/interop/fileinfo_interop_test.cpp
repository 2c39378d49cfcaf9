// Identification of files made by Debian's image tools.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/fileinfo.h"
#include "tests/support/peer_tools.h"
#include "tests/support/scratch_dir.h"

namespace {

// Lets image tools turn one small PPM into many files and checks the format, size and depth that
// fileinfo_get reports for them. A table row holds a shell command template with the expected
// answers; fill puts the paths in, the shell makes the file, and the test works out the name it
// was written under. Outputs are numbered, so one fixture's file can't stand in for another's.
struct Fixture {
  const char* name;
  std::string command;  // {in} is a 37x23 PPM, {out} the file to make
  int format, bpp;
};

// Replaces each occurrence of both keys. The search restarts at the front after a replacement, so
// a path that itself contained {in} or {out} would keep the loop from ending.
std::string fill(std::string command, const std::string& in, const std::string& out) {
  for (auto [key, value] : {std::pair{std::string("{in}"), in}, {std::string("{out}"), out}}) {
    for (size_t at; (at = command.find(key)) != std::string::npos;) command.replace(at, key.size(), value);
  }
  return command;
}

TEST(FileInfoInterop, ToolMadeFilesAreIdentified) {
  const std::string im = peers::kConvert;
  // The double quote after -c is left open on purpose: a row built on py adds its save statement
  // and the closing quote, and quotes its Python strings with single quotes.
  const std::string py = std::string(peers::kPython) + " -c \"from PIL import Image; im=Image.open('{in}'); ";
  // The expected depth is 8 for palette and grey files and 24 for the rest. Rows that end in od or
  // grep also test a byte or signature of the result, so the command fails if the tool wrote
  // another variant than the row names.
  const Fixture fixtures[] = {
      {"tga imagemagick", im + " {in} {out}.tga", FMT_TGA, 24},
      {"tga imagemagick rle", im + " {in} -compress RLE {out}.tga", FMT_TGA, 24},
      {"tga imagemagick palette", im + " {in} -type Palette {out}.tga", FMT_TGA, 8},
      {"tga imagemagick grey", im + " {in} -type Grayscale {out}.tga", FMT_TGA, 8},
      {"tga netpbm", "pamtotga -norle {in} > {out}", FMT_TGA, 24},
      {"tga netpbm rle", "pamtotga {in} > {out}", FMT_TGA, 24},
      {"tga pillow", py + "im.save('{out}', 'TGA')\"", FMT_TGA, 24},
      {"tga pillow rle top-left", py + "im.save('{out}', 'TGA', compression='tga_rle', orientation=1)\"", FMT_TGA, 24},
      {"tga pillow top-left", py + "im.save('{out}', 'TGA', orientation=1)\"", FMT_TGA, 24},
      {"tga pillow palette", py + "im.quantize(256).save('{out}', 'TGA')\"", FMT_TGA, 8},
      {"tga pillow grey rle", py + "im.convert('L').save('{out}', 'TGA', compression='tga_rle')\"", FMT_TGA, 8},
      {"tga netpbm palette", "pnmquant 200 {in} 2>/dev/null | pamtotga -cmap > {out}", FMT_TGA, 8},
      {"tga netpbm grey", "ppmtopgm {in} | pamtotga -mono > {out}", FMT_TGA, 8},
      {"bmp imagemagick", im + " {in} {out}.bmp", FMT_BMP, 24},
      {"bmp imagemagick bmp3", im + " {in} BMP3:{out}", FMT_BMP, 24},
      {"bmp ppmtobmp windows", "ppmtobmp -windows {in} > {out}", FMT_BMP, 24},
      {"bmp ppmtobmp os2", "ppmtobmp -os2 {in} > {out}", FMT_BMP, 24},
      {"bmp pillow", py + "im.save('{out}', 'BMP')\"", FMT_BMP, 24},
      {"pcx imagemagick", im + " {in} {out}.pcx", FMT_PCX, 24},
      {"pcx netpbm v5", "ppmtopcx {in} > {out} && [ $(od -An -tu1 -j1 -N1 {out}) = 5 ]", FMT_PCX, 24},
      {"gif87a", "pnmquant 256 {in} 2>/dev/null | ppmtogif > {out} && head -c 6 {out} | grep -q GIF87a", FMT_GIF, 8},
      {"gif89a imagemagick", im + " {in} GIF:{out} && head -c 6 {out} | grep -q GIF89a", FMT_GIF, 8},
      {"tiff none", im + " {in} -compress None {out}.tif", FMT_TIF, 24},
      {"tiff lzw le", im + " {in} {out}.a.tif && tiffcp -L -c lzw {out}.a.tif {out}", FMT_TIF, 24},
      {"tiff packbits be", im + " {in} {out}.a.tif && tiffcp -B -c packbits {out}.a.tif {out}", FMT_TIF, 24},
      {"tiff none be", im + " {in} {out}.a.tif && tiffcp -B -c none {out}.a.tif {out}", FMT_TIF, 24},
      {"tiff none le", im + " {in} {out}.a.tif && tiffcp -L -c none {out}.a.tif {out}", FMT_TIF, 24},
      {"tiff lzw be", im + " {in} {out}.a.tif && tiffcp -B -c lzw {out}.a.tif {out}", FMT_TIF, 24},
      {"tiff packbits le", im + " {in} {out}.a.tif && tiffcp -L -c packbits {out}.a.tif {out}", FMT_TIF, 24},
      {"jpeg cjpeg", "cjpeg {in} > {out}", FMT_JFIF, 24},
      {"jpeg with exif", py + "im.save('{out}', 'JPEG', exif=b'Exif\\\\x00\\\\x00' + bytes(4000))\"", FMT_JFIF, 24},
  };
  ScratchDir dir;
  const std::string in = dir.file("in.ppm");
  ASSERT_TRUE(peers::write_ppm(in, peers::test_picture(37, 23)));
  int n = 0;
  for (const Fixture& f : fixtures) {
    std::string out = dir.file("fixture" + std::to_string(n++));
    // The name to identify. In the first row the text from 5 past the match of "{out}." is ".tga",
    // giving fixture0.tga; it runs to the end of the command, so the output name must come last
    // there. Rows with && use {out}.a.tif as a step on the way and leave their result in plain
    // {out}.
    std::string made = out;
    std::string command = fill(f.command, in, out);
    // ImageMagick picks the format by the extension it was given.
    if (f.command.find("{out}.") != std::string::npos && f.command.find("&&") == std::string::npos)
      made = out + f.command.substr(f.command.find("{out}.") + 5);
    ASSERT_TRUE(peers::run(command)) << f.name;
    // Cleared for each fixture, so a field left unset reads 0 and not the value of the file
    // before.
    FileInfo info{};
    ASSERT_EQ(fileinfo_get(made, &info), ERR_OK) << f.name;
    EXPECT_EQ(info.Format, f.format) << f.name;
    EXPECT_EQ(info.Width, 37) << f.name;
    EXPECT_EQ(info.Height, 23) << f.name;
    EXPECT_EQ(info.BitsPerPixel, f.bpp) << f.name;
  }
}

}  // namespace
