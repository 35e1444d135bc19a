/*
 * Walks a text one character at a time and collects database faces for what neither the caller's
 * list nor the faces picked so far can draw. A pick counts as coverage for the rest of the same
 * text, and faces_for_preedit is this walk without a skip test. Nothing is kept between calls, so
 * a caller that does not add the result to its own list gets the same faces proposed again.
 */
#include "interface/chrome/fallback_faces.hpp"

#include <algorithm>
#include <cstddef>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "fonts/fontdb.hpp"
#include "interface/chrome/fallback_faces_internal.hpp"

namespace quirewell::interface::theme {

namespace {
// Faces whose font data is longer than this never enter the interface's fonts.
constexpr std::size_t kMaxFallbackFaceBytes = 16u * 1024u * 1024u;
}  // namespace

bool caption_char_covered(char32_t c) {
    // Hangul jamo (U+1100) lie outside these ranges and so are still looked up; the last range
    // takes planes 2 and 3 whole.
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

std::vector<::quirewell::fonts::FacePtr> detail::faces_needed(std::string_view text,
                                                              const std::vector<::quirewell::fonts::FacePtr>& current,
                                                              SkipChar skip, ::quirewell::fonts::FontDb* db) {
    using ::quirewell::fonts::FacePtr;
    std::vector<FacePtr> out;
    const auto covered = [](const std::vector<FacePtr>& faces, char32_t c) {
        return std::any_of(faces.begin(), faces.end(), [&](const FacePtr& f) { return f && f->covers(c); });
    };
    const auto present = [](const std::vector<FacePtr>& faces, uint32_t id) {
        return std::any_of(faces.begin(), faces.end(), [&](const FacePtr& f) { return f && f->id == id; });
    };
    for (size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        // Moves on by at least one byte, since a decoded length of 0 would loop forever.
        i += std::max<size_t>(d.len, 1);
        const char32_t c = d.cp;
        if (c < 0x250 || base::is_white_space(c)) continue;
        if (skip && skip(c)) continue;
        // In a Thai word the first letter adds a face to `out`, and later letters that face covers
        // stop here.
        if (covered(current, c) || covered(out, c)) continue;
        if (!db) db = &::quirewell::fonts::FontDb::global();  // asked for only once a character needs it
        FacePtr face = db->fallback_styled(c, 0, false, false);
        // A face of exactly 16,777,216 bytes still passes. After a refusal c stays uncovered, and
        // its next occurrence asks the database again.
        if (!face || face->data.size() > kMaxFallbackFaceBytes) continue;
        // A colour emoji face has bitmaps but no outlines: the atlas fails to build with it and the program stops.
        if (::quirewell::fonts::is_colour_emoji(*face)) continue;
        // Reached with a listed face only when that face's covers() denied c, so a second copy
        // would not help.
        if (present(current, face->id) || present(out, face->id)) continue;
        out.push_back(std::move(face));
    }
    return out;
}

std::vector<::quirewell::fonts::FacePtr> faces_for_preedit(std::string_view text,
                                                           const std::vector<::quirewell::fonts::FacePtr>& current) {
    return detail::faces_needed(text, current, nullptr, nullptr);
}

}  // namespace quirewell::interface::theme
