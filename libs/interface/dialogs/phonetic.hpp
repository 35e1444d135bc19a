#pragma once
// The Phonetic Guide and Enclose Characters dialogs.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct PhoneticForm {
    std::string base, ruby, align;
    float size = 0, offset = 0;
    bool existing = false;
};
struct EncloseForm {
    std::string style = "shrink";  // shrink or enlarge (none removes the enclosure)
    std::string text;
    std::string shape = "circle";  // circle, square, triangle, diamond
};
Json json(const PhoneticForm& f);
Json json(const EncloseForm& f);
bool draw(dialogs::DialogContext& ctx, PhoneticForm& f);
bool draw(dialogs::DialogContext& ctx, EncloseForm& f);

// The preview box, 110 × 64 points, in the current window: `text` inside `shape` as `style`
// sizes them (the form's fields).
void enclose_preview(const std::string& style, const std::string& text, const std::string& shape);

}  // namespace quirewell::interface::dialogs
