#pragma once
// The Table of Contents dialog of the references family and its Options and Styles pages: the
// form is read from the document's first contents field (or the default instruction), edited on
// three pages and confirmed into references.toc. The contents page shows a small preview.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::doc::styles {
struct StyleSheet;
}

namespace quirewell::interface::dialogs_refs {

struct TocForm {
    bool pageNumbers = true;
    bool rightAlign = true;
    std::string leader = "dot";  // none, dot, hyphen, underscore
    bool hyperlinks = true;
    std::uint8_t levels = 3;  // 1 to 9
    bool headingStyles = true;
    bool outlineLevels = true;
    bool tcFields = false;
    std::vector<std::pair<std::string, std::uint8_t>> styleLevels;  // style name, level (0: not collected)

    static TocForm read(const dialogs::DialogContext& ctx);
    nlohmann::json params() const;
};

// One row of the contents or index preview.
struct SampleRow {
    unsigned level = 0;
    std::string text, page;
};
// Paints the preview sheet with its rows at the layout's cursor.
void sample(const std::vector<SampleRow>& rows, bool right_align, char leader);

enum class TocPage : std::uint8_t { stay, close, toc, options, styles };
TocPage toc_ui(dialogs::DialogContext& ctx, TocForm& f);
TocPage toc_options_ui(dialogs::DialogContext& ctx, TocForm& f);  // toc: OK; close: Cancel (back to the saved form)
// The styles page: `level` is the contents level chosen. Modify… hands over to the Modify Style
// dialog of the level's style, which returns to this page, and gives close.
TocPage toc_styles_ui(dialogs::DialogContext& ctx, TocForm& f, std::uint8_t& level);

}  // namespace quirewell::interface::dialogs_refs
