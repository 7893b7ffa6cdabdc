/*
 * Turns PNG bytes held in memory into an image of 8-bit RGBA pixels, within limits on file size,
 * width and height. decodeImage tests the size and the signature, then runs the steps in a fixed
 * order: header, conversion setup, pixels. They share one libpng read struct, while a PngInput
 * holds the read position and the text of an error. A failed check or step gives a null pointer
 * and, if the caller passed a string, the reason.
 */
#include "engine/ui/image_decoder.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace engine::ui {

// One object for the whole program, handed out by reference: a change made through it applies to
// the decodes that start afterwards.
ImageLimits& imageLimits() {
  static ImageLimits limits;
  return limits;
}

namespace {

// The decoder reports errors by jumping back to the step that called it. Each step below sets
// its own return point and holds nothing that needs destroying, so a jump never passes over a
// C++ object; the caller owns everything that does.
struct PngInput {
  const uint8_t* data;
  size_t size;
  size_t at;
  // The text is copied here because libpng may build it in a local buffer that the jump leaves
  // behind.
  char error[192];
};

// libpng requires that this handler does not return, hence the jump to the return point set last.
void onError(png_structp png, png_const_charp message) {
  auto* in = static_cast<PngInput*>(png_get_error_ptr(png));
  std::snprintf(in->error, sizeof in->error, "%s", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}  // a flawed optional chunk is left out quietly

void onRead(png_structp png, png_bytep out, png_size_t count) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  // Since at stays within size, the subtraction cannot wrap. With 100 bytes, at = 90 and count =
  // 20, 20 > 10 stops the read before the copy.
  if (count > in->size - in->at) png_error(png, "the file ends early");
  std::memcpy(out, in->data + in->at, count);
  in->at += count;
}

bool readHeader(png_structp png, png_infop info, png_uint_32& width, png_uint_32& height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  return true;
}

// Every colour type and depth becomes 8-bit RGBA; no gamma is applied, so the pixels are the
// file's own values.
bool convertToRgba(png_structp png, png_infop info, size_t& rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparency) png_set_tRNS_to_alpha(png);
  // Keeps the high byte of each sample, so 0x12FF becomes 0x12.
  if (depth == 16) png_set_strip_16(png);
  if (!(type & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  // Files with neither an alpha channel nor a tRNS chunk get an opaque fourth byte.
  if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Applies the transformations to info; asked before this, the row size would still be that of
  // the file's own layout.
  png_read_update_info(png, info);
  rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool readPixels(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// Frees the libpng structs on each way out of decodeImage; info is still null if creating it
// failed.
struct ReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadState() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }
};

}  // namespace

std::shared_ptr<::engine::Image> decodeImage(std::span<const uint8_t> bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<::engine::Image> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  const ImageLimits& limits = imageLimits();
  if (bytes.size() > limits.maxFileBytes)
    return fail("file larger than the " + std::to_string(limits.maxFileBytes) + " bytes allowed");
  // The length comes first because the signature test reads eight bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
    return fail("not a PNG image (the one image format read)");

  PngInput in{bytes.data(), bytes.size(), 0, {}};
  ReadState state;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &in, onError, onWarning);
  if (!state.png) return fail("no memory for the decoder");
  state.info = png_create_info_struct(state.png);
  if (!state.info) return fail("no memory for the decoder");
  png_set_read_fn(state.png, &in, onRead);
  png_set_chunk_malloc_max(state.png, size_t(8) << 20);  // text and colour profiles
  png_set_chunk_cache_max(state.png, 256);

  png_uint_32 width = 0, height = 0;
  if (!readHeader(state.png, state.info, width, height)) return fail(in.error);
  // Tested before the pixel buffer is allocated, so an oversized header costs no pixel memory.
  if (width > png_uint_32(limits.maxWidth) || height > png_uint_32(limits.maxHeight))
    return fail(std::to_string(width) + "x" + std::to_string(height) + " pixels, larger than the " +
                std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight) +
                " allowed");
  size_t rowBytes = 0;
  if (!convertToRgba(state.png, state.info, rowBytes)) return fail(in.error);
  // The buffer is sized by width * 4 but the row pointers step by rowBytes, so the two must agree:
  // 100 pixels need 400 bytes.
  if (rowBytes != size_t(width) * 4) return fail("a pixel layout that does not convert to RGBA");

  auto image = std::make_shared<::engine::Image>();
  image->width = int(width);
  image->height = int(height);
  image->rgba.resize(size_t(width) * size_t(height) * 4);
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = image->rgba.data() + size_t(y) * rowBytes;
  if (!readPixels(state.png, rows.data())) return fail(in.error);
  return image;
}

// A checkerboard of 4-pixel cells: pixel (5, 2) has cell sum 1 + 0, odd, so magenta; (5, 6) has 1
// + 1, even, so grey.
std::shared_ptr<::engine::Image> placeholderImage() {
  constexpr int kSize = 8, kCell = 4;
  auto image = std::make_shared<::engine::Image>(kSize, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      image->setPixel(
          x, y, (x / kCell + y / kCell) % 2 ? Color{1, 0, 1, 1} : Color{0.25f, 0.25f, 0.25f, 1});
  return image;
}

}  // namespace engine::ui
