#pragma once
// The lookup behind `theme::faces_for_preedit`, shared with the interface fonts' own use of it for
// the window caption, which leaves the East Asian caption characters to their faces.
#include <string_view>
#include <vector>

#include "fonts/face.hpp"

namespace quirewell::fonts {
class FontDb;
}

namespace quirewell::interface::theme::detail {

// Which characters, beyond white space and those below U+0250, are never looked up; none for the
// composition text.
using SkipChar = bool (*)(char32_t);

// The faces to add to `current` for `text`, as `faces_for_preedit` finds them, skipping what
// `skip` says, against `db` (the process-wide database, asked for only once a character needs
// it, when null).
std::vector<::quirewell::fonts::FacePtr> faces_needed(std::string_view text,
                                                      const std::vector<::quirewell::fonts::FacePtr>& current,
                                                      SkipChar skip, ::quirewell::fonts::FontDb* db);

}  // namespace quirewell::interface::theme::detail
