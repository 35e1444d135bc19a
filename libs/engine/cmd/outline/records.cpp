// The command records of the `outline` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/outline/outline_internal.hpp"

namespace quirewell::engine::cmd::outline {

// Builds the table of outline commands, tying a string id to the handler that carries it out. The
// records fall into two groups: the first seven, from promoting to moving down, pair `always` with
// a final true, while the expanding, collapsing, level and display commands pair
// `outline::in_outline` with a final false. The last record, `outline.state`, mixes the two:
// `always` like the first group, false like the second. Building the list only stores references
// to the handlers and runs none of them, and the vector is returned by value, so a caller gets its
// own copy in registry order.
std::vector<CommandSpec> specs() {
    // Fields are filled by position: id, title, menu path, shortcut, parameter description,
    // condition, handler, flag. The first five are all string literals, so swapping two of them
    // can go unnoticed by the compiler. An empty shortcut means the record names no key, and `{}`
    // describes a command without parameters. The descriptions are notes for readers rather than
    // valid JSON: `"block"?` marks an optional member and `1-9 | "all"` a choice. The nine
    // numbered level commands have a handler each because their records take no argument that
    // could carry the level; `outline.showLevel` takes it as a parameter instead.
    return {
        {"outline.promoteToHeading1", "Promote to Heading 1", "Outlining › Outline Tools", "", R"~({})~", always,
         promote_to_heading1, true},
        {"outline.promote", "Promote", "Outlining › Outline Tools", "", R"~({})~", always, promote, true},
        {"outline.demote", "Demote", "Outlining › Outline Tools", "", R"~({})~", always, demote, true},
        {"outline.demoteToBody", "Demote to Body Text", "Outlining › Outline Tools", "", R"~({})~", always,
         demote_to_body, true},
        {"outline.level", "Outline Level", "Outlining › Outline Tools", "", R"~({"level": 1-9 | "body"})~", always,
         level, true},
        {"outline.moveUp", "Move Up", "Outlining › Outline Tools", "", R"~({})~", always, move_up, true},
        {"outline.moveDown", "Move Down", "Outlining › Outline Tools", "", R"~({})~", always, move_down, true},
        {"outline.expand", "Expand", "Outlining › Outline Tools", "Alt+Shift+=",
         R"~({"block"?: body paragraph index (default: the selection)})~", outline::in_outline, expand, false},
        {"outline.collapse", "Collapse", "Outlining › Outline Tools", "Alt+Shift+-",
         R"~({"block"?: body paragraph index (default: the selection)})~", outline::in_outline, collapse, false},
        {"outline.toggle", "Expand or Collapse Heading", "Outlining › Outline Tools", "",
         R"~({"block"?: body paragraph index (default: the selection)})~", outline::in_outline, toggle, false},
        {"outline.selectSubtree", "Select Heading and Content", "Outlining › Outline Tools", "",
         R"~({"block"?: body paragraph index (default: the selection)})~", outline::in_outline, select_subtree, false},
        {"outline.showLevel", "Show Level", "Outlining › Outline Tools", "", R"~({"level": 1-9 | "all"})~",
         outline::in_outline, show_level_cmd, false},
        {"outline.showLevel1", "Show Level 1", "Outlining › Outline Tools", "Alt+Shift+1", R"~({})~",
         outline::in_outline, show_level1, false},
        {"outline.showLevel2", "Show Level 2", "Outlining › Outline Tools", "Alt+Shift+2", R"~({})~",
         outline::in_outline, show_level2, false},
        {"outline.showLevel3", "Show Level 3", "Outlining › Outline Tools", "Alt+Shift+3", R"~({})~",
         outline::in_outline, show_level3, false},
        {"outline.showLevel4", "Show Level 4", "Outlining › Outline Tools", "Alt+Shift+4", R"~({})~",
         outline::in_outline, show_level4, false},
        {"outline.showLevel5", "Show Level 5", "Outlining › Outline Tools", "Alt+Shift+5", R"~({})~",
         outline::in_outline, show_level5, false},
        {"outline.showLevel6", "Show Level 6", "Outlining › Outline Tools", "Alt+Shift+6", R"~({})~",
         outline::in_outline, show_level6, false},
        {"outline.showLevel7", "Show Level 7", "Outlining › Outline Tools", "Alt+Shift+7", R"~({})~",
         outline::in_outline, show_level7, false},
        {"outline.showLevel8", "Show Level 8", "Outlining › Outline Tools", "Alt+Shift+8", R"~({})~",
         outline::in_outline, show_level8, false},
        {"outline.showLevel9", "Show Level 9", "Outlining › Outline Tools", "Alt+Shift+9", R"~({})~",
         outline::in_outline, show_level9, false},
        {"outline.showAll", "Show All Levels", "Outlining › Outline Tools", "Alt+Shift+A", R"~({})~",
         outline::in_outline, show_all, false},
        {"outline.firstLineOnly", "Show First Line Only", "Outlining › Outline Tools", "", R"~({"value"?: bool})~",
         outline::in_outline, first_line_only, false},
        {"outline.showFormatting", "Show Text Formatting", "Outlining › Outline Tools", "", R"~({"value"?: bool})~",
         outline::in_outline, show_formatting, false},
        {"outline.close", "Close Outline View", "Outlining › Close", "", R"~({})~", outline::in_outline, close, false},
        {"outline.state", "Outline State", "Outlining", "", R"~({})~", always, state, false},
    };
}

}  // namespace quirewell::engine::cmd::outline
