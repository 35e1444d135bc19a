// The lasso: a free loop drawn on a page selects the ink strokes mostly inside it and the other
// drawing objects whose centre it holds; the selection is moved, recoloured or deleted while the
// document stays as it was when the loop was drawn.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "base/try.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/draw/ink.hpp"
#include "engine/cmd/draw/ink_args.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/p_internal.hpp"
#include "engine/session.hpp"
#include "engine/session/view_state.hpp"
#include "layout/hit/hit.hpp"
#include "layout/page/records.hpp"

namespace quirewell::engine::cmd::draw {

namespace para = doc::para;

namespace {

constexpr std::size_t kMaxLoop = 512;
// Upper bound on the points of one stroke tested against the loop, which keeps the cost of long
// strokes flat.
constexpr std::size_t kStrokeSamples = 64;
constexpr float kMaxMove = 10000;
constexpr float kMaxPageHeight = 100000;

CmdError nothing_selected() { return CmdError::plain("nothing is selected with the lasso"); }

// Pictures, graphics, groups and shapes that are not ink: caught by their centre.
bool caught_by_centre(const para::InlineObject& o) {
    return o.is<para::obj::Image>() || o.is<para::obj::Graphic>() || o.is<para::obj::Group>() ||
           (o.is<para::obj::Shape>() && !is_ink(o));
}

}  // namespace

namespace detail {
// Whether a page point lies inside a closed loop (even-odd rule).
bool inside_loop(const std::vector<geom::Point>& loop, float x, float y);
}  // namespace detail
using detail::inside_loop;

// Follows a ray from the point towards larger x and flips the answer at each edge it crosses. In
// the loop (0,0), (10,0), (10,10), (0,10), the point (5,5) meets the edge at x = 10 and not the
// one at x = 0, so one flip leaves it inside.
bool detail::inside_loop(const std::vector<geom::Point>& loop, float x, float y) {
    bool in = false;
    // Starting j at the last point brings in the edge that closes the loop. For an empty loop the
    // subtraction wraps, but the body never runs and the answer is false.
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const geom::Point &a = loop[i], &b = loop[j];
        // A corner exactly at y counts as not below it for both of its edges, so the ray crosses
        // there once and not twice. The test also rules out level edges, for which the division
        // below would be by zero.
        if ((a.y > y) != (b.y > y)) {
            const float xc = (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
            if (xc > x) in = !in;
        }
    }
    return in;
}

// Positions are paragraph offsets that another edit may shift, so a selection counts only while
// its stamp equals the edit count.
bool lasso_live(const Session& s) {
    const auto& l = s.view.draw.lasso;
    return l && l->stamp == s.edit_generation && !l->positions.empty();
}

std::optional<std::pair<std::size_t, geom::Rect>> lasso_bounds(const Session& s, const layout::DocLayout& laid) {
    if (!lasso_live(s)) return std::nullopt;
    const auto& l = *s.view.draw.lasso;
    std::optional<geom::Rect> box;
    for (const doc::Pos& at : l.positions) {
        const auto hit = layout::hit::object(laid, at, l.page);
        // An object no longer laid out on the lasso's page adds nothing to the box; if none is
        // found there, the result is empty.
        if (!hit) continue;
        const layout::Rect& r = hit->rect;
        if (!box) {
            box = geom::Rect{r.x, r.y, r.w, r.h};
            continue;
        }
        // Joins by corners, not sizes: boxes at (10,10) sized 20 × 20 and at (40,5) sized 10 × 10
        // give (10,5) sized 40 × 25.
        const float x0 = std::min(box->x, r.x), y0 = std::min(box->y, r.y);
        const float x1 = std::max(box->x + box->w, r.x + r.w), y1 = std::max(box->y + box->h, r.y + r.h);
        box = geom::Rect{x0, y0, x1 - x0, y1 - y0};
    }
    if (!box) return std::nullopt;
    for (float* v : {&box->x, &box->y, &box->w, &box->h})
        if (!std::isfinite(*v)) *v = 0;
    return std::pair{l.page, *box};
}

// Handles three requests in a fixed order: "clear" wins over the rest, a call without points just
// picks up the tool and leaves the selection as it is, and points replace the selection.
CmdResult lasso(Session& s, const Json& args) {
    if (p::bool_(args, "clear") == true) {
        s.view.draw.lasso.reset();
        return Json{{"selected", Json::array()}, {"count", 0}};
    }
    if (!p::member(args, "points")) {
        s.view.draw.mode = DrawMode{DrawMode::lasso};
        return state(s);
    }
    const auto [page, laid] = QW_TRY(page_param(s, args));
    const layout::Page& pg = laid->pages[page];
    std::vector<geom::Point> loop =
        QW_TRY(points_param(args, std::max(pg.w, 1.0f), std::clamp(pg.h, 1.0f, kMaxPageHeight)));
    if (loop.size() > kMaxLoop) {
        // Rounds up so that the thinned loop fits the limit: 1,200 points give k = 3 and 400
        // points kept, 513 give k = 2 and 257.
        const std::size_t k = (loop.size() + kMaxLoop - 1) / kMaxLoop;
        std::vector<geom::Point> thin;
        for (std::size_t i = 0; i < loop.size(); i += k) thin.push_back(loop[i]);
        loop = std::move(thin);
    }
    // Tested after points_param has passed over unusable elements, so the count is of usable
    // points.
    if (loop.size() < 3) return std::unexpected(CmdError::bad_params("a lasso loop needs at least three points"));
    std::vector<doc::Pos> caught;
    const auto strokes = ink_on(s, page);
    for (const layout::Placed& item : pg.items.get()) {
        const auto* placed = item.get<layout::placed::Object>();
        if (!placed) continue;
        const doc::Pos pos{placed->story, placed->path, placed->off};
        const para::Paragraph* p = s.doc.para(pos.story, pos.path);
        const para::InlineObject* o = p ? p->object_at(pos.off) : nullptr;
        // An object placed more than once on the page is caught once, which keeps the reported
        // count right.
        if (!o || std::find(caught.begin(), caught.end(), pos) != caught.end()) continue;
        bool in = false;
        if (is_ink(*o)) {
            // Hidden ink can't be caught, while pictures and other shapes still can.
            if (s.view.hideInk) continue;
            const auto it =
                std::find_if(strokes.begin(), strokes.end(), [&](const PlacedInk& k) { return k.pos == pos; });
            if (it == strokes.end()) continue;
            std::vector<geom::Point> pts;
            for (const auto& path : it->paths()) pts.insert(pts.end(), path.begin(), path.end());
            // The step rounds up to keep within the sample limit: 130 points give step 3 and 44
            // samples. At least 60 % must lie inside, so 27 of those are enough (270 >= 264) and
            // 26 are not.
            const std::size_t step = std::max<std::size_t>(1, (pts.size() + kStrokeSamples - 1) / kStrokeSamples);
            std::size_t samples = 0, inside = 0;
            for (std::size_t i = 0; i < pts.size(); i += step, ++samples)
                inside += inside_loop(loop, pts[i].x, pts[i].y);
            in = samples > 0 && inside * 10 >= samples * 6;
        } else if (caught_by_centre(*o)) {
            in = inside_loop(loop, placed->rect.x + placed->rect.w / 2, placed->rect.y + placed->rect.h / 2);
        }
        if (in) caught.push_back(pos);
    }
    Json selected = Json::array();
    for (const doc::Pos& at : caught) selected.push_back(pos_json(at));
    // A loop that catches nothing also drops the earlier selection.
    if (caught.empty())
        s.view.draw.lasso.reset();
    else
        s.view.draw.lasso = LassoSelection{caught, page, s.edit_generation};
    return Json{{"page", page}, {"count", caught.size()}, {"selected", std::move(selected)}};
}

CmdResult lasso_move(Session& s, const Json& args) {
    if (!lasso_live(s)) return std::unexpected(nothing_selected());
    // The move is in points and held to the limit in both directions; both values are read before
    // an object is touched.
    const float dx = std::clamp(QW_TRY(p::req_f32(args, "dx")), -kMaxMove, kMaxMove);
    const float dy = std::clamp(QW_TRY(p::req_f32(args, "dy")), -kMaxMove, kMaxMove);
    std::size_t moved = 0;
    for (const doc::Pos& at : s.view.draw.lasso->positions) {
        auto p = s.doc.para_mut(at.story, at.path);
        if (!p) return std::unexpected(CmdError::from(p.error()));
        para::InlineObject* o = (*p)->object_at_mut(at.off);
        if (!o || !(o->is<para::obj::Image>() || o->is<para::obj::Graphic>() || o->is<para::obj::Shape>() ||
                    o->is<para::obj::Group>()))
            continue;
        para::Float* f = o->float_();
        // An object in line with the text gets its place from the text, so it has no offset to
        // change.
        if (!f || f->wrap == para::Wrap::inline_) continue;
        // An aligned axis is left alone: an object with only a horizontal alignment moves by dy
        // and ignores dx.
        if (!f->hAlign) f->x += dx;
        if (!f->vAlign) f->y += dy;
        (*p)->touch();
        ++moved;
    }
    if (moved == 0) return std::unexpected(CmdError::plain("nothing selected can be moved"));
    // Stamped one edit ahead, so the selection is live again once the edit count has risen by
    // exactly one. With the old stamp this change would end the selection, and a second move or
    // recolouring would need a new loop.
    s.view.draw.lasso->stamp = s.edit_generation + 1;
    return Json{{"moved", moved}};
}

CmdResult lasso_color(Session& s, const Json& args) {
    if (!lasso_live(s)) return std::unexpected(nothing_selected());
    const std::string_view text = QW_TRY(p::req_str(args, "color"));
    const auto color = doc::props::Rgb::parse(text);
    // The colour is checked before the loop, so a bad one changes nothing.
    if (!color) return std::unexpected(CmdError::bad_params("`color` is RRGGBB"));
    std::size_t recolored = 0;
    for (const doc::Pos& at : s.view.draw.lasso->positions) {
        auto p = s.doc.para_mut(at.story, at.path);
        if (!p) return std::unexpected(CmdError::from(p.error()));
        para::InlineObject* o = (*p)->object_at_mut(at.off);
        // Ink and other shapes alike take the colour as their outline; pictures, graphics and
        // groups in the selection are passed over.
        auto* sh = o ? o->as<para::obj::Shape>() : nullptr;
        if (!sh) continue;
        sh->stroke = *color;
        (*p)->touch();
        ++recolored;
    }
    if (recolored == 0) return std::unexpected(CmdError::plain("nothing selected has an outline to recolour"));
    s.view.draw.lasso->stamp = s.edit_generation + 1;
    return Json{{"recolored", recolored}, {"color", color->hex()}};
}

CmdResult lasso_delete(Session& s, const Json&) {
    if (!lasso_live(s)) return std::unexpected(nothing_selected());
    // A copy is needed because the reset on the next line destroys the stored list.
    std::vector<doc::Pos> positions = s.view.draw.lasso->positions;
    s.view.draw.lasso.reset();
    // Sorted for two reasons: unique removes only neighbouring duplicates, and the loop below
    // walks from the last position to the first. With objects at offsets 3 and 7 of one paragraph,
    // deleting 7 first leaves 3 valid, while deleting 3 first would move the other to 6.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::size_t deleted = 0;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        const para::Paragraph* p = s.doc.para(it->story, it->path);
        if (!p || !p->object_at(it->off)) continue;
        QW_TRY(delete_object(s, *it));
        ++deleted;
    }
    if (deleted == 0) return std::unexpected(CmdError::plain("nothing selected to delete"));
    return Json{{"deleted", deleted}};
}

}  // namespace quirewell::engine::cmd::draw
