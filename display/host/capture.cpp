#include "display/host/capture.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace host {

std::string FrameFileName(uint32_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06u.png", static_cast<unsigned>(n));
  return name;
}

namespace {

struct PngFailure {
  std::string message;
};

void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngFailure*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so nothing with a destructor may live in this frame.
bool EncodePng(FILE* file, const Machine& machine, PngFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
  if (png == nullptr) {
    failure.message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  png_color palette[DacEntries];
  png_bytep rows[FrameHeight];
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, FrameWidth, FrameHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const Colours colours = ColoursOf(machine.dac);
  for (int i = 0; i < DacEntries; ++i) {
    palette[i] = png_color{RedOf(colours[i]), GreenOf(colours[i]), BlueOf(colours[i])};
  }
  png_set_PLTE(png, info, palette, DacEntries);
  for (int y = 0; y < FrameHeight; ++y) {
    rows[y] = const_cast<png_bytep>(machine.frame.data() + y * FrameWidth);
  }
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePalettePng(const std::string& path, const Machine& machine, std::string& error) {
  // Written under a temporary name and renamed, so a failure never leaves half a file.
  const std::string partial = path + ".partial";
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + partial + ": " + std::strerror(errno);
    return false;
  }
  PngFailure failure;
  bool ok = EncodePng(file, machine, failure);
  if (!ok) {
    error = "cannot encode " + path + ": " + failure.message;
  }
  if (std::fflush(file) != 0 || std::ferror(file) != 0) {
    if (ok) {
      error = "cannot write " + partial + ": " + std::strerror(errno);
    }
    ok = false;
  }
  if (std::fclose(file) != 0 && ok) {
    error = "cannot write " + partial + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + partial + " to " + path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    std::remove(partial.c_str());
  }
  return ok;
}

bool FrameCapture::Write(const Machine& machine, std::string& error) {
  if (!WritePalettePng(directory_ + "/" + FrameFileName(next_), machine, error)) {
    return false;
  }
  ++next_;
  return true;
}

}  // namespace host
