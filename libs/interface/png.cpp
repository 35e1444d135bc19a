/*
 * Wraps the picture library's PNG encoder for callers with signed sizes, logging a failure and
 * returning an empty string.
 */
#include "interface/png.hpp"

#include "base/log.hpp"
#include "picture/picture.hpp"

namespace quirewell::interface {

std::string encode_png(int width, int height, const std::vector<uint8_t>& rgba) {
    // Tested before the casts, which would turn -1 into 4294967295.
    if (width <= 0 || height <= 0) return {};
    auto r = picture::encode_png(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rgba);
    if (!r.error.empty()) {
        QW_LOG_ERROR("quirewell_ui::png", "cannot encode a PNG picture: {}", r.error);
        return {};
    }
    return std::string(r.bytes.begin(), r.bytes.end());
}

}  // namespace quirewell::interface
