#pragma once
// The system faces the interface's own text needs beyond its fixed faces: for a text, the faces
// that the font database proposes for the characters that no face of the current list draws.
//
//   auto more = theme::faces_for_preedit("ภาษาไทย", current);   // e.g. a Thai face
//   current.insert(current.end(), more.begin(), more.end());   // then rebuild the atlas
#include <string_view>
#include <vector>

#include "fonts/face.hpp"

namespace quirewell::fonts {
class FontDb;
}

namespace quirewell::interface::theme {

// Whether the interface's East Asian caption faces serve c (CJK ideographs, radicals, symbols and
// punctuation, kana, Hangul syllables, compatibility and full-width forms).
bool caption_char_covered(char32_t c);

// The faces to add to `current` (not changed) so that the characters of `text` are drawn, in the
// order they were first needed: white space and characters below U+0250 are never looked up; a
// character some face of `current` or one already chosen covers is not either. A proposed face
// of more than 16 MiB of font data, a colour emoji face (the atlas draws outlines only) and one
// already present are left out. The faces come from the process-wide font database.
std::vector<::quirewell::fonts::FacePtr> faces_for_preedit(std::string_view text,
                                                           const std::vector<::quirewell::fonts::FacePtr>& current);

}  // namespace quirewell::interface::theme
