// The command records of the `caret` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/caret/caret.hpp"

namespace quirewell::engine::cmd::caret {

std::vector<CommandSpec> specs() {
    return {
        {"caret.left", "Left", "Navigation", "Left", R"~({"extend"?: bool})~", always, left_cmd, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.right", "Right", "Navigation", "Right", R"~({"extend"?: bool})~", always, right_cmd, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.up", "Up", "Navigation", "Up", R"~({"extend"?: bool})~", always, up, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.down", "Down", "Navigation", "Down", R"~({"extend"?: bool})~", always, down, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.zuvaLeft", "Dore Left", "Navigation", "Mod+Left / Alt+Left", R"~({"extend"?: bool})~", always,
         zuva_left_cmd, false, CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.zuvaRight", "Dore Right", "Navigation", "Mod+Right / Alt+Right", R"~({"extend"?: bool})~", always,
         zuva_right_cmd, false, CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.home", "Line Start", "Navigation", "Home", R"~({"extend"?: bool})~", always, home, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.end", "Line End", "Navigation", "End", R"~({"extend"?: bool})~", always, end, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.paraUp", "Paragraph Up", "Navigation", "Mod+Up / Alt+Up", R"~({"extend"?: bool})~", always, para_up_cmd,
         false, CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.paraDown", "Paragraph Down", "Navigation", "Mod+Down / Alt+Down", R"~({"extend"?: bool})~", always,
         para_down_cmd, false, CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.docStart", "Document Start", "Navigation", "Mod+Home", R"~({"extend"?: bool})~", always, doc_start,
         false, CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.docEnd", "Document End", "Navigation", "Mod+End", R"~({"extend"?: bool})~", always, doc_end, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.pageUp", "Page Up", "Navigation", "PageUp", R"~({"extend"?: bool})~", always, page_up, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.pageDown", "Page Down", "Navigation", "PageDown", R"~({"extend"?: bool})~", always, page_down, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"caret.set", "Set Caret", "Navigation", "",
         R"~({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})~", always, set, false,
         CmdFlag::caret | CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.all", "Select All", "Home › Editing › Select", "Mod+A", R"~({})~", always, select_all, false,
         CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.range", "Select Range", "Navigation", "", R"~({"anchor": Pos, "focus": Pos})~", always, select_range,
         false, CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.zuva", "Select Dore", "Navigation", "", R"~({})~", always, select_zuva, false,
         CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.sentence", "Select Sentence", "Navigation", "", R"~({})~", always, select_sentence, false,
         CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.paragraph", "Select Paragraph", "Navigation", "", R"~({})~", always, select_paragraph, false,
         CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.dragUnit", "Extend Selection by Units", "Navigation", "",
         R"~({"unit": "zuva|sentence|line|paragraph|document", "start": Pos, "end": Pos, "pos": Pos})~", always,
         drag_unit, false, CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.line", "Select Line", "Navigation", "", R"~({"pos"?: Pos})~", always, select_line, false,
         CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.text", "Select Text", "Navigation", "", R"~({"text": string, "occurrence"?: n})~", always, select_text,
         false, CmdFlag::recorded | CmdFlag::ends_equation},
        {"select.collapse", "Collapse Selection", "Navigation", "Escape", R"~({})~", always, collapse, false,
         CmdFlag::recorded | CmdFlag::ends_equation},
    };
}

}  // namespace quirewell::engine::cmd::caret
