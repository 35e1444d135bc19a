// Display-list commands as drawing on the page surface: glyph runs and their link rectangles,
// fills, lines, pictures, shapes with effects and soft edges, polylines, paths, groups with
// their transforms and clips, and ZuvaArt text.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "doc/drawing/effects.hpp"
#include "layout/display/gradient.hpp"
#include "layout/wordart/wordart.hpp"
#include "pdf/exporter.hpp"

namespace quirewell::pdf {

namespace ld = layout::display;

namespace {

bool coordinate(float v) { return std::isfinite(v) && std::abs(v) < 1e6f; }

writer::Rgb rgb(doc::props::Rgb c) { return {c.r, c.g, c.b}; }

// The paint of a shape's fill: its gradient over the shape's box when it has one, else its
// colour. Path gradients spread in elliptical rings from their focus (a rectangular or
// outline-shaped spread is drawn as those rings too). Filled with its colour alone, a shape the
// page shows with a gradient would print as one flat colour.
writer::Paint fill_paint(const std::optional<base::Shared<doc::fill::Gradient>>& gradient, doc::props::Rgb fill,
                         const geom::Rect& rect) {
    if (!gradient || (*gradient)->stops.empty()) return rgb(fill);
    const auto& g = **gradient;
    const layout::display::Box box{rect.x, rect.y, double(rect.x) + rect.w, double(rect.y) + rect.h};
    std::vector<writer::GradientStop> stops;
    for (const auto& st : g.stops)
        stops.push_back({std::clamp(st.pos, 0.0f, 100.0f) / 100, rgb(st.color),
                         std::isfinite(st.alpha) ? std::clamp(st.alpha, 0.0f, 1.0f) : 1.0f});
    if (g.path == doc::fill::GradientPath::linear) {
        auto [p0, p1] = layout::display::linear_ends(g, box);
        return writer::LinearGradient{float(p0[0]), float(p0[1]), float(p1[0]), float(p1[1]), std::move(stops)};
    }
    const auto e = layout::display::gradient_ellipse(g, box);
    if (!e) return rgb(g.stops.back().color);
    return writer::RadialGradient{
        0, 0, float(e->r0), 0, 0, 1, {float(e->rx), 0, 0, float(e->ry), float(e->cx), float(e->cy)}, std::move(stops)};
}

float width_p(float w) { return std::isfinite(w) ? std::clamp(w, 0.25f, 200.0f) : 1.0f; }
float width_s(float w) { return std::isfinite(w) && w > 0 ? std::clamp(w, 0.25f, 200.0f) : 0.75f; }
float width_h(float w) { return std::isfinite(w) ? std::clamp(w, 0.25f, 200.0f) : 0.75f; }

writer::Stroke plain_stroke(doc::props::Rgb c, float w) {
    return writer::Stroke{rgb(c), w, 10, writer::LineCap::butt, writer::LineJoin::miter, 1, std::nullopt};
}

std::optional<writer::Path> path_of(const fonts::GlyphPath& elems) {
    writer::PathBuilder b;
    append_path(b, elems);
    return b.finish();
}

void zuva_art(writer::Surface& s, const ld::ZuvaArt& z) {
    for (const auto& layer : layout::wordart::art_layers(z.path, *z.effects, z.color, z.opacity)) {
        auto path = path_of(layer.path);
        if (!path) continue;
        writer::Paint paint;
        float alpha = 1;
        if (const auto* solid = std::get_if<layout::wordart::SolidPaint>(&layer.paint)) {
            paint = rgb(solid->color);
            alpha = unit_opacity(solid->alpha);
        } else {
            const auto& lin = std::get<layout::wordart::LinearPaint>(layer.paint);
            writer::LinearGradient g{lin.start.first, lin.start.second, lin.end.first, lin.end.second, {}};
            auto u = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
            for (const auto& st : lin.stops) g.stops.push_back({u(st.pos), rgb(st.color), u(st.alpha)});
            paint = std::move(g);
        }
        if (layer.stroke) {
            s.set_fill(std::nullopt);
            s.set_stroke(writer::Stroke{std::move(paint),
                                        (std::isnan(*layer.stroke) ? 0.1f : std::clamp(*layer.stroke, 0.1f, 400.0f)),
                                        10, writer::LineCap::butt, writer::LineJoin::round, alpha, std::nullopt});
        } else {
            s.set_stroke(std::nullopt);
            s.set_fill(writer::Fill{std::move(paint), alpha, writer::FillRule::nonZero});
        }
        s.draw_path(*path);
    }
    s.set_fill(std::nullopt);
    s.set_stroke(std::nullopt);
}

}  // namespace

Exporter::Run Exporter::run_of(const ld::Glyphs& c) {
    Run run;
    run.face = c.face;
    run.glyphs.reserve(c.glyphs.size());
    for (const auto& g : c.glyphs) run.glyphs.push_back({g.id, g.x, g.y});
    run.size = c.size;
    run.colour = rgb(c.color);
    run.opacity = c.opacity;
    run.bold = c.bold;
    run.italic = c.italic;
    run.text = c.text;
    run.clusters.assign(c.ranges.begin(), c.ranges.end());
    return run;
}

void Exporter::draw(writer::Surface& s, const ld::Draw& command) {
    std::visit(
        [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ld::Glyphs>) {
                glyphs(s, run_of(c));
                if (!c.link || c.glyphs.empty() || !c.face) return;
                const auto& first = c.glyphs.front();
                const auto& last = c.glyphs.back();
                const double upem = std::max(c.face->units_per_em, 1.0);
                float x0 = std::min(first.x, last.x);
                float x1 = std::max(first.x, last.x) + float(c.face->advance(last.id) * c.size / upem);
                float y0 = first.y - 0.85f * c.size, y1 = first.y + 0.25f * c.size;
                for (float v : {x0, x1, y0, y1})
                    if (!coordinate(v)) return;
                if (!links.empty() && links.back().target == *c.link && std::abs(links.back().y0 - y0) < 0.5f &&
                    x0 - links.back().x1 < c.size) {
                    links.back().x0 = std::min(links.back().x0, x0);
                    links.back().x1 = std::max(links.back().x1, x1);
                } else if (links.size() < 10000) {
                    links.push_back({x0, y0, x1, y1, *c.link});
                }
            } else if constexpr (std::is_same_v<T, ld::Fill>) {
                auto p = rect_path(c.rect);
                if (!p) return;
                s.set_stroke(std::nullopt);
                s.set_fill(writer::Fill{rgb(c.color), unit_opacity(c.opacity), writer::FillRule::nonZero});
                s.draw_path(*p);
                s.set_fill(std::nullopt);
            } else if constexpr (std::is_same_v<T, ld::Line>) {
                auto style = static_cast<uint8_t>(c.style) <= 4 ? static_cast<LineStyle>(c.style) : LineStyle::solid;
                line(s, c.x0, c.y0, c.x1, c.y1, rgb(c.color), style, c.width, c.opacity);
            } else if constexpr (std::is_same_v<T, ld::Image>) {
                picture(s, c.rect, c.media, c.crop, c.opacity);
            } else if constexpr (std::is_same_v<T, ld::Shape>) {
                auto p = shape_path(c.kind, c.rect, c.adj);
                if (!p) return;
                auto fx = c.effects.sanitized();
                const bool filled = c.fill && c.kind != doc::para::ShapeKind::line;
                const bool stroked = c.stroke.has_value();
                if ((fx.shadow || fx.glow || fx.softEdge) && (filled || stroked))
                    shape_effects(s, c.kind, c.adj, c.rect, fx, c.stroke_width, filled, stroked);
                if (filled && fx.softEdge) {
                    float r = std::max(std::min(*fx.softEdge, std::min(c.rect.w, c.rect.h) * 0.5f), 0.0f);
                    s.set_stroke(std::nullopt);
                    for (const auto& band : doc::effects::bands(-r, 0, 1)) {
                        const float d = band.offset;
                        auto bp =
                            shape_path(c.kind, {c.rect.x - d, c.rect.y - d, c.rect.w + 2 * d, c.rect.h + 2 * d}, c.adj);
                        if (!bp) continue;
                        s.set_fill(writer::Fill{fill_paint(c.gradient, *c.fill, c.rect), unit_opacity(band.alpha),
                                                writer::FillRule::nonZero});
                        s.draw_path(*bp);
                    }
                } else if (filled || stroked) {
                    if (filled)
                        s.set_fill(writer::Fill{fill_paint(c.gradient, *c.fill, c.rect), 1, writer::FillRule::nonZero});
                    else
                        s.set_fill(std::nullopt);
                    if (stroked)
                        s.set_stroke(plain_stroke(*c.stroke, width_h(c.stroke_width)));
                    else
                        s.set_stroke(std::nullopt);
                    s.draw_path(*p);
                }
                s.set_fill(std::nullopt);
                s.set_stroke(std::nullopt);
            } else if constexpr (std::is_same_v<T, ld::Polyline>) {
                writer::PathBuilder b;
                std::size_t kept = 0;
                float fx = 0, fy = 0;
                for (const auto& pt : c.points) {
                    if (!coordinate(pt.x) || !coordinate(pt.y)) continue;
                    if (kept++ == 0) {
                        b.move_to(pt.x, pt.y);
                        fx = pt.x, fy = pt.y;
                    } else {
                        b.line_to(pt.x, pt.y);
                    }
                }
                if (kept == 1) b.line_to(fx, fy);  // a single point shows as a round dot
                auto p = b.finish();
                if (!p) return;
                s.set_fill(std::nullopt);
                s.set_stroke(writer::Stroke{rgb(c.color), width_p(c.width), 10, writer::LineCap::round,
                                            writer::LineJoin::round, unit_opacity(c.opacity), std::nullopt});
                s.draw_path(*p);
                s.set_stroke(std::nullopt);
            } else if constexpr (std::is_same_v<T, ld::Path>) {
                auto p = path_of(ld::seg_path(c.segs));
                if (!p || (!c.fill && !c.stroke)) return;
                if (c.fill)
                    s.set_fill(writer::Fill{fill_paint(c.gradient, *c.fill, c.box), 1, writer::FillRule::nonZero});
                else
                    s.set_fill(std::nullopt);
                if (c.stroke)
                    s.set_stroke(plain_stroke(*c.stroke, width_s(c.width)));
                else
                    s.set_stroke(std::nullopt);
                s.draw_path(*p);
                s.set_fill(std::nullopt);
                s.set_stroke(std::nullopt);
            } else if constexpr (std::is_same_v<T, ld::Graphic>) {
                for (const auto& child : c.items) draw(s, child);
            } else if constexpr (std::is_same_v<T, ld::Turn>) {
                if (!coordinate(c.x) || !coordinate(c.y)) return;
                writer::Transform t{1, 0, 0, 1, c.x, c.y};
                if (c.turns == 1) t = {0, 1, -1, 0, c.x, c.y};
                if (c.turns == 2) t = {0, -1, 1, 0, c.x, c.y};
                s.push_transform(t);
                for (const auto& child : c.items) draw(s, child);
                s.pop();
            } else if constexpr (std::is_same_v<T, ld::Spun>) {
                if (!coordinate(c.cx) || !coordinate(c.cy)) return;
                auto m = c.spin.matrix(c.cx, c.cy);  // a b c d e f
                s.push_transform({m[0], m[1], m[2], m[3], m[4], m[5]});
                for (const auto& child : c.items) draw(s, child);
                s.pop();
            } else if constexpr (std::is_same_v<T, ld::Clip>) {
                auto p = rect_path(c.rect);
                if (!p) return;
                s.push_clip(*p, writer::FillRule::nonZero);
                for (const auto& child : c.items) draw(s, child);
                s.pop();
            } else if constexpr (std::is_same_v<T, ld::ZuvaArt>) {
                zuva_art(s, c);
            }
            // Marks and mark texts are screen-only.
        },
        command.variant());
}

}  // namespace quirewell::pdf
