#pragma once
// Language tags: their canonical spelling, and the languages of documents and paragraphs.
#include <optional>
#include <string>
#include <string_view>

namespace quirewell::engine::lang {

// The canonical form of a tag ("en_us" gives "en-US", "zh_hant_tw" gives "zh-Hant-TW"), or none
// when the tag is malformed.
std::optional<std::string> normalize_tag(std::string_view tag);

}  // namespace quirewell::engine::lang
