// Table, row and cell properties: "w:tblPr", "w:trPr" and the children of "w:tcPr".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "docx/write/props.hpp"

namespace quirewell::docx::write::props {

using namespace doc::props;
using doc::para::Anchor;
using doc::para::FloatAlign;

namespace {

// Writes the properties of tables, rows and cells. Tables and rows share one pattern: an inner
// function emits the plain members, and the outer one adds the wrapper and, for a tracked change,
// calls the same inner function again on the former record. Since the inner functions ignore the
// record's own change, this never nests further than one level. Cells have only an inner function,
// and their wrapper is left to the caller. Widths of all three go through one helper that pairs
// the number with its unit.
std::string num(std::int64_t v) { return std::to_string(v); }

std::string_view anchor(Anchor a) {
    if (a == Anchor::page) return "page";
    if (a == Anchor::margin) return "margin";
    return "text";
}

std::string_view x_spec(FloatAlign a) {
    switch (a) {
    case FloatAlign::start:
        return "left";
    case FloatAlign::center:
        return "center";
    case FloatAlign::end:
        return "right";
    case FloatAlign::inside:
        return "inside";
    case FloatAlign::outside:
        return "outside";
    }
    return "left";
}

// `start` and `end` follow the axis: top and bottom here, left and right for the horizontal
// position.
std::string_view y_spec(FloatAlign a) {
    switch (a) {
    case FloatAlign::start:
        return "top";
    case FloatAlign::center:
        return "center";
    case FloatAlign::end:
        return "bottom";
    case FloatAlign::inside:
        return "inside";
    case FloatAlign::outside:
        return "outside";
    }
    return "top";
}

// A distance from the surrounding text: 0..1,584 pt, a value that is not finite as 0.
std::string from_text(float v) { return num(scaled(std::isfinite(v) ? v : 0.0f, 0, 1584, 20)); }

void float_pr(W& w, const TableFloat& f) {
    // `dist` is ordered left, top, right, bottom, but the attributes go left, right, top, bottom;
    // hence the indices 0, 2, 1, 3.
    Attrs a{{"w:leftFromText", from_text(f.dist[0])},
            {"w:rightFromText", from_text(f.dist[2])},
            {"w:topFromText", from_text(f.dist[1])},
            {"w:bottomFromText", from_text(f.dist[3])}};
    a.emplace_back("w:vertAnchor", anchor(f.vRel));
    a.emplace_back("w:horzAnchor", anchor(f.hRel));
    if (f.hAlign)
        a.emplace_back("w:tblpXSpec", x_spec(*f.hAlign));
    else
        a.emplace_back("w:tblpX", num(twips(f.x)));
    if (f.vAlign)
        a.emplace_back("w:tblpYSpec", y_spec(*f.vAlign));
    else
        a.emplace_back("w:tblpY", num(twips(f.y)));
    w.empty("w:tblpPr", a);
}

void look(W& w, const TableLook& l) {
    unsigned bits = 0;
    if (l.headerRow) bits |= 0x20;
    if (l.totalRow) bits |= 0x40;
    if (l.firstColumn) bits |= 0x80;
    if (l.lastColumn) bits |= 0x100;
    // Banding is stored the other way round: a bit is set when the bands are off. Header row,
    // first column and banded rows without banded columns give 0x20 + 0x80 + 0x400, written as
    // "04A0".
    if (!l.bandedRows) bits |= 0x200;
    if (!l.bandedColumns) bits |= 0x400;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", bits);
    auto flag = [](bool b) { return b ? std::string_view("1") : std::string_view("0"); };
    w.empty("w:tblLook", {{"w:val", hex},
                          {"w:firstRow", flag(l.headerRow)},
                          {"w:lastRow", flag(l.totalRow)},
                          {"w:firstColumn", flag(l.firstColumn)},
                          {"w:lastColumn", flag(l.lastColumn)},
                          {"w:noHBand", flag(!l.bandedRows)},
                          {"w:noVBand", flag(!l.bandedColumns)}});
}

void width(W& w, std::string_view name, const std::string& value, std::string_view type) {
    w.empty(name, {{"w:w", value}, {"w:type", type}});
}

std::string_view table_align(Align a) { return a == Align::center ? "center" : a == Align::right ? "right" : "left"; }

std::string_view height_rule(HeightRule r) {
    switch (r) {
    case HeightRule::auto_:
        return "auto";
    case HeightRule::atLeast:
        return "atLeast";
    case HeightRule::exact:
        return "exact";
    }
    return "auto";
}

// The members of table properties from the width to the cell margins; `auto_width` writes an
// automatic width when the record has none.
void shared_members(W& w, const TableProps& p, bool auto_width) {
    // Percent wins over points here and is counted in fiftieths: 50 percent gives 2500. Cells
    // decide the other way round.
    if (p.widthPct)
        width(w, "w:tblW", num(scaled(*p.widthPct, 0, 1000, 50)), "pct");
    else if (p.width)
        width(w, "w:tblW", num(scaled(*p.width, 0, 14400, 20)), "dxa");
    else if (auto_width)
        width(w, "w:tblW", "0", "auto");
    if (p.align) w.val("w:jc", table_align(*p.align));
    if (p.indent) width(w, "w:tblInd", num(twips(*p.indent)), "dxa");
    if (p.borders) borders(w, "w:tblBorders", *p.borders, "w:insideH");
    if (p.shading) shd(w, *p.shading);
    if (p.fixed) w.empty("w:tblLayout", {{"w:type", "fixed"}});
    if (p.cellMargins) margins(w, "w:tblCellMar", *p.cellMargins);
}

}  // namespace

void tblpr_inner(W& w, const TableProps& p) {
    if (p.style) w.val("w:tblStyle", *p.style);
    if (p.float_) {
        float_pr(w, *p.float_);
        // Floating tables may overlap by default in the format, so only the refusal is written.
        if (!p.float_->overlap) w.val("w:tblOverlap", "never");
    }
    if (p.bidiVisual) w.empty("w:bidiVisual");
    shared_members(w, p, true);
    look(w, p.look);
    if (p.caption) w.val("w:tblCaption", *p.caption);
    if (p.description) w.val("w:tblDescription", *p.description);
}

void tblpr(W& w, const TableProps& p, const std::optional<Attrs>& change) {
    w.open("w:tblPr");
    tblpr_inner(w, p);
    if (change && p.fmtChange) {
        open_change(w, "w:tblPrChange", *change);
        w.open("w:tblPr");
        tblpr_inner(w, p.fmtChange->old);
        w.close("w:tblPr");
        w.close("w:tblPrChange");
    }
    w.close("w:tblPr");
}

void trpr_inner(W& w, const RowProps& p) {
    if (p.gridBefore != 0) w.val("w:gridBefore", num(p.gridBefore));
    if (p.gridAfter != 0) w.val("w:gridAfter", num(p.gridAfter));
    if (p.wBefore) width(w, "w:wBefore", num(twips(*p.wBefore)), "dxa");
    if (p.wAfter) width(w, "w:wAfter", num(twips(*p.wAfter)), "dxa");
    if (p.cantSplit) w.empty("w:cantSplit");
    if (p.height) {
        // A negative height counts by its size: -20 pt becomes 400.
        float h = std::isnan(*p.height) ? 0.0f : std::fabs(*p.height);
        w.empty("w:trHeight", {{"w:val", num(scaled(h, 0, 14400, 20))}, {"w:hRule", height_rule(p.heightRule)}});
    }
    if (p.header) w.empty("w:tblHeader");
}

void trpr(W& w, const RowProps& p, const std::optional<Attrs>& change, const std::optional<Attrs>& ins,
          const std::optional<Attrs>& del) {
    bool with_change = change && p.fmtChange;
    // This list mirrors the members the inner function writes. A member added there but not here
    // would be lost in a row that sets nothing else. `heightRule` is left out because it only goes
    // out with a height.
    if (p.gridBefore == 0 && p.gridAfter == 0 && !p.wBefore && !p.wAfter && !p.height && !p.cantSplit && !p.header &&
        !with_change && !ins && !del)
        return;
    w.open("w:trPr");
    trpr_inner(w, p);
    // Insertion and deletion come after the plain members and before the change, as the schema
    // requires; the former properties are written without them.
    if (ins) w.empty("w:ins", *ins);
    if (del) w.empty("w:del", *del);
    if (with_change) {
        open_change(w, "w:trPrChange", *change);
        w.open("w:trPr");
        trpr_inner(w, p.fmtChange->old);
        w.close("w:trPr");
        w.close("w:trPrChange");
    }
    w.close("w:trPr");
}

void tcpr_inner(W& w, const CellProps& p) {
    // Points win over percent here, and percent stops at 100 (written as 5000), where a table may
    // go up to 1000.
    if (p.width)
        width(w, "w:tcW", num(scaled(*p.width, 0, 14400, 20)), "dxa");
    else if (p.widthPct)
        width(w, "w:tcW", num(scaled(*p.widthPct, 0, 100, 50)), "pct");
    else
        width(w, "w:tcW", "0", "auto");
    // A span of 0 or 1 needs no element, as one column is the default; 100 is written as 63.
    if (p.span > 1) w.val("w:gridSpan", num(std::min<std::uint32_t>(p.span, 63)));
    // A bare "w:vMerge" means that the cell continues the merge above, so only the start needs a
    // value.
    if (p.vmerge == VMerge::restart)
        w.val("w:vMerge", "restart");
    else if (p.vmerge == VMerge::continue_)
        w.empty("w:vMerge");
    // The name "w:insideH" also makes the border writer add the inner vertical line when the set
    // has one.
    if (p.borders) borders(w, "w:tcBorders", *p.borders, "w:insideH");
    if (p.shading) shd(w, *p.shading);
    if (p.noWrap) w.empty("w:noWrap");
    if (p.margins) margins(w, "w:tcMar", *p.margins);
    if (p.textDirection == TextDirection::down)
        w.val("w:textDirection", "tbRl");
    else if (p.textDirection == TextDirection::up)
        w.val("w:textDirection", "btLr");
    // Top is the format's default, so it gets no element.
    if (p.valign == VAlign::center)
        w.val("w:vAlign", "center");
    else if (p.valign == VAlign::bottom)
        w.val("w:vAlign", "bottom");
    if (p.hideMark) w.empty("w:hideMark");
}

}  // namespace quirewell::docx::write::props
