#pragma once
// What the Recipient List shares with its Filter and Sort panel: the field names the panel
// offers, the panel's grids, the form as the engine's rules and keys for the live merge numbers,
// whether the form names a field at all, and the form's JSON that scripts read. Only the Recipient
// List's files and their tests include this.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/mailings/merge_tables.hpp"
#include "interface/dialogs/recipient_filter.hpp"

namespace quirewell::interface::dialogs {

// The field names offered: the list's names trimmed, empty ones left out, in column order.
std::vector<std::string> offered_fields(const std::vector<std::string>& fields);
// Draws the condition and sort grids over the form; fields are the names offered.
void filter_panel(RecipientFilter& form, const std::vector<std::string>& fields);
// The conditions and slots that name a field, as the merge's rules and keys, in order.
std::pair<std::vector<engine::cmd::mailings::FilterRule>, std::vector<engine::cmd::mailings::SortKey>> merge_forms(
    const RecipientFilter& form);
// Whether any condition or slot names a field (only then is the filter sent).
bool names_a_field(const RecipientFilter& form);
// {"open", "rules", "sort"}: the form as scripts read it.
nlohmann::json filter_json(const RecipientFilter& form);

}  // namespace quirewell::interface::dialogs
