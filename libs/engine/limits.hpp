#pragma once
// How far the engine's own walks go into nested structures and texts, so that a damaged or
// hostile document or clipboard text cannot make them recurse without end. Each limit is part
// of the behaviour: changing it changes what a walk reaches. The model's own walks use
// doc/limits.hpp.
#include <cstddef>

namespace quirewell::engine::limits {

// Tables nested in table cells that pasting walks when it moves the revision and comment
// references of pasted content behind the document's own.
inline constexpr std::size_t kPasteTableDepth = 64;
// Tables nested in table cells that fitting pictures to the page width walks.
inline constexpr std::size_t kFitPictureDepth = 64;
// Tables nested in table cells that comparing formatting for tracked changes walks.
inline constexpr std::size_t kFormatChangeDepth = 16;
// Tables nested in table cells that deleting a table style walks to give them another style.
inline constexpr std::size_t kTableStyleDepth = 32;
// Groups nested in one another in RTF text pasted as plain text.
inline constexpr std::size_t kRtfGroupDepth = 512;

}  // namespace quirewell::engine::limits
