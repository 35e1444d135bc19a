#pragma once
// The Font dialog: family, East Asian family, size, effects, colour and spacing of the selection.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct FontForm {
    std::string font, font_was;        // the family as font pickers show it, now and as opened
    std::string font_ea, font_ea_was;  // the East Asian family
    bool asian = false;                // the East Asian row is offered
    std::string size;                  // points as typed; empty when the selection has none
    bool bold = false, italic = false, underline = false, strike = false, sup = false, sub = false, small_caps = false,
         caps = false, hidden = false;
    std::string color;
    float spacing = 0;
    Json opened;  // the property object the form gave when it opened (not serialised)
};
Json json(const FontForm& f);
bool draw(ZuvaApp& app, FontForm& f);
// The character properties the form stands for.
Json font_props(const FontForm& f);
std::optional<Dialog> open_font(ZuvaApp& app, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
