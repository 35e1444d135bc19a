#pragma once
// Font-service steps that layout's own files share: whether the measuring face is on, the Gothic
// design test and shaping word by word through the shared word cache. Internal to layout.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "layout/para/face.hpp"

namespace quirewell::layout::fontsvc {

// Whether the process measures with the built-in measuring face instead of the font database.
bool measuring_face();

// Whether a family name names a Gothic (sans) design of East Asian type: MS Gothic, Yu Gothic,
// Meiryo, SimHei, Malgun Gothic, Noto Sans CJK and the like, also in their native names.
bool gothic_design(std::string_view family);

// `map` keys for `shape_words`: the same key must always stand for the same mapping.
inline constexpr std::uint8_t kNoMap = 0, kUpperMap = 1, kUncachedMap = 0xFF;

// Shapes `text` as `shape` does and finds its grapheme cluster starts, word by word through a
// process-wide cache of shaped words where that gives the same result: the face does not shape
// across spaces, the text is one script run and its direction is known. The cache is bounded
// (least recently used words leave first) and may be used from any thread.
void shape_words(const FaceRef& face, std::string_view text, std::span<const Feature> features,
                 doc::FunctionRef<char32_t(char32_t)> map, std::uint8_t map_key, std::optional<bool> rtl,
                 std::string_view lang, ShapedText& out);

// Whether a grapheme cluster surely starts at p when a space comes before it: where shaping word
// by word may cut the text.
bool clean_start(std::string_view text, std::size_t p);

}  // namespace quirewell::layout::fontsvc
