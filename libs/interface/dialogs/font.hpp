#pragma once
// The Font dialog: family, East Asian family, size, effects, colour and spacing of the selection.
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
// The Font dialog's body for one frame: draws the form of `dialog`, a Font dialog, which it edits
// in place; OK applies it (`apply_font`). True when the dialog closes.
bool draw(dialogs::DialogContext& ctx, Dialog& dialog);
// The character properties a Font dialog's form stands for; none for any other dialog.
std::optional<Json> font_props(const Dialog& dialog);
// Nothing unless `dialog` is a Font dialog; else runs `format.set` with the properties that
// differ from the opening ones, family names turned back into the stored names (the Latin family
// also standing for complex scripts), when there are any. The result is not looked at.
void apply_font(dialogs::DialogContext& ctx, const Dialog& dialog);

}  // namespace quirewell::interface::dialogs
