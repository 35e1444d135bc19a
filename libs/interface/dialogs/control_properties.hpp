#pragma once
// The Content Control Properties dialog: the title, tag, placeholder, locks and kind options of
// the content control at the caret, read with `developer.control` and applied with
// `developer.properties` at the control's start.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_controls {

// One entry of a combo box or drop-down list: the text shown and the value stored.
struct Entry {
    std::string display, value;
};

struct ControlForm {
    nlohmann::json at;  // the control's start, or null
    std::string kind, title, tag;
    bool lock_delete = false, lock_edit = false, temporary = false, multi_line = false;
    std::string placeholder;
    std::vector<Entry> items;
    std::string format, checked_symbol, unchecked_symbol;

    // The form for the content control at the caret, read with `developer.control`; none when
    // the caret is in no content control.
    static std::optional<ControlForm> read(dialogs::DialogContext& ctx);
    nlohmann::json params() const;

private:
    // The step of `read` that builds the form from the description (any value: what is missing
    // or of another type reads as empty).
    static ControlForm of(const nlohmann::json& described);
    friend struct ControlFormDescriptions;  // the tests' way to that step
};

// Draws the dialog: its fields, then after 8 points Cancel and OK from the right; true when it
// closes.
bool body(dialogs::DialogContext& ctx, ControlForm& f);

}  // namespace quirewell::interface::dialogs_controls
