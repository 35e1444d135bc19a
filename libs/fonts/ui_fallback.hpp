#pragma once
// East Asian faces for the interface's own text: the compiled-in Japanese and Simplified Chinese
// faces it always carries, the East Asian characters of interface texts those faces cannot draw,
// and a search of the system's CJK font files for the face that draws the most of them.
//
//   auto faces = ui_cjk_fonts(/*chinese_first*/ false);           // BIZ UDPGothic, Noto Sans CJK SC
//   auto missing = ui_fallback::ui_uncovered_cjk(texts, faces);
//   if (!missing.empty()) auto sys = ui_fallback::system_cjk_ui_font(false, missing);
//
// No shared state; run once per process and preference by the caller.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/compiled.hpp"

namespace quirewell::fonts {

// At most one Japanese (the interface order's first Regular) and one Simplified Chinese Regular
// compiled-in row, the Chinese one first when asked.
std::vector<const TolvaneFont*> ui_cjk_fonts(bool chinese_first);

namespace ui_fallback {

struct SystemUiFont {
    std::string family;
    std::vector<uint8_t> data;  // the whole font file
    uint32_t index = 0;         // face index within the file (at most 63)
};

// The East Asian characters of the texts that no given face maps, ascending, without repeats.
std::vector<char32_t> ui_uncovered_cjk(std::span<const std::string_view> texts,
                                       std::span<const TolvaneFont* const> fonts);
// The system face covering most of (the first 4,096 of) the characters; nothing when none covers any.
std::optional<SystemUiFont> system_cjk_ui_font(bool chinese, std::span<const char32_t> chars);
// The folders with each font-asset folder preceded by the "AssetData" folders of its .asset entries.
std::vector<std::filesystem::path> with_asset_data(const std::vector<std::filesystem::path>& folders);

}  // namespace ui_fallback

}  // namespace quirewell::fonts
