// Pictures for wrap outlines: any bytes are recognised or not, decoded within the limits or
// refused, and traced without harm.
#include <cstddef>
#include <cstdint>
#include <span>

#include "layout/contour/outline.hpp"
#include "layout/contour/picture.hpp"

using namespace quirewell::layout::contour;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    (void)picture_format(bytes);
    if (auto img = decode_with_alpha(bytes, DecodeLimits{1024, 16u << 20}))
        if (img->px.size() != std::size_t(img->w) * img->h * 4) __builtin_trap();
    float crop = size ? static_cast<float>(data[size - 1]) / 512.0f : 0.0f;
    (void)picture_outline(bytes, {crop, 0, crop, 0});
    return 0;
}
