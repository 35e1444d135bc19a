#pragma once
// Face names: the rules that turn a font's name table into a family, a style, a legacy family
// and localized family names, and a style name into a weight and an italic flag; the faces a
// font file holds (collection members and variable-font named instances); the language match
// of localized names. Pure functions, callable from any thread.
//
//   style_weight("SemiBold Italic") == 600;  style_italic("It") == true;
//   legacy_family("Inter", "Medium Italic") == "Inter Medium";
//   enumerate_faces(bytes, face_count(bytes))  → one Found per face of the file
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fonts/font_bytes.hpp"

namespace quirewell::fonts {

// One localized family name.
struct LocalName {
    std::string language;  // BCP 47 tag, ASCII lower case (ja, zh-hant-tw, ko-kr)
    std::string name;      // the localized family name, at most 128 characters, trimmed
    std::string family;    // the family or legacy family this name stands for
    friend bool operator==(const LocalName&, const LocalName&) = default;
};

// An axis setting of a variable-font instance: a 4-byte tag and a user-scale value.
struct Variation {
    uint32_t tag = 0;
    float value = 0;
    friend bool operator==(const Variation&, const Variation&) = default;
};

// One face found in font data, before it is loaded.
struct Found {
    std::string family;
    std::string style;
    std::string legacy;
    std::vector<LocalName> local_names;  // at most 64
    std::vector<Variation> variations;   // empty for a font's default face
    uint32_t index = 0;                  // collection index
    bool east_asian = false;
};

// Letters and numbers of the text (Unicode Alphabetic, or category Nd/Nl/No), each mapped to its
// full lower case, joined: "Semi-Bold" → "semibold".
std::string norm(std::string_view text);
// Weight on the 100–900 scale from the words of the style (400 when none matches).
float style_weight(std::string_view style);
// Whether norm(style) contains "italic" or "oblique", or is exactly "it".
bool style_italic(std::string_view style);
// The family under which style-linked menus list a face: the family plus the style's words
// other than bold, italic, normal, oblique and regular.
std::string legacy_family(std::string_view family, std::string_view style);
// Whether a name record's language tag serves a wanted language (zh splits into Simplified and
// Traditional).
bool name_language_matches(std::string_view wanted, std::string_view tag);

// How many fonts the data holds: a collection's count (0 when its offsets do not fit the data),
// 1 for a single font whose table directory parses, else 0.
uint32_t face_count(const FontBytes& data);
// The faces of every font in the data, in index order; fonts that do not open are skipped.
std::vector<Found> enumerate_faces(const FontBytes& data, uint32_t count);

}  // namespace quirewell::fonts
