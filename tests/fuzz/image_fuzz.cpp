// Image files: any bytes decode to RGBA pixels inside the limits, or are refused with a reason.

#include "engine/ui/image_decoder.h"
#include "fuzz_target.h"

PETSHOP_FUZZ_TARGET(image) {
  std::string error;
  const auto image = engine::ui::decodeImage({data, size}, &error);
  if (!image) {
    if (error.empty()) fuzz::fail("an image was refused without a reason");
    return 0;
  }
  const engine::ui::ImageLimits& limits = engine::ui::imageLimits();
  if (image->width < 1 || image->height < 1 || image->width > limits.maxWidth ||
      image->height > limits.maxHeight)
    fuzz::fail("an image size outside the limits");
  if (image->rgba.size() != size_t(image->width) * size_t(image->height) * 4)
    fuzz::fail("pixels do not fill the image");
  return 0;
}
