#pragma once
// The Paragraph dialog: indents, spacing, line and page breaks and Asian typography of the selected paragraphs.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "interface/dialogs/arm.hpp"

namespace quirewell::interface::dialogs {

struct ParagraphForm {
    bool rtl = false;
    std::string align = "left";            // left, center, right, justify, distribute
    float left = 0, right = 0, first = 0;  // in the unit
    float before = 0, after = 0;           // points
    float line = 1;                        // multiple of single spacing
    bool keep_next = false, keep_lines = false, page_break = false, widow = true;
    uint8_t tab = 0;  // 0 Indents and Spacing, 1 Line and Page Breaks, 2 Asian Typography
    std::array<bool, 6> asian{};
    std::array<bool, 4> opts{};
    std::set<std::string> mixed;  // properties whose values differ across the paragraphs
    Json initial;                 // the property object common to the paragraphs when it opened (not serialised)
};
Json json(const ParagraphForm& f);
bool draw(dialogs::DialogContext& ctx, ParagraphForm& f);
// The paragraph properties the form stands for (lengths in points).
Json para_fields(const ParagraphForm& f);
// Runs `para.set` with those arguments, when there are any.
void apply_paragraph(dialogs::DialogContext& ctx, const ParagraphForm& f);

}  // namespace quirewell::interface::dialogs
