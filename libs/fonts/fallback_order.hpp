#pragma once
// The orders in which fallback tries candidate faces, and the character tests they rest on.
// Every order is a stable sort: equal keys keep list order (compiled-in faces come first).
#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "fonts/face.hpp"

namespace quirewell::fonts {

// Preferred families for right-to-left text; a family's key is its position (10 when absent).
inline constexpr std::array<std::string_view, 10> RTL_FALLBACK_FAMILIES = {
    "Helvetica", "Vazirmatn", "Noto Naskh Arabic", "Noto Sans Arabic", "Noto Sans Hebrew", "Geeza Pro", "SF Arabic",
    "Arial",     "Tahoma",    "DejaVu Sans"};

// Bidi class R or AL, or a character of the Arabic blocks.
bool is_rtl_fallback_char(char32_t c);
// U+1F000–U+1FAFF and the Basic Multilingual Plane characters with Emoji_Presentation.
bool is_emoji_presentation(char32_t c);

// The single-character order key (smaller first).
struct FallbackKey5 {
    unsigned family_pref;
    bool lacks_layout;
    unsigned rank;
    bool not_source_sans;
    bool italic;
    int32_t weight_distance;
    friend auto operator<=>(const FallbackKey5&, const FallbackKey5&) = default;
};
FallbackKey5 loaded_fallback_key(char32_t c, bool layout_flag, const FontFace& face);

// Stable-sorts candidates by the run order (right-to-left family list when rtl_run).
void fallback_order(std::vector<FacePtr>& candidates, bool rtl_run);

}  // namespace quirewell::fonts
