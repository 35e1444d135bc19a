#pragma once
// The Restrict Editing side pane: the set-up face collects a protection (the styles that stay
// allowed, the kind of editing allowed, the exceptions everyone may edit) and starts it with an
// optional password; the enforced face says what may be done, moves to the next editable region
// and stops the protection. Everything changes through the command review.restrict.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/secret.hpp"
#include "interface/dialogs/prompts.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::dialogs_review {

// The pane's state between frames, kept by the interface for the whole run (not serialised).
// The typed passwords are wiped whenever they are dropped: after every start or stop attempt,
// on Cancel and when the state goes.
struct RestrictPane {
    base::Secret password, confirm;                          // "Password:" and "Confirm password:"
    std::string message;                                     // the error line
    std::optional<std::vector<std::string>> allowed_styles;  // style ids; filled on the first set-up frame
    unsigned mode = 0;                                       // into the kinds of editing
    bool visible = false;                                    // the pane is shown
    bool limit_formatting = false;                           // "Limit formatting to a selection of styles"
    bool show_styles = false;                                // the list of allowed styles is unfolded
    bool limit_editing = false;                              // "Only allow this kind of editing:"
    bool prompting = false;                                  // the password step shows
    // The toolkit keeps its own copy of a password being typed: this wipes it with the pane's.
    dialogs::SecretFields fields;
};

// Stop: review.restrict through the interface's command entry with "stop" and the typed
// password, which is then wiped; success ends the password step, a failure goes to the message
// (an unsupported password type in a sentence).
bool stop(dialogs::DialogContext& ctx, RestrictPane& pane);

// The pane's body, below its header (the side-pane frame draws the header and the close button
// and empties what the pane last recorded for scripts).
void restrict_pane(dialogs::DialogContext& ctx, const theme::Tokens& t);

}  // namespace quirewell::interface::dialogs_review
