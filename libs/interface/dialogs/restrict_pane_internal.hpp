#pragma once
// What the interface's own files share with the Restrict Editing pane: where its state lives.
#include "interface/dialogs/context.hpp"
#include "interface/dialogs/restrict_pane.hpp"

namespace quirewell::interface::dialogs_review {

// The pane's state, which the interface keeps for the whole run.
RestrictPane& state(dialogs::DialogContext& ctx);
// Whether the pane is shown.
bool shown(const dialogs::DialogContext& ctx);

}  // namespace quirewell::interface::dialogs_review
