#pragma once
// The mail merge's Filter and Sort form: filter conditions (field, comparison, value) joined by
// And or Or, and three sort slots with a direction each. The form is read from the session's
// merge state when the Recipient List opens, drawn inside it while its `open` flag is set, and
// sent as the arguments of `mailings.filterRecipients` after the list is loaded.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/mailings/merge_tables.hpp"
#include "engine/forward.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace dialogs {

struct FilterRow {
    std::string field;  // empty: no field chosen
    engine::cmd::mailings::FilterOp op = engine::cmd::mailings::FilterOp::equal;
    std::string value;  // as typed
    bool or_ = false;   // joined to the condition before by Or instead of And
};

struct RecipientFilter {
    bool open = false;
    std::vector<FilterRow> rules;
    std::array<std::pair<std::string, bool>, 3> sort{};  // field (empty: unused) and descending

    static RecipientFilter from_session(const engine::cmd::mailings::MergeState& merge);
    // {"rules": [...], "sort": [...]}: the conditions and slots that name a field, in order.
    nlohmann::json params() const;
};

}  // namespace dialogs
}  // namespace quirewell::interface
