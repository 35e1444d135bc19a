// The command records of the `templates` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/templates/references.hpp"
#include "engine/cmd/templates/styles.hpp"

namespace quirewell::engine::cmd::templates {

// Builds a new list on each call. An entry ties a command id to its title, its place in the menus,
// a text describing its arguments and result, the `always` condition and its handler. The last
// value is false for `templates_state` and `organizer`, which only report, and true for the
// handlers that change the document. The argument texts are plain strings that nothing here checks
// against the handlers, so a handler that takes a new member or returns a new one needs its text
// changed by hand. The handlers come from two headers: references.hpp for the attached template,
// styles.hpp for copying, listing and renaming styles.
std::vector<CommandSpec> specs() {
    return {
        {"tools.templates", "Templates and Add-ins", "View › Templates", "",
         R"~({} → {"template": path|null, "linkStyles": bool} (from the ribbon, the app shows the dialog))~", always,
         templates_state, false},
        {"tools.attachTemplate", "Attach Template", "View › Templates › Templates and Add-ins", "",
         R"~({"path": string, "linkStyles"?: bool, "update"?: bool (update the styles from it now), "data"?: base64 (the template's bytes, for "update")})~",
         always, attach, true},
        {"tools.detachTemplate", "Detach Template", "View › Templates › Templates and Add-ins", "", R"~({})~", always,
         detach, true},
        {"tools.linkStyles", "Automatically Update Document Styles", "View › Templates › Templates and Add-ins", "",
         R"~({"value"?: bool (default: toggle)})~", always, link_styles, true},
        {"tools.updateStyles", "Update Styles from Template", "View › Templates › Templates and Add-ins", "",
         R"~({"path"?: string (default: the attached template), "data"?: base64 (the file's bytes; `path` then only names it)} → {"added", "replaced"})~",
         always, update_styles, true},
        {"styles.organizer", "Organizer", "View › Templates › Organizer", "",
         R"~({"path"?: string, "data"?: base64} → {"document": [style], "file"?: {"path", "styles": [style]}})~",
         always, organizer, false},
        {"styles.copyFrom", "Copy Styles", "View › Templates › Organizer", "",
         R"~({"path": string, "data"?: base64, "styles": [name or id]} → {"added", "replaced", "skipped"})~", always,
         copy_from, true},
        {"styles.rename", "Rename Style", "View › Templates › Organizer", "",
         R"~({"style": string (name or id; custom styles only), "name": string})~", always, rename, true},
    };
}

}  // namespace quirewell::engine::cmd::templates
