// Picture corrections (brightness, contrast, sharpness), colour modes, icon colour, artistic
// effects, transparency and background removal: each an image operation of the pipeline.
#include <algorithm>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "doc/props/color.hpp"
#include "engine/cmd/objects/picture_ops.hpp"
#include "engine/p.hpp"

namespace quirewell::engine::cmd::objects {
namespace {

using Raster = picture::Image;
using RasterResult = std::expected<Raster, CmdError>;
using Working = picture::Raster;
using WorkingResult = std::expected<Working, CmdError>;

// A computed channel value limited to 0..255 and truncated toward zero.
inline std::uint8_t pic_store(float x) { return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f)); }

// The weights add up to 1, so a grey pixel keeps its value. Pure red gives about 76. Alpha, the
// fourth byte, isn't read.
inline float pic_luminance(const std::uint8_t* p) { return (p[0] * 0.299f + p[1] * 0.587f) + p[2] * 0.114f; }

// Calls f(pixel) for every pixel of the raster, four bytes R, G, B, A.
template <class F>
void pic_each_pixel(Raster& img, F&& f) {
    std::uint8_t* p = img.px.data();
    for (std::size_t i = 0, n = img.px.size() / 4; i < n; ++i, p += 4) f(p);
}

// A missing argument takes the fallback, and one out of range is pulled to the nearer limit
// instead of being refused.
float pic_arg(const Json& args, std::string_view name, float fallback, float lo, float hi) {
    return std::clamp(p::f32(args, name).value_or(fallback), lo, hi);
}

void pic_brighten(Raster& img, float b) {
    // Maps -100..100 to about -255..255 and truncates: 50 gives a step of 127.
    const int k = static_cast<int>(b * 2.55f);
    // The fourth byte of a pixel is alpha and keeps its value. The sum is made as an int, so 200 +
    // 127 is cut to 255 instead of wrapping round.
    for (std::size_t i = 0; i < img.px.size(); ++i)
        if ((i & 3) != 3) img.px[i] = static_cast<std::uint8_t>(std::clamp(img.px[i] + k, 0, 255));
}

// Stretches values away from the middle, 127.5, by the square of (100 + c) / 100. At c = 100 the
// factor is 4, so 140 lies 12.5 above the middle and becomes 177; at c = -100 it is 0 and all
// values meet at 127.
void pic_contrast(Raster& img, float c) {
    const float f = (100 + c) / 100;
    const float p = f * f;
    std::uint8_t table[256];
    // All 256 results are worked out once, so the loop over the pixels is a plain lookup.
    for (int v = 0; v < 256; ++v) table[v] = pic_store(((v / 255.0f - 0.5f) * p + 0.5f) * 255.0f);
    for (std::uint8_t& v : img.px) v = table[v];
}

}  // namespace

// Applies brightness, then contrast, then sharpness. The order matters, since contrast spreads
// values that brightness has already shifted and cut off.
CmdResult picture_corrections(Session& s, const Json& args) {
    const float b = pic_arg(args, "brightness", 0, -100, 100);
    const float c = pic_arg(args, "contrast", 0, -100, 100);
    const float sharp = pic_arg(args, "sharpen", 0, -100, 100);
    return adjust_media(s, true, [&](Working img) -> WorkingResult {
        // Brightness and contrast read 8-bit RGBA; sharpness works in whatever format is left.
        if (b != 0 || c != 0) {
            Raster rgba = picture::to_rgba8(std::move(img));
            if (b != 0) pic_brighten(rgba, b);
            if (c != 0) pic_contrast(rgba, c);
            img = picture::from_rgba8(std::move(rgba));
        }
        // Positive values sharpen and negative ones blur: 50 gives unsharp_mask a first argument
        // of 2, and -50 gives gaussian_blur 2. Zero leaves the image as it is.
        if (sharp > 0) return picture::ops::unsharp_mask(img, sharp / 50 + 1, 2);
        if (sharp < 0) return picture::ops::gaussian_blur(img, -sharp / 25);
        return img;
    });
}

CmdResult picture_color(Session& s, const Json& args) {
    const std::string mode(p::str(args, "mode").value_or("grayscale"));
    // Used only by the last branch below, which also takes any mode name not matched before it.
    const float f = p::f32(args, "saturation").value_or(100) / 100;
    return adjust_rgba(s, true, [&](Raster img) -> RasterResult {
        if (mode == "grayscale") {
            pic_each_pixel(img, [](std::uint8_t* p) { p[0] = p[1] = p[2] = pic_store(pic_luminance(p)); });
        } else if (mode == "sepia") {
            pic_each_pixel(img, [](std::uint8_t* p) {
                // The inputs are copied first because the three outputs each need all of them, and
                // p[0] is overwritten before p[1] is worked out.
                const float r = p[0], g = p[1], b = p[2];
                p[0] = pic_store(std::min(255.0f, 0.393f * r + 0.769f * g + 0.189f * b));
                p[1] = pic_store(std::min(255.0f, 0.349f * r + 0.686f * g + 0.168f * b));
                p[2] = pic_store(std::min(255.0f, 0.272f * r + 0.534f * g + 0.131f * b));
            });
        } else if (mode == "washout") {
            pic_each_pixel(img, [](std::uint8_t* p) {
                // Squeezes the range into its bright end: black becomes 165 while white stays at
                // 255.
                for (int c = 0; c < 3; ++c) p[c] = pic_store(0.35f * p[c] + 165.75f);
            });
        } else if (mode == "blackAndWhite") {
            pic_each_pixel(img, [](std::uint8_t* p) { p[0] = p[1] = p[2] = pic_luminance(p) > 127 ? 255 : 0; });
        } else if (mode == "tint") {
            pic_each_pixel(img, [](std::uint8_t* p) {
                const float l = pic_luminance(p);
                // The colour comes from the differing constants: black turns into 23, 36, 87 and
                // white into 176, 189, 240.
                p[0] = pic_store(0.6f * l + 23.6f);
                p[1] = pic_store(0.6f * l + 36.4f);
                p[2] = pic_store(0.6f * l + 87.6f);
            });
        } else {
            pic_each_pixel(img, [f](std::uint8_t* p) {
                const float l = pic_luminance(p);
                const float r = p[0], g = p[1], b = p[2];
                // Scales a channel's distance from the luminance. With l = 100 and a channel at
                // 200, f = 0.5 gives 150, f = 0 gives the grey 100, and f = 2 gives 300, which is
                // stored as 255.
                p[0] = pic_store((r - l) * f + l);
                p[1] = pic_store((g - l) * f + l);
                p[2] = pic_store(l + (b - l) * f);
            });
        }
        return img;
    });
}

// Paints all pixels in one colour and leaves alpha alone, so the icon's outline survives in its
// transparency. A missing or unreadable colour is refused before the picture is touched.
CmdResult icon_color(Session& s, const Json& args) {
    const auto text = p::str(args, "color");
    const auto colour = text ? doc::props::Rgb::parse(*text) : std::nullopt;
    if (!colour) return std::unexpected(CmdError::bad_params("`color` (RRGGBB) is required"));
    return adjust_rgba(s, false, [&](Raster img) -> RasterResult {
        pic_each_pixel(img, [&](std::uint8_t* p) {
            p[0] = colour->r;
            p[1] = colour->g;
            p[2] = colour->b;
        });
        return img;
    });
}

// An effect name that matches none of the tests returns the picture unchanged.
CmdResult picture_effects(Session& s, const Json& args) {
    constexpr std::uint32_t kBlock = 12;
    const std::string effect(p::str(args, "effect").value_or("blur"));
    return adjust_media(s, false, [&](Working img) -> WorkingResult {
        if (effect == "blur") return picture::ops::gaussian_blur(img, 3);
        if (effect == "sharpen") return picture::ops::unsharp_mask(img, 2, 2);
        // Works in place and then falls through to the return at the end.
        if (effect == "invert") picture::ops::invert(img);
        if (effect == "posterize") {
            Raster rgba = picture::to_rgba8(std::move(img));
            picture::ops::posterize(rgba);
            return picture::from_rgba8(std::move(rgba));
        }
        if (effect == "pixelate") {
            // Treats a zero side as 1, so the sizes passed on are at least one pixel.
            const std::uint32_t w = std::max(img.w, 1u), h = std::max(img.h, 1u);
            // Shrinking by 12 and enlarging again with nearest sampling makes the blocks. A width
            // of 100 goes down to 8 samples and back to 100; a width of 5 would divide to 0 and is
            // held at 1.
            const Working small = picture::ops::resize_nearest(img, std::max(1u, w / kBlock), std::max(1u, h / kBlock));
            return picture::ops::resize_nearest(small, w, h);
        }
        return img;
    });
}

CmdResult picture_transparency(Session& s, const Json& args) {
    const float percent = pic_arg(args, "percent", 50, 0, 100);
    // The share of alpha that remains: 0 percent gives 1, and 100 percent gives 0.
    const float f = percent / -100.0f + 1;
    return adjust_rgba(s, true, [&](Raster img) -> RasterResult {
        // Scales the alpha that is there instead of replacing it, so soft edges stay in
        // proportion. At 50 percent, 255 becomes 127 and 0 stays 0.
        pic_each_pixel(img, [f](std::uint8_t* p) { p[3] = pic_store(p[3] * f); });
        return img;
    });
}

// The tolerance is 30 when missing and held to 0..255. clear_background changes the raster in
// place, which is then handed back.
CmdResult remove_background(Session& s, const Json& args) {
    const float tolerance = pic_arg(args, "tolerance", 30, 0, 255);
    return adjust_rgba(s, false, [&](Raster img) -> RasterResult {
        picture::ops::clear_background(img, tolerance);
        return img;
    });
}

}  // namespace quirewell::engine::cmd::objects
