#pragma once
// The Line Numbers and Hyphenation dialogs of the page-layout family: each edits one setting
// group with one command (layout.lineNumbers for the sections the selection touches,
// layout.hyphenation for the document); Hyphenation can hand over to the manual walk.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_layout {

struct LineNumbersForm {
    bool on = false;
    std::uint32_t start = 1;
    bool autoDistance = true;
    float distance = 0;  // in the unit
    std::uint32_t countBy = 1;
    std::string restart = "restartPage";  // restartPage, restartSection, continuous

    // From the section at the caret, lengths in the user's unit (`options::UNIT`).
    static LineNumbersForm read(const dialogs::DialogContext& ctx);
    nlohmann::json params() const;
};

struct HyphenationForm {
    bool auto_ = false;  // "auto" for scripts
    bool caps = true;
    float zone = 0;           // in the unit
    std::uint32_t limit = 0;  // 0: no limit

    // The form has no reader of its own: the family's opener builds it from the document's
    // settings.
    nlohmann::json params() const;
};

// The page-layout dialogs' closing row: after 8 points, "Cancel" at the right edge (a click or
// Escape) and the primary button with the translated `label` (English) to its left, enabled by
// `enabled`; Enter confirms nothing. Gives (ok, cancel).
std::pair<bool, bool> buttons(dialogs::DialogContext& ctx, const char* label, bool enabled);
// A section heading of the page-layout dialogs: 4 points of space, then the translated text in
// the semibold face at 12.5 points.
void heading(std::string_view english);

// The panels; true when the dialog closes (Manual… leaves the manual walk in the dialog slot).
bool line_numbers_ui(dialogs::DialogContext& ctx, LineNumbersForm& f);
bool hyphenation_ui(dialogs::DialogContext& ctx, HyphenationForm& f);

}  // namespace quirewell::interface::dialogs_layout
