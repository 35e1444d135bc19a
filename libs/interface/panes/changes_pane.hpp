#pragma once
// The Reviewing Pane: the document's tracked changes in document order, one card each with what
// kind of change it is, who made it and when, and the text it touches, under a count. Clicking a
// card selects the change on the pages and brings it into view. The list is the one the
// `review.changes` command gives, read again whenever the document changes.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface::changes_pane {

// The changed text as a card shows it: each line break a pilcrow, and at most `limit` characters
// (whole characters, an ellipsis after a cut).
std::string shown_text(std::string_view text, std::size_t limit);
// The pane's body.
void body(panes::PaneContext& ctx, const theme::Tokens& t);

}  // namespace quirewell::interface::changes_pane
