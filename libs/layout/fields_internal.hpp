#pragma once
// Steps of field evaluation that paragraph and page layout share: the link of a reference field,
// the hash of the bookmark pages and the message of a style reference that finds nothing.
// Internal to layout.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "layout/fields.hpp"

namespace quirewell::layout {

// Where a reference field with the `\h` switch (PAGEREF, REF, NOTEREF) leads: "#" and its
// bookmark; none for other fields. Kept for paragraph layout: without it the link the file's
// field asks for would be lost and the reference shown as dead text.
std::optional<std::string> field_link(std::string_view instr);
// The hash of the bookmark pages: their number, then per bookmark in name order its name, the
// byte 0xFF, its page number and its page number format; 0 for no bookmarks.
std::uint64_t marks_key(const BookmarkPages& bookmarks);
// What a STYLEREF field shows when no paragraph of its style is found.
inline constexpr std::string_view kNoStyleParagraph = "Error: no paragraph in this style.";

}  // namespace quirewell::layout
