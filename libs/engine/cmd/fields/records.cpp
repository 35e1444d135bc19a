// The command records of the `fields` module, in registry order.
#include "engine/cmd/records.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/fields/fields.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::fields {
namespace {

// Shows field codes instead of results (or back); every paragraph is laid out again.
CmdResult field_codes(Session& s, const Json& a) {
    // Arguments that are no object, a missing "value" and one that is not a boolean all mean the
    // same: invert the current state.
    const auto v = a.is_object() ? a.find("value") : a.end();
    s.view.fieldCodes = a.is_object() && v != a.end() && v->is_boolean() ? v->get<bool>() : !s.view.fieldCodes;
    s.relayout();
    return Json{{"value", s.view.fieldCodes}};
}

// Gives an empty array when the selection holds no field, where the commands that change fields
// report an error.
CmdResult listed(Session& s, const Json&) {
    Json out = Json::array();
    for (const FieldAt& f : selected(s)) out.push_back(f.json());
    return out;
}

}  // namespace

// The closing flag is false for entries that touch only the view or the selection, or just report.
// `view.fieldCodes` flips one switch in the session's view and is such an entry, while
// `fields.toggleCode` stores its flag on each field in the document and so counts as a change.
std::vector<CommandSpec> specs() {
    // Handlers take the session and the arguments; the lambdas drop arguments that a command does
    // not use and fix the direction or the lock state. Locking and unlocking, like next and
    // previous, are thus one function each with a different constant.
    return {
        {"view.fieldCodes", "Field Codes", "View › Show", "Alt+F9", R"~({"value"?: bool})~", always, field_codes,
         false},
        {"fields.toggleCode", "Toggle Field Codes", "Insert › Text › Quick Parts", "Shift+F9", R"~({})~", always,
         [](Session& s, const Json&) { return toggle_code(s); }, true},
        {"fields.setCode", "Edit Field Code", "Insert › Text › Quick Parts", "", R"~({"code": string})~", always,
         set_code, true},
        {"fields.unlink", "Unlink Fields", "Insert › Text › Quick Parts", "Mod+Shift+F9", R"~({})~", always,
         [](Session& s, const Json&) { return unlink(s); }, true},
        {"fields.lock", "Lock Fields", "Insert › Text › Quick Parts", "Mod+F11", R"~({})~", always,
         [](Session& s, const Json&) { return set_locked(s, true); }, true},
        {"fields.unlock", "Unlock Fields", "Insert › Text › Quick Parts", "Mod+Shift+F11", R"~({})~", always,
         [](Session& s, const Json&) { return set_locked(s, false); }, true},
        {"fields.next", "Next Field", "Insert › Text › Quick Parts", "Alt+F1", R"~({})~", always,
         [](Session& s, const Json&) { return go(s, true); }, false},
        {"fields.previous", "Previous Field", "Insert › Text › Quick Parts", "Shift+F11 / Alt+Shift+F1", R"~({})~",
         always, [](Session& s, const Json&) { return go(s, false); }, false},
        {"fields.selected", "Selected Fields", "Insert › Text › Quick Parts", "", R"~({})~", always, listed, false},
    };
}

}  // namespace quirewell::engine::cmd::fields
