/*
 * Turns placed objects into display commands, appended to a caller's draw list in the order they
 * are to stand there. object_draws handles images, shapes and groups: it collects an object's
 * commands in a list of its own, passes shapes to shape_draws, calls itself for the children of a
 * group, and hands the result to spun with the object's own turn and flips. Because that turn
 * reaches everything inside, shadows and gradients meant to keep their direction on the page are
 * turned back beforehand, using the combined spin of group and object. graphic_draws works apart
 * from this, scaling a graphic's items into a rectangle and shaping its text itself.
 */
#include "layout/display/objects.hpp"

#include <algorithm>
#include <cmath>

#include "base/utf8.hpp"
#include "doc/drawing/connector.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/text/bidi.hpp"
#include "layout/display/draw_internal.hpp"
#include "layout/display/face_ref.hpp"
#include "layout/para/bidi.hpp"
#include "layout/para/face.hpp"

namespace quirewell::layout::display {
namespace {

// Replaces NaN and both infinities by d; an ordinary number passes unchanged, however large or
// negative.
float finite_or(float v, float d) { return std::isfinite(v) ? v : d; }

// A shape's effects as the display list holds them: absent when none is set.
Draw arrowhead(float tx, float ty, float dx, float dy, float L, Rgb colour) {
    // (dx, dy): unit direction from the tip into the connector.
    float bx = tx + dx * L, by = ty + dy * L;
    // (px, py) is the direction turned a quarter and scaled to half the base. Tip (0, 0),
    // direction (1, 0) and L 7 give base corners (7, 3.15) and (7, -3.15).
    float px = -dy * 0.45f * L, py = dx * 0.45f * L;
    using namespace doc::graphic;
    // Filled with the line's colour and given no outline, so the head keeps its exact size
    // whatever the line's width.
    return Path{{PathMove{tx, ty}, PathLine{bx + px, by + py}, PathLine{bx - px, by - py}, PathClose{}},
                colour,
                std::nullopt,
                0};
}

// Arrowhead length for a stroke width.
float arrow_length(float w) {
    // Checked first because a NaN would not be caught reliably by the min and max below.
    if (!std::isfinite(w)) return 7;
    // Three and a half times the width, but at least 7: widths up to 2 all give 7, a width of 3
    // gives 10.5, and widths of 200 or more stop at 700.
    return std::max(std::min(std::max(w, 0.25f), 200.0f) * 3.5f, 7.0f);
}

}  // namespace

// The object's own turn and flips only; what a surrounding group adds comes in through
// combined_spin.
geom::Spin object_spin(const doc::para::Float& f) { return raw_spin(geom::Spin(f.rot).deg, f.flipH, f.flipV); }

// The turn and flips of a child as seen from outside its parent. Nesting is handled by passing the
// result on as the next parent.
geom::Spin combined_spin(const geom::Spin& parent, const geom::Spin& child) {
    // A single flip mirrors the child and so reverses the sense of its rotation; both flips
    // together amount to a half turn and leave the sense alone. A parent at 30 degrees with one
    // flip and a child at 20 give 10, without the flip 50.
    bool one_flip = parent.flip_h != parent.flip_v;
    float sum = parent.deg + (one_flip ? -child.deg : child.deg);
    // Flips on the same axis cancel, hence the inequality instead of an or.
    return raw_spin(geom::Spin(sum).deg, parent.flip_h != child.flip_h, parent.flip_v != child.flip_v);
}

// The angle to store in an object so that, after spin c is applied to it, the direction on the
// page is a again. The rotation is taken out first and the flips after it; the other order gives a
// different angle when both are present.
float shadow_angle(float a, const geom::Spin& c) {
    const float d2r = 0.017453292519943295f;
    float fh = c.flip_h ? -1.0f : 1.0f, fv = c.flip_v ? -1.0f : 1.0f;
    // A horizontal flip negates the cosine and a vertical one the sine: 45 degrees under a
    // horizontal flip alone becomes 135. Using atan2 keeps the quadrant, which a plain arctangent
    // would lose.
    float r = std::atan2(fv * std::sin((a - c.deg) * d2r), fh * std::cos((a - c.deg) * d2r)) / d2r;
    // A NaN or infinite input angle ends here as 0 and does not travel on into the display list.
    if (!std::isfinite(r)) return 0;
    return geom::Spin(r).deg;
}

// Counters the spin for a gradient that does not rotate with its shape. The gradient comes back as
// it is when it does rotate, when there is none, or when the spin changes nothing.
std::optional<base::Shared<doc::fill::Gradient>> gradient_on_page(
    const std::optional<base::Shared<doc::fill::Gradient>>& gradient, const geom::Spin& c) {
    if (!gradient || (*gradient)->rotWithShape || !spin_has_effect(c)) return gradient;
    // A copy is changed, since the shared gradient may have other holders and belongs to the
    // document's object.
    doc::fill::Gradient g = **gradient;
    if (g.path == doc::fill::GradientPath::linear) {
        g.angle = shadow_angle(g.drawn_angle(), c);
    } else {
        // For the other gradient paths only the flips are countered, by exchanging opposite
        // entries of the focus: 0 with 2 for a horizontal flip, 1 with 3 for a vertical one.
        if (c.flip_h) std::swap(g.focus[0], g.focus[2]);
        if (c.flip_v) std::swap(g.focus[1], g.focus[3]);
    }
    return base::Shared<doc::fill::Gradient>(std::move(g));
}

// Appends the commands of one unspun shape. Connectors and freeform drawings take their own
// branches and return early; the remaining kinds, and a freeform without its path data, become a
// single Shape command.
void shape_draws(const Rect& rect, doc::para::ShapeKind kind, std::optional<Rgb> fill, std::optional<Rgb> stroke,
                 const doc::effects::ShapeEffects& effects, const doc::freeform::Freeform* freeform, float stroke_width,
                 const doc::para::ShapeExtra* extras, bool hide_ink, DrawList& out,
                 const std::optional<base::Shared<doc::fill::Gradient>>& gradient) {
    using doc::para::ShapeKind;
    using namespace doc::graphic;
    // These kinds are open lines, so the fill and gradient passed in are not used for them.
    const bool connector = kind == ShapeKind::line || kind == ShapeKind::straightConnector ||
                           kind == ShapeKind::elbowConnector || kind == ShapeKind::curvedConnector;
    if (connector) {
        // The segments are computed from the width and height alone, relative to the box's corner,
        // so each must be moved by the rectangle's origin before it is stored.
        if (auto segs = doc::connector::connector_segs(kind, rect.w, rect.h)) {
            for (auto& s : *segs)
                std::visit(
                    [&](auto& v) {
                        using T = std::decay_t<decltype(v)>;
                        if constexpr (std::is_same_v<T, PathMove> || std::is_same_v<T, PathLine>) {
                            v.x += rect.x, v.y += rect.y;
                        } else if constexpr (std::is_same_v<T, PathCubic>) {
                            // Both control points move with the end point; shifting the end alone
                            // would bend the curve out of shape.
                            v.x1 += rect.x, v.y1 += rect.y, v.x2 += rect.x, v.y2 += rect.y, v.x += rect.x,
                                v.y += rect.y;
                        }
                    },
                    s);
            out.push_back(Path{std::move(*segs), std::nullopt, stroke, stroke_width});
        } else {
            out.push_back(Shape{effects, std::nullopt, std::nullopt, stroke, rect, stroke_width, kind, std::nullopt});
        }
        // The heads take the stroke's colour, and the switches for them are in the extras, so
        // without either there is nothing to add.
        if (!stroke || !extras) return;
        // The heads sit on the ends of the line as drawn: a line, like a straight connector, runs
        // from the box's top-left to its bottom-right corner, flips turning it the other ways.
        float sx = rect.x, sy = rect.y, ex = rect.x + rect.w, ey = rect.y + rect.h, dx = rect.w, dy = rect.h;
        // Elbow and curved connectors do not leave along the diagonal, so their heads lie along an
        // axis: horizontal, unless the box has practically no width but some height. A 100 by 50
        // box gives (1, 0), a 0 by 50 box (0, 1).
        if (kind != ShapeKind::straightConnector && kind != ShapeKind::line) {
            if (std::abs(rect.h) < 0.01f || std::abs(rect.w) > 0.01f)
                dx = 1, dy = 0;
            else
                dx = 0, dy = 1;
        }
        float len = std::hypot(dx, dy);
        float L = arrow_length(stroke_width);
        float ux = 1, uy = 0, vx = 1, vy = 0;  // start: into the connector; end: back towards the start
        // A box without extent would divide by zero here; the preset directions then stand. For a
        // 30 by 40 box the length is 50, the start direction (0.6, 0.8) and the end direction its
        // opposite.
        if (len > 1e-6f && std::isfinite(len)) {
            ux = dx / len, uy = dy / len;
            vx = -ux, vy = -uy;
        }
        if (extras->arrowStart) out.push_back(arrowhead(sx, sy, ux, uy, L, *stroke));
        if (extras->arrowEnd) out.push_back(arrowhead(ex, ey, vx, vy, L, *stroke));
        return;
    }
    if (kind == ShapeKind::freeform && freeform) {
        const bool ink = freeform->ink.has_value();
        // Hidden ink drops the whole drawing, not just some of its strokes.
        if (ink && hide_ink) return;
        // A width that is not finite falls back to 0.75; others are held between 0 and 200.
        float W = std::isfinite(stroke_width) ? std::clamp(stroke_width, 0.0f, 200.0f) : 0.75f;
        auto placed = freeform->placed(rect.x, rect.y, rect.w, rect.h);
        // Bounds the number of commands one drawing can add; paths past the limit are not drawn.
        if (placed.size() > doc::freeform::Freeform::kMaxPaths) placed.resize(doc::freeform::Freeform::kMaxPaths);
        // Builds one Path command from placed points, which are already in page coordinates. The
        // first point opens the path and the others are joined by straight lines; an empty path
        // yields no segments but the closing one, if closed.
        auto as_path = [&](const doc::freeform::FreePath& fp, std::optional<Rgb> f, std::optional<Rgb> s) {
            Path p;
            for (std::size_t i = 0; i < fp.pts.size(); ++i) {
                if (i == 0)
                    p.segs.push_back(PathMove{fp.pts[i].x, fp.pts[i].y});
                else
                    p.segs.push_back(PathLine{fp.pts[i].x, fp.pts[i].y});
            }
            if (fp.closed) p.segs.push_back(PathClose{});
            p.fill = f;
            p.stroke = s;
            p.width = W;
            // A fill's gradient spans the drawing's whole box, as it does a preset shape's.
            if (f && gradient && !(*gradient)->stops.empty()) p.gradient = gradient, p.box = rect;
            return p;
        };
        for (const auto& fp : placed) {
            if (stroke) {
                // With an outline, ordinary closed paths, and open ones of a drawing that has a
                // fill, become Path commands, the open ones unfilled. Ink, and open paths without
                // any fill, go out as Polyline, which carries the drawing's alpha.
                if (!ink && (fp.closed || fill)) {
                    out.push_back(as_path(fp, fp.closed ? fill : std::nullopt, stroke));
                } else {
                    Polyline pl{fp.pts, std::max(W, 0.25f), freeform->alpha, *stroke};
                    // A Polyline has no closing segment, so the first point is repeated at the
                    // end. The empty test must come first, as front() needs an element.
                    if (fp.closed && !fp.pts.empty()) pl.points.push_back(fp.pts.front());
                    out.push_back(std::move(pl));
                }
            } else if (!ink) {
                // A filled drawing without an outline fills its open paths too: unfilled they
                // would paint nothing, and the drawing would not show at all.
                if (fill || fp.closed) out.push_back(as_path(fp, fill, std::nullopt));
            }
        }
        return;
    }
    std::optional<std::uint32_t> adj = extras ? extras->corner : std::nullopt;
    Shape shape{effects, adj, fill, stroke, rect, stroke_width, kind, std::nullopt};
    // A gradient is attached only over a flat fill and only if it has stops, so a shape without a
    // fill stays unfilled even when a gradient is set.
    if (fill && gradient && !(*gradient)->stops.empty()) shape.gradient = gradient;
    out.push_back(std::move(shape));
}

// Appends the commands of an image, shape or group placed at rect, with its own spin applied.
// parent_spin is used just to work out page directions: the parent's call wraps the children's
// commands in its own spin, so applying it here would turn them twice.
void object_draws(const doc::para::InlineObject& object, const Rect& rect, const geom::Spin& parent_spin, bool hide_ink,
                  DrawList& out, float opacity) {
    namespace obj = doc::para::obj;
    const auto* fl = object.float_();
    if (!fl) return;
    const geom::Spin own = object_spin(*fl);
    DrawList result;
    if (const auto* im = object.as<obj::Image>()) {
        result.push_back(Image{im->media, im->alt, rect, im->crop, opacity});
    } else if (const auto* sh = object.as<obj::Shape>()) {
        // The effects are copied because the shadow's angle may change for this placement, while
        // the object is const and may be placed again.
        auto fx = sh->effects;
        if (fx.shadow && !fx.shadow->rotWithShape) {
            auto c = combined_spin(parent_spin, own);
            if (spin_has_effect(c)) fx.shadow->angle = shadow_angle(fx.shadow->angle, c);
        }
        shape_draws(rect, sh->kind, sh->fill, sh->stroke, fx, sh->freeform ? &**sh->freeform : nullptr,
                    sh->stroke_width, &sh->extra, hide_ink, result,
                    gradient_on_page(sh->gradient, combined_spin(parent_spin, own)));
    } else if (const auto* g = object.as<obj::Group>()) {
        float rw = finite_or(rect.w, 0), rh = finite_or(rect.h, 0);
        // Scales from the group's child coordinates to the page. With a child width of 100 and a
        // rectangle 200 wide sx is 2, so a child at x 10 and 30 wide lands 20 in and is 60 wide. A
        // missing or unusable child size gives scale 1.
        float sx = g->ch_w > 0 && std::isfinite(g->ch_w) ? rw / g->ch_w : 1;
        float sy = g->ch_h > 0 && std::isfinite(g->ch_h) ? rh / g->ch_h : 1;
        const geom::Spin child_parent = combined_spin(parent_spin, own);
        DrawList children;
        // At most the first 1000 children are drawn, which bounds the work for one group.
        std::size_t n = std::min<std::size_t>(g->children.size(), 1000);
        for (std::size_t i = 0; i < n; ++i) {
            // The size is read from the child's concrete type. Kinds not tested for, nested groups
            // among them, are passed over, so the recursion goes one level deep.
            const auto& ch = g->children[i];
            float w = 0, h = 0;
            if (const auto* a = ch.obj.as<obj::Image>())
                w = a->w, h = a->h;
            else if (const auto* b = ch.obj.as<obj::Graphic>())
                w = b->w, h = b->h;
            else if (const auto* c = ch.obj.as<obj::Shape>())
                w = c->w, h = c->h;
            else
                continue;
            const auto* cf = ch.obj.float_();
            if (cf && cf->hidden) continue;
            // Position and size are cleaned before scaling, and sizes are then held between 0 and
            // 4000.
            Rect r{rect.x + finite_or(ch.x, 0) * sx, rect.y + finite_or(ch.y, 0) * sy,
                   std::min(std::max(finite_or(w, 0) * sx, 0.0f), 4000.0f),
                   std::min(std::max(finite_or(h, 0) * sy, 0.0f), 4000.0f)};
            // Still needed after the cleaning: a product or sum of finite floats can overflow,
            // zero times an infinite scale is NaN, and std::max and std::min as called above let a
            // NaN through.
            if (!std::isfinite(r.x)) r.x = 0;
            if (!std::isfinite(r.y)) r.y = 0;
            if (!std::isfinite(r.w)) r.w = 0;
            if (!std::isfinite(r.h)) r.h = 0;
            object_draws(ch.obj, r, child_parent, hide_ink, children, opacity);
        }
        // A canvas puts its background rectangle first and its children after it, clipped to that
        // rectangle. A plain group adds no command of its own and may have children reaching
        // outside its box.
        if (g->canvas) {
            result.push_back(Shape{{},
                                   std::nullopt,
                                   g->canvas->fill,
                                   g->canvas->stroke,
                                   rect,
                                   g->canvas->strokeWidth,
                                   doc::para::ShapeKind::rectangle,
                                   std::nullopt});
            result.push_back(Clip{std::move(children), rect});
        } else {
            result = std::move(children);
        }
    } else {
        return;
    }
    // Done last, when the commands are complete, so that one spin about this rectangle covers the
    // object together with its children.
    spun(own, rect, std::move(result), out);
}

// Scales a graphic's items from its own width and height into rect and appends them in item order.
// Items carry no spin here.
void graphic_draws(DrawList& out, std::string_view default_font, const doc::graphic::Graphic& graphic, const Rect& rect,
                   float opacity) {
    using namespace doc::graphic;
    float sx = graphic.w > 0 && std::isfinite(graphic.w) && std::isfinite(rect.w) ? rect.w / graphic.w : 1;
    float sy = graphic.h > 0 && std::isfinite(graphic.h) && std::isfinite(rect.h) ? rect.h / graphic.h : 1;
    sx = std::max(sx, 0.0f), sy = std::max(sy, 0.0f);
    // Stroke widths and text sizes have no axis of their own and take the mean scale. A 100 by 50
    // graphic in a 200 by 50 rectangle has scales 2 and 1, mean 1.5, so text of size 10 becomes
    // 15.
    const float s = (sx + sy) / 2;
    auto map_rect = [&](const ItemRect& r) {
        Rect m{rect.x + r[0] * sx, rect.y + r[1] * sy, std::max(r[2] * sx, 0.0f), std::max(r[3] * sy, 0.0f)};
        // One coordinate that is not finite discards the whole rectangle, so no half-valid box
        // reaches the display list.
        if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.w) || !std::isfinite(m.h)) return Rect{};
        return m;
    };
    out.reserve(out.size() + graphic.items.size());
    for (const auto& item : graphic.items) {
        if (const auto* sh = std::get_if<ShapeItem>(&item)) {
            std::optional<base::Shared<doc::fill::Gradient>> gradient;
            // The index counts from one, with 0 for no gradient: 1 picks gradients[0]. An index
            // beyond the list is ignored and the flat fill remains.
            if (sh->fill && sh->gradient > 0 && sh->gradient <= graphic.gradients.size())
                gradient = graphic.gradients[sh->gradient - 1];
            out.push_back(Shape{{},
                                std::nullopt,
                                sh->fill,
                                sh->stroke,
                                map_rect(sh->rect),
                                sh->stroke_width * s,
                                sh->kind,
                                std::move(gradient)});
        } else if (const auto* p = std::get_if<PathItem>(&item)) {
            Path path{{}, p->fill, p->stroke, p->stroke_width * s};
            // True while a subpath has a usable start. After a move to a point that is not finite,
            // the following lines and curves are dropped up to the next good move, as they would
            // have nothing to start from.
            bool open = false;
            auto ok = [](float a, float b) { return std::isfinite(a) && std::isfinite(b); };
            for (const auto& seg : p->segs) {
                if (const auto* m = std::get_if<PathMove>(&seg)) {
                    float x = rect.x + m->x * sx, y = rect.y + m->y * sy;
                    open = ok(x, y);
                    if (open) path.segs.push_back(PathMove{x, y});
                } else if (const auto* l = std::get_if<PathLine>(&seg)) {
                    float x = rect.x + l->x * sx, y = rect.y + l->y * sy;
                    if (open && ok(x, y)) path.segs.push_back(PathLine{x, y});
                } else if (const auto* c = std::get_if<PathCubic>(&seg)) {
                    PathCubic m{rect.x + c->x1 * sx, rect.y + c->y1 * sy, rect.x + c->x2 * sx,
                                rect.y + c->y2 * sy, rect.x + c->x * sx,  rect.y + c->y * sy};
                    // A curve needs all six coordinates; a bad one is left out and the next
                    // segment continues from the last good point.
                    if (open && ok(m.x1, m.y1) && ok(m.x2, m.y2) && ok(m.x, m.y)) path.segs.push_back(m);
                } else if (open) {
                    path.segs.push_back(PathClose{});
                    // After a close, further segments need a new move before they are taken.
                    open = false;
                }
            }
            out.push_back(std::move(path));
        } else if (const auto* im = std::get_if<ImageItem>(&item)) {
            out.push_back(Image{im->media, "", map_rect(im->rect), {0, 0, 0, 0}, opacity});
        } else if (const auto* t = std::get_if<TextItem>(&item)) {
            const float scaled = t->size * s;
            // Tested on the unscaled rectangle, because map_rect would answer a bad one with a
            // default rectangle and the text would show up there.
            if (!std::isfinite(t->rect[0]) || !std::isfinite(t->rect[1]) || !std::isfinite(t->rect[2]) ||
                !std::isfinite(t->rect[3]) || !std::isfinite(scaled))
                continue;
            const float size = std::clamp(scaled, 1.0f, 400.0f);
            auto resolved = fontsvc::resolve(t->font && !t->font->empty() ? std::string_view(*t->font) : default_font,
                                             t->bold, false);
            // The resolved face draws the characters it has; a run of characters it lacks is drawn
            // in a face that has them, as the text of paragraphs is: in the resolved face alone they
            // would all show its missing glyph (a chart's Chinese labels as boxes). Right-to-left
            // text is put in visual order: pieces of one face and one embedding level, shaped in
            // their direction and shown in the order of their levels; laid out left to right in
            // text order, a Hebrew or Arabic label would read backwards. Such pieces name their
            // characters (ranges), so that the text copied from the page reads in its own order.
            struct Piece {
                // A piece is the bytes b0 up to, not including, b1 of the text. Its glyphs'
                // cluster values count from b0, since only that part is handed to the shaper.
                fontsvc::FaceRef face;
                bool synth_bold;
                std::size_t b0, b1;
                std::uint8_t level;
                std::vector<fontsvc::ShapedGlyph> glyphs;
            };
            std::vector<Piece> pieces;
            const std::string_view text = t->text;
            // When the levels come back empty, level_at gives 0 throughout, the shaper gets no
            // direction and the reordering below is skipped.
            const std::vector<std::uint8_t> levels = para::bidi_levels(text, doc::bidi::first_strong_is_rtl(text));
            auto level_at = [&](std::size_t i) -> std::uint8_t { return i < levels.size() ? levels[i] : 0; };
            // Spaces and control characters count as covered, so they never cause a search for a
            // fallback face.
            auto own = [&](char32_t c) { return c <= 0x20 || fontsvc::covers(resolved.face, c); };
            for (std::size_t i = 0; i < text.size();) {
                const auto d = base::utf8::decode(text, i);
                fontsvc::FaceRef face = resolved.face;
                bool synth = resolved.synth_bold;
                const bool primary = own(d.cp);
                const std::uint8_t level = level_at(i);
                // If no fallback is found the resolved face stays, and its missing glyph shows for
                // the character.
                if (!primary)
                    if (auto fb = fontsvc::fallback_styled(d.cp, resolved.face.id, t->bold, false)) {
                        face = *fb;
                        // Bold is imitated only when the fallback is not heavy enough itself: for
                        // bold text a face of weight 400 gets it, one of 700 does not.
                        synth = t->bold && fb->weight < 600;
                    }
                // Advancing at least one byte keeps the loop from standing still if decoding
                // reports a length of 0.
                std::size_t j = i + std::max<std::size_t>(d.len, 1);
                while (j < text.size()) {
                    const auto e = base::utf8::decode(text, j);
                    // A stretch ends where the level changes, where coverage by the resolved face
                    // changes, or where the chosen fallback lacks the next character.
                    if (level_at(j) != level || own(e.cp) != primary || (!primary && !fontsvc::covers(face, e.cp)))
                        break;
                    j += std::max<std::size_t>(e.len, 1);
                }
                // Characters without any fallback arrive one at a time, since the resolved face
                // fails the coverage test for each. Joining neighbours of the same face and level
                // puts them back into one piece.
                if (!pieces.empty() && pieces.back().face == face && pieces.back().level == level &&
                    pieces.back().b1 == i)
                    pieces.back().b1 = j;
                else
                    pieces.push_back({face, synth, i, j, level, {}});
                i = j;
            }
            double line_w = 0;
            for (auto& piece : pieces) {
                const bool rtl = piece.level % 2 == 1;
                piece.glyphs = fontsvc::shape(
                    piece.face, text.substr(piece.b0, piece.b1 - piece.b0), {}, [](char32_t c) { return c; },
                    levels.empty() ? std::nullopt : std::optional<bool>(rtl), "");
                if (rtl) {
                    // Logical order to visual: the clusters right to left, each cluster's glyphs in
                    // their own order.
                    auto& g = piece.glyphs;
                    std::vector<fontsvc::ShapedGlyph> shown;
                    shown.reserve(g.size());
                    // Walks back one cluster at a time: clusters 0, 0, 2, 3 become 3, 2, 0, 0,
                    // with the two glyphs of cluster 0 still in their shaped order.
                    for (std::size_t end = g.size(); end > 0;) {
                        std::size_t begin = end - 1;
                        while (begin > 0 && g[begin - 1].cluster == g[end - 1].cluster) --begin;
                        shown.insert(shown.end(), g.begin() + std::ptrdiff_t(begin), g.begin() + std::ptrdiff_t(end));
                        end = begin;
                    }
                    g = std::move(shown);
                }
                // Converts font units to the drawn size: at 1000 units per em and size 10, an
                // advance of 500 is 5. The lower bound of 1 prevents a division by zero.
                const double k = size / std::max(piece.face.upem, 1.0);
                for (const auto& g : piece.glyphs) line_w += g.x_advance * k;
            }
            if (!levels.empty()) {
                std::vector<std::uint8_t> piece_levels;
                for (const auto& piece : pieces) piece_levels.push_back(piece.level);
                std::vector<Piece> shown;
                // Pieces are moved out by index, which relies on the order naming each one once.
                // Shaping had to come before, as it needs the text in logical order.
                for (std::size_t k : para::visual_order(piece_levels)) shown.push_back(std::move(pieces[k]));
                pieces = std::move(shown);
            }
            Rect m = map_rect(t->rect);
            // The line starts at the left edge unless aligned otherwise: 40 wide in a box 100 wide
            // at x 10, it starts at 70 for right and 40 for centre. A line wider than its box then
            // starts left of it.
            double x = m.x;
            if (t->align == TextAlign::right)
                x = m.x + m.w - line_w;
            else if (t->align == TextAlign::center)
                x = m.x + (m.w - line_w) / 2;
            auto [asc, desc] = fontsvc::line_metrics(resolved.face);
            // Centres the line's height on the box. With ascent 800, descent 200, 1000 units per
            // em and size 10 the baseline is 3 below the middle, leaving 5 on either side. The
            // resolved face's metrics serve for the fallback pieces too, so they share one
            // baseline.
            const double baseline = m.y + m.h / 2 + (asc - desc) * (size / std::max(resolved.face.upem, 1.0)) / 2;
            for (const auto& piece : pieces) {
                if (piece.glyphs.empty()) continue;
                const double k = size / std::max(piece.face.upem, 1.0);
                Glyphs run;
                run.face = font_ref(piece.face);
                for (const auto& g : piece.glyphs) {
                    // The vertical offset is subtracted because font offsets point up while y
                    // grows downwards. x runs on across the pieces, in double, and is rounded to
                    // float only when stored.
                    run.glyphs.push_back({g.glyph_id, float(x + g.x_offset * k), float(baseline - g.y_offset * k)});
                    x += g.x_advance * k;
                }
                run.text = pieces.size() == 1 ? t->text : std::string(text.substr(piece.b0, piece.b1 - piece.b0));
                if (piece.level % 2 == 1) {
                    // Glyphs shown right to left: each names its characters, so that the text
                    // copied from the page reads in its own order.
                    std::vector<std::uint32_t> starts;
                    // The distinct cluster starts in text order show where each cluster ends,
                    // which the glyphs' visual order does not.
                    for (const auto& g : piece.glyphs) starts.push_back(g.cluster);
                    std::sort(starts.begin(), starts.end());
                    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
                    const auto len = static_cast<std::uint32_t>(piece.b1 - piece.b0);
                    for (const auto& g : piece.glyphs) {
                        // A range runs to the next higher start, or to the piece's end. Clusters
                        // 3, 2, 0, 0 in a piece of 5 bytes give (3, 5), (2, 3), (0, 2), (0, 2),
                        // one range per glyph.
                        auto next = std::upper_bound(starts.begin(), starts.end(), g.cluster);
                        run.ranges.emplace_back(g.cluster, next == starts.end() ? len : *next);
                    }
                }
                run.size = size;
                run.opacity = opacity;
                run.bold = piece.synth_bold;
                run.color = t->color;
                out.push_back(std::move(run));
            }
        }
    }
}

}  // namespace quirewell::layout::display
