#pragma once
// The system faces the interface's own text needs beyond its fixed faces: for a text, the faces
// that the font database proposes for the characters that no face of the current list draws.
//
//   auto more = theme::faces_for_preedit("ภาษาไทย", current);   // e.g. a Thai face
//   current.insert(current.end(), more.begin(), more.end());   // then rebuild the atlas
#include <cstddef>
#include <string_view>
#include <vector>

#include "fonts/face.hpp"

namespace quirewell::fonts {
class FontDb;
}

namespace quirewell::interface::theme {

// Faces whose font data is longer than this never enter the interface's fonts.
inline constexpr std::size_t kMaxFallbackFaceBytes = 16u * 1024u * 1024u;

// Whether the interface's East Asian caption faces serve c (CJK ideographs, radicals, symbols and
// punctuation, kana, Hangul syllables, compatibility and full-width forms).
bool caption_char_covered(char32_t c);

// Which characters are not looked up: the composition text has no rule of its own; the caption
// skips those of `caption_char_covered`.
enum class SkipRule { none, caption };

// The faces to add to `current` (not changed) so that the characters of `text` are drawn, in the
// order they were first needed: white space, characters below U+0250 and those the rule skips
// are never looked up; a character some face of `current` or one already chosen covers is not
// either. A proposed face larger than `kMaxFallbackFaceBytes`, a colour emoji face (the atlas
// draws outlines only) and one already present are left out. The faces come from the
// process-wide font database.
std::vector<::quirewell::fonts::FacePtr> faces_for_preedit(std::string_view text,
                                                           const std::vector<::quirewell::fonts::FacePtr>& current,
                                                           SkipRule rule = SkipRule::none);

}  // namespace quirewell::interface::theme
