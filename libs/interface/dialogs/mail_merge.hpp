#pragma once
// The mail-merge dialogs: the recipient list with its filter, the sheet choice, merge fields,
// field codes, rules and the two checks.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "interface/dialogs/arm.hpp"
#include "interface/dialogs/recipient_list.hpp"

namespace quirewell::interface::dialogs {

struct SelectTableForm {
    std::vector<std::string> sheets;
    std::size_t selected = 0;
    bool headers = true;
    std::string message;
    Json pending;  // the recipient-list request waiting for the choice (not serialised)
};
struct MergeFieldForm {
    std::vector<std::string> fields;
    std::string field;
};
struct FieldCodeForm {
    std::string code;
    bool edit = false;
    std::string message;
};
struct FindRecipientForm {
    std::string text, message;
};
struct MergeRuleForm {
    std::string rule = "IF";  // SKIPIF, or IF (any other text counts as IF)
    std::vector<std::string> fields;
    std::string field, value, then, els;
};
struct MatchFieldsForm {
    std::vector<std::string> fields;
    Json address;  // address part key -> field name; null when the check gave none
};
struct CheckErrorsForm {
    std::vector<std::string> unknown;
    std::size_t records = 0;
};
Json json(const RecipientListForm& f);
Json json(const SelectTableForm& f);
Json json(const MergeFieldForm& f);
Json json(const FieldCodeForm& f);
Json json(const FindRecipientForm& f);
Json json(const MergeRuleForm& f);
Json json(const MatchFieldsForm& f);
Json json(const CheckErrorsForm& f);
bool draw(dialogs::DialogContext& ctx, RecipientListForm& f);
bool draw(dialogs::DialogContext& ctx, SelectTableForm& f);
bool draw(dialogs::DialogContext& ctx, MergeFieldForm& f);
bool draw(dialogs::DialogContext& ctx, FieldCodeForm& f);
bool draw(dialogs::DialogContext& ctx, FindRecipientForm& f);
bool draw(dialogs::DialogContext& ctx, MergeRuleForm& f);
bool draw(dialogs::DialogContext& ctx, MatchFieldsForm& f);
bool draw(dialogs::DialogContext& ctx, CheckErrorsForm& f);

// The arguments of `mailings.rules`: {"rule": "SKIPIF", "field", "value"} for Skip Record If,
// else {"rule": "IF", "field", "value", "then", "else"}; the field trimmed, the texts as typed.
// None while the trimmed field is empty.
std::optional<Json> rule_params(const MergeRuleForm& f);

}  // namespace quirewell::interface::dialogs
