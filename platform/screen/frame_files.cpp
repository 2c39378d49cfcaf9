/*
 * Saves what the screen shows as numbered PNG and text files. frame_files_write takes the next
 * number, builds a common base path from it and passes the pictures to write_png and the text to
 * text_frame. A file that cannot be written is reported on standard error and the remaining ones
 * are still tried.
 */
#include "platform/screen/frame_files.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace platform {
namespace {

unsigned frame_number = 0;

}  // namespace

std::string text_frame(const TextScreen& text) {
  char head[64];
  std::snprintf(head, sizeof head, "mode %02Xh page %u cursor %u,%u\n", text.mode, text.page, text.cursor_column,
                text.cursor_row);
  std::string out = head;
  for (int row = 0; row < text.rows; ++row) out += text_row(text, row) + "\n";
  return out;
}

bool write_png(const std::string& path, const ScreenPicture& picture) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero and leads
  // to the cleanup below. When png is null, info is null too, so the first test keeps png_jmpbuf
  // from being reached.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, picture.rgb.data() + size_t{static_cast<size_t>(y)} * picture.width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void frame_files_write(const std::string& directory, const ScreenPicture& picture, const TextScreen* text,
                       const ScreenPicture* board) {
  mkdir(directory.c_str(), 0777);  // an existing directory is fine
  char name[16];
  // The number goes up once a call, before use, so the first base ends in /0001 and that frame's
  // files share it.
  std::snprintf(name, sizeof name, "/%04u", ++frame_number);
  std::string base = directory + name;
  // An empty picture is skipped without a message, but its number is still used up.
  if (picture.width > 0 && !write_png(base + ".png", picture))
    std::fprintf(stderr, "stand-in PC: cannot write frame %s.png\n", base.c_str());
  if (board != nullptr && !write_png(base + "-targa.png", *board))
    std::fprintf(stderr, "stand-in PC: cannot write frame %s-targa.png\n", base.c_str());
  if (text == nullptr) return;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen((base + ".txt").c_str(), "wb"), std::fclose);
  std::string body = text_frame(*text);
  if (!file || std::fwrite(body.data(), 1, body.size(), file.get()) != body.size())
    std::fprintf(stderr, "stand-in PC: cannot write frame %s.txt\n", base.c_str());
}

void frame_files_reset() { frame_number = 0; }

}  // namespace platform
