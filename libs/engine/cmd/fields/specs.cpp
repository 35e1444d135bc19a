// The command records of the `fields` module, in registry order.
#include "engine/cmd/specs.hpp"

namespace quirewell::engine::cmd::fields {

std::vector<CommandSpec> specs() {
    // The initialisers are positional: a member added to or moved in CommandSpec must be matched
    // in each record here. The argument shape is text, in which a question mark after a key makes
    // it optional: view.fieldCodes may come without "value", while fields.setCode lists "code" as
    // required. An empty shortcut means none, and " / " separates two. The last flag is true for
    // toggling, setting, unlinking, locking and unlocking, and false for the other four.
    return {
        {"view.fieldCodes", "Field Codes", "View › Show", "Alt+F9", R"~({"value"?: bool})~", always,
         not_built::inserting, false},
        {"fields.toggleCode", "Toggle Field Codes", "Insert › Text › Quick Parts", "Shift+F9", R"~({})~", always,
         not_built::inserting, true},
        {"fields.setCode", "Edit Field Code", "Insert › Text › Quick Parts", "", R"~({"code": string})~", always,
         not_built::inserting, true},
        {"fields.unlink", "Unlink Fields", "Insert › Text › Quick Parts", "Mod+Shift+F9", R"~({})~", always,
         not_built::inserting, true},
        {"fields.lock", "Lock Fields", "Insert › Text › Quick Parts", "Mod+F11", R"~({})~", always,
         not_built::inserting, true},
        {"fields.unlock", "Unlock Fields", "Insert › Text › Quick Parts", "Mod+Shift+F11", R"~({})~", always,
         not_built::inserting, true},
        {"fields.next", "Next Field", "Insert › Text › Quick Parts", "Alt+F1", R"~({})~", always, not_built::inserting,
         false},
        {"fields.previous", "Previous Field", "Insert › Text › Quick Parts", "Shift+F11 / Alt+Shift+F1", R"~({})~",
         always, not_built::inserting, false},
        {"fields.selected", "Selected Fields", "Insert › Text › Quick Parts", "", R"~({})~", always,
         not_built::inserting, false},
    };
}

}  // namespace quirewell::engine::cmd::fields
