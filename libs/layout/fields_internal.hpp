#pragma once
// The hash of the bookmark pages, which field evaluation and page layout share. Internal to
// layout.
#include <cstdint>

#include "layout/fields.hpp"

namespace quirewell::layout {

// The hash of the bookmark pages: their number, then per bookmark in name order its name, the
// byte 0xFF, its page number and its page number format.
std::uint64_t marks_key(const BookmarkPages& bookmarks);

}  // namespace quirewell::layout
