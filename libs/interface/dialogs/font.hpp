#pragma once
// The Font dialog: family, East Asian family, size, effects, colour and spacing of the selection.
// Also the pieces the character and paragraph dialogs share: their field grids and their number
// fields, which keep a value inside its range and refuse one that is not a finite number.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs {

struct FontForm {
    std::string font, font_was;        // the family as font pickers show it, now and as opened
    std::string font_ea, font_ea_was;  // the East Asian family
    bool asian = false;                // the East Asian row is offered
    std::string size;                  // points as typed; empty when the selection has none
    bool bold = false, italic = false, underline = false, strike = false, sup = false, sub = false, small_caps = false,
         caps = false, hidden = false;
    std::string color;  // "RRGGBB", "auto" or empty (mixed)
    float spacing = 0;
    Json initial;  // the property object the form gave when it opened (not serialised)
};
Json json(const FontForm& f);
bool draw(dialogs::DialogContext& ctx, FontForm& f);
// The character properties a Font dialog's form stands for; none for any other dialog.
std::optional<Json> font_props(const Dialog& dialog);
// The properties OK sends: those that differ from the opening ones, family names turned back
// into the stored names (the Latin family also standing for complex scripts); none when nothing
// changed.
std::optional<Json> font_changes(previews::Previews& previews, const FontForm& f);
// Runs `format.set` with those properties, when there are any; the result is not looked at.
void apply_font(dialogs::DialogContext& ctx, const FontForm& f);
std::optional<Dialog> open_font(dialogs::DialogContext& ctx, const OpenContext& c);

// The shortest decimal text that reads back as the number ("11", "10.5"); a number that is a
// widened 32-bit value is written as the 32-bit value, since the sizes are kept in 32 bits and
// the number's own text would show a size of 10.1 as "10.100000381469727".
std::string shortest_number(double v);
// A family name as the font pickers show it in the interface language, and back.
std::string font_shown(previews::Previews& previews, std::string_view stored);
std::string font_stored(previews::Previews& previews, std::string_view shown);

// The size, colour and look the preview sample is drawn with.
struct FontPreview {
    float size = 12;                // points, 6 to 72
    std::optional<uint32_t> color;  // 0xRRGGBB; none: the theme's text colour
    std::string text;               // the sample, in capitals with All caps
};
FontPreview font_preview(const FontForm& f);

namespace fields {

// The next cell, holding a translated label aligned with the controls beside it.
void label(std::string_view english);
// The next cell, for the control the caller draws.
void cell();
// A number field: dragging by `speed` per pixel or typing. A value outside [lo, hi] is taken
// back into it; a typed value that is not a finite number is refused and the field keeps the
// value it had. True when the value changed in this frame.
bool number(const char* id, float& value, float speed, float lo, float hi, const char* format, float width = 120);
// A 32-bit number widened for JSON; null when it is not finite.
Json json_number(float v);
// A value kept inside [lo, hi]; `previous` when it is not a finite number.
float kept(float value, float previous, float lo, float hi);

}  // namespace fields

}  // namespace quirewell::interface::dialogs
