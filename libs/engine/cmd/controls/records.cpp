// The command records of the `controls` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/controls/insert.hpp"
#include "engine/cmd/controls/properties.hpp"
#include "engine/cmd/controls/values.hpp"

namespace quirewell::engine::cmd::controls {

// Ties the command ids of the Developer tab to the handlers of insert.hpp, properties.hpp and
// values.hpp. Nothing is registered here: the vector is built afresh for the caller on each call.
// Every entry names a handler that takes the session and the JSON arguments, so a new command
// needs its handler declared in an included header and an entry in this list.
std::vector<CommandSpec> specs() {
    // Fields go by position. The closing flag is false just for designMode, which sets a switch of
    // the view, and control, which only describes; the commands that write to the document carry
    // true. The argument text is a raw string, so its quotes need no escapes, with ? marking what
    // may be left out. The table doesn't enforce it, the handlers check for themselves: set_date
    // refuses a missing date, and chooseItem still needs one of index, value and text although
    // each is marked optional.
    return {
        {"developer.richText", "Rich Text Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, insert_rich_text, true},
        {"developer.plainText", "Plain Text Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, insert_plain_text, true},
        {"developer.picture", "Picture Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, insert_picture, true},
        {"developer.buildingBlock", "Building Block Gallery Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, insert_building_block, true},
        {"developer.checkBox", "Check Box Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "checked"?: bool})~", always, insert_check_box, true},
        {"developer.comboBox", "Combo Box Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "items"?: [string | {"display": string, "value"?: string}]})~", always,
         insert_combo_box, true},
        {"developer.dropDown", "Drop-Down List Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "items"?: [string | {"display": string, "value"?: string}]})~", always,
         insert_drop_down, true},
        {"developer.datePicker", "Date Picker Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string, "format"?: "M/d/yyyy", "date"?: "YYYY-MM-DD"})~", always,
         insert_date_picker, true},
        {"developer.repeatingSection", "Repeating Section Content Control", "Developer › Controls", "",
         R"~({"title"?: string, "tag"?: string})~", always, insert_repeating_section, true},
        {"developer.designMode", "Design Mode", "Developer › Controls", "", R"~({"value"?: bool})~", always,
         design_mode, false},
        {"developer.properties", "Properties", "Developer › Controls", "",
         R"~({"control"?: tag or title, "title"?: string, "tag"?: string, "lockDelete"?: bool, "lockEdit"?: bool, "temporary"?: bool, "multiLine"?: bool, "placeholder"?: string, "items"?: [string | {"display", "value"}], "format"?: "M/d/yyyy", "checkedSymbol"?: char, "uncheckedSymbol"?: char})~",
         always, properties, true},
        {"developer.control", "Content Control at Selection", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos})~", always, control_at_selection, false},
        {"developer.toggleCheckBox", "Toggle Check Box", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos, "value"?: bool})~", always, toggle_check_box, true},
        {"developer.chooseItem", "Choose List Item", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos, "index"?: number, "value"?: string, "text"?: string})~", always,
         choose_item, true},
        {"developer.setDate", "Set Date", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos, "date": "YYYY-MM-DD"})~", always, set_date, true},
        {"developer.removeControl", "Remove Content Control", "Developer › Controls", "",
         R"~({"control"?: tag or title, "at"?: pos})~", always, remove_control, true},
    };
}

}  // namespace quirewell::engine::cmd::controls
