#pragma once
// The Caption dialog of the references family and its Numbering and New Label pages: one form
// edited on three pages, confirmed into references.caption. Labels the user adds are kept in the
// interface settings and offered again in later runs.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_refs {

struct CaptionForm {
    std::string label = "Figure";
    std::vector<std::string> labels;
    std::string text;
    std::string position = "below";
    bool excludeLabel = false;
    std::string format = "ARABIC";
    bool chapter = false;
    std::uint8_t chapterLevel = 1;  // 1 to 9
    std::string separator = "-";
    std::string newLabel;

    // Opens on "Table" with the caret in a table of the main text, else on "Figure"; offers the
    // three built-in labels and then the user's.
    static CaptionForm read(const dialogs::DialogContext& ctx);
    // The arguments of references.caption.
    nlohmann::json params() const;
    // How the caption will start: "Figure 1", "Figure 1-1", "ii".
    std::string preview() const;
};

// What a page did in this frame.
enum class Page : std::uint8_t { stay, close, caption, numbering, newLabel };
Page caption_ui(dialogs::DialogContext& ctx, CaptionForm& f);
Page numbering_ui(dialogs::DialogContext& ctx, CaptionForm& f);  // caption: OK; newLabel is never given; close: Cancel
Page new_label_ui(dialogs::DialogContext& ctx, CaptionForm& f);

}  // namespace quirewell::interface::dialogs_refs
