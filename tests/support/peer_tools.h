// Debian's image tools as peers: make fixtures with them, decode with them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace peers {

// ImageMagick's own convert and identify (a stand-in may shadow them on PATH).
inline constexpr const char* kConvert = "/usr/bin/convert";
inline constexpr const char* kIdentify = "/usr/bin/identify";
// Pillow belongs to Debian's interpreter.
inline constexpr const char* kPython = "/usr/bin/python3";

// Runs a shell command; true when it exits 0. Output goes to the test log on failure.
bool run(const std::string& command);
// Runs a Python snippet with Pillow available; true when it exits 0.
bool python(const std::string& script);

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // R, G, B, top row first
};

// A deterministic picture with gradients, edges and a few flat areas.
Rgb test_picture(int width, int height);
bool write_ppm(const std::string& path, const Rgb& image);
// Peak signal-to-noise ratio of b against a in dB (99 when equal); pictures of
// different sizes fail the test that asks.
double psnr(const Rgb& a, const Rgb& b);
// Reads a binary PPM (P6, maxval 255) or PGM (P5, expanded to RGB).
bool read_pnm(const std::string& path, Rgb* image);

// The width x height of a picture from column x and row y (rows from its top).
Rgb crop(const Rgb& image, int x, int y, int width, int height);
// What a display keeping bits of each component shows of the picture: the
// top bits, widened by repeating them.
Rgb kept_bits(Rgb image, int bits);
// Samples that are not 0.
size_t lit_samples(const Rgb& image);

}  // namespace peers
