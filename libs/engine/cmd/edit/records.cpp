// The command records of the `edit` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/edit/clipboard.hpp"
#include "engine/cmd/edit/find.hpp"
#include "engine/cmd/edit/history.hpp"
#include "engine/cmd/edit/painter.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::edit {

std::vector<CommandSpec> specs() {
    return {
        {"edit.undo", "Undo", "Quick Access Toolbar", "Mod+Z", R"~({})~", always, undo, false},
        {"edit.undoTo", "Undo Actions", "Quick Access Toolbar", "",
         R"~({"count": n (1 = the newest step, like edit.undo; n undoes the newest n steps at once; at most the undo depth)})~",
         [](const Session& s) -> Reason {
             // A check answers with the reason for refusing, or with nullopt when the command may
             // run. With an empty undo stack there is no count that edit.undoTo could accept,
             // since 1 already stands for the newest step; with one step on the stack it is
             // available. The neighbouring edit.undo uses `always` instead, so this reason belongs
             // to edit.undoTo alone.
             if (s.undo_stack.empty()) return "there is nothing to undo";
             return std::nullopt;
         },
         undo_to, false},
        {"edit.undoHistory", "Undo History", "Quick Access Toolbar", "", R"~({})~", always, undo_history, false},
        {"edit.redo", "Redo", "Quick Access Toolbar", "Mod+Y / Mod+Shift+Z", R"~({})~", always, redo, false},
        {"edit.cut", "Cut", "Home › Clipboard", "Mod+X", R"~({})~", edit::has_sel, cut, true},
        {"edit.copy", "Copy", "Home › Clipboard", "Mod+C", R"~({})~", always, copy, false},
        {"edit.paste", "Paste", "Home › Clipboard", "Mod+V", R"~({"text"?: string, "html"?: string, "rtf"?: string})~",
         always, paste, true},
        {"edit.pasteText", "Paste: Keep Text Only", "Home › Clipboard › Paste", "Mod+Shift+Alt+V",
         R"~({"text"?: string})~", always, paste_text, true},
        {"edit.pasteMerge", "Paste: Merge Formatting", "Home › Clipboard › Paste", "",
         R"~({"text"?: string, "html"?: string, "rtf"?: string})~", always, paste_merge, true},
        {"edit.clipboardPane", "Clipboard Pane", "Home › Clipboard", "", R"~({"value"?: bool})~", always,
         clipboard_pane, false},
        {"edit.clipboardItems", "Clipboard Items", "Home › Clipboard › Clipboard Pane", "", R"~({})~", always,
         clipboard_items, false},
        {"edit.pasteClipboardItem", "Paste Clipboard Item", "Home › Clipboard › Clipboard Pane", "",
         R"~({"index": n (0 = newest)})~", edit::has_clips, paste_clip_item, true},
        {"edit.pasteAllClipboard", "Paste All", "Home › Clipboard › Clipboard Pane", "", R"~({})~", edit::has_clips,
         paste_all_clips, true},
        {"edit.deleteClipboardItem", "Delete Clipboard Item", "Home › Clipboard › Clipboard Pane", "",
         R"~({"index": n (0 = newest)})~", edit::has_clips, delete_clip_item, false},
        {"edit.clearClipboard", "Clear All", "Home › Clipboard › Clipboard Pane", "", R"~({})~", always, clear_clips,
         false},
        {"edit.find", "Find", "Home › Editing", "Mod+F",
         R"~({"text": string, "matchCase"?: bool, "wholeZuva"?: bool, "matchPrefix"?: bool, "matchSuffix"?: bool, "ignorePunct"?: bool, "ignoreSpace"?: bool, "wildcards"?: bool, "special"?: bool (^p ^t ^# … codes, default true), "regex"?: bool})~",
         always, find, false},
        {"edit.advancedFind", "Advanced Find", "Home › Editing › Find", "",
         R"~({"text"?: string, …options of edit.find, "in"?: "main|selection", "highlight"?: bool})~", always,
         advanced_find, false},
        {"edit.findNext", "Find Next", "Home › Editing › Find", "Mod+G / F3 / Mod+PageDown",
         R"~({"text"?: string, "matchCase"?: bool, "wholeZuva"?: bool, "regex"?: bool})~", always,
         [](Session& s, const Json& a) {
             // The options must be read before the step. `step` receives only the session and a
             // direction, so a `text` or `matchCase` given with this call can reach it only
             // through what read_opts leaves in the session. In the other order the step would run
             // on the previous query. The 1 moves forward.
             read_opts(s, a);
             return step(s, 1);
         },
         false},
        {"edit.findPrevious", "Find Previous", "Home › Editing › Find", "Mod+Shift+G / Mod+PageUp",
         R"~({"text"?: string, "matchCase"?: bool, "wholeZuva"?: bool, "regex"?: bool})~", always,
         [](Session& s, const Json& a) {
             // The same two calls in the same order as edit.findNext, with -1 to move backward.
             // Both commands work on the one query held in the session, so a text given to either
             // is also the one the other goes on with.
             read_opts(s, a);
             return step(s, -1);
         },
         false},
        {"edit.replace", "Replace", "Home › Editing", "",
         R"~({"text": string, "with": string, …options of edit.replaceAll})~", always, replace, true},
        {"edit.findReplace", "Find and Replace", "Home › Editing", "Mod+H / Ctrl+H",
         R"~({"tab"?: "find|replace|goto" (default replace)})~", always, find_replace, false},
        {"edit.replaceAll", "Replace All", "Home › Editing › Replace", "",
         R"~({"text": string, "with": string (^p ^t ^& ^c …; \\1 with wildcards), …options of edit.find})~", always,
         replace_all, true},
        {"edit.goto", "Go To", "Home › Editing › Find", "Mod+Alt+G / F5",
         R"~({"page"?: n, "pageBy"?: int (pages forward, negative back, from the caret's page), "bookmark"?: string (selects its text), "paragraph"?: n}; none opens Find and Replace on its Go To tab)~",
         always, goto_, false},
        {"edit.goBack", "Go Back", "Navigation", "Shift+F5", R"~({})~", always, go_back, false},
        {"edit.formatPainter", "Format Painter", "Home › Clipboard", "", R"~({"sticky"?: bool})~", always, painter,
         false},
        {"edit.copyFormat", "Copy Formatting", "Home › Clipboard", "Mod+Shift+C", R"~({})~", always, copy_format,
         false},
        {"edit.pasteFormat", "Paste Formatting", "Home › Clipboard", "Mod+Shift+V", R"~({})~", always, paste_format,
         true},
    };
}

}  // namespace quirewell::engine::cmd::edit
