// The command records of the `caret` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/caret/caret.hpp"

namespace quirewell::engine::cmd::caret {

std::vector<CommandSpec> specs() {
    return {
        {"caret.left", "Left", "Navigation", "Left", R"~({"extend"?: bool})~", always, left_cmd, false},
        {"caret.right", "Right", "Navigation", "Right", R"~({"extend"?: bool})~", always, right_cmd, false},
        {"caret.up", "Up", "Navigation", "Up", R"~({"extend"?: bool})~", always, up, false},
        {"caret.down", "Down", "Navigation", "Down", R"~({"extend"?: bool})~", always, down, false},
        {"caret.zuvaLeft", "Dore Left", "Navigation", "Mod+Left / Alt+Left", R"~({"extend"?: bool})~", always,
         zuva_left_cmd, false},
        {"caret.zuvaRight", "Dore Right", "Navigation", "Mod+Right / Alt+Right", R"~({"extend"?: bool})~", always,
         zuva_right_cmd, false},
        {"caret.home", "Line Start", "Navigation", "Home", R"~({"extend"?: bool})~", always, home, false},
        {"caret.end", "Line End", "Navigation", "End", R"~({"extend"?: bool})~", always, end, false},
        {"caret.paraUp", "Paragraph Up", "Navigation", "Mod+Up / Alt+Up", R"~({"extend"?: bool})~", always, para_up_cmd,
         false},
        {"caret.paraDown", "Paragraph Down", "Navigation", "Mod+Down / Alt+Down", R"~({"extend"?: bool})~", always,
         para_down_cmd, false},
        {"caret.docStart", "Document Start", "Navigation", "Mod+Home", R"~({"extend"?: bool})~", always, doc_start,
         false},
        {"caret.docEnd", "Document End", "Navigation", "Mod+End", R"~({"extend"?: bool})~", always, doc_end, false},
        {"caret.pageUp", "Page Up", "Navigation", "PageUp", R"~({"extend"?: bool})~", always, page_up, false},
        {"caret.pageDown", "Page Down", "Navigation", "PageDown", R"~({"extend"?: bool})~", always, page_down, false},
        {"caret.set", "Set Caret", "Navigation", "",
         R"~({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})~", always, set, false},
        {"select.all", "Select All", "Home › Editing › Select", "Mod+A", R"~({})~", always, select_all, false},
        {"select.range", "Select Range", "Navigation", "", R"~({"anchor": Pos, "focus": Pos})~", always, select_range,
         false},
        {"select.zuva", "Select Dore", "Navigation", "", R"~({})~", always, select_zuva, false},
        {"select.sentence", "Select Sentence", "Navigation", "", R"~({})~", always, select_sentence, false},
        {"select.paragraph", "Select Paragraph", "Navigation", "", R"~({})~", always, select_paragraph, false},
        {"select.dragUnit", "Extend Selection by Units", "Navigation", "",
         R"~({"unit": "zuva|sentence|line|paragraph|document", "start": Pos, "end": Pos, "pos": Pos})~", always,
         drag_unit, false},
        {"select.line", "Select Line", "Navigation", "", R"~({"pos"?: Pos})~", always, select_line, false},
        {"select.text", "Select Text", "Navigation", "", R"~({"text": string, "occurrence"?: n})~", always, select_text,
         false},
        {"select.collapse", "Collapse Selection", "Navigation", "Escape", R"~({})~", always, collapse, false},
    };
}

}  // namespace quirewell::engine::cmd::caret
