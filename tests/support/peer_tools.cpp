/*
 * Gives tests a way to run outside image tools and to compare the pictures they produce. Commands
 * and Python snippets go through the shell, pictures travel as binary PNM files, and the
 * comparisons work on rows of R, G, B bytes in memory. The pixel helpers rely on the vector
 * holding width x height x 3 samples.
 */
#include "tests/support/peer_tools.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/support/process_run.h"

namespace peers {

bool run(const std::string& command) {
  // The braces make the redirection cover each command of a list or pipeline, not just the last
  // one.
  const ProcessRun r = run_process("{ " + command + " ; } 2>&1");
  if (r.status != 0) std::cerr << "command failed: " << command << "\n" << r.output;
  return r.status == 0;
}

bool python(const std::string& script) {
  // The 3 passed to mkstemps is the length of the .py suffix, which stays after the replaced X's.
  char templ[] = "/tmp/imgpeer-XXXXXX.py";
  int fd = mkstemps(templ, 3);
  if (fd < 0) return false;
  close(fd);
  std::string file = templ;
  std::ofstream(file) << script;
  bool ok = run(std::string(kPython) + " " + file);
  std::remove(file.c_str());
  return ok;
}

Rgb test_picture(int width, int height) {
  Rgb image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 3];
      // Dividing by width - 1 brings the last column to exactly 255; max keeps a one-pixel width
      // from dividing by zero.
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      // Blue alternates in 4-pixel squares: x 5, y 2 gives 1 + 0, odd, so 200; x 2, y 3 gives 0,
      // so the product 6.
      p[2] = static_cast<uint8_t>(((x / 4 + y / 4) % 2) ? 200 : (x * y) & 0xFF);
    }
  }
  return image;
}

bool write_ppm(const std::string& path, const Rgb& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  return static_cast<bool>(out);
}

double psnr(const Rgb& a, const Rgb& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() || a.pixels.empty()) {
    std::cerr << "psnr of a " << a.width << "x" << a.height << " and a " << b.width << "x" << b.height << " picture\n";
    return 0;
  }
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
    sum += d * d;
  }
  const double mse = sum / static_cast<double>(a.pixels.size());
  // Equal pictures would divide by zero, hence the fixed 99; a mean square error of 1 gives about
  // 48.1 dB.
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

bool read_pnm(const std::string& path, Rgb* image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> image->width >> image->height >> maxval;
  // Skips exactly one whitespace byte after maxval, as the next byte may be a sample that looks
  // like whitespace.
  in.get();
  if (!in || (magic != "P6" && magic != "P5") || maxval != 255) return false;
  size_t count = static_cast<size_t>(image->width) * image->height;
  image->pixels.assign(count * 3, 0);
  if (magic == "P6") {
    in.read(reinterpret_cast<char*>(image->pixels.data()), static_cast<std::streamsize>(count * 3));
  } else {
    std::vector<uint8_t> grey(count);
    in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(count));
    for (size_t i = 0; i < count; ++i)
      image->pixels[3 * i] = image->pixels[3 * i + 1] = image->pixels[3 * i + 2] = grey[i];
  }
  // A file with too few samples sets the stream's fail bit, so it returns false.
  return static_cast<bool>(in);
}

// The rectangle must lie inside the picture; rows are copied without a bounds check.
Rgb crop(const Rgb& image, int x, int y, int width, int height) {
  Rgb out{width, height, std::vector<uint8_t>(size_t{3} * width * height)};
  for (int row = 0; row < height; ++row)
    std::copy_n(&image.pixels[(size_t(y + row) * image.width + x) * 3], size_t{3} * width,
                &out.pixels[size_t{3} * row * width]);
  return out;
}

Rgb kept_bits(Rgb image, int bits) {
  // With 5 bits, 9Ah keeps 98h and takes its top three bits, 4, as the low ones: 9Ch. FFh stays
  // FFh.
  for (uint8_t& c : image.pixels) c = static_cast<uint8_t>((c >> (8 - bits)) << (8 - bits) | c >> bits);
  return image;
}

// Counts components, so a white pixel adds three.
size_t lit_samples(const Rgb& image) {
  return static_cast<size_t>(std::count_if(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v != 0; }));
}

}  // namespace peers
