// The page surface: paths, fills and strokes (solid or gradient), transforms, clips, opacity
// groups, glyph runs and images written as content-stream operators. The page stream starts by
// flipping the y axis, so the user space is the page's top-down point space.
#include <algorithm>
#include <cmath>

#include "pdf/writer/image_embed.hpp"
#include "pdf/writer/state.hpp"
#include "pdf/writer/syntax.hpp"

namespace quirewell::pdf::writer {

using syntax::num;

// ---- paths ------------------------------------------------------------------------------

void PathBuilder::start_segment() {
    if (closed_) {
        elems_.push_back({Path::Op::move, {start_[0], start_[1]}});
        closed_ = false;
    }
}

void PathBuilder::move_to(float x, float y) {
    if (!elems_.empty() && elems_.back().op == Path::Op::move) elems_.pop_back();
    elems_.push_back({Path::Op::move, {x, y}});
    start_[0] = last_[0] = x;
    start_[1] = last_[1] = y;
    closed_ = false;
    open_ = true;
}

void PathBuilder::line_to(float x, float y) {
    if (!open_) return;
    start_segment();
    elems_.push_back({Path::Op::line, {x, y}});
    last_[0] = x;
    last_[1] = y;
    has_segment_ = true;
}

void PathBuilder::quad_to(float x1, float y1, float x, float y) {
    if (!open_) return;
    start_segment();
    elems_.push_back({Path::Op::quad, {x1, y1, x, y}});
    last_[0] = x;
    last_[1] = y;
    has_segment_ = true;
}

void PathBuilder::cubic_to(float x1, float y1, float x2, float y2, float x, float y) {
    if (!open_) return;
    start_segment();
    elems_.push_back({Path::Op::cubic, {x1, y1, x2, y2, x, y}});
    last_[0] = x;
    last_[1] = y;
    has_segment_ = true;
}

void PathBuilder::close() {
    if (!open_ || closed_ || elems_.empty() || elems_.back().op == Path::Op::move) return;
    elems_.push_back({Path::Op::close, {}});
    closed_ = true;
    last_[0] = start_[0];
    last_[1] = start_[1];
}

std::optional<Path> PathBuilder::finish() {
    if (!has_segment_) return std::nullopt;
    while (!elems_.empty() && elems_.back().op == Path::Op::move) elems_.pop_back();
    for (const auto& e : elems_)
        for (float v : e.p)
            if (!std::isfinite(v)) return std::nullopt;
    Path p;
    p.elems_ = std::move(elems_);
    *this = PathBuilder();
    return p;
}

std::optional<Path> rect_path(float x, float y, float w, float h) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    if (!(w > 0) || !(h > 0) || !std::isfinite(x + w) || !std::isfinite(y + h)) return std::nullopt;
    PathBuilder b;
    b.move_to(x, y);
    b.line_to(x + w, y);
    b.line_to(x + w, y + h);
    b.line_to(x, y + h);
    b.close();
    return b.finish();
}

std::string DocState::gstate(float fill, float stroke) {
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; };
    int f = int(std::lround(unit(fill) * 1000)), k = int(std::lround(unit(stroke) * 1000));
    auto [it, fresh] = gstates.try_emplace({f, k}, 0);
    if (fresh) {
        it->second = alloc();
        set(it->second,
            "<< /Type /ExtGState /ca " + syntax::num(f / 1000.0) + " /CA " + syntax::num(k / 1000.0) + " >>");
    }
    std::string n = "G" + std::to_string(it->second);
    layers.back().res.extgstate[n] = it->second;
    return n;
}

// ---- content helpers ----------------------------------------------------------------------

namespace {

using M = std::array<double, 6>;  // a b c d e f

M mul(const M& t, const M& m) {  // t applied first, then m
    return {t[0] * m[0] + t[1] * m[2], t[0] * m[1] + t[1] * m[3],        t[2] * m[0] + t[3] * m[2],
            t[2] * m[1] + t[3] * m[3], t[4] * m[0] + t[5] * m[2] + m[4], t[4] * m[1] + t[5] * m[3] + m[5]};
}

// A closed axis-aligned rectangle drawn from its first corner, as rect_path makes it.
bool is_rect(std::span<const Path::Elem> e) {
    using Op = Path::Op;
    if (e.size() != 5 || e[0].op != Op::move || e[1].op != Op::line || e[2].op != Op::line || e[3].op != Op::line ||
        e[4].op != Op::close)
        return false;
    return e[1].p[1] == e[0].p[1] && e[2].p[0] == e[1].p[0] && e[3].p[1] == e[2].p[1] && e[3].p[0] == e[0].p[0];
}

void path_ops(std::string& o, const Path& p, bool hundredths) {
    // A coordinate to a hundredth of a point where user space is no larger than the page's
    // (a 7,200th of an inch, well below what any device shows), else to four decimals.
    auto num = [hundredths](std::string& out, double v) {
        syntax::num(out, hundredths ? std::round(v * 100) / 100 : v);
    };
    if (auto e = p.elems(); is_rect(e)) {
        num(o, e[0].p[0]), o += ' ', num(o, e[0].p[1]), o += ' ';
        num(o, double(e[1].p[0]) - e[0].p[0]), o += ' ', num(o, double(e[2].p[1]) - e[0].p[1]), o += " re\n";
        return;
    }
    float lx = 0, ly = 0;
    for (const auto& e : p.elems()) {
        switch (e.op) {
        case Path::Op::move:
            num(o, e.p[0]), o += ' ', num(o, e.p[1]), o += " m\n";
            lx = e.p[0], ly = e.p[1];
            break;
        case Path::Op::line:
            num(o, e.p[0]), o += ' ', num(o, e.p[1]), o += " l\n";
            lx = e.p[0], ly = e.p[1];
            break;
        case Path::Op::quad: {
            double c1x = lx + 2.0 / 3 * (e.p[0] - lx), c1y = ly + 2.0 / 3 * (e.p[1] - ly);
            double c2x = e.p[2] + 2.0 / 3 * (e.p[0] - e.p[2]), c2y = e.p[3] + 2.0 / 3 * (e.p[1] - e.p[3]);
            num(o, c1x), o += ' ', num(o, c1y), o += ' ', num(o, c2x), o += ' ', num(o, c2y), o += ' ';
            num(o, e.p[2]), o += ' ', num(o, e.p[3]), o += " c\n";
            lx = e.p[2], ly = e.p[3];
            break;
        }
        case Path::Op::cubic:
            for (int i = 0; i < 6; ++i) num(o, e.p[i]), o += ' ';
            o += "c\n";
            lx = e.p[4], ly = e.p[5];
            break;
        case Path::Op::close:
            o += "h\n";
            break;
        }
    }
}

float unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

// A matrix of the current layer's user space made to map into the page's default space.
M to_page(const DocState& s, M m) {
    for (std::size_t i = s.layers.size(); i-- > 1;) m = mul(m, s.layers[i].ctm);
    return mul(m, {1, 0, 0, -1, 0, s.pages.back().h});
}

// Whether a length of user space is at most that length on the page.
bool at_page_scale(const DocState& s) {
    const M m = to_page(s, s.ctm);
    return std::max(std::hypot(m[0], m[1]), std::hypot(m[2], m[3])) <= 1.0001;
}

}  // namespace

// Shared by the surface's operations: resource names and small objects.
struct Ops {
    DocState& s;
    Layer& layer() { return s.layers.back(); }
    std::string& o() { return s.layers.back().ops; }

    std::string gstate(float fill, float stroke) { return s.gstate(fill, stroke); }

    // The shading function of the stops (sorted, clamped to 0–1).
    int function(std::vector<GradientStop> stops) {
        for (auto& st : stops) st.offset = unit(st.offset);
        std::stable_sort(stops.begin(), stops.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
        auto rgb = [](Rgb c) { return "[" + num(c.r / 255.0) + " " + num(c.g / 255.0) + " " + num(c.b / 255.0) + "]"; };
        auto two = [&](Rgb a, Rgb b) {
            int ref = s.alloc();
            s.set(ref, "<< /FunctionType 2 /Domain [0 1] /C0 " + rgb(a) + " /C1 " + rgb(b) + " /N 1 >>");
            return ref;
        };
        if (stops.size() == 1) return two(stops[0].colour, stops[0].colour);
        if (stops.size() == 2 && stops[0].offset == 0 && stops[1].offset == 1)
            return two(stops[0].colour, stops[1].colour);
        // Stitched pieces between the stops, with the end colours held before the first and after the last.
        std::vector<std::pair<GradientStop, GradientStop>> pieces;
        if (stops.front().offset > 0) pieces.push_back({GradientStop{0, stops.front().colour}, stops.front()});
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) pieces.push_back({stops[i], stops[i + 1]});
        if (stops.back().offset < 1) pieces.push_back({stops.back(), GradientStop{1, stops.back().colour}});
        std::string fns, bounds, encode;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            fns += std::to_string(two(pieces[i].first.colour, pieces[i].second.colour)) + " 0 R ";
            encode += "0 1 ";
            if (i + 1 < pieces.size()) bounds += num(pieces[i].second.offset) + " ";
        }
        int ref = s.alloc();
        s.set(ref, "<< /FunctionType 3 /Domain [0 1] /Functions [" + fns + "] /Bounds [" + bounds + "] /Encode [" +
                       encode + "] >>");
        return ref;
    }

    // The colour operator of a paint; `stroke` picks the stroking operators.
    std::string paint(const Paint& p, bool stroke) {
        std::string op;
        if (const Rgb* c = std::get_if<Rgb>(&p)) {
            num(op, c->r / 255.0), op += ' ', num(op, c->g / 255.0), op += ' ', num(op, c->b / 255.0);
            op += stroke ? " RG" : " rg";
            return op;
        }
        const auto& stops = *stops_of(p);
        if (stops.empty()) return stroke ? "0 G" : "0 g";
        int fn = function(stops);
        int ref = s.alloc();
        // Pattern space is the page's default space in a page stream, the form's space in a group.
        M m = s.layers.size() == 1 ? to_page(s, s.ctm) : s.ctm;
        std::string shading;
        if (const auto* g = std::get_if<LinearGradient>(&p)) {
            shading = "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + num(g->x1) + " " + num(g->y1) + " " +
                      num(g->x2) + " " + num(g->y2) + "]";
        } else {
            const auto& r = std::get<RadialGradient>(p);
            const auto& k = r.matrix;
            m = mul(M{k[0], k[1], k[2], k[3], k[4], k[5]}, m);
            shading = "/ShadingType 3 /ColorSpace /DeviceRGB /Coords [" + num(r.x0) + " " + num(r.y0) + " " +
                      num(std::max(r.r0, 0.0f)) + " " + num(r.x1) + " " + num(r.y1) + " " + num(std::max(r.r1, 0.0f)) +
                      "]";
        }
        std::string matrix;
        for (double v : m) matrix += num(v) + " ";
        s.set(ref, "<< /Type /Pattern /PatternType 2 /Matrix [" + matrix + "] /Shading << " + shading + " /Function " +
                       std::to_string(fn) + " 0 R /Extend [true true] >> >>");
        std::string n = "P" + std::to_string(ref);
        layer().res.pattern[n] = ref;
        return stroke ? "/Pattern CS /" + n + " SCN" : "/Pattern cs /" + n + " scn";
    }

    // A gradient's stops all of one alpha carry it as opacity.
    static float paint_alpha(const Paint& p) {
        if (const auto* stops = stops_of(p)) {
            if (stops->empty()) return 1;
            float a = unit((*stops)[0].alpha);
            for (const auto& st : *stops)
                if (unit(st.alpha) != a) return 1;
            return a;
        }
        return 1;
    }
};

namespace {

std::string line_ops(const Stroke& k) {
    std::string o;
    float w = std::isfinite(k.width) ? std::max(k.width, 0.0f) : 1.0f;
    num(o, w), o += " w ";
    o += std::to_string(int(k.cap)) + " J " + std::to_string(int(k.join)) + " j ";
    num(o, std::isfinite(k.miter_limit) ? std::max(k.miter_limit, 1.0f) : 10.0f), o += " M ";
    o += '[';
    if (k.dash) {
        bool any = false;
        for (float v : k.dash->lengths) any = any || (std::isfinite(v) && v > 0);
        if (any)
            for (float v : k.dash->lengths) num(o, std::isfinite(v) ? std::max(v, 0.0f) : 0), o += ' ';
    }
    o += "] ";
    num(o, k.dash ? k.dash->offset : 0);
    o += " d";
    return o;
}

}  // namespace

void DocState::end_text() {
    Layer& l = layers.back();
    if (!l.text.open) return;
    l.ops += "ET\n";
    l.text = {};
}

void DocState::set_alpha(float fill, float stroke) {
    Gs& g = layers.back().gs;
    int f = int(std::lround(unit(fill) * 1000)), k = int(std::lround(unit(stroke) * 1000));
    if (f == g.fill_alpha && k == g.stroke_alpha) return;
    std::string n = gstate(f / 1000.0f, k / 1000.0f);
    layers.back().ops += "/" + n + " gs\n";
    g.fill_alpha = f, g.stroke_alpha = k;
}

void DocState::set_colour(std::string op, bool stroke) {
    Layer& l = layers.back();
    std::string& now = stroke ? l.gs.stroke : l.gs.fill;
    if (now == op) return;
    l.ops += op;
    l.ops += '\n';
    now = std::move(op);
}

void DocState::set_line(const Stroke& stroke) {
    Layer& l = layers.back();
    std::string op = line_ops(stroke);
    if (l.gs.line == op) return;
    l.ops += op;
    l.ops += '\n';
    l.gs.line = std::move(op);
}

void Surface::set_fill(std::optional<Fill> fill) { doc_->state().fill = std::move(fill); }
void Surface::set_stroke(std::optional<Stroke> stroke) { doc_->state().stroke = std::move(stroke); }

void Surface::push_transform(const Transform& t) {
    DocState& s = doc_->state();
    if (!s.page_open) return;
    M m{t.sx, t.ky, t.kx, t.sy, t.tx, t.ty};
    for (double v : m)
        if (!std::isfinite(v)) m = {1, 0, 0, 1, 0, 0};
    s.end_text();
    s.frames.push_back({DocState::Frame::transform, s.ctm, s.layers.back().gs});
    std::string& o = s.layers.back().ops;
    o += "q ";
    for (double v : m) num(o, v), o += ' ';
    o += "cm\n";
    s.ctm = mul(m, s.ctm);
}

void Surface::push_clip(const Path& path, FillRule rule) {
    DocState& s = doc_->state();
    if (!s.page_open) return;
    s.end_text();
    s.frames.push_back({DocState::Frame::clip, s.ctm, s.layers.back().gs});
    std::string& o = s.layers.back().ops;
    o += "q\n";
    path_ops(o, path, at_page_scale(s));
    o += rule == FillRule::evenOdd ? "W* n\n" : "W n\n";
}

void Surface::push_opacity(float opacity) {
    DocState& s = doc_->state();
    if (!s.page_open) return;
    s.end_text();
    s.frames.push_back({DocState::Frame::opacity, s.ctm, {}});
    Layer l;
    l.opacity = unit(opacity);
    l.ctm = s.ctm;
    s.layers.push_back(std::move(l));
    s.ctm = {1, 0, 0, 1, 0, 0};
}

void Surface::pop() {
    DocState& s = doc_->state();
    if (!s.page_open || s.frames.empty()) return;
    s.end_text();
    DocState::Frame f = std::move(s.frames.back());
    s.frames.pop_back();
    if (f.kind != DocState::Frame::opacity) {
        s.layers.back().ops += "Q\n";
        s.layers.back().gs = std::move(f.gs);
        s.ctm = f.ctm;
        return;
    }
    // The group becomes a form drawn at the group's opacity; its box is the page seen from the
    // group's user space.
    Layer group = std::move(s.layers.back());
    s.layers.pop_back();
    s.ctm = f.ctm;
    const PageRec& page = s.pages.back();
    M full = to_page(s, s.ctm);
    double det = full[0] * full[3] - full[1] * full[2];
    double x0 = -1e4, y0 = -1e4, x1 = 1e4, y1 = 1e4;
    if (std::isfinite(det) && std::abs(det) > 1e-12) {
        // The inverse of `full` applied to the page corners.
        M inv{full[3] / det, -full[1] / det, -full[2] / det, full[0] / det, 0, 0};
        inv[4] = -(full[4] * inv[0] + full[5] * inv[2]);
        inv[5] = -(full[4] * inv[1] + full[5] * inv[3]);
        x0 = y0 = 1e30, x1 = y1 = -1e30;
        for (auto [px, py] :
             {std::pair{0.0, 0.0}, {double(page.w), 0.0}, {0.0, double(page.h)}, {double(page.w), double(page.h)}}) {
            double x = px * inv[0] + py * inv[2] + inv[4], y = px * inv[1] + py * inv[3] + inv[5];
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    Ops ops{s};
    int form = s.alloc();
    std::string res = "<<";
    auto section = [&](const char* key, const std::map<std::string, int>& m) {
        if (m.empty()) return;
        res += std::string(" /") + key + " <<";
        for (const auto& [n, ref] : m) res += " /" + n + " " + std::to_string(ref) + " 0 R";
        res += " >>";
    };
    section("Font", group.res.font);
    section("XObject", group.res.xobject);
    section("ExtGState", group.res.extgstate);
    section("Pattern", group.res.pattern);
    res += " >>";
    s.stream(form,
             "/Type /XObject /Subtype /Form /BBox [" + num(x0) + " " + num(y0) + " " + num(x1) + " " + num(y1) +
                 "] /Group << /S /Transparency >> /Resources " + res,
             group.ops, s.settings.compress);
    std::string n = "X" + std::to_string(form);
    s.layers.back().res.xobject[n] = form;
    std::string g = ops.gstate(group.opacity, group.opacity);
    s.layers.back().ops += "q /" + g + " gs /" + n + " Do Q\n";
}

void Surface::draw_path(const Path& path) {
    DocState& s = doc_->state();
    if (!s.page_open || (!s.fill && !s.stroke)) return;
    s.end_text();
    Ops ops{s};
    const Layer& l = s.layers.back();
    // Fill and stroke opacity live in one graphics state, so both are set at once.
    s.set_alpha(s.fill ? unit(s.fill->opacity) * Ops::paint_alpha(s.fill->paint) : l.gs.fill_alpha / 1000.0f,
                s.stroke ? unit(s.stroke->opacity) * Ops::paint_alpha(s.stroke->paint) : l.gs.stroke_alpha / 1000.0f);
    if (s.fill) s.set_colour(ops.paint(s.fill->paint, false), false);
    if (s.stroke) {
        s.set_colour(ops.paint(s.stroke->paint, true), true);
        s.set_line(*s.stroke);
    }
    path_ops(ops.o(), path, at_page_scale(s));
    const bool even_odd = s.fill && s.fill->rule == FillRule::evenOdd;
    ops.o() += s.fill && s.stroke ? (even_odd ? "B*\n" : "B\n") : s.fill ? (even_odd ? "f*\n" : "f\n") : "S\n";
}

void Surface::draw_image(const std::shared_ptr<Image>& image, float w, float h) {
    DocState& s = doc_->state();
    if (!s.page_open || !image || !std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return;
    s.end_text();
    int ref = 0;
    for (const auto& [img, r] : s.images)
        if (img == image) ref = r;
    if (!ref) {
        ref = s.alloc();
        s.images.emplace_back(image, ref);
        write_image(s, image, ref);
    }
    std::string n = "Im" + std::to_string(ref);
    Layer& l = s.layers.back();
    l.res.xobject[n] = ref;
    l.ops += "q ";
    num(l.ops, w), l.ops += " 0 0 ", num(l.ops, -h), l.ops += " 0 ", num(l.ops, h);
    l.ops += " cm /" + n + " Do Q\n";
}

void Surface::begin_tagged(ContentKind kind) {
    DocState& s = doc_->state();
    if (!s.page_open || !s.settings.tagged) return;
    s.end_text();
    Layer& l = s.layers.back();
    std::string& o = l.ops;
    switch (kind.kind) {
    case ContentKind::Kind::artifact:
        // An artifact right after another continues it.
        if (l.artifact_end == o.size())
            o.resize(o.size() - 4);  // "EMC\n"
        else
            o += "/Artifact BMC\n";
        break;
    case ContentKind::Kind::watermark:
        o += "/Artifact << /Type /Pagination /Subtype /Watermark >> BDC\n";
        break;
    case ContentKind::Kind::span:
        o += "/Span << /MCID " + std::to_string(s.pages.back().mcids) + " >> BDC\n";
        break;
    case ContentKind::Kind::other:
        o += "/Figure << /MCID " + std::to_string(s.pages.back().mcids) + " >> BDC\n";
        break;
    }
    s.tagged.push_back(kind.kind);
}

std::optional<Mcid> Surface::end_tagged() {
    DocState& s = doc_->state();
    if (!s.page_open || !s.settings.tagged || s.tagged.empty()) return std::nullopt;
    s.end_text();
    ContentKind::Kind k = s.tagged.back();
    s.tagged.pop_back();
    Layer& l = s.layers.back();
    l.ops += "EMC\n";
    l.artifact_end = k == ContentKind::Kind::artifact ? l.ops.size() : std::string::npos;
    if (k == ContentKind::Kind::span || k == ContentKind::Kind::other)
        return Mcid{std::uint32_t(s.pages.size() - 1), s.pages.back().mcids++};
    return std::nullopt;
}

}  // namespace quirewell::pdf::writer
