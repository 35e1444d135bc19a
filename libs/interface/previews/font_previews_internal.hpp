#pragma once
// Steps of the font-name previews that the interface's own files share: the entries' sizes, the
// keys and records the pictures and the budget are kept under, an entry with its picture and a
// plain one, the dropping of user fonts' pictures; and for the tests the coverage mask and how
// many pictures are kept.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interface/forward.hpp"
#include "interface/previews/font_previews.hpp"

namespace quirewell::interface::font_previews {

// An entry's area and its picture, in points.
inline constexpr float kEntryWidth = 260, kEntryHeight = 24;
inline constexpr float kImageWidth = 244, kImageHeight = 22;
inline constexpr float kNameSize = 13;     // the name's size in its picture
inline constexpr float kImageStart = 2;    // the name's start inside the picture
inline constexpr float kImageIndent = 6;   // the picture's left edge inside the entry
inline constexpr float kTextSize = 12;     // a name waiting for its picture
inline constexpr float kTextIndent = 8;    // its left edge inside the entry
inline constexpr uint32_t kPerFrame = 12;  // pictures built in one frame at most
// The face of names whose family has no face that has their characters.
inline constexpr std::string_view kFallbackFamily = "Source Sans 3";

// The text an entry's picture is kept under: "font:" and the family name.
std::string key_text(std::string_view family);

// An entry's picture as kept in the current toolkit context: its texture and, as the toolkit's
// texture handle carries none, the pixel size it is drawn at.
struct Kept {
    uint64_t texture = 0;
    uint32_t width = 0, height = 0;
};
std::optional<Kept> kept(std::string_view key);

// The frame's preview budget: the input time of the frame it counts and how many pictures were
// asked for in it.
struct Budget {
    double time = 0;
    uint32_t count = 0;
};
Budget budget();

// Draws the entry of `family` at the cursor: a clickable area of 260 × 24 points, the hover colour
// under the pointer, the name's picture (built now when the budget allows, else the name as text
// and another frame asked for). True when the entry was clicked. Interface thread.
bool entry(Host* host, const std::string& family);
// Draws a plain entry at the cursor: the same 260 × 24 point area and hover colour, with `text` as
// 12-point text of the interface font 8 points in. True when it was clicked. Interface thread.
bool text_entry(const std::string& text);

// Drops the kept pictures of these families (their textures freed), so that they are drawn again.
void fonts_changed(Host* host, const std::vector<std::string>& families);

namespace detail {
// The image as white with the ink as coverage (dark pixels opaque, light or empty ones clear), in
// place: the entry tints it with the text colour.
void coverage_mask(Image& image);
// How many entry pictures the current toolkit context keeps.
std::size_t kept_count();
// Forgets every kept picture and the budget without freeing textures (their context is gone).
void forget();
}  // namespace detail

}  // namespace quirewell::interface::font_previews
