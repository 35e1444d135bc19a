// Pictures: any bytes are recognised or not, their header read, decoded within the limits or
// refused (also at a reduced scale, reduced by a power of two, and in their own pixel format,
// written again as PNG), and traced as wrap outlines without harm.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "layout/contour/outline.hpp"
#include "picture/picture.hpp"
#include "picture/raster.hpp"

namespace fuzz_picture {

using namespace quirewell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    (void)picture::format(bytes);
    (void)picture::info(bytes);
    picture::Limits lim{1024, 16u << 20, size % 2 ? 4096u : 0u};
    if (auto img = picture::decode(bytes, lim))
        if (img->px.size() != std::size_t(img->w) * img->h * 4 || img->w > 1024 || img->h > 1024) __builtin_trap();
    if (auto r = picture::decode_raster(bytes, lim)) {
        const std::size_t n = std::size_t(r->w) * r->h * r->channel_count();
        const std::size_t held = std::visit([](const auto& s) { return s.size(); }, r->samples);
        if (held != n || r->w > 1024 || r->h > 1024) __builtin_trap();
        if (!picture::encode_png(*r).error.empty()) __builtin_trap();
    }
    // Reduced by a power of two the first byte picks, as the renderer decodes for a drawn size.
    const std::uint32_t divisor = 1u << (size ? data[0] % 9 : 0);
    if (auto img = picture::decode_reduced(bytes, divisor, lim))
        if (img->px.size() != std::size_t(img->w) * img->h * 4 || img->w > 1024 || img->h > 1024) __builtin_trap();
    float crop = size ? static_cast<float>(data[size - 1]) / 512.0f : 0.0f;
    (void)layout::contour::picture_outline(bytes, {crop, 0, crop, 0});
    return 0;
}

}  // namespace fuzz_picture
