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
// The arguments of `para.set` for what the user changed: {"props", "onPage"}, the alignment and
// the side indents as seen on the page (sent again when the direction changed, so that the
// paragraphs keep their look); none when nothing changed.
std::optional<Json> paragraph_changes(const ParagraphForm& f);
// Runs `para.set` with those arguments, when there are any.
void apply_paragraph(dialogs::DialogContext& ctx, const ParagraphForm& f);
// The first of the selected paths (in the session's order) that leads to a paragraph of `story`;
// none when none does.
std::optional<doc::Path> first_selected_paragraph(const doc::Document& d, doc::StoryRef story,
                                                  const std::vector<doc::Path>& paths);
// The paragraphs the dialog opens over: from the first selected path that leads to a paragraph,
// every selected paragraph in order; the caret's paragraph when no selected path leads to one;
// none when that fails too.
std::vector<const doc::para::Paragraph*> opening_paragraphs(const doc::Document& d, doc::StoryRef story,
                                                            const std::vector<doc::Path>& paths,
                                                            const doc::Path& caret);
// The names of the first paragraph's properties that the common object lacks, sorted.
std::set<std::string> mixed_fields(const Json& first, const Json& common);
std::optional<Dialog> open_paragraph(dialogs::DialogContext& ctx, const OpenContext& c);

}  // namespace quirewell::interface::dialogs
