#pragma once
// Property writers of the word-processing writer: the children of "w:rPr", "w:pPr", "w:tblPr",
// "w:trPr" and "w:tcPr" from the model's property records, and the small element writers they
// share (border lines, border sets, cell margins, shading and the start tag of a tracked change).
//
// Everything appends to an XML text writer without white space. Children follow the schema order
// of WordprocessingML. Lengths arrive in points and are limited to their range before they are
// rounded half away from zero; a value that is not a number counts as 0. Toggles are written as
// the bare element when true, with w:val="0" when false and not at all when absent. Nothing here
// fails.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/props/border.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/color.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/table_props.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::write::props {

// Twentieths of a point: limited to ±14,400 pt, × 20, rounded half away from zero (NaN as 0).
std::int64_t twips(float points);

// `v` (NaN as 0) limited to lo..hi, times `factor`, rounded half away from zero.
std::int64_t scaled(float v, float lo, float hi, double factor);

// A toggle: the bare element when true, w:val="0" when false, nothing when absent.
void toggle(W& w, std::string_view name, std::optional<bool> value);

// --- Borders, shading and margins -------------------------------------------------------------

// One empty border element: w:val (line style), w:sz (eighths, 0..96), w:space (whole points,
// 0..31) and w:color (hex or "auto"), in this order.
void border_el(W& w, std::string_view name, const doc::props::Border& border);

// A border set: the start tag with `start_attrs`, then the present sides "w:top", "w:left",
// "w:bottom", "w:right"; then `between` under `between_name` when that is given; when that name is
// "w:insideH", `inside_v` as "w:insideV"; then the end tag. Start and end tags are always written.
void borders(W& w, std::string_view name, const doc::props::Borders& set, std::optional<std::string_view> between_name,
             const Attrs& start_attrs = {});

// Four cell margins (top, left, bottom, right), each limited to 0..1,584 pt, in twips as "dxa".
void margins(W& w, std::string_view name, float top, float left, float bottom, float right);
void margins(W& w, std::string_view name, const std::array<float, 4>& top_left_bottom_right);

// The start tag of a tracked property change ("w:rPrChange", "w:pPrChange", "w:sectPrChange",
// "w:tblPrChange", "w:trPrChange", "w:tcPrChange") with the attributes in list order. The caller
// writes the former properties and the end tag.
void open_change(W& w, std::string_view name, const Attrs& attrs);

// The shading element: an empty "w:shd" with w:val="clear", w:color="auto" and w:fill.
void shd(W& w, doc::props::Rgb fill);

// --- Run properties ---------------------------------------------------------------------------

// The children of "w:rPr" for the record (hyperlink target, revision marks and former formatting
// are never written); nothing when no written member is set.
void rpr_inner(W& w, const doc::props::CharProps& props);
// A whole "w:rPr" element, or nothing when the record holds no formatting.
void rpr(W& w, const doc::props::CharProps& props);

// --- Paragraph properties ---------------------------------------------------------------------

// The children of "w:pPr". `drop_cap_letter` asks for the drop-cap frame in place of the
// paragraph frame; `numbering_change` holds the attributes of a "w:numberingChange" written inside
// "w:numPr" (only when the paragraph has numbering).
void ppr_inner(W& w, const doc::props::ParaProps& props, bool drop_cap_letter = false,
               const std::optional<Attrs>& numbering_change = std::nullopt);

// --- Table, row and cell properties -----------------------------------------------------------

// "w:tblPr" (always written); the "w:tblPrChange" of the record's former properties last when
// `change` is given and the record holds a change.
void tblpr(W& w, const doc::props::TableProps& props, const std::optional<Attrs>& change = std::nullopt);
void tblpr_inner(W& w, const doc::props::TableProps& props);

// "w:trPr", or nothing when the row sets nothing that is written and no change is written. `ins` and `del` are the revision
// attributes of the row's tracked insertion and deletion, written when given.
void trpr(W& w, const doc::props::RowProps& props, const std::optional<Attrs>& change = std::nullopt,
          const std::optional<Attrs>& ins = std::nullopt, const std::optional<Attrs>& del = std::nullopt);
void trpr_inner(W& w, const doc::props::RowProps& props);

// The children of "w:tcPr"; at least "w:tcW".
void tcpr_inner(W& w, const doc::props::CellProps& props);

}  // namespace quirewell::docx::write::props
