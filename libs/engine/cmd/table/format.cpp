// Table-wide formatting commands: style, style options, shading, header rows, direction,
// borders and autofit. Each changes table, row or cell settings of the table around the caret,
// renews the stamps of its paragraphs so that it is laid out again, and answers the selection.
#include "engine/cmd/table/format.hpp"
#include "engine/cmd/page/page.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/props/section_props.hpp"
#include "engine/cmd/table/cells.hpp"
#include "engine/cmd/table/resize.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/table/table_style.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "layout/table/table.hpp"

namespace quirewell::engine::cmd::table {
namespace {

using doc::props::Border;
using doc::props::BorderStyle;
using doc::props::Rgb;

// The table whose cell holds the focus: its story, path and the caret's row and cell.
struct FormatTarget {
    doc::StoryRef story;
    doc::Path path;
    std::size_t row = 0, cell = 0;
};

// Needs a path of at least 4 indices, since a caret in a cell has a table, a row, a cell and a
// paragraph, as in {5, 2, 1, 0}. Anything shorter is answered as not available, before a table is
// opened.
std::expected<FormatTarget, CmdError> format_target(const Session& s) {
    const auto at = s.selection.focus.path.cell();
    if (!at || s.selection.focus.path.size() < 4)
        return std::unexpected(CmdError::not_available("the cursor isn't in a table"));
    return FormatTarget{s.selection.focus.story, at->table, at->row, at->cell};
}

// Opens the table for change at the path that format_target found, and turns a document error into
// a command error.
std::expected<doc::table::Table*, CmdError> format_open(Session& s, const FormatTarget& w) {
    auto t = s.doc.table_mut(w.story, w.path);
    if (!t) return std::unexpected(CmdError::from(t.error()));
    return *t;
}

// Renews the stamps of the table's paragraphs and answers the selection.
CmdResult format_done(Session& s, const FormatTarget& w) {
    QW_TRY(touch_cells(s, w.path));
    return sel_result(s);
}

}  // namespace

// The contents and window modes of autofit both start from this width.
float section_text_width(const Session& s) { return page::text_width(page::sect(s)); }

CmdResult set_style(Session& s, const Json& args) {
    const std::string_view given = QW_TRY(p::req_str(args, "style"));
    // The name is looked up before the table is opened, so an unknown style is refused with
    // nothing changed.
    const auto id = table_style::table_style_id(s, given);
    if (!id) return std::unexpected(CmdError::bad_params("no table style `" + std::string(given) + "`"));
    const FormatTarget w = QW_TRY(format_target(s));
    doc::table::Table* t = QW_TRY(format_open(s, w));
    t->props.mut().style = *id;
    return format_done(s, w);
}

CmdResult set_look(Session& s, const Json& args) {
    const FormatTarget w = QW_TRY(format_target(s));
    doc::table::Table* t = QW_TRY(format_open(s, w));
    // The flags below point straight into this object, so an option is written in place and one
    // missing from the arguments keeps its value: {"totalRow": true} leaves the other five as they
    // were.
    auto& look = t->props.mut().look;
    const std::pair<const char*, bool*> flags[] = {
        {"headerRow", &look.headerRow},     {"totalRow", &look.totalRow},     {"bandedRows", &look.bandedRows},
        {"firstColumn", &look.firstColumn}, {"lastColumn", &look.lastColumn}, {"bandedColumns", &look.bandedColumns},
    };
    for (const auto& [name, flag] : flags)
        if (auto v = p::bool_(args, name)) *flag = *v;
    return format_done(s, w);
}

CmdResult shading(Session& s, const Json& args) {
    // Stays empty when no `color` is given, and the assignment in the loop then removes the cells'
    // shading.
    std::optional<Rgb> colour;
    if (auto text = p::str(args, "color")) colour = Rgb::parse(*text);
    const FormatTarget w = QW_TRY(format_target(s));
    const auto cells = selected_cells(s);
    doc::table::Table* t = QW_TRY(format_open(s, w));
    for (const auto& [r, c] : cells) {
        // selected_cells gives bare row and cell positions, so each pair is checked against the
        // table opened here and passed over when it lies outside.
        if (r >= t->rows.size() || c >= t->rows[r].cells.size()) continue;
        auto& props = t->rows[r].cells[c].props.mut();
        props.shading = colour;
    }
    return format_done(s, w);
}

// Works on the caret's row alone, not on the other selected rows. Without `value` the setting
// flips, so a second call undoes the first.
CmdResult repeat_header(Session& s, const Json& args) {
    const auto value = p::bool_(args, "value");
    const FormatTarget w = QW_TRY(format_target(s));
    doc::table::Table* t = QW_TRY(format_open(s, w));
    if (w.row < t->rows.size()) {
        bool& header = t->rows[w.row].props.mut().header;
        header = value.value_or(!header);
    }
    return format_done(s, w);
}

CmdResult rtl(Session& s, const Json& args) {
    auto value = p::bool_(args, "value");
    const FormatTarget w = QW_TRY(format_target(s));
    // Without `value` the direction flips, so the present one has to be read before the table is
    // opened for change.
    if (!value) {
        const auto* current = s.doc.table(w.story, w.path);
        value = current ? !current->props->bidiVisual : true;
    }
    doc::table::Table* t = QW_TRY(format_open(s, w));
    t->props.mut().bidiVisual = *value;
    return format_done(s, w);
}

CmdResult borders(Session& s, const Json& args) {
    const std::string kind(p::str(args, "kind").value_or("all"));
    float width = 0.5f;
    // A width outside the range goes to the nearer limit: 10 becomes 6 and 0.1 becomes 0.25.
    if (auto given = p::f32(args, "width")) width = std::clamp(*given, 0.25f, 6.0f);
    std::optional<Rgb> colour;
    if (auto text = p::str(args, "color")) colour = Rgb::parse(*text);
    const FormatTarget w = QW_TRY(format_target(s));
    doc::table::Table* t = QW_TRY(format_open(s, w));

    const Border line{.style = BorderStyle::single, .width = width, .color = colour, .space = 0};
    // A border of style none, which marks a side as turned off instead of leaving it unset.
    const Border blank{.style = BorderStyle::none, .width = 0, .color = std::nullopt, .space = 0};
    // Starts from the table's present set, so that a kind naming one side, such as "top", keeps
    // the other five. The kinds all, outside, inside and none overwrite all six.
    doc::props::Borders sides = t->props->borders.value_or(doc::props::Borders{});
    auto outer = [&](const Border& b) { sides.top = sides.left = sides.bottom = sides.right = b; };
    auto inner = [&](const Border& b) { sides.between = sides.inside_v = b; };
    if (kind == "all") {
        outer(line);
        inner(line);
    } else if (kind == "outside") {
        outer(line);
        inner(blank);
    } else if (kind == "inside") {
        outer(blank);
        inner(line);
    } else if (kind == "none") {
        outer(blank);
        inner(blank);
    } else if (kind == "top") {
        sides.top = line;
    } else if (kind == "left") {
        sides.left = line;
    } else if (kind == "bottom") {
        sides.bottom = line;
    } else if (kind == "right") {
        sides.right = line;
    }
    t->props.mut().borders = sides;
    // The cells' own borders go even when one side was named. Testing before mut() keeps cells
    // without borders of their own from being opened for change.
    for (auto& row : t->rows)
        for (auto& cell : row.cells)
            if (cell.props->borders) cell.props.mut().borders.reset();
    return format_done(s, w);
}

// A mode other than "contents" and "fixed" takes the last branch, the default. Fixed sets its flag
// and keeps the grid; the other two compute new column widths.
CmdResult autofit(Session& s, const Json& args) {
    const std::string mode(p::str(args, "mode").value_or("window"));
    const FormatTarget w = QW_TRY(format_target(s));
    const float available = section_text_width(s);
    if (mode == "contents") {
        const auto* current = s.doc.table(w.story, w.path);
        if (!current) return std::unexpected(CmdError::not_available("the cursor isn't in a table"));
        // Only a finite, positive indent takes room from the columns: of 468 available, an indent
        // of 36 leaves 432, while -5 counts as 0. The room passed on is at least 72, however large
        // the indent.
        const float indent =
            current->props->indent && std::isfinite(*current->props->indent) && *current->props->indent > 0
                ? *current->props->indent
                : 0.0f;
        const auto measures = layout::table::measure_table_columns(s.doc, *current);
        auto widths = layout::table::autofit_widths(measures, std::max(available - indent, 72.0f));
        // NaN is tested first because std::max(NaN, 6) would return NaN.
        for (float& width : widths) width = std::isnan(width) ? 6.0f : std::max(width, 6.0f);
        doc::table::Table* t = QW_TRY(format_open(s, w));
        t->props.mut().fixed = false;
        // Clears the table-wide widths so that none from an earlier mode stands beside the
        // measured grid.
        t->props.mut().width.reset();
        t->props.mut().widthPct.reset();
        t->grid = std::move(widths);
        table_resize::sync_cell_widths(*t);
    } else if (mode == "fixed") {
        doc::table::Table* t = QW_TRY(format_open(s, w));
        t->props.mut().fixed = true;
    } else {
        doc::table::Table* t = QW_TRY(format_open(s, w));
        t->props.mut().fixed = false;
        t->props.mut().widthPct = 100.0f;
        // Equal shares: 468 over 3 columns gives 156 each. An empty grid is skipped, so there is
        // no division by zero.
        if (!t->grid.empty()) std::fill(t->grid.begin(), t->grid.end(), available / static_cast<float>(t->grid.size()));
        table_resize::sync_cell_widths(*t);
    }
    return format_done(s, w);
}

}  // namespace quirewell::engine::cmd::table
