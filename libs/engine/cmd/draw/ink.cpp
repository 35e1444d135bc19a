/*
 * Draws, finds and erases ink strokes and keeps the pens they are drawn with. A new stroke is read
 * from page coordinates, boxed, turned into a free-form shape and anchored in the body text by
 * `place`, after which it may be converted to a regular shape. Finding goes the other way:
 * `ink_on` matches the objects on a laid-out page with the document, and `ink_at` tests them
 * against a point for `erase`. The current tool, its settings and the pen gallery live in
 * `s.view.draw`, which the pen commands change and `stroke` reads. Positions and layouts go stale
 * with an edit, so `place` counts its insertion before it asks for a new layout.
 */
#include "engine/cmd/draw/ink.hpp"
#include "base/numeric.hpp"
#include "engine/cmd/draw/convert.hpp"
#include "engine/cmd/draw/ink_args.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/draw/ink_order.hpp"
#include "engine/cmd/objects/handlers.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::draw {

namespace para = doc::para;
using doc::freeform::InkTool;

namespace {

// Limits the entries read from the list, so skipped ones count towards it too.
constexpr std::size_t kMaxPoints = 5000;
constexpr std::size_t kMaxStrokesPerPage = 2000;
// Shared by `add_pen`, which refuses a pen beyond it, and `lenient_pens`, which stops reading
// there.
constexpr std::size_t kMaxPens = 24;
constexpr float kMinWidth = 0.25f, kMaxWidth = 72;
constexpr float kMaxPageHeight = 100000;

float clamp_width(float w) { return std::clamp(w, kMinWidth, kMaxWidth); }
using base::finite_or_zero;

// A template so that one switch serves both the session's state, giving a reference to write
// through, and the constant defaults in `custom_pen`.
template <class State>
auto& settings_of(State& d, InkTool tool) {
    switch (tool) {
    case InkTool::pencil:
        return d.pencil;
    case InkTool::highlighter:
        return d.highlighter;
    default:
        return d.pen;
    }
}

// No colour is a valid answer and leaves the choice to the caller; text that doesn't parse as a
// colour is an error.
std::expected<std::optional<doc::props::Rgb>, CmdError> color_arg(const Json& args) {
    const auto text = p::str(args, "color");
    if (!text) return std::nullopt;
    const auto rgb = doc::props::Rgb::parse(*text);
    if (!rgb) return std::unexpected(CmdError::bad_params("`color` is RRGGBB"));
    return rgb;
}

}  // namespace

// Returns the layout together with the index, so the caller uses the very pages the index was
// checked against.
std::expected<std::pair<std::size_t, std::shared_ptr<const layout::DocLayout>>, CmdError> page_param(Session& s,
                                                                                                     const Json& args) {
    const Json* v = p::member(args, "page");
    if (!v || !v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0)
        return std::unexpected(CmdError::bad_params("`page` (0-based) is required"));
    // Fractions round down, so 2.7 means page 2. The range is compared as a double, before the
    // cast, because a huge value would not fit the integer type.
    const double n = std::floor(v->get<double>());
    auto laid = s.layout();
    if (!laid || n >= static_cast<double>(laid->pages.size())) {
        // A number beyond every index is named as the largest one.
        const uint64_t shown = n < 0x1p64 ? static_cast<uint64_t>(n) : UINT64_MAX;
        return std::unexpected(CmdError::bad_params("no page " + std::to_string(shown)));
    }
    return std::pair{static_cast<std::size_t>(n), std::move(laid)};
}

// Skips malformed entries and pulls points outside the page back to its edge: with `w` 600, an x
// of -5 becomes 0 and 650 becomes 600. The result may be empty, which the caller has to check.
std::expected<std::vector<geom::Point>, CmdError> points_param(const Json& args, float w, float h) {
    const Json* list = p::member(args, "points");
    if (!list || !list->is_array()) return std::unexpected(CmdError::bad_params("`points` ([[x, y], …]) is required"));
    std::vector<geom::Point> out;
    for (std::size_t i = 0; i < list->size() && i < kMaxPoints; ++i) {
        const Json& e = (*list)[i];
        if (!e.is_array() || e.size() < 2 || !e[0].is_number() || !e[1].is_number()) continue;
        const float x = static_cast<float>(e[0].get<double>()), y = static_cast<float>(e[1].get<double>());
        // Tested after narrowing, because a value such as 1e300 is finite as a double but has no
        // finite float.
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        out.push_back({std::clamp(x, 0.0f, w), std::clamp(y, 0.0f, h)});
    }
    return out;
}

// Puts the object's top left corner at (x, y) on the page; the hint point just chooses the text to
// anchor to. The object must be one that has float settings. With an anchor paragraph it is
// inserted first and measured afterwards, and otherwise it is tied to the page.
std::expected<doc::Pos, CmdError> place(Session& s, const std::vector<layout::Page>& pages, std::size_t page,
                                        para::InlineObject object, float x, float y, float hint_x, float hint_y) {
    std::optional<doc::Pos> at;
    bool by_paragraph = false;
    if (auto path = objects::anchor_paragraph(s.doc, pages, page, doc::StoryRef::Body(), hint_x, hint_y)) {
        at = doc::Pos{doc::StoryRef::Body(), *path, 0};
        by_paragraph = true;
    } else {
        at = objects::nearest_line(pages, page, doc::StoryRef::Body(), hint_y);
    }
    if (!at) return std::unexpected(CmdError::bad_params("no text on that page to anchor to"));
    // Offsets from the page equal the page coordinates, so this case needs no second layout.
    if (!by_paragraph) {
        para::Float* f = object.float_();
        f->hRel = para::Anchor::page;
        f->vRel = para::Anchor::page;
        f->x = x;
        f->y = y;
    }
    if (auto r = s.doc.insert_object(*at, std::move(object), {}); !r) return std::unexpected(CmdError::from(r.error()));
    // An object takes up 3 offsets in its paragraph, so selection ends behind it move along: after
    // an insertion at 0, an end at 5 becomes 8. An end exactly at the insertion point stays in
    // front.
    for (doc::Pos* end : {&s.selection.anchor, &s.selection.focus})
        if (end->story == at->story && end->path == at->path && end->off > at->off) end->off += 3;
    // Offsets from a paragraph can't be known until the object is laid out. The edit is counted
    // first so that the new layout contains the object, whose `origin` then gives the point to
    // count from.
    if (by_paragraph) {
        ++s.edit_generation;
        s.dirty = true;
        auto laid = s.layout();
        auto hit = laid ? layout::hit::object(*laid, *at, page) : std::nullopt;
        if (!hit) return std::unexpected(CmdError::plain("the stroke isn't laid out"));
        auto p = s.doc.para_mut(at->story, at->path);
        if (!p) return std::unexpected(CmdError::from(p.error()));
        if (para::InlineObject* o = (*p)->object_at_mut(at->off))
            if (para::Float* f = o->float_()) {
                f->hRel = para::Anchor::column;
                f->vRel = para::Anchor::paragraph;
                // Page coordinate minus origin: x 150 with an origin at 72 is stored as 78.
                f->x = x - hit->origin.x;
                f->y = y - hit->origin.y;
            }
    }
    auto p = s.doc.para_mut(at->story, at->path);
    if (!p) return std::unexpected(CmdError::from(p.error()));
    (*p)->touch();
    return *at;
}

std::expected<void, CmdError> delete_object(Session& s, const doc::Pos& at) {
    // The range covers the 3 offsets that the object occupies.
    if (auto r = s.doc.delete_range(at, doc::Pos{at.story, at.path, at.off + 3}); !r)
        return std::unexpected(CmdError::from(r.error()));
    // Ends behind the object move back by 3 but not past its start. With the object at 10, an end
    // at 20 becomes 17 and one at 12 becomes 10. The inner minimum keeps the unsigned subtraction
    // from wrapping below zero.
    for (doc::Pos* end : {&s.selection.anchor, &s.selection.focus})
        if (end->story == at.story && end->path == at.path && end->off > at.off)
            end->off = std::max(at.off, end->off - std::min<std::size_t>(end->off, 3));
    return {};
}

// The colour is read before anything is stored, so a bad one leaves settings and mode as they
// were. Colour and width are remembered separately for each tool, and a width of 100 is stored as
// 72.
CmdResult pen(Session& s, const Json& args, InkTool tool) {
    const auto color = QW_TRY(color_arg(args));
    PenSettings& pen = settings_of(s.view.draw, tool);
    if (color) pen.color = *color;
    if (const auto w = p::f32(args, "width")) pen.width = clamp_width(*w);
    s.view.draw.mode = DrawMode::with(tool);
    return state(s);
}

std::vector<std::vector<geom::Point>> PlacedInk::paths() const {
    const geom::Point centre{x + w / 2, y + h / 2};
    std::vector<std::vector<geom::Point>> out;
    // Neither turned nor mirrored, the points stay as placed: going round the centre and back
    // would move them by rounding.
    const bool turned = !spin.is_identity();
    // The first two matrix entries multiply x, the next two multiply y and the last two shift.
    // With 0, 1, -1, 0, 100, 0 the point (10, 20) goes to (80, 10).
    const auto m = spin.matrix(centre.x, centre.y);
    for (doc::freeform::FreePath& path : drawing->placed(x, y, w, h)) {
        if (turned)
            for (geom::Point& q : path.pts) q = {m[0] * q.x + m[2] * q.y + m[4], m[1] * q.x + m[3] * q.y + m[5]};
        out.push_back(std::move(path.pts));
    }
    return out;
}

// The ink tool is what tells a stroke from an ordinary free-form drawing.
bool is_ink(const para::InlineObject& o) {
    const auto* sh = o.as<para::obj::Shape>();
    return sh && sh->freeform && (*sh->freeform)->ink.has_value();
}

// Strokes come back in the order of the page's items, which `ink_at` relies on. The list is empty
// when there is no layout or no such page.
std::vector<PlacedInk> ink_on(Session& s, std::size_t page) {
    std::vector<PlacedInk> out;
    const auto laid = s.layout();
    if (!laid || page >= laid->pages.size()) return out;
    const doc::Document& d = s.doc;
    for (const layout::Placed& item : laid->pages[page].items.get()) {
        const auto* placed = item.get<layout::placed::Object>();
        if (!placed) continue;
        const doc::Pos pos{placed->story, placed->path, placed->off};
        const para::Paragraph* p = d.para(pos.story, pos.path);
        const para::InlineObject* o = p ? p->object_at(pos.off) : nullptr;
        // The layout gives the place, while the document decides whether the object there is ink.
        if (!o || !is_ink(*o)) continue;
        const auto* sh = o->as<para::obj::Shape>();
        out.push_back(PlacedInk{pos, placed->spin, placed->rect.x, placed->rect.y, placed->rect.w, placed->rect.h,
                                *sh->freeform, sh->stroke, sh->stroke_width});
    }
    return out;
}

std::optional<doc::Pos> ink_at(Session& s, std::size_t page, float x, float y) {
    // Hidden ink can't be hit, so it can't be erased by pointing at it either.
    if (!std::isfinite(x) || !std::isfinite(y) || s.view.hideInk) return std::nullopt;
    const auto strokes = ink_on(s, page);
    // Goes backwards, so where strokes overlap the one latest in the page's order is found first.
    for (auto it = strokes.rbegin(); it != strokes.rend(); ++it) {
        // Half the line width plus a margin of 3: a stroke 4 wide is hit up to 5 away.
        const float reach = std::isfinite(it->width) ? std::clamp(it->width, 0.0f, kMaxWidth) / 2 + 3 : 3.5f;
        // `fmod` keeps the sign of its input, hence the second round: -90 gives 270.
        const float deg =
            std::isfinite(it->spin.deg) ? std::fmod(std::fmod(it->spin.deg, 360.0f) + 360.0f, 360.0f) : 0.0f;
        const float a = deg * std::numbers::pi_v<float> / 180, c = std::cos(a), sn = std::sin(a);
        const float fx = it->spin.flip_h ? -1.0f : 1.0f, fy = it->spin.flip_v ? -1.0f : 1.0f;
        const float cx = it->x + it->w / 2, cy = it->y + it->h / 2;
        // Undoes the turn and then the mirroring on the point, so the distance can be measured to
        // the stroke as stored. With a turn of 90° about (50, 50), the point (50, 80) is tested as
        // (80, 50).
        const float mx = cx + fx * (c * (x - cx) + sn * (y - cy));
        const float my = cy + fy * (c * (y - cy) - sn * (x - cx));
        const auto d = it->drawing->distance(it->x, it->y, it->w, it->h, mx, my);
        if (d && *d <= reach) return it->pos;
    }
    return std::nullopt;
}

Json state(const Session& s) { return Json(s.view.draw.to_json()); }

CmdResult select_tool(Session& s, const Json&) {
    // Resets just the mode; the colours, widths and gallery stay as they are.
    s.view.draw.mode = DrawMode{};
    return state(s);
}
CmdResult pen(Session& s, const Json& args) { return pen(s, args, InkTool::pen); }
CmdResult pencil(Session& s, const Json& args) { return pen(s, args, InkTool::pencil); }
CmdResult highlighter(Session& s, const Json& args) { return pen(s, args, InkTool::highlighter); }

// Absent fields are filled in: the kind defaults to pen, and colour and width come from that
// kind's defaults. Unknown kinds and unreadable colours are errors.
std::expected<CustomPen, CmdError> custom_pen(const Json& value) {
    if (!value.is_object()) return std::unexpected(CmdError::bad_params(R"(a pen is {"kind", "color", "width"})"));
    InkTool kind = InkTool::pen;
    if (const auto text = p::str(value, "kind")) {
        const auto parsed = doc::freeform::ink_tool_parse(*text);
        if (!parsed) return std::unexpected(CmdError::bad_params("`kind` is pen, pencil or highlighter"));
        kind = *parsed;
    }
    // A fresh state is used instead of the session's, so the result doesn't depend on the pens in
    // use.
    const DrawState defaults;
    const PenSettings& base = settings_of(defaults, kind);
    const auto color = QW_TRY(color_arg(value));
    CustomPen pen;
    pen.kind = kind;
    pen.color = color.value_or(base.color);
    pen.width = clamp_width(p::f32(value, "width").value_or(base.width));
    return pen;
}

std::vector<CustomPen> lenient_pens(const Json& value) {
    std::vector<CustomPen> out;
    if (!value.is_array()) return out;
    // Unreadable entries are skipped; reading stops once the gallery is full.
    for (const Json& e : value) {
        if (out.size() >= kMaxPens) break;
        if (auto pen = custom_pen(e)) out.push_back(*pen);
    }
    return out;
}

CmdResult add_pen(Session& s, const Json& args) {
    const CustomPen pen = QW_TRY(custom_pen(args));
    const InkTool kind = pen.kind;
    // Checked before anything changes, so a full gallery leaves the current tool alone as well.
    if (s.view.draw.pens.size() >= kMaxPens)
        return std::unexpected(CmdError::plain("the pen gallery holds at most " + std::to_string(kMaxPens) + " pens"));
    s.view.draw.pens.push_back(pen);
    // The new pen is also taken up: its settings become those of its kind, and the next stroke
    // uses them.
    settings_of(s.view.draw, kind) = PenSettings{pen.color, pen.width};
    s.view.draw.mode = DrawMode::with(kind);
    return Json{
        {"pen", Json(custom_pen_json(pen))}, {"index", s.view.draw.pens.size() - 1}, {"pens", s.view.draw.pens.size()}};
}

CmdResult remove_pen(Session& s, const Json& args) {
    const Json* v = p::member(args, "index");
    if (!v || !v->is_number() || !std::isfinite(v->get<double>()) || v->get<double>() < 0)
        return std::unexpected(CmdError::bad_params("`index` (0-based) is required"));
    const double n = std::floor(v->get<double>());
    auto& pens = s.view.draw.pens;
    // Compared before the cast, so the index used below is within the gallery; an empty gallery
    // refuses every index.
    if (n >= static_cast<double>(pens.size()))
        return std::unexpected(CmdError::bad_params(fmt::format("no pen {:.0f}", n)));
    // Copied before the erase, which moves the later pens down by one and would leave a reference
    // on the wrong pen.
    const CustomPen removed = pens[static_cast<std::size_t>(n)];
    pens.erase(pens.begin() + static_cast<std::ptrdiff_t>(n));
    return Json{{"removed", Json(custom_pen_json(removed))}, {"pens", pens.size()}};
}

CmdResult stroke(Session& s, const Json& args) {
    const auto [page, laid] = QW_TRY(page_param(s, args));
    // With the eraser or no tool selected, the stroke is drawn with the pen unless `tool` names
    // another.
    InkTool tool = s.view.draw.mode.kind == DrawMode::pen ? s.view.draw.mode.tool : InkTool::pen;
    if (const auto text = p::str(args, "tool")) {
        const auto parsed = doc::freeform::ink_tool_parse(*text);
        if (!parsed) return std::unexpected(CmdError::bad_params("`tool` is pen, pencil or highlighter"));
        tool = *parsed;
    }
    // A copy, so `color` and `width` given here hold for this stroke and don't change the
    // remembered settings.
    PenSettings pen = settings_of(s.view.draw, tool);
    if (const auto color = QW_TRY(color_arg(args))) pen.color = *color;
    if (const auto w = p::f32(args, "width")) pen.width = *w;
    const layout::Page& pg = laid->pages[page];
    std::vector<geom::Point> pts =
        QW_TRY(points_param(args, std::max(pg.w, 1.0f), std::clamp(pg.h, 1.0f, kMaxPageHeight)));
    if (pts.empty()) return std::unexpected(CmdError::bad_params("`points` has no usable point"));
    if (ink_on(s, page).size() >= kMaxStrokesPerPage)
        return std::unexpected(CmdError::plain("page " + std::to_string(page) + " already has " +
                                               std::to_string(kMaxStrokesPerPage) + " ink strokes"));
    // Clamped here because the width from the arguments was taken over as it came.
    const float width = clamp_width(pen.width);
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const geom::Point& q : pts) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    // The box is widened by half the line width on each side so that the line fits inside. Points
    // from (100, 200) to (150, 260) with width 4 give a corner at (98, 198) and a size of 54 by
    // 64. A single dot still gets at least 1 by 1.
    const float ox = x0 - width / 2, oy = y0 - width / 2;
    const float bw = std::max(x1 - x0 + width, 1.0f), bh = std::max(y1 - y0 + width, 1.0f);
    // Saved before the points are made relative to the box, because `place` needs the page
    // position where the stroke began to choose its anchor.
    const geom::Point first = pts[0];
    for (geom::Point& q : pts) q = {q.x - ox, q.y - oy};
    doc::freeform::Freeform drawing = doc::freeform::ink(tool, pts, bw, bh);
    drawing.order = next_order(s);
    para::obj::Shape shape;
    shape.kind = para::ShapeKind::freeform;
    shape.w = bw;
    shape.h = bh;
    shape.stroke = pen.color;
    shape.stroke_width = width;
    shape.freeform = base::Shared<doc::freeform::Freeform>(std::move(drawing));
    // Highlighter goes behind the text so that the words stay readable on top of it.
    shape.float_.wrap = tool == InkTool::highlighter ? para::Wrap::behindText : para::Wrap::inFrontOfText;
    const doc::Pos at =
        QW_TRY(place(s, laid->pages, page, para::InlineObject(std::move(shape)), ox, oy, first.x, first.y));
    std::optional<std::string_view> recognised;
    // Conversion follows `place` because `convert_at` works on a stroke already in the document. A
    // stroke that resembles nothing stays ink and `shape` is null.
    if (s.view.draw.inkToShape && tool != InkTool::highlighter) recognised = QW_TRY(convert_at(s, at));
    // `rect` is the box of the stroke as drawn, even if the conversion then gave the shape another
    // one.
    return Json{{"pos", pos_json(at)},
                {"page", page},
                {"rect", Json::array({finite_or_zero(ox), finite_or_zero(oy), bw, bh})},
                {"shape", recognised ? Json(*recognised) : Json(nullptr)}};
}

CmdResult eraser(Session& s, const Json& args) {
    // One command for two uses: with a page or coordinate it erases there at once, and without
    // them it switches to the eraser.
    if (args.is_object() && (args.contains("page") || args.contains("x") || args.contains("y")))
        return s.run("draw.erase", args);
    s.view.draw.mode = DrawMode{DrawMode::eraser};
    return state(s);
}

CmdResult erase(Session& s, const Json& args) {
    const auto [page, laid] = QW_TRY(page_param(s, args));
    const float x = QW_TRY(p::req_f32(args, "x"));
    const float y = QW_TRY(p::req_f32(args, "y"));
    // Finding no stroke is reported as an error, so a miss leaves the document unchanged.
    const auto at = ink_at(s, page, x, y);
    if (!at) return std::unexpected(CmdError::plain("no ink stroke there"));
    QW_TRY(delete_object(s, *at));
    return Json{{"erased", pos_json(*at)}};
}

CmdResult hide_ink(Session& s, const Json& args) {
    const auto v = p::bool_(args, "value");
    // Without a value the switch turns over. It also decides whether `ink_at` finds strokes.
    s.view.hideInk = v ? *v : !s.view.hideInk;
    return Json{{"value", s.view.hideInk}};
}

}  // namespace quirewell::engine::cmd::draw
