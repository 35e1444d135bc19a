#pragma once
// The Recipient List dialog: a table of named fields and recipient rows that the user types or
// edits, the Filter and Sort panel, and how many recipients the merge will use. OK loads the
// table as the session's recipient list and then applies the filter and sort.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/context.hpp"
#include "interface/dialogs/recipient_filter.hpp"
#include "interface/error.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace dialogs {

struct RecipientListForm {
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;  // each as long as `fields` after every edit here
    std::string message;                         // the problem shown above the buttons
    RecipientFilter filter;
};

// The table checked and made into the arguments of `mailings.recipients`: {"fields", "rows"}
// (names trimmed, blank rows left out), or the English message of what is wrong.
std::expected<nlohmann::json, UiError> recipient_table(const std::vector<std::string>& fields,
                                                       const std::vector<std::vector<std::string>>& rows);

}  // namespace dialogs
}  // namespace quirewell::interface
