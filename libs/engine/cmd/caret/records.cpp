// The command records of the `caret` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/caret/caret.hpp"
#include "engine/cmd/caret/caret_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::caret {
namespace {

// Gives start_of the shape of a Step, so that mv can run it like any other. Only the story of the
// position matters: with the caret in a story other than the body, "Document Start" goes to the
// start of that story.
doc::Pos story_start(const Session& s, const doc::Pos& p) { return s.doc.start_of(p.story); }
// The counterpart for the end; here too the caret never leaves the story it is in.
doc::Pos story_end(const Session& s, const doc::Pos& p) { return s.doc.end_of(p.story); }

}  // namespace

// Most moves share a function, and the small lambdas fix its direction or step: lr and line take a
// flag, vert and page take -1 or 1, mv takes the step itself. They capture nothing; all state
// comes through the session. An opposite pair differs only in that one argument, so a change to a
// shared function affects both keys.
std::vector<CommandSpec> specs() {
    // The parameter text shared by the moves that read nothing but "extend".
    constexpr const char* kExtend = R"~({"extend"?: bool})~";
    // The zuva moves follow the screen: in a right-to-left paragraph the two steps are swapped, so
    // the Left command runs zuva_right, which goes forward in the text and so to the left. The
    // choice is made when the command runs, from the paragraph at the focus. Unlike lr, it looks
    // only at the paragraph's direction, not at right-to-left characters in its text. The
    // paragraph and document moves are not swapped, as they go up and down.
    return {
        {"caret.left", "Left", "Navigation", "Left", kExtend, always,
         [](Session& s, const Json& a) { return lr(s, a, true); }, false},
        {"caret.right", "Right", "Navigation", "Right", kExtend, always,
         [](Session& s, const Json& a) { return lr(s, a, false); }, false},
        {"caret.up", "Up", "Navigation", "Up", kExtend, always,
         [](Session& s, const Json& a) { return vert(s, a, -1); }, false},
        {"caret.down", "Down", "Navigation", "Down", kExtend, always,
         [](Session& s, const Json& a) { return vert(s, a, 1); }, false},
        {"caret.zuvaLeft", "Dore Left", "Navigation", "Mod+Left / Alt+Left", kExtend, always,
         [](Session& s, const Json& a) { return mv(s, a, rtl_para(s, s.selection.focus) ? zuva_right : zuva_left); },
         false},
        {"caret.zuvaRight", "Dore Right", "Navigation", "Mod+Right / Alt+Right", kExtend, always,
         [](Session& s, const Json& a) { return mv(s, a, rtl_para(s, s.selection.focus) ? zuva_left : zuva_right); },
         false},
        {"caret.home", "Line Start", "Navigation", "Home", kExtend, always,
         [](Session& s, const Json& a) { return line(s, a, true); }, false},
        {"caret.end", "Line End", "Navigation", "End", kExtend, always,
         [](Session& s, const Json& a) { return line(s, a, false); }, false},
        {"caret.paraUp", "Paragraph Up", "Navigation", "Mod+Up / Alt+Up", kExtend, always,
         [](Session& s, const Json& a) { return mv(s, a, para_up); }, false},
        {"caret.paraDown", "Paragraph Down", "Navigation", "Mod+Down / Alt+Down", kExtend, always,
         [](Session& s, const Json& a) { return mv(s, a, para_down); }, false},
        {"caret.docStart", "Document Start", "Navigation", "Mod+Home", kExtend, always,
         [](Session& s, const Json& a) { return mv(s, a, story_start); }, false},
        {"caret.docEnd", "Document End", "Navigation", "Mod+End", kExtend, always,
         [](Session& s, const Json& a) { return mv(s, a, story_end); }, false},
        {"caret.pageUp", "Page Up", "Navigation", "PageUp", kExtend, always,
         [](Session& s, const Json& a) { return page(s, a, -1); }, false},
        {"caret.pageDown", "Page Down", "Navigation", "PageDown", kExtend, always,
         [](Session& s, const Json& a) { return page(s, a, 1); }, false},
        {"caret.set", "Set Caret", "Navigation", "",
         R"~({"pos": Pos, "extend"?: bool} | {"page": n, "x": pt, "y": pt})~", always, set, false},
        {"select.all", "Select All", "Home › Editing › Select", "Mod+A", R"~({})~", always, select_all, false},
        {"select.range", "Select Range", "Navigation", "", R"~({"anchor": Pos, "focus": Pos})~", always, select_range,
         false},
        {"select.zuva", "Select Dore", "Navigation", "", R"~({})~", always,
         [](Session& s, const Json&) { return select_zuva(s); }, false},
        {"select.sentence", "Select Sentence", "Navigation", "", R"~({})~", always,
         [](Session& s, const Json&) { return select_sentence(s); }, false},
        {"select.paragraph", "Select Paragraph", "Navigation", "", R"~({})~", always,
         [](Session& s, const Json&) { return select_paragraph(s); }, false},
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
