// The command records of the `controls` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/controls/values.hpp"

namespace quirewell::engine::cmd::controls {

std::vector<CommandSpec> records() {
    return {
        {"developer.richText", "Rich Text Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, not_built::equations, true},
        {"developer.plainText", "Plain Text Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, not_built::equations, true},
        {"developer.picture", "Picture Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, not_built::equations, true},
        {"developer.buildingBlock", "Building Block Gallery Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, not_built::equations, true},
        {"developer.checkBox", "Check Box Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "checked"?: bool})~", always, not_built::equations, true},
        {"developer.comboBox", "Combo Box Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "items"?: [string | {"display": string, "value"?: string}]})~", always,
         not_built::equations, true},
        {"developer.dropDown", "Drop-Down List Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "items"?: [string | {"display": string, "value"?: string}]})~", always,
         not_built::equations, true},
        {"developer.datePicker", "Date Picker Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "format"?: "M/d/yyyy", "date"?: "YYYY-MM-DD"})~", always,
         not_built::equations, true},
        {"developer.repeatingSection", "Repeating Section Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, not_built::equations, true},
        {"developer.designMode", "Design Mode", "Developer › Controls", "", R"~({"value"?: bool})~", always,
         design_mode, false},
        {"developer.properties", "Properties", "Developer › Controls", "",
         R"~({"control"?: tag or title, "title"?: string, "tag"?: string, "lockDelete"?: bool, "lockEdit"?: bool, "temporary"?: bool, "multiLine"?: bool, "placeholder"?: string, "items"?: [string | {"display", "value"}], "format"?: "M/d/yyyy", "checkedSymbol"?: char, "uncheckedSymbol"?: char})~",
         always, not_built::equations, true, CmdFlag::control_locks},
        {"developer.control", "Content Control at Selection", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos})~", always, not_built::equations, false},
        {"developer.toggleCheckBox", "Toggle Check Box", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos, "value"?: bool})~", always, toggle_check_box, true},
        {"developer.chooseItem", "Choose List Item", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos, "index"?: number, "value"?: string, "text"?: string})~", always,
         choose_item, true},
        {"developer.setDate", "Set Date", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos, "date": "YYYY-MM-DD"})~", always, set_date, true},
        {"developer.removeControl", "Remove Content Control", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos})~", always, not_built::equations, true},
    };
}

}  // namespace quirewell::engine::cmd::controls
