#pragma once
// The Language dialog: marks the selected text with a proofing language or as not to be
// proofed, sets the automatic detection preference, and can make the language the document's
// default; everything goes through `review.language`.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/forward.hpp"
#include "interface/chrome/language_names.hpp"
#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace dialogs_layout {

struct LanguageForm {
    std::string lang;
    bool noProof = false;
    bool detect = true;

    // From the typing properties at the caret, then the document's defaults, then "en-US".
    static LanguageForm read(const dialogs::DialogContext& ctx);
    nlohmann::json params() const;
};

// The translated name of a tag in the table (ASCII case aside), else the tag itself.
std::string language_name(std::string_view tag);

// The dialog's body, each frame: the language list, the two check boxes, "Set As Default" (runs
// at once and stays open) and OK/Cancel. OK closes when `review.language` succeeds; a refusal
// goes to the status line and keeps the user's choice. True when the dialog is to close.
bool language_ui(dialogs::DialogContext& ctx, LanguageForm& form);

}  // namespace dialogs_layout
}  // namespace quirewell::interface
