// Glyph runs as text of an embedded font (or filled outlines for faces that cannot be
// embedded), and straight lines in their five styles.
#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "pdf/exporter.hpp"

namespace quirewell::pdf {

namespace {

// NaN and the infinities fail this test, as does any magnitude of a million or more.
bool coordinate(float v) { return std::isfinite(v) && std::abs(v) < 1e6f; }

}  // namespace

// Draws a run as text when font() gives a writer font, or as filled outlines when its face is
// among the outline faces. Both ways share the slant, fill and bold stroke set between them, and
// both end with these undone.
void Exporter::glyphs(writer::Surface& s, const Run& run) {
    if (run.glyphs.empty() || !std::isfinite(run.size) || !(run.size > 0) || run.size > 5000 || !run.face) return;
    // One glyph out of range drops the whole run, before font() can register its face.
    for (const PlacedGlyph& g : run.glyphs)
        if (!coordinate(g.x) || !coordinate(g.y)) return;
    const fonts::FontFace& face = *run.face;
    auto pdf_font = font(run.face);
    // font() returns null for an outline face and for a refused one alike; only the set tells them
    // apart.
    const bool outlines = !pdf_font && outline_faces.contains(face.id);
    if (!pdf_font && !outlines) {
        // A pass that met a face the writer refused is written again: it tells nothing.
        if (!refused) QW_LOG_WARN(kLogTarget, "PDF: font {} {} could not be embedded", face.family, face.style);
        return;
    }
    const float baseline = dominant_baseline(run.glyphs);

    // Text: the glyphs' records, each with the range of the text it stands for, left to right.
    std::vector<writer::Glyph> records;
    // Owns the text that the drawn ranges may refer to, so it has to live until draw_glyphs has
    // run.
    Mapped mapped;
    bool run_text = false;  // the ranges are in the run's own text
    float x = 0;
    if (pdf_font) {
        const std::shared_ptr<const GlyphChars> held = cmap(face);
        run_text = usable_clusters(run.glyphs, run.text, run.clusters);
        if (run_text)
            mapped.ranges = run.clusters;
        else
            mapped = Exporter::map_text(run.glyphs, run.text, run.clusters, *held);
        Ordered ordered = draw_order(run.glyphs, run_text ? run.text : std::string_view(mapped.text),
                                     std::move(mapped.ranges), *held);
        // Advance of the glyph drawn last, in ems: 1000 units at 2000 units per em give 0.5.
        float last = 0;
        if (!ordered.order.empty())
            last = float(face.advance(run.glyphs[ordered.order.back()].id) / std::max(face.units_per_em, 1.0));
        records = glyph_records(run.glyphs, ordered, run.size, last, baseline);
        // Leaves before anything is pushed or set on the surface, so there is nothing to undo.
        if (records.empty()) return;
        // The run starts at its first drawn glyph's x, on its baseline.
        x = run.glyphs[ordered.order.front()].x;
    }

    const bool slant = run.italic;
    // Shears about the baseline: x becomes x - 0.21 * (y - baseline), so a point on the baseline
    // stays put and one whose y is 10 less moves 2.1 to the right.
    if (slant) s.push_transform({1, 0, -0.21f, 1, 0.21f * baseline, 0});
    const float opacity = unit_opacity(run.opacity);
    s.set_fill(writer::Fill{run.colour, opacity, writer::FillRule::nonZero});
    // Bold thickens the shapes with a stroke in the fill colour: at size 12 it is 0.36 wide.
    if (run.bold)
        s.set_stroke(writer::Stroke{run.colour, run.size * 0.03f, 10, writer::LineCap::butt, writer::LineJoin::miter,
                                    opacity, std::nullopt});
    else
        s.set_stroke(std::nullopt);

    if (pdf_font) {
        s.draw_glyphs(x, baseline, records, pdf_font, run_text ? run.text : std::string_view(mapped.text), run.size);
    } else if (auto path = glyph_outlines(face, run.glyphs, run.size)) {
        s.draw_path(*path);
    }
    s.set_fill(std::nullopt);
    s.set_stroke(std::nullopt);
    if (slant) s.pop();
}

void Exporter::line(writer::Surface& s, float x0, float y0, float x1, float y1, writer::Rgb colour, LineStyle style,
                    float width, float opacity) {
    if (!coordinate(x0) || !coordinate(y0) || !coordinate(x1) || !coordinate(y1)) return;
    // A width of 0 or less becomes 0.1; NaN or infinity becomes 0.5.
    const float w = std::isfinite(width) ? std::clamp(width, 0.1f, 100.0f) : 0.5f;
    const float a = unit_opacity(opacity);
    s.set_fill(std::nullopt);
    auto stroke = [&](float sw, writer::LineCap cap, std::optional<writer::Dash> dash) {
        s.set_stroke(writer::Stroke{colour, sw, 10, cap, writer::LineJoin::miter, a, std::move(dash)});
    };
    auto segment = [&](float ax, float ay, float bx, float by) {
        writer::PathBuilder b;
        b.move_to(ax, ay);
        b.line_to(bx, by);
        if (auto p = b.finish()) s.draw_path(*p);
    };
    switch (style) {
    case LineStyle::solid:
        stroke(w, writer::LineCap::butt, std::nullopt);
        segment(x0, y0, x1, y1);
        break;
    case LineStyle::dotted:
        stroke(w, writer::LineCap::butt, writer::Dash{{w, 2 * w}, 0});
        segment(x0, y0, x1, y1);
        break;
    case LineStyle::dashed:
        stroke(w, writer::LineCap::butt, writer::Dash{{4 * w, 2 * w}, 0});
        segment(x0, y0, x1, y1);
        break;
    case LineStyle::double_: {
        stroke(0.6f * w, writer::LineCap::butt, std::nullopt);
        // The floor on the length keeps the division below defined when both ends coincide.
        const float dx = x1 - x0, dy = y1 - y0, len = std::max(std::hypot(dx, dy), 0.001f);
        const float nx = -dy / len, ny = dx / len;
        // The unit normal carries the two strokes to either side: a level line of width 1 gives
        // strokes 0.6 thick at 0.9 above and below, with a gap of 1.2 between them.
        for (float k : {0.9f * w, -0.9f * w}) segment(x0 + nx * k, y0 + ny * k, x1 + nx * k, y1 + ny * k);
        break;
    }
    case LineStyle::wavy: {
        stroke(0.8f * w, writer::LineCap::round, std::nullopt);
        // The wave runs level at y0 from the smaller x to the larger. At width 1 each half wave is
        // 2.4 wide, and its curve reaches 0.6 from y0, half the control point's 1.2.
        const float lo = std::min(x0, x1), hi = std::max(x0, x1), amp = std::max(1.2f * w, 0.8f);
        writer::PathBuilder b;
        b.move_to(lo, y0);
        float x = lo;
        bool up = true;
        // Each step is at least 1.6 wide except the last, so the 20000 limit also bounds the
        // number of curves.
        while (x < hi && x - lo < 20000) {
            const float next = std::min(x + 2 * amp, hi);
            b.quad_to((x + next) / 2, up ? y0 - amp : y0 + amp, next, y0);
            up = !up;
            x = next;
        }
        if (auto p = b.finish()) s.draw_path(*p);
        break;
    }
    }
    s.set_stroke(std::nullopt);
}

}  // namespace quirewell::pdf
