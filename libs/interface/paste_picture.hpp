#pragma once
// Pictures from the pasteboard and picture insertion: a raw image becomes PNG, picture files
// named on the pasteboard are inserted one by one, and a picture just inserted is selected.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "interface/error.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

struct Services;

namespace paste_picture {

inline constexpr uint32_t kMaxSide = 16000;
inline constexpr uint64_t kMaxArea = 50000000;
inline constexpr uint64_t kMaxPasted = 209715200;  // "200 MB"
inline constexpr uint64_t kMaxForFiller = 75497472;
inline constexpr std::size_t kMaxFiles = 20;
inline constexpr std::size_t kMaxNamesText = 65536;

// What the pasteboard holds as a picture.
struct Rgba {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
struct Png {
    std::string bytes;
};
struct Files {
    std::vector<std::string> paths;
};
struct Failed {
    std::string reason;
};
using ClipboardPicture = std::variant<Rgba, Png, Files, Failed>;

std::expected<std::string, UiError> png_from_rgba(uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels);
bool is_picture_file(std::string_view path);
// Whether the text is a list of picture files (full paths or file:// names, one a line).
bool names_picture_files(std::string_view text);

// Pastes the pasteboard's picture; none when it offers nothing to insert as a picture.
std::optional<std::expected<nlohmann::json, UiError>> paste(ZuvaApp& app);
// The pasteboard's picture as file bytes, for paste commands' arguments.
std::optional<std::string> clipboard_png(const Services& board);

}  // namespace paste_picture
}  // namespace quirewell::interface
