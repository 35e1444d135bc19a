#pragma once
// Table, row and cell properties.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "doc/box.hpp"
#include "doc/drawing/shape_kinds.hpp"
#include "doc/props/para_props.hpp"

namespace quirewell::doc::props {

struct TableLook {
    bool headerRow = true;
    bool totalRow = false;
    bool bandedRows = true;
    bool firstColumn = true;
    bool lastColumn = false;
    bool bandedColumns = false;
    bool operator==(const TableLook&) const = default;
};

struct TableFloat {
    para::Anchor hRel = para::Anchor::column;
    para::Anchor vRel = para::Anchor::column;
    float x = 0;
    float y = 0;
    std::optional<para::FloatAlign> hAlign;
    std::optional<para::FloatAlign> vAlign;
    std::array<float, 4> dist{0, 0, 0, 0};  // left, top, right, bottom
    bool overlap = false;
    bool operator==(const TableFloat&) const = default;
};

struct TableProps {
    std::optional<std::string> style;
    std::optional<float> width;
    std::optional<float> widthPct;
    std::optional<Align> align;
    std::optional<float> indent;
    Box<Borders> borders;                             // held apart: large, as a paragraph's are
    std::optional<std::array<float, 4>> cellMargins;  // top, left, bottom, right
    bool fixed = false;
    TableLook look;
    std::optional<Rgb> shading;
    std::optional<std::string> caption;
    std::optional<std::string> description;
    std::optional<TableFloat> float_;
    Box<PropChange<TableProps>> fmtChange;
    bool bidiVisual = false;

    bool operator==(const TableProps&) const = default;
};

enum class HeightRule : std::uint8_t { auto_, atLeast, exact };

struct RowProps {
    std::optional<float> height;
    HeightRule heightRule = HeightRule::auto_;
    bool header = false;
    bool cantSplit = false;
    std::uint32_t gridBefore = 0;
    std::optional<float> wBefore;
    std::uint32_t gridAfter = 0;
    std::optional<float> wAfter;
    Box<PropChange<RowProps>> fmtChange;
    // A tracked insertion or deletion of the whole row (revision numbers). Kept beyond the row's
    // members: without them the tracked row deletions of test_2006ml.docx are lost on reading.
    std::optional<std::uint32_t> ins{};
    std::optional<std::uint32_t> del{};

    bool operator==(const RowProps&) const = default;
};

enum class VMerge : std::uint8_t { none, restart, continue_ };
enum class VAlign : std::uint8_t { top, center, bottom };

struct CellProps {
    std::optional<float> width;
    std::optional<float> widthPct;
    std::uint32_t span = 0;  // grid columns covered; 0 counts as 1
    VMerge vmerge = VMerge::none;
    std::optional<Rgb> shading;
    Box<Borders> borders;  // held apart, as a paragraph's are: large and rarely set
    VAlign valign = VAlign::top;
    std::optional<std::array<float, 4>> margins;  // top, left, bottom, right
    TextDirection textDirection = TextDirection::horizontal;
    bool noWrap = false;
    bool hideMark = false;
    Box<PropChange<CellProps>> fmtChange;

    // The number of grid columns the cell covers (at least 1).
    std::uint32_t columns() const { return span == 0 ? 1 : span; }
    bool operator==(const CellProps&) const = default;
};

}  // namespace quirewell::doc::props

namespace quirewell::doc {
template <>
struct Keywords<props::HeightRule> {
    static constexpr std::array<std::string_view, 3> names{"auto", "atLeast", "exact"};
};
template <>
struct Keywords<props::VMerge> {
    static constexpr std::array<std::string_view, 3> names{"none", "restart", "continue"};
};
template <>
struct Keywords<props::VAlign> {
    static constexpr std::array<std::string_view, 3> names{"top", "center", "bottom"};
};
}  // namespace quirewell::doc
