// The routing of every command over column blocks and table cell ranges.
#include "engine/cmd/column/dispatch.hpp"
#include "base/try.hpp"
#include "doc/model/block.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/column/column.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/target.hpp"
#include "engine/services.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::column {
namespace {

bool extend_true(const Json& args) {
    if (!args.is_object()) return false;
    auto it = args.find("extend");
    return it != args.end() && it->is_boolean() && it->get<bool>();
}

// A caret move in column selection mode moves the block's focus corner.
CmdResult column_move(Session& s, Handler handler, const Json& args) {
    Json extended = args.is_object() ? args : Json::object();
    extended["extend"] = true;
    if (auto r = handler(s, extended); !r) return r;
    if (!s.column_block) return result(s);
    const ColumnBlock block = *s.column_block;
    const doc::Pos focus = s.selection.focus;
    float focus_x = block.focus_x;
    if (s.goal_x) {
        focus_x = *s.goal_x;
    } else if (auto laid = s.layout(); laid && s.services.layout.caret_on) {
        if (auto box = s.services.layout.caret_on(*laid, focus, s.caret_page)) focus_x = box->x;
    }
    make(s, block.made_for.anchor, focus, block.anchor_x, focus_x);
    return result(s);
}

// A Shift move continues from the logical ends of a widened selection, and may become a cell
// selection.
CmdResult widened_move(Session& s, std::string_view id, Handler handler, const Json& args) {
    const Selection kept = s.selection;
    const std::optional<CellRange> cells = s.cell_range();
    const Selection ends = s.sel_ends();
    s.selection = ends;
    if (auto r = handler(s, args); !r) {
        s.selection = kept;
        return r;
    }
    const doc::Pos focus = s.selection.focus;
    if ((id == "caret.left" || id == "caret.right") && table::select_cell_first(s, ends, focus, cells))
        return sel_result(s);
    table::extend_selection(s, focus);
    return sel_result(s);
}

// Runs a formatting command once per row, bottom row first, with the block set aside.
CmdResult per_row(Session& s, Handler handler, const Json& args, const Rows& rows) {
    ColumnBlock block = *s.column_block;
    s.column_block.reset();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const doc::Pos a = s.doc.clamp(it->first), b = s.doc.clamp(it->second);
        if (a == b || !(a.story == b.story && a.path == b.path)) continue;
        s.selection = Selection{a, b};
        if (auto r = handler(s, args); !r) {
            s.column_block = std::move(block);
            return r;
        }
    }
    s.selection = block.made_for;
    s.column_block = std::move(block);
    return result(s);
}

}  // namespace

CmdResult dispatch(Session& s, std::string_view id, bool changes, Handler handler, const Json& args) {
    const bool caret = id.starts_with("caret.");
    const bool ends = id == "select.collapse" || id == "caret.set";
    // 1. A block that no longer matches the selection is gone, and so is column mode.
    if (s.column_block && s.column_block->made_for != s.selection) {
        s.column_block.reset();
        s.column_mode = false;
    }
    // 2.
    if (ends) s.column_block.reset();
    // 3. Column selection mode turns caret moves into block extensions.
    if (s.column_mode && caret && id != "caret.set") return column_move(s, handler, args);
    // 4.
    if (ends || (changes && !id.starts_with("format.") && !id.starts_with("para."))) s.column_mode = false;
    // 5.
    if (caret && extend_true(args)) return widened_move(s, id, handler, args);
    // 6. An ordinary selection.
    auto segments = s.column_segments();
    if (!segments || segments->empty()) return handler(s, args);
    const Rows rows = std::move(*segments);
    // 7. Routing over the rows.
    if (s.cell_range() && (id.starts_with("table.") || id == "text.tab" || id == "text.backTab"))
        return handler(s, args);
    if (id == "edit.copy") return copy(s, rows);
    if (id == "edit.cut") {
        auto copied = copy(s, rows);
        if (!copied) return copied;
        QW_TRY(delete_(s, rows));
        return copied;
    }
    if (id == "text.delete" || id == "text.backspace" || id == "text.deleteZuvaBack" ||
        id == "text.deleteZuvaForward") {
        QW_TRY(delete_(s, rows));
        return sel_result(s);
    }
    if (id == "format.clear" || id == "format.resetChar" || id == "format.changeCase")
        return per_row(s, handler, args, rows);
    if (id.starts_with("format.") || id.starts_with("para.") || !changes) return handler(s, args);
    if (id.starts_with("text.") || (id.starts_with("edit.paste") && id != "edit.pasteFormat")) {
        QW_TRY(delete_(s, rows));
        return handler(s, args);
    }
    s.selection = Selection::caret(s.doc.clamp(rows.front().first));
    s.column_block.reset();
    return handler(s, args);
}

}  // namespace quirewell::engine::cmd::column
