#pragma once
// Window pictures taken through the control channel, read back for pixel checks.
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quirewell::testing {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The colour at a pixel as 0xRRGGBB.
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    // Whether a pixel is dark ink (the sum of its channels under `limit`); outside is never ink.
    bool ink(int x, int y, int limit = 300) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const uint32_t c = at(x, y);
        return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) < limit;
    }
};

inline std::optional<Picture> read_png(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return std::nullopt;
    return p;
}

}  // namespace quirewell::testing
