// Reading and changing the settings of the table, row, grid column and cell at the caret.
#include "engine/cmd/table/properties.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "docjson/value.hpp"
#include "engine/cmd/table/shared.hpp"
#include "engine/cmd/table/shared_internal.hpp"
#include "engine/cmd/target.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"

namespace quirewell::engine::cmd::table {
namespace {

using doc::props::Align;
using doc::props::HeightRule;
using doc::props::VAlign;

// Has to hold each member that `properties` reads: one left out would, when sent alone, be
// answered as a query and change nothing.
constexpr std::array<std::string_view, 12> kSettings{"align",     "rtl",         "width",         "widthPct",
                                                     "indent",    "rowHeight",   "rowHeightRule", "allowBreak",
                                                     "headerRow", "columnWidth", "cellWidth",     "valign"};
// Bounds the indent on both sides: -2000 is stored as -1584.
constexpr float kMaxIndent = 1584.0f;

// A length member: absent; present as null (a clearing); or a finite number.
struct Length {
    // True with an empty value means clear the setting. This arises only for nullable lengths, so
    // the code for the others may dereference `value` once `given` is true.
    bool given = false;
    std::optional<float> value;
};
// Null counts only where `nullable`; numbers that are not finite as 32-bit floats do not count.
Length length(const Json& args, std::string_view name, bool nullable) {
    const Json* m = p::member(args, name);
    if (!m) return {};
    if (m->is_null()) return nullable ? Length{true, std::nullopt} : Length{};
    // A length that yields no number is treated as absent instead of failing the call, unlike an
    // unknown keyword.
    if (const auto v = p::f32(args, name)) return {true, v};
    return {};
}

// Whether the member is one of the accepted keywords; `unknown` names what a bad one is.
template <class T, std::size_t N>
std::expected<std::optional<T>, CmdError> keyword(const Json& args, std::string_view name,
                                                  const std::array<std::pair<std::string_view, T>, N>& accepted,
                                                  std::string_view unknown) {
    // An absent member is an empty success and leaves the setting alone; an unlisted word is an
    // error that quotes it, as in "unknown table alignment `justify`".
    const auto text = p::str(args, name);
    if (!text) return std::nullopt;
    for (const auto& [word, value] : accepted)
        if (word == *text) return value;
    return std::unexpected(CmdError::bad_params(std::string(unknown) + " `" + std::string(*text) + "`"));
}

constexpr std::array<std::pair<std::string_view, Align>, 3> kTableAligns{
    {{"left", Align::left}, {"center", Align::center}, {"right", Align::right}}};
// The automatic rule is not offered as a word; a row gets it when its height is cleared with null.
constexpr std::array<std::pair<std::string_view, HeightRule>, 2> kHeightRules{
    {{"atLeast", HeightRule::atLeast}, {"exact", HeightRule::exact}}};
constexpr std::array<std::pair<std::string_view, VAlign>, 3> kVAligns{
    {{"top", VAlign::top}, {"center", VAlign::center}, {"bottom", VAlign::bottom}}};

bool is_setting_call(const Json& args) {
    if (!args.is_object()) return false;
    // Presence alone counts, whatever the value: {"indent": null} takes the changing path although
    // it sets nothing. Arguments that are not an object make a query.
    return std::any_of(kSettings.begin(), kSettings.end(), [&](std::string_view k) { return args.contains(k); });
}

Json query(const Session& s, const doc::PathCell& at) {
    const doc::table::Table* found = s.doc.table(s.selection.focus.story, at.table);
    // Stands in when the path leads to no table, so the lookups below run on zero rows and answer
    // null.
    const doc::table::Table none;
    const doc::table::Table& t = found ? *found : none;
    Json out = docjson::to_value(*t.props);
    const bool row_in = at.row < t.rows.size();
    out["row"] = row_in ? docjson::to_value(*t.rows[at.row].props) : Json(nullptr);
    const std::size_t column = t.grid_col(at.row, at.cell);
    // JSON has no infinity or NaN, so a grid width that is not finite is answered as null.
    out["columnWidth"] = column < t.grid.size() && std::isfinite(t.grid[column]) ? Json(t.grid[column]) : Json(nullptr);
    out["cell"] = row_in && at.cell < t.rows[at.row].cells.size()
                      ? docjson::to_value(*t.rows[at.row].cells[at.cell].props)
                      : Json(nullptr);
    return out;
}

}  // namespace

CmdResult properties(Session& s, const Json& args) {
    const auto at = s.selection.focus.path.cell();
    if (!at) return std::unexpected(not_in_table_error());
    if (!is_setting_call(args)) return query(s, *at);

    // Keywords are checked before the table is opened for writing, so a bad one fails the call
    // with the document untouched.
    const auto align = QW_TRY(keyword(args, "align", kTableAligns, "unknown table alignment"));
    const auto rule = QW_TRY(keyword(args, "rowHeightRule", kHeightRules, "unknown height rule"));
    const auto valign = QW_TRY(keyword(args, "valign", kVAligns, "unknown vertical alignment"));
    const Length width = length(args, "width", true);
    const Length width_pct = length(args, "widthPct", false);
    const Length indent = length(args, "indent", false);
    const Length height = length(args, "rowHeight", true);
    const Length column_width = length(args, "columnWidth", false);
    const Length cell_width = length(args, "cellWidth", true);
    const auto allow_break = p::bool_(args, "allowBreak");
    const auto header_row = p::bool_(args, "headerRow");
    const auto rtl = p::bool_(args, "rtl");

    auto opened = s.doc.table_mut(s.selection.focus.story, at->table);
    if (!opened) return std::unexpected(CmdError::from(opened.error()));
    doc::table::Table& t = **opened;
    auto& tp = t.props.mut();
    if (align) tp.align = *align;
    if (rtl) tp.bidiVisual = *rtl;
    if (indent.given) tp.indent = std::clamp(*indent.value, -kMaxIndent, kMaxIndent);
    // Runs ahead of the table and cell widths on purpose of order: it drops the table's width and
    // percentage and syncs the cell widths, and a `width`, `widthPct` or `cellWidth` in the same
    // call is written afterwards and so stays.
    if (column_width.given) {
        const std::size_t g = t.grid_col(at->row, at->cell);
        if (g < t.grid.size()) {
            t.grid[g] = std::clamp(*column_width.value, kMinColumnWidth, kMaxCellSize);
            tp.width.reset();
            tp.widthPct.reset();
            sync_cell_widths(t);
        }
    }
    // Setting or clearing the width also drops the percentage. One given in the same call is
    // stored after this, limited to 1 to 100.
    if (width.given) {
        tp.width = width.value ? std::optional(std::clamp(*width.value, kMinColumnWidth, kMaxCellSize)) : std::nullopt;
        tp.widthPct.reset();
    }
    if (width_pct.given) tp.widthPct = std::clamp(*width_pct.value, 1.0f, 100.0f);

    // The caret's path may name a row or cell the table does not have; those settings are then
    // skipped while the table's own still apply.
    if (at->row < t.rows.size()) {
        auto& rp = t.rows[at->row].props.mut();
        if (height.given) {
            if (height.value) {
                rp.height = std::clamp(*height.value, kMinRowHeight, kMaxCellSize);
                // A height without a rule means "at least", even if the row was exact before:
                // exact 20 with `rowHeight` 30 becomes at least 30.
                rp.heightRule = rule.value_or(HeightRule::atLeast);
            } else {
                rp.height.reset();
                // Clearing the height wins over a `rowHeightRule` in the same call.
                rp.heightRule = HeightRule::auto_;
            }
        } else if (rule && rp.height) {
            // A rule sent alone takes effect only on a row that already has a height, so no rule
            // is stored without one.
            rp.heightRule = *rule;
        }
        // The stored flag has the opposite sense: `allowBreak` false sets cantSplit.
        if (allow_break) rp.cantSplit = !*allow_break;
        if (header_row) rp.header = *header_row;
        if (at->cell < t.rows[at->row].cells.size()) {
            auto& cp = t.rows[at->row].cells[at->cell].props.mut();
            if (cell_width.given)
                cp.width = cell_width.value
                               ? std::optional(std::clamp(*cell_width.value, kMinColumnWidth, kMaxCellSize))
                               : std::nullopt;
            if (valign) cp.valign = *valign;
        }
    }
    QW_TRY(touch_cells(s, at->table));
    return sel_result(s);
}

}  // namespace quirewell::engine::cmd::table
