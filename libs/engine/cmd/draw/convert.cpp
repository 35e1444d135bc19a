// Ink to Shape: a pen or pencil stroke that looks like a line, an arrow, a rectangle, an ellipse
// or a polygon becomes that shape where it was drawn, keeping its colour and width; run on each
// new stroke while the switch is on, and on demand for the lasso-selected strokes.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/draw/convert.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/draw/ink_args.hpp"
#include "engine/cmd/ink_shape/recognise.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/p.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"

namespace quirewell::engine::cmd::draw {

namespace para = doc::para;
using doc::freeform::Freeform;
using doc::freeform::InkTool;

namespace {

// A pen or pencil stroke of one path, neither turned nor mirrored.
bool convertible(const para::obj::Shape& sh) {
    // A shape without a free-form drawing has no points to recognise, and a drawing without an ink
    // tool is no stroke.
    if (!sh.freeform) return false;
    const Freeform& f = **sh.freeform;
    if (!f.ink || *f.ink == InkTool::highlighter || f.paths.size() != 1) return false;
    // The points are read in the unturned box and `rebuild` shifts the offsets by plain addition,
    // so a turned or mirrored stroke would end up in the wrong place.
    return sh.float_.rot == 0 && !sh.float_.flipH && !sh.float_.flipV;
}

// A plain drawing of one path through the points, taken relative to the box's corner.
base::Shared<Freeform> plain_drawing(const std::vector<geom::Point>& pts, const geom::Rect& box, bool closed) {
    Freeform f;
    f.w = std::max(box.w, 1.0f);
    f.h = std::max(box.h, 1.0f);
    doc::freeform::FreePath path;
    for (const geom::Point& q : pts) path.pts.push_back({q.x - box.x, q.y - box.y});
    path.closed = closed;
    f.paths.push_back(std::move(path));
    return base::Shared<Freeform>(f.sanitized());
}

// Changes the stroke in place, with `shape` given in coordinates of the stroke's own box. The
// stroke colour and width aren't touched, which is how the new shape keeps them.
void rebuild(para::obj::Shape& sh, const ink_shape::InkShape& shape) {
    const geom::Rect box = ink_shape::bounds(shape);
    // Dropping the drawing also drops its ink tool, so the result no longer counts as a stroke and
    // can't be converted twice.
    sh.freeform.reset();
    if (const auto* line = std::get_if<ink_shape::Line>(&shape)) {
        sh.kind = para::ShapeKind::freeform;
        sh.freeform = plain_drawing({line->from, line->to}, box, false);
    } else if (const auto* arrow = std::get_if<ink_shape::Arrow>(&shape)) {
        sh.kind = para::ShapeKind::straightConnector;
        // A connector runs from top left to bottom right unless flipped. An arrow from (80, 10) to
        // (20, 50) therefore needs `flipH` and not `flipV`.
        sh.float_.flipH = arrow->to.x < arrow->from.x;
        sh.float_.flipV = arrow->to.y < arrow->from.y;
        auto& extra = sh.extra;
        extra.arrowEnd = arrow->head_end;
        extra.arrowStart = arrow->head_start;
    } else if (std::holds_alternative<ink_shape::Rectangle>(shape)) {
        sh.kind = para::ShapeKind::rectangle;
    } else if (std::holds_alternative<ink_shape::Ellipse>(shape)) {
        sh.kind = para::ShapeKind::ellipse;
    } else {
        sh.kind = para::ShapeKind::freeform;
        sh.freeform = plain_drawing(std::get<ink_shape::Polygon>(shape).pts, box, true);
    }
    sh.fill.reset();
    // An arrow may keep a width or height of 0: it runs from corner to corner of its box, so a
    // minimum of 1 would tilt a level one.
    const bool arrow = std::holds_alternative<ink_shape::Arrow>(shape);
    sh.w = arrow ? box.w : std::max(box.w, 1.0f);
    sh.h = arrow ? box.h : std::max(box.h, 1.0f);
    // The box corner is relative to the old stroke, so it is added to the offset: 100 with a box
    // starting at 4 becomes 104.
    sh.float_.x += box.x;
    sh.float_.y += box.y;
}

}  // namespace

std::expected<std::optional<std::string_view>, CmdError> convert_at(Session& s, const doc::Pos& at) {
    auto p = s.doc.para_mut(at.story, at.path);
    if (!p) return std::unexpected(CmdError::from(p.error()));
    para::InlineObject* o = (*p)->object_at_mut(at.off);
    auto* sh = o ? o->as<para::obj::Shape>() : nullptr;
    if (!sh || !convertible(*sh)) return std::nullopt;
    // Placing the drawing at (0, 0) in the shape's size gives points relative to the stroke's
    // corner, as `rebuild` expects.
    const auto placed = (*sh->freeform)->placed(0, 0, sh->w, sh->h);
    if (placed.size() != 1) return std::nullopt;
    const auto shape = ink_shape::recognise(placed[0].pts);
    if (!shape) return std::nullopt;
    rebuild(*sh, *shape);
    (*p)->touch();
    return ink_shape::name(*shape);
}

CmdResult convert_selection(Session& s, const Json&) {
    if (!lasso_live(s)) return std::unexpected(CmdError::plain("nothing is selected with the lasso"));
    // Works on a copy of the list, so the loop doesn't depend on the view state while the document
    // is edited.
    const std::vector<doc::Pos> positions = s.view.draw.lasso->positions;
    Json converted = Json::array();
    for (const doc::Pos& at : positions) {
        const auto name = QW_TRY(convert_at(s, at));
        // Strokes that resemble nothing are passed over; the command fails on that account only if
        // none was converted.
        if (name) converted.push_back(Json{{"pos", pos_json(at)}, {"shape", *name}});
    }
    if (converted.empty()) return std::unexpected(CmdError::plain("none of the selected strokes looks like a shape"));
    // The stamp is one ahead because this command's edit has not been counted yet. The positions
    // still hold, since a conversion replaces no object and shifts no text.
    s.view.draw.lasso->stamp = s.edit_generation + 1;
    return Json{{"count", converted.size()}, {"converted", std::move(converted)}};
}

// An explicit value takes precedence and just sets the switch. Without one, a live lasso holding
// at least one stroke converts its strokes, and otherwise the switch turns over.
CmdResult ink_to_shape(Session& s, const Json& args) {
    if (const auto v = p::bool_(args, "value")) {
        s.view.draw.inkToShape = *v;
        return Json{{"value", *v}};
    }
    if (lasso_live(s)) {
        for (const doc::Pos& at : s.view.draw.lasso->positions) {
            const para::Paragraph* p = s.doc.para(at.story, at.path);
            const para::InlineObject* o = p ? p->object_at(at.off) : nullptr;
            // Runs as a command of its own through the session, so the conversion is handled as
            // that command and not as a change of the switch.
            if (o && is_ink(*o)) return s.run("draw.convertInk", Json::object());
        }
    }
    s.view.draw.inkToShape = !s.view.draw.inkToShape;
    return Json{{"value", s.view.draw.inkToShape}};
}

}  // namespace quirewell::engine::cmd::draw
