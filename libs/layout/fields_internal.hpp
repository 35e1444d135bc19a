#pragma once
// Steps of field evaluation that paragraph and page layout share: the hash of the bookmark pages
// and the message of a style reference that finds nothing. Internal to layout.
#include <cstdint>
#include <string_view>

#include "layout/fields.hpp"

namespace quirewell::layout {

// The hash of the bookmark pages: their number, then per bookmark in name order its name, the
// byte 0xFF, its page number and its page number format.
std::uint64_t marks_key(const BookmarkPages& bookmarks);
// What a STYLEREF field shows when no paragraph of its style is found.
inline constexpr std::string_view kNoStyleParagraph = "Error: no paragraph in this style.";

}  // namespace quirewell::layout
