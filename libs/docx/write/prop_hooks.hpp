#pragma once
// The one place where the story, style and section writers reach the property writers: each
// function forwards to the property writer of its element.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/table_props.hpp"
#include "docx/common/container.hpp"

namespace quirewell::docx::write::hooks {

// Revision attributes of a change element, in writing order.
using ChangeAttrs = Attrs;

// "w:rPr" when the formatting is not empty.
void rpr(W& w, const doc::props::CharProps& props);
// The children of "w:rPr".
void rpr_inner(W& w, const doc::props::CharProps& props);
// The children of "w:pPr"; `drop_cap` asks for the drop-cap frame, `num_change` for a
// "w:numberingChange" with those attributes.
void ppr_inner(W& w, const doc::props::ParaProps& props, bool drop_cap, const std::optional<ChangeAttrs>& num_change);
// The start tag of a change element with its revision attributes.
void open_change(W& w, std::string_view name, const ChangeAttrs& attrs);
// "w:tblPr", always.
void tblpr(W& w, const doc::props::TableProps& props, const std::optional<ChangeAttrs>& change);
// "w:trPr" when the row has any property, change, insertion or deletion to write.
void trpr(W& w, const doc::props::RowProps& props, const std::optional<ChangeAttrs>& change,
          const std::optional<ChangeAttrs>& ins, const std::optional<ChangeAttrs>& del);
// The children of "w:tcPr".
void tcpr_inner(W& w, const doc::props::CellProps& props);
// A border set: start tag with `start_attrs`, the present sides, end tag.
void borders(W& w, std::string_view name, const doc::props::Borders& set, std::optional<std::string_view> between,
             const ChangeAttrs& start_attrs);
// Four margins (top, left, bottom, right) in twips.
void margins(W& w, std::string_view name, const std::array<float, 4>& values);

}  // namespace quirewell::docx::write::hooks
