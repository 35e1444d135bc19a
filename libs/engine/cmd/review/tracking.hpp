#pragma once
// The markup options as the review commands see them: how tracked changes and comments show
// and whether formatting changes are tracked.
#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "layout/display/markup_options.hpp"

namespace quirewell::engine::cmd::review {

// The thirteen options as JSON, colours as "RRGGBB" or "byAuthor" ("auto" for changed lines).
nlohmann::json tracking_json(const layout::display::MarkupOptions& options);
// `review.trackingOptions`: changes the members given (all or none), gives the options.
CmdResult tracking_options(Session& s, const nlohmann::json& args);
// `review.markup`: shows the markup, or with "value" "noMarkup" or "original" hides it;
// without a text toggles. Gives {"showMarkup"}.
CmdResult markup(Session& s, const nlohmann::json& args);
// `review.proofing`: switches spelling marks while typing to "value", or toggles them.
CmdResult proofing(Session& s, const nlohmann::json& args);

}  // namespace quirewell::engine::cmd::review
