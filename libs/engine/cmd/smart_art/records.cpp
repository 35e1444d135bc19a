// The command records of the `smart_art` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/smart_art/smart_art.hpp"

namespace quirewell::engine::cmd::smart_art {

// Ties each SmartArt command id to its labels, a description of its JSON arguments, a check for
// whether it can run, and its handler. Inserting a diagram and switching the text pane can run at
// any time; the other commands depend on has_smart_art, which gives a reason when the selection
// holds no editable diagram. The closing flag is true for the commands that insert or change a
// diagram and false for the pane switch. The argument texts repeat the layout names, colour names
// and level range used in smart_art.cpp, so a change to those belongs in both places.
std::vector<CommandSpec> specs() {
    // A raw string ends only at its `)~"` mark, so quotes and brackets in the argument texts need
    // no escapes.
    return {
        {"insert.smartArt", "SmartArt", "Insert › Illustrations", "",
         R"~({"layout"?: "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn", "items"?: [string | {"text": string, "level"?: 0-7}], "colors"?: "accent1…accent6|colorful", "width"?: pt, "height"?: pt} (no items: sample items for the layout))~",
         always, smart_art::insert, true},
        {"smartArt.items", "Edit Items", "SmartArt Design › Create Graphic", "",
         R"~({"items": [string | {"text": string, "level"?: 0-7}]} (replaces the outline))~", smart_art::has_smart_art,
         smart_art::items, true},
        {"smartArt.textPane", "Text Pane", "SmartArt Design › Create Graphic", "",
         R"~({"value"?: bool} (no value: show or hide the Text Pane))~", always, smart_art::text_pane, false},
        {"smartArt.addShape", "Add Shape", "SmartArt Design › Create Graphic", "",
         R"~({"after"?: item index (default: the last), "text"?: string, "below"?: bool (a sub-item instead of the next item)})~",
         smart_art::has_smart_art, smart_art::add_shape, true},
        {"smartArt.promote", "Promote", "SmartArt Design › Create Graphic", "",
         R"~({"index"?: item index (default: the last)} (the item and the items under it move up a level))~",
         smart_art::has_smart_art, smart_art::promote, true},
        {"smartArt.demote", "Demote", "SmartArt Design › Create Graphic", "",
         R"~({"index"?: item index (default: the last)} (the item and the items under it move down a level))~",
         smart_art::has_smart_art, smart_art::demote, true},
        {"smartArt.layout", "Change Layout", "SmartArt Design › Layouts", "",
         R"~({"layout": "basicList|process|cycle|hierarchy|pyramid|radial|matrix|venn"})~", smart_art::has_smart_art,
         smart_art::layout, true},
        {"smartArt.colors", "Change Colors", "SmartArt Design › SmartArt Styles", "",
         R"~({"variant": "accent1|accent2|accent3|accent4|accent5|accent6|colorful"})~", smart_art::has_smart_art,
         smart_art::colors, true},
        {"smartArt.reset", "Reset Graphic", "SmartArt Design › Reset", "",
         R"~({} (back to the default colours; the items and layout stay))~", smart_art::has_smart_art, smart_art::reset,
         true},
    };
}

}  // namespace quirewell::engine::cmd::smart_art
