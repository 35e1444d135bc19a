// Drawing frames: "wp:inline" and "wp:anchor" with extent, effect extent, position, wrapping and
// "wp:docPr"; and the package-wide drawing ids and stacking order.
#include <algorithm>
#include <cmath>

#include "doc/drawing/wrap.hpp"
#include "docx/common/units.hpp"
#include "docx/write/drawing.hpp"
#include "docx/write/writer.hpp"

namespace quirewell::docx::write {

using doc::para::Anchor;
using doc::para::FloatAlign;
using doc::para::Wrap;

namespace {

// Anchors with no horizontal meaning, such as the top margin or the line, fall back to the column.
std::string_view h_relative(Anchor a) {
    switch (a) {
    case Anchor::margin:
        return "margin";
    case Anchor::page:
        return "page";
    case Anchor::leftMargin:
        return "leftMargin";
    case Anchor::rightMargin:
        return "rightMargin";
    case Anchor::insideMargin:
        return "insideMargin";
    case Anchor::outsideMargin:
        return "outsideMargin";
    case Anchor::character:
        return "character";
    default:
        return "column";
    }
}

// The vertical counterpart: anchors that make sense only across the page, such as character or the
// left margin, fall back to the paragraph.
std::string_view v_relative(Anchor a) {
    switch (a) {
    case Anchor::margin:
        return "margin";
    case Anchor::page:
        return "page";
    case Anchor::topMargin:
        return "topMargin";
    case Anchor::bottomMargin:
        return "bottomMargin";
    case Anchor::insideMargin:
        return "insideMargin";
    case Anchor::outsideMargin:
        return "outsideMargin";
    case Anchor::line:
        return "line";
    default:
        return "paragraph";
    }
}

// One alignment serves both axes: start is "left" across and "top" down, end is "right" and
// "bottom".
std::string_view align_word(FloatAlign a, bool horizontal) {
    switch (a) {
    case FloatAlign::start:
        return horizontal ? "left" : "top";
    case FloatAlign::center:
        return "center";
    case FloatAlign::end:
        return horizontal ? "right" : "bottom";
    case FloatAlign::inside:
        return "inside";
    case FloatAlign::outside:
        return "outside";
    }
    // Reached only by a value outside the enumeration.
    return "center";
}

// The words are indexed by the enumeration's numeric value, so their order must follow it. The
// remainder keeps an unexpected value inside the table.
std::string_view wrap_text_word(doc::para::WrapText t) {
    static constexpr std::array<std::string_view, 4> words{"bothSides", "left", "right", "largest"};
    return words[static_cast<std::size_t>(t) % words.size()];
}

// Limits a text distance to 0 to 1584 points, which is 22 inches. Finiteness is tested first
// because clamping would pass not-a-number through; infinity becomes 0 too, not the upper limit.
std::string distance(float points) {
    return units::emu(std::isfinite(points) ? std::clamp(points, 0.0f, 1584.0f) : 0.0f);
}

void wrap_polygon(W& w, const doc::para::Float& f) {
    const doc::wrap::WrapPolygon* poly = f.wrapPolygon ? &**f.wrapPolygon : nullptr;
    // The schema wants a start and at least two further points, so a stored outline with fewer
    // than three is replaced by the full box.
    if (poly && poly->points.size() > 2) {
        w.open("wp:wrapPolygon", {{"edited", poly->edited ? "1" : "0"}});
        for (std::size_t i = 0; i < poly->points.size(); ++i)
            w.empty(i == 0 ? "wp:start" : "wp:lineTo",
                    {{"x", std::to_string(poly->points[i][0])}, {"y", std::to_string(poly->points[i][1])}});
    } else {
        w.open("wp:wrapPolygon", {{"edited", "0"}});
        // The box in the outline's own units, where 21600 is the full width or height whatever the
        // object's size.
        w.empty("wp:start", {{"x", "0"}, {"y", "0"}});
        w.empty("wp:lineTo", {{"x", "0"}, {"y", "21600"}});
        w.empty("wp:lineTo", {{"x", "21600"}, {"y", "21600"}});
        w.empty("wp:lineTo", {{"x", "21600"}, {"y", "0"}});
    }
    w.close("wp:wrapPolygon");
}

}  // namespace

// Advances the package-wide counter and returns the new value. At the largest value it stays there
// and repeats it instead of wrapping round to 0.
std::string Writer::next_docpr() {
    if (docpr_counter != UINT32_MAX) ++docpr_counter;
    return std::to_string(docpr_counter);
}

// Lets a shape keep its own id the first time that id turns up. If 7 comes twice, the first shape
// gets "7" and the second a number from the counter, as does any shape with id 0.
std::string Writer::shape_docpr(std::uint32_t id) {
    if (id != 0 && used_docpr_ids.insert(id).second) return std::to_string(id);
    return next_docpr();
}

// Notes which ids this attempt is the first to claim. The test must come before shape_docpr, which
// marks the id as used; an id claimed earlier belongs to another shape and must not be freed by
// give_back.
std::string Writer::KeptAttempt::shape_id(std::uint32_t id) {
    if (id != 0 && !w.used_docpr_ids.contains(id)) own_ids.push_back(id);
    return w.shape_docpr(id);
}

// Undoes an attempt: frees the ids it claimed and puts both counters back to the values the
// attempt holds, so that writing the same content again yields the same numbers. Clearing the list
// makes a second call free nothing.
void Writer::KeptAttempt::give_back() {
    for (std::uint32_t id : own_ids) w.used_docpr_ids.erase(id);
    own_ids.clear();
    w.docpr_counter = docpr_counter;
    w.relative_height = relative_height;
}

// Leaves its "wp:inline" or "wp:anchor" open. The caller adds the graphic and must close the
// element that f.wrap selects. The schema fixes the order of the children, so the steps below
// cannot be swapped.
void Writer::drawing_open(W& w, const doc::para::Float& f, std::string_view id, std::string_view name, float width,
                          float height, std::string_view descr) {
    // 14400 points are 200 inches, or 182,880,000 EMU.
    std::string cx = emu_in(width, 0, 14400);
    std::string cy = emu_in(height, 0, 14400);
    bool anchored = f.wrap != Wrap::inline_;
    if (!anchored) {
        w.open("wp:inline", {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
    } else {
        // Raised before use, so each later anchored drawing stacks above the earlier ones; inline
        // drawings take no place in the order.
        ++relative_height;
        std::string side = distance(f.dist);
        w.open("wp:anchor", {{"distT", distance(f.distTop)},
                             {"distB", distance(f.distBottom)},
                             {"distL", side},
                             {"distR", side},
                             {"simplePos", "0"},
                             {"relativeHeight", std::to_string(relative_height)},
                             {"behindDoc", f.wrap == Wrap::behindText ? "1" : "0"},
                             {"locked", "0"},
                             {"layoutInCell", "1"},
                             {"allowOverlap", "1"}});
        // Required by the schema even though the simplePos attribute switches it off.
        w.empty("wp:simplePos", {{"x", "0"}, {"y", "0"}});
        w.open("wp:positionH", {{"relativeFrom", h_relative(f.hRel)}});
        // A position holds either an alignment or an offset. The alignment wins, and the stored
        // offset is then not written.
        if (f.hAlign)
            w.leaf("wp:align", Attrs{}, align_word(*f.hAlign, true));
        else
            w.leaf("wp:posOffset", Attrs{}, units::emu(f.x));
        w.close("wp:positionH");
        w.open("wp:positionV", {{"relativeFrom", v_relative(f.vRel)}});
        if (f.vAlign)
            w.leaf("wp:align", Attrs{}, align_word(*f.vAlign, false));
        else
            w.leaf("wp:posOffset", Attrs{}, units::emu(f.y));
        w.close("wp:positionV");
    }
    w.empty("wp:extent", {{"cx", cx}, {"cy", cy}});
    auto effect = f.effect_extent();
    auto [pad_x, pad_y] = f.spin_pad(width, height);
    // The padding for a rotated object is added to the effect's own extent, equally on opposite
    // sides.
    w.empty("wp:effectExtent", {{"l", units::emu(effect[0] + pad_x)},
                                {"t", units::emu(effect[1] + pad_y)},
                                {"r", units::emu(effect[2] + pad_x)},
                                {"b", units::emu(effect[3] + pad_y)}});
    // An anchor must name its wrapping, while an inline frame has none.
    if (anchored) {
        switch (f.wrap) {
        case Wrap::square:
            w.empty("wp:wrapSquare", {{"wrapText", wrap_text_word(f.wrapText)}});
            break;
        case Wrap::tight:
        case Wrap::through: {
            std::string_view el = f.wrap == Wrap::tight ? "wp:wrapTight" : "wp:wrapThrough";
            w.open(el, {{"wrapText", wrap_text_word(f.wrapText)}});
            wrap_polygon(w, f);
            w.close(el);
            break;
        }
        case Wrap::topAndBottom:
            w.empty("wp:wrapTopAndBottom");
            break;
        // Covers drawings in front of and behind the text alike; the behindDoc attribute above
        // tells them apart.
        default:
            w.empty("wp:wrapNone");
            break;
        }
    }
    nv_props(w, "wp:docPr", id, name, descr, f.alt, f.hidden);
}

// Wraps a finished graphic in a complete "w:drawing".
void Writer::graphic_frame(W& w, const doc::para::Float& f, std::string_view id, std::string_view name, float width,
                           float height, std::string_view descr, const El& graphic) {
    w.open("w:drawing");
    drawing_open(w, f, id, name, width, height, descr);
    w.empty("wp:cNvGraphicFramePr");
    w.raw(graphic.to_xml());
    // Must test the wrap just as drawing_open does, or the closing tag would not match.
    w.close(f.wrap != Wrap::inline_ ? "wp:anchor" : "wp:inline");
    w.close("w:drawing");
}

}  // namespace quirewell::docx::write
