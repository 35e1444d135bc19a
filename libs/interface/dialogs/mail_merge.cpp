// Stand-ins until the dialogs are drawn: each opens with its defaults and names itself.
#include "interface/dialogs/mail_merge.hpp"

#include "interface/app.hpp"

namespace quirewell::interface::dialogs {

Json json(const RecipientListForm&) { return Json::object(); }
Json json(const SelectTableForm&) { return Json::object(); }
Json json(const MergeFieldForm&) { return Json::object(); }
Json json(const FieldCodeForm&) { return Json::object(); }
Json json(const FindRecipientForm&) { return Json::object(); }
Json json(const MergeRuleForm&) { return Json::object(); }
Json json(const MatchFieldsForm&) { return Json::object(); }
Json json(const CheckErrorsForm&) { return Json::object(); }
bool draw(ZuvaApp&, RecipientListForm&) { return later_body("RecipientListForm"); }
bool draw(ZuvaApp&, SelectTableForm&) { return later_body("SelectTableForm"); }
bool draw(ZuvaApp&, MergeFieldForm&) { return later_body("MergeFieldForm"); }
bool draw(ZuvaApp&, FieldCodeForm&) { return later_body("FieldCodeForm"); }
bool draw(ZuvaApp&, FindRecipientForm&) { return later_body("FindRecipientForm"); }
bool draw(ZuvaApp&, MergeRuleForm&) { return later_body("MergeRuleForm"); }
bool draw(ZuvaApp&, MatchFieldsForm&) { return later_body("MatchFieldsForm"); }
bool draw(ZuvaApp&, CheckErrorsForm&) { return later_body("CheckErrorsForm"); }
std::optional<Dialog> open_recipient_list(ZuvaApp&, const OpenContext&) { return Dialog(RecipientListForm{}); }
std::optional<Dialog> open_merge_field(ZuvaApp&, const OpenContext&) { return Dialog(MergeFieldForm{}); }
std::optional<Dialog> open_field_code(ZuvaApp&, const OpenContext&) { return Dialog(FieldCodeForm{}); }
std::optional<Dialog> open_find_recipient(ZuvaApp&, const OpenContext&) { return Dialog(FindRecipientForm{}); }
std::optional<Dialog> open_merge_rule(ZuvaApp&, const OpenContext&) { return Dialog(MergeRuleForm{}); }
std::optional<Dialog> open_merge_check(ZuvaApp&, const OpenContext&) { return std::nullopt; }
std::optional<Dialog> merge_report(std::string_view, const Json&) { return std::nullopt; }

}  // namespace quirewell::interface::dialogs
