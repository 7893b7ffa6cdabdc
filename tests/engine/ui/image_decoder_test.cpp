// Image files: shipped images keep their pixels, every PNG shape becomes RGBA, and broken or
// oversized files are one error line and the placeholder.

#include "engine/ui/image_decoder.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "engine/ui/sprite.h"

namespace engine::ui {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened yields an empty vector and no error, because the iterators of a
// failed stream already compare equal. Callers must notice that themselves: the broken-file test
// asserts that the face is not empty, and the shipped-image test fails on the decoder's reason.
Bytes readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Folds each byte in with an xor before the multiplication; the product wraps modulo 2^64, which
// is well defined for unsigned values. The hashes listed in ShippedImagesKeepTheirPixels come from
// exactly these constants and this order, so changing either invalidates them.
uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
  return hash;
}

// A PNG chunk with its length and checksum.
void putChunk(Bytes& png, const char* type, const Bytes& data) {
  // Big-endian, as PNG stores its integers: 13 bytes of data give 0, 0, 0, 13.
  for (int i = 3; i >= 0; --i) png.push_back(uint8_t(data.size() >> (8 * i)));
  // The checksum covers the type and the data but not the length, so its start is taken after the
  // length has been written.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = start; i < png.size(); ++i) {
    crc ^= png[i];
    // The shift binds tighter than the xor, so a set low bit means (crc >> 1) ^ polynomial. This
    // is the bit-reflected CRC-32 that PNG prescribes, with the inversion before and after.
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 3; i >= 0; --i) png.push_back(uint8_t(crc >> (8 * i)));
}

// Signature, a header for `width` x `height` 8-bit RGBA, then `idat` as the image data.
Bytes pngWith(uint32_t width, uint32_t height, const Bytes& idat) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  for (uint32_t v : {width, height})
    for (int i = 3; i >= 0; --i) header.push_back(uint8_t(v >> (8 * i)));
  // Bit depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
  // interlacing. With the two four-byte sizes this makes the 13 bytes an IHDR chunk must have.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  putChunk(png, "IHDR", header);
  // Empty data leaves the chunk out altogether instead of writing one of length zero; the
  // NoData.png case depends on that.
  if (!idat.empty()) putChunk(png, "IDAT", idat);
  putChunk(png, "IEND", {});
  return png;
}

// `pixels` in the given layout written by the PNG library itself (a palette for colour-mapped
// layouts, 16 bits for linear ones).
Bytes encode(int width, int height, png_uint_32 format, const void* pixels,
             const void* colormap = nullptr, int colors = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = format;
  image.colormap_entries = png_uint_32(colors);
  // Written in two passes: the first call only measures, the second fills a buffer of that size.
  // The zeros passed along mean no conversion to 8 bits and tightly packed rows.
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels, 0, colormap));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap));
  // The write call stores the number of bytes it really used in size, so the buffer is cut to
  // that.
  out.resize(size);
  return out;
}

const fs::path kResources = fs::path(PETSHOP_SOURCE_DIR) / "assets/Resources";

TEST(ImageDecoder, ShippedImagesKeepTheirPixels) {
  struct Case {
    const char* file;
    int width, height;
    uint64_t pixels;  // hash of the RGBA bytes they decoded to before
  };
  const Case cases[] = {
      {"Sprites/WaitingFace.png", 128, 128, 0xc659ee717fee2b09ull},
      {"Nointernet.png", 256, 256, 0xabb0a7672473be0dull},
  };
  for (const Case& c : cases) {
    std::string why;
    auto image = decodeImage(readFile(kResources / c.file), &why);
    ASSERT_TRUE(image) << c.file << ": " << why;
    // The hash covers only the bytes, so the dimensions need their own checks: 128x128 and 256x64
    // pixels have the same byte count.
    EXPECT_EQ(image->width, c.width) << c.file;
    EXPECT_EQ(image->height, c.height) << c.file;
    EXPECT_EQ(fnv1a(image->rgba), c.pixels) << c.file;
  }
}

TEST(ImageDecoder, EveryLayoutBecomesRgba) {
  const uint8_t gray[] = {0, 255};
  const uint8_t rgb[] = {10, 20, 30, 40, 50, 60};
  const uint16_t gray16[] = {0x1234, 0xABCD};
  // The indices run against the palette order, so a decoder that ignored them would return the two
  // pixels swapped. The first pixel takes entry 1 and must keep its colour 1, 2, 3 although its
  // alpha is 0.
  const uint8_t indices[] = {1, 0};
  const uint8_t palette[] = {200, 100, 50, 255, 1, 2, 3, 0};  // RGBA: opaque, then clear
  struct Case {
    const char* what;
    Bytes file;
    std::vector<uint8_t> rgba;
  };
  const Case cases[] = {
      {"gray", encode(2, 1, PNG_FORMAT_GRAY, gray), {0, 0, 0, 255, 255, 255, 255, 255}},
      {"rgb", encode(2, 1, PNG_FORMAT_RGB, rgb), {10, 20, 30, 255, 40, 50, 60, 255}},
      {"16-bit gray, high bytes kept",
       encode(2, 1, PNG_FORMAT_LINEAR_Y, gray16),
       {0x12, 0x12, 0x12, 0xFF, 0xAB, 0xAB, 0xAB, 0xFF}},
      {"palette with transparency",
       encode(2, 1, PNG_FORMAT_RGBA_COLORMAP, indices, palette, 2),
       {1, 2, 3, 0, 200, 100, 50, 255}},
  };
  for (const Case& c : cases) {
    std::string why;
    auto image = decodeImage(c.file, &why);
    ASSERT_TRUE(image) << c.what << ": " << why;
    EXPECT_EQ(image->width, 2) << c.what;
    EXPECT_EQ(image->rgba, c.rgba) << c.what;
  }
}

// A file that cannot be decoded is one error line naming it and the reason, and shows as the
// placeholder; the limits hold before anything the header claims is allocated.
TEST(ImageDecoder, BrokenFilesShowThePlaceholder) {
  // The process id keeps test processes that run at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("petshop-images-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const Bytes face = readFile(kResources / "Sprites/WaitingFace.png");
  ASSERT_FALSE(face.empty());
  Bytes badCrc = face;
  // 8 signature bytes, 4 of length, 4 of type and 13 of header data come first, so offset 29 is
  // the first checksum byte.
  badCrc[29] ^= 0xFF;  // the header chunk's checksum
  Bytes tgaHeader = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFB, 0x48, 0x49, 0x4E, 32, 8};
  tgaHeader.resize(24);
  struct Case {
    const char* file;
    Bytes bytes;
    const char* why;
    // Rows that name no limits run with the default ones.
    ImageLimits limits = {};
  };
  ImageLimits smallFiles;
  smallFiles.maxFileBytes = 100;
  ImageLimits smallImages;
  smallImages.maxWidth = smallImages.maxHeight = 64;
  // Each reason is a fragment the error line must contain. The image data of Giant.png is only
  // three junk bytes, so its expected message has to come from the size in the header and not from
  // decoding.
  const Case cases[] = {
      {"Cut.png", {face.begin(), face.begin() + long(face.size() / 2)}, "ends early"},
      {"Giant.png", pngWith(18683, 20041, {1, 2, 3}), "18683x20041 pixels, larger than"},
      {"Large.png", face, "128x128 pixels, larger than the 64x64", smallImages},
      {"BadCrc.png", badCrc, "CRC"},
      {"BadData.png", pngWith(4, 4, {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF}), "IDAT"},
      {"NoData.png", pngWith(4, 4, {}), "IEND"},
      {"Giant.tga", tgaHeader, "not a PNG"},
      {"Photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, "not a PNG"},
      {"Empty.png", {}, "not a PNG"},
      {"TooBig.png", face, "larger than the 100 bytes", smallFiles},
  };
  const ImageLimits saved = imageLimits();
  const auto placeholder = placeholderImage();
  for (const Case& c : cases) {
    const fs::path file = dir / c.file;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before it is loaded.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    // The limits are shared state changed through a reference. They are put back right after the
    // load and before the first ASSERT, since a failing ASSERT leaves the function and would carry
    // them into later tests.
    imageLimits() = c.limits;
    LogCapture log;
    auto image = loadImageFile(file.string());
    imageLimits() = saved;
    ASSERT_TRUE(image) << c.file;
    EXPECT_EQ(image->width, placeholder->width) << c.file;
    EXPECT_EQ(image->rgba, placeholder->rgba) << c.file;
    // Must be an ASSERT: the failure text further down reads the first error message, which exists
    // only if one was logged.
    ASSERT_EQ(log.count(LogLevel::Error), 1u) << c.file;
    EXPECT_EQ(log.count(LogLevel::Warning), 0u) << c.file;
    EXPECT_TRUE(log.contains(LogLevel::Error, c.file)) << c.file;
    EXPECT_TRUE(log.contains(LogLevel::Error, c.why))
        << c.file << ": " << log.messages(LogLevel::Error)[0];
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::ui
