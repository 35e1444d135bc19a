// The command records of the `draw` module, in registry order.
#include "engine/cmd/records.hpp"
#include "engine/cmd/draw/convert.hpp"
#include "engine/cmd/draw/ink.hpp"

namespace quirewell::engine::cmd::draw {

// Ties each command id to its label, menu place, argument text and handler; the handlers come from
// ink.hpp, and the two conversion ones from convert.hpp. The closing flag is true for lassoMove,
// lassoDelete, lassoColor, stroke, erase and convertInk and false for the rest, draw.eraser and
// draw.inkToShape included, although their argument text lets them act on strokes. `pen` is
// overloaded in ink.hpp, and the handler field's type picks the form without a tool. The raw
// strings let the argument text hold quotes and brackets unescaped. review.hideInk sits here with
// the other ink handlers despite its Review id.
std::vector<CommandSpec> specs() {
    return {
        {"draw.select", "Select", "Draw › Tools", "", R"~({})~", always, select_tool, false},
        {"draw.lasso", "Lasso Select", "Draw › Tools", "",
         R"~({"page"?: n, "points"?: [[x, y], …], "clear"?: bool}  (no points: use the lasso; points: select the ink inside that loop; clear: drop the selection))~",
         always, lasso, false},
        {"draw.lassoMove", "Move Selected Ink", "Draw › Tools", "", R"~({"dx": pt, "dy": pt})~", always, lasso_move,
         true},
        {"draw.lassoDelete", "Delete Selected Ink", "Draw › Tools", "", R"~({})~", always, lasso_delete, true},
        {"draw.lassoColor", "Recolor Selected Ink", "Draw › Tools", "", R"~({"color": "RRGGBB"})~", always, lasso_color,
         true},
        {"draw.eraser", "Eraser", "Draw › Tools", "",
         R"~({"page"?: n, "x"?: pt, "y"?: pt}  (no point: use the eraser; a point: delete the ink stroke there))~",
         always, eraser, false},
        {"draw.pen", "Pen", "Draw › Pens", "", R"~({"color"?: "RRGGBB", "width"?: pt})~", always, pen, false},
        {"draw.pencil", "Pencil", "Draw › Pens", "", R"~({"color"?: "RRGGBB", "width"?: pt})~", always, pencil, false},
        {"draw.highlighter", "Highlighter", "Draw › Pens", "", R"~({"color"?: "RRGGBB", "width"?: pt})~", always,
         highlighter, false},
        {"draw.addPen", "Add Pen", "Draw › Pens", "",
         R"~({"kind"?: "pen|pencil|highlighter", "color"?: "RRGGBB", "width"?: pt}  (adds the pen to the gallery and picks it up))~",
         always, add_pen, false},
        {"draw.removePen", "Remove Pen", "Draw › Pens", "", R"~({"index": n})~", always, remove_pen, false},
        {"draw.stroke", "Draw Ink", "Draw › Pens", "",
         R"~({"page": n, "points": [[x, y], …] (page points, at most 5000), "tool"?: "pen|pencil|highlighter", "color"?: "RRGGBB", "width"?: pt})~",
         always, stroke, true},
        {"draw.erase", "Erase Ink", "Draw › Tools", "", R"~({"page": n, "x": pt, "y": pt})~", always, erase, true},
        {"draw.inkToShape", "Ink to Shape", "Draw › Convert", "",
         R"~({"value"?: bool}  (no value: convert the lasso-selected strokes, or turn Ink to Shape on or off))~",
         always, ink_to_shape, false},
        {"draw.convertInk", "Convert to Shapes", "Draw › Convert", "", R"~({})~", always, convert_selection, true},
        {"draw.replay", "Ink Replay", "Draw › Replay", "",
         R"~({"value"?: bool}  (starts or stops Ink Replay; returns the strokes in the order they were drawn))~",
         always, replay, false},
        {"review.hideInk", "Hide Ink", "Review › Ink", "", R"~({"value"?: bool})~", always, hide_ink, false},
    };
}

}  // namespace quirewell::engine::cmd::draw
