// Reduces a PPM picture to 256 colours through a BitMap and writes it back as
// PPM, or compares two PPM pictures; driven by reduce_bench.sh.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/bitmap.h"
#include "core/errors.h"
#include "core/optimize.h"
#include "core/storage.h"
#include "platform/machine.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Only binary PPM with a maximum of 255 is accepted. A header with comment lines fails, because
// the numbers then do not parse, and so does a file with too few samples.
bool read_ppm(const char* path, Picture& p) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval;
  in >> magic >> p.width >> p.height >> maxval;
  // Exactly one whitespace byte separates the header from the samples; leaving it unread would
  // shift each sample by one byte.
  in.get();
  if (!in || magic != "P6" || maxval != 255) return false;
  p.rgb.resize(size_t(p.width) * p.height * 3);
  in.read(reinterpret_cast<char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
  return bool(in);
}

bool write_ppm(const char* path, const Picture& p) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << p.width << " " << p.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(p.rgb.data()), std::streamsize(p.rgb.size()));
  return bool(out);
}

// The result becomes the exit status: 2 for unreadable input, 3 for filling the source BitMap, 4
// for the reduction and 5 for writing. main uses 1 for wrong usage.
int reduce(const char* in, const char* out, int method) {
  Picture p;
  if (!read_ppm(in, p)) return 2;
  BitMap source, reduced;
  bitmap_init(source, p.width, p.height, 24);
  if (bitmap_allocate(source, STORE_EXTENDED) != ERR_OK) return 3;
  for (int y = 0; y < p.height; ++y)
    if (bitmap_put_row(source, &p.rgb[size_t(y) * p.width * 3], y, p.width * 3) < 0) return 3;
  p.rgb = {};  // only the BitMap holds the picture while it is reduced
  if (optimize_bitmap(source, reduced, method, 256) != ERR_OK) return 4;
  // Released before the 24-bit picture is allocated again, so the two are not held together.
  bitmap_free(source);
  p.rgb.resize(size_t(p.width) * p.height * 3);
  std::vector<uint8_t> row(reduced.BytesPerLine);
  for (int y = 0; y < p.height; ++y) {
    if (bitmap_get_row(reduced, row.data(), y, reduced.BytesPerLine) < 0) return 4;
    // Each reduced byte is a palette index with three bytes per entry: index 5 takes its colour
    // from Palette[15] to Palette[17].
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) p.rgb[(size_t(y) * p.width + x) * 3 + c] = reduced.Palette[3 * row[x] + c];
  }
  bitmap_free(reduced);
  return write_ppm(out, p) ? 0 : 5;
}

// Prints the mean absolute difference per sample. Samples 10, 20, 30 against 13, 20, 24 differ by
// 9 in all, printed as 3.00.
int compare(const char* a, const char* b) {
  Picture x, y;
  if (!read_ppm(a, x) || !read_ppm(b, y) || x.rgb.size() != y.rgb.size()) return 2;
  double sum = 0;
  for (size_t i = 0; i < x.rgb.size(); ++i) sum += std::abs(int(x.rgb[i]) - int(y.rgb[i]));
  std::printf("%.2f\n", sum / double(x.rgb.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  platform::machine_start();
  std::string verb = argc > 1 ? argv[1] : "";
  // Without a METHOD argument, or with one that is not a number, method 0 is used.
  if (verb == "reduce" && argc >= 4) return reduce(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 0);
  if (verb == "compare" && argc == 4) return compare(argv[2], argv[3]);
  std::fprintf(stderr, "usage: reduce_tool reduce IN.ppm OUT.ppm [METHOD] | compare A.ppm B.ppm\n");
  return 1;
}
