// Inline objects in the cluster stream: sized pictures and drawings, field results and codes,
// note reference marks, note separators, equations, ruby, overstruck and enclosed characters,
// and zero-width markers.
#include <algorithm>
#include <cmath>

#include "doc/drawing/shape_look.hpp"
#include "doc/eq/eq_field.hpp"
#include "doc/model/block.hpp"
#include "doc/model/clearing_break.hpp"
#include "doc/model/form_field.hpp"
#include "layout/fields.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/para/layout.hpp"
#include "layout/para/layout_internal.hpp"

namespace quirewell::layout::para {
namespace {

namespace obj = doc::para::obj;
using doc::resolve::ResolvedChar;

// Pushes a zero-width cluster over the three UTF-8 bytes of U+FFFC. Equal g0 and g1 make an empty
// glyph range, so the text position stays covered without drawing anything.
void marker(Builder& b, std::size_t start, const RcRef& rc) {
    Cluster c;
    c.start = start;
    c.end = start + 3;
    c.kind = ClKind::Marker;
    c.style = b.style(rc, std::nullopt, false);
    c.g0 = c.g1 = static_cast<std::uint32_t>(b.glyphs.size());
    b.clusters.push_back(c);
}

// The object's index travels in the cluster kind, which ties the box back to para.objects. It has
// no glyphs, and its extent above and below the baseline comes from h and d.
void object_box(Builder& b, std::size_t start, std::size_t index, const RcRef& rc, float adv, float h, float d) {
    Cluster c;
    c.start = start;
    c.end = start + 3;
    c.kind = ClKind::object_(static_cast<std::uint32_t>(index));
    c.style = b.style(rc, std::nullopt, false);
    c.adv = adv;
    c.obj_h = h;
    c.obj_d = d;
    c.g0 = c.g1 = static_cast<std::uint32_t>(b.glyphs.size());
    b.clusters.push_back(c);
}

// Negative indents count as 0, so they do not widen the result. Indents larger than the width make
// it negative, which is why drawings raise it to 18 and separators to 1.
float available_width(const Builder& b, const ParaLayout& out) {
    return b.env.width - std::max(out.rp->indentLeft, 0.0f) - std::max(out.rp->indentRight, 0.0f);
}

void drawing(Builder& b, const ParaLayout& out, std::size_t start, std::size_t index, const RcRef& rc, float ow,
             float oh, const doc::para::Float& fl) {
    // A floating or hidden object takes no room in the line but still gets a cluster carrying its
    // index.
    if (fl.wrap != doc::para::Wrap::inline_ || fl.hidden) {
        object_box(b, start, index, rc, 0, 0, 0);
        return;
    }
    // std::clamp would let NaN through, so finiteness is tested first.
    float w = std::isfinite(ow) ? std::clamp(ow, 1.0f, 4000.0f) : 1.0f;
    float h = std::isfinite(oh) ? std::clamp(oh, 1.0f, 4000.0f) : 1.0f;
    float A = std::max(available_width(b, out), 18.0f);
    // Shrinks but does not enlarge, with one factor for both sides: 600 by 300 in a width of 450
    // gives 0.75, hence 450 by 225.
    float scale = b.env.fit_objects && A < w ? A / w : 1.0f;
    w *= scale;
    h *= scale;
    auto e = fl.effect_extent();
    // The padding is worked out from the scaled size, so this has to follow the scaling. It is
    // added on both sides, and the effect extent goes on unscaled.
    auto [px, py] = fl.spin_pad(w, h);
    object_box(b, start, index, rc, w + e[0] + e[2] + 2 * px, h + e[1] + e[3] + 2 * py, 0);
}

void overstrike(Builder& b, ParaLayout& out, std::size_t start, const RcRef& rc, const doc::eq::Overstrike& ov,
                std::string_view instr) {
    int align = ov.align == doc::eq::OverAlign::left ? 0 : ov.align == doc::eq::OverAlign::center ? 1 : 2;
    std::vector<doc::eq::EncloseShape> symbols;
    std::vector<std::string> texts;
    // An argument that is a shape symbol selects an enclosure, other non-empty arguments are text
    // to overlay.
    for (const std::string& a : ov.chars) {
        if (auto sh = doc::eq::enclose_shape_from_symbol(a))
            symbols.push_back(*sh);
        else if (!a.empty())
            texts.push_back(a);
    }
    auto enc = doc::eq::Enclosure::parse(instr);
    if (symbols.empty() || !enc) {
        b.shape_overstruck(texts, start, start + 3, rc, 0, 0, align);
        return;
    }
    // k indexes the factor tables and kinds below, so the order of EncloseShape must stay ellipse,
    // rectangle, triangle, diamond. Symbols after the first are ignored.
    const int k = static_cast<int>(symbols.front());
    const bool enlarge = enc->style == doc::eq::EncloseStyle::enlarge;
    const float s = std::min(std::max(rc->size, 1.0f), 1638.0f);
    // Measure the widest text argument.
    float w0 = 0;
    {
        // A trial shaping to learn the width. The three lists are cut back to their old lengths
        // afterwards, or the texts would appear in the line a second time.
        std::size_t c0 = b.clusters.size(), g0 = b.glyphs.size(), m0 = b.shown.size();
        for (const std::string& t : texts) b.shape_atomic(t, start, start + 3, rc);
        for (std::size_t i = c0; i < b.clusters.size(); ++i) w0 = std::max(w0, b.clusters[i].adv);
        b.clusters.resize(c0);
        b.glyphs.resize(g0);
        b.shown.resize(m0);
    }
    // Per shape: A and B size an enlarged shape from the font size and the text width, C is the
    // text size inside a fixed shape, and D is the share of the shape's width the text may fill.
    static constexpr float A[] = {1.4f, 1.3f, 1.75f, 1.7f}, B[] = {1.4f, 1.3f, 2.0f, 1.8f},
                           C[] = {0.62f, 0.68f, 0.45f, 0.5f}, D[] = {0.7f, 0.78f, 0.5f, 0.55f};
    float H, W, t;
    // The text keeps its size and the shape grows. An ellipse at size 10 around text 12 wide is 14
    // high and max(14, 16.8) = 16.8 wide.
    if (enlarge) {
        H = A[k] * s;
        W = std::max(A[k] * s, B[k] * w0);
        t = s;
    } else {
        // The shape stays fixed and the text shrinks. An ellipse at size 10 with text 20 wide has
        // H = 10.5 and t = 6.2; 12.4 exceeds 7.35, so t becomes 7.35 * 10 / 20 = 3.675. The floor
        // is a fifth of s.
        H = W = 1.05f * s;
        t = C[k] * s;
        if (w0 > 0 && w0 * C[k] > D[k] * H) t = D[k] * H * s / w0;
        t = std::max(t, 0.2f * s);
    }
    float y = k == 2 ? 0.34f * s - 0.13f * H - 0.34f * t : 0.34f * s - 0.34f * t;
    RcRef style = rc;
    if (std::fabs(t - rc->size) > 0.01f) {
        ResolvedChar r = *rc;
        r.size = t;
        style = RcRef(std::move(r));
    }
    std::size_t c = b.shape_overstruck(texts, start, start + 3, style, W + 0.1f * s, y, align);
    static constexpr doc::para::ShapeKind kinds[] = {doc::para::ShapeKind::ellipse, doc::para::ShapeKind::rectangle,
                                                     doc::para::ShapeKind::triangle, doc::para::ShapeKind::diamond};
    Enclosed e;
    e.kind = kinds[k];
    e.x = c < b.clusters.size() ? (b.clusters[c].adv - W) / 2 : W;
    e.top = H / 2 + 0.34f * s;
    e.w = W;
    e.h = H;
    // Size 10 gives a stroke of 0.6; size 5 would give 0.3 and is raised to 0.4.
    e.stroke = std::clamp(0.06f * s, 0.4f, 4.0f);
    out.extras_mut().enclosures.emplace_back(c, e);
}

// The base text stays in the stream as the cluster that carries the pair. The ruby text is shaped
// in the same builder, lifted out again and kept as a RubyLayout that refers to that cluster by
// index.
void ruby(Builder& b, ParaLayout& out, const doc::para::Paragraph& para, std::size_t start,
          const doc::props::CharProps& run, const RcRef& rc, const obj::Ruby& rb) {
    const auto& sheet = b.env.doc->styles;
    auto style = para.props->style ? std::optional<std::string_view>(*para.props->style) : std::nullopt;
    ResolvedChar rr =
        sheet.resolve_char_in(style, b.env.cell ? &b.env.cell->chr : nullptr, rb.props ? run.overlaid(*rb.props) : run);
    float size = std::isfinite(rb.size) ? std::clamp(rb.size, 1.0f, 1584.0f) : rc->size / 2;
    // Size, position and vertical alignment override whatever the run resolved to, so the height
    // of the ruby text depends on the raise alone.
    rr.size = size;
    rr.sizeCs = size;
    rr.position = 0;
    rr.vertAlign = doc::props::VertAlign::baseline;
    RcRef ruby_rc(std::move(rr));
    float r = std::isfinite(rb.raise) ? std::clamp(rb.raise, 0.0f, 1584.0f) : rc->size;
    b.shape_atomic(rb.base, start, start + 3, rc);
    if (b.clusters.empty()) return;
    const std::size_t bi = b.clusters.size() - 1;
    std::size_t c0 = b.clusters.size(), g0 = b.glyphs.size();
    b.shape_with(rb.ruby, 0, ruby_rc, false);
    // Copied out and then cut from the builder, so the ruby takes no place of its own in the line.
    // The copied clusters still hold builder glyph indices, hence rg[g - g0] below.
    std::vector<Cluster> rc_cl(b.clusters.begin() + static_cast<std::ptrdiff_t>(c0), b.clusters.end());
    std::vector<Glyph> rg(b.glyphs.begin() + static_cast<std::ptrdiff_t>(g0), b.glyphs.end());
    b.clusters.resize(c0);
    b.glyphs.resize(g0);
    float rw = 0, max_asc = 0;
    for (const Cluster& c : rc_cl) {
        rw += c.adv;
        if (c.style < b.styles.size()) max_asc = std::max(max_asc, b.styles[c.style].ascent);
    }
    const std::size_t n = rc_cl.size();
    // The reference is taken after the resize, and nothing below may append to b.clusters while it
    // is in use.
    Cluster& base = b.clusters[bi];
    // slack is the room the ruby has left over, 0 when it is the wider of the two. With a base of
    // 30 and three ruby clusters totalling 18, slack is 12: distributeLetter gives gaps of 6,
    // distributeSpace gaps of 4 with 2 at the edges, centring starts at 6.
    const float bw = base.adv, W = std::max(bw, rw), slack = W - rw;
    float gap = 0, pos = 0;
    using RA = doc::para::RubyAlign;
    switch (rb.align) {
    case RA::distributeLetter:
        // A single cluster has no gaps to share the slack, and n - 1 would be a zero divisor, so
        // it is centred.
        if (n >= 2)
            gap = slack / static_cast<float>(n - 1);
        else
            pos = slack / 2;
        break;
    case RA::distributeSpace:
        gap = n ? slack / static_cast<float>(n) : 0;
        pos = gap / 2;
        break;
    case RA::left:
        break;
    case RA::right:
    case RA::rightVertical:
        pos = slack;
        break;
    default:
        pos = slack / 2;
    }
    RubyLayout lay;
    lay.cluster = bi;
    for (const Cluster& c : rc_cl) {
        for (std::uint32_t g = c.g0; g < c.g1; ++g) {
            Glyph gl = rg[g - g0];
            gl.dx += pos;
            lay.glyphs.emplace_back(c.style, gl);
        }
        lay.ranges.emplace_back(c.start, c.end);
        pos += c.adv + gap;
    }
    // The opposite case, a base narrower than its ruby: base 18 under ruby 30 moves by 0, 6 or 12
    // for left, centred or right.
    float slack2 = W - bw;
    float move = rb.align == RA::right || rb.align == RA::rightVertical ? slack2
                 : rb.align == RA::left                                 ? 0
                                                                        : slack2 / 2;
    for (std::uint32_t g = base.g0; g < base.g1 && g < b.glyphs.size(); ++g) b.glyphs[g].dx += move;
    // The wider advance keeps the next cluster clear of the ruby, and obj_h reports the height the
    // raised text reaches.
    base.adv = W;
    base.obj_h = r + max_asc;
    lay.text = rb.ruby;
    lay.raise = r;
    out.extras_mut().rubies.push_back(std::move(lay));
}

}  // namespace

// Dispatches on the object's type, and the branches return once they have handled it. A bad index
// or an unmatched type ends in a marker, so the three bytes keep a cluster.
void object_clusters(Builder& b, ParaLayout& out, const doc::para::Paragraph& para, std::size_t index,
                     std::size_t start, const doc::props::CharProps& run, const RcRef& rc) {
    if (index >= para.objects.size()) {
        marker(b, start, rc);
        return;
    }
    const auto& o = para.objects[index];
    static const FieldCtx kNoFields;
    const FieldCtx& fields = b.env.ctx ? *b.env.ctx : kNoFields;
    if (const auto* im = o.as<obj::Image>()) return drawing(b, out, start, index, rc, im->w, im->h, im->float_);
    if (const auto* g = o.as<obj::Graphic>()) return drawing(b, out, start, index, rc, g->w, g->h, g->float_);
    if (const auto* s = o.as<obj::Shape>()) {
        // A horizontal rule spans its share of the width the lines have: the width the file
        // stores for it is commonly 0, which would leave a 1 pt stub where a line is drawn across.
        float w = s->w;
        // Shares above 100 percent are capped: 50 percent of 400 gives 200, and 150 percent gives
        // 400.
        if (s->extra.rulePct) w = std::max(available_width(b, out), 18.0f) * std::min(*s->extra.rulePct, 100.0f) / 100;
        return drawing(b, out, start, index, rc, w, s->h, s->float_);
    }
    if (const auto* g = o.as<obj::Group>()) return drawing(b, out, start, index, rc, g->w, g->h, g->float_);
    if (const auto* f = o.as<obj::Field>()) {
        // The field's own flag inverts the view setting: its code is shown when exactly one of the
        // two is set. Grey shading is added unless the run has a highlight or shading already.
        if (b.env.field_codes != f->code) {
            ResolvedChar r = *rc;
            if (!r.highlight && !r.shading) r.shading = doc::props::Rgb{217, 217, 217};
            b.shape_atomic(field_code_text(f->instr), start, start + 3, RcRef(std::move(r)));
            return;
        }
        // A legacy check box shows its box, at the size its data gives, and a drop-down the
        // entry chosen; a text box shows its result as any field does (a check box has no result
        // text, so shown as a field it would vanish from the page, checked or not). The box is a
        // control the height of its text: a face that lends it the glyph does not make its line
        // taller (foreignElementSplit.odt: its boxes' face would push it to 3 pages against the
        // writer's 2).
        if (!f->form.empty())
            if (auto data = doc::form::read(*f); data && data->kind != doc::form::FormKind::text) {
                ResolvedChar r = *rc;
                const bool box = data->kind == doc::form::FormKind::checkBox;
                if (box && data->boxSize) r.size = r.sizeCs = *data->boxSize;
                b.shape_atomic(doc::form::shown(*f, *data), start, start + 3, RcRef(std::move(r)), box);
                return;
            }
        // Tried before the ordinary field text because the drawing is built from the instruction,
        // not from the stored result.
        if (auto ov = doc::eq::parse_overstrike(f->instr)) return overstrike(b, out, start, rc, *ov, f->instr);
        std::uint32_t page = fields.page;
        // The last entry at or before the object wins, so the entries need ascending offsets. With
        // (0, page 3) and (120, page 4), a field at 130 is on page 4.
        for (const auto& [at, p] : fields.page_starts)
            if (at <= start) page = p;
        auto [shown, depends] = field_text_on(f->instr, f->result, fields, page);
        if (depends) out.has_page_fields = true;
        b.shape_atomic(shown, start, start + 3, rc);
        return;
    }
    if (const auto* nr = o.as<obj::NoteRef>()) {
        // A custom mark takes precedence over the number made from the note's id and the
        // document's format for its kind.
        std::string mark = nr->custom;
        if (mark.empty()) {
            const auto& st = b.env.doc->settings;
            mark = fields.note_mark(nr->id,
                                    nr->kind == doc::para::NoteKind::footnote ? st.footnoteFormat : st.endnoteFormat);
        }
        ResolvedChar r = *rc;
        r.vertAlign = doc::props::VertAlign::superscript;
        b.shape_atomic(mark, start, start + 3, RcRef(std::move(r)));
        out.extras_mut().notes.emplace_back(b.clusters.size() - 1, nr->id);
        return;
    }
    if (const auto* op = o.as<obj::Opaque>()) {
        // The break is a marker turned into a line break. The two flags mean clear the left and
        // clear the right side: left sets the first, right the second, other values both.
        if (auto clear = doc::para::clearing_break_of(*op)) {
            marker(b, start, rc);
            b.clusters.back().kind = ClKind::LineBreak;
            out.extras_mut().clears.push_back(
                {b.clusters.size() - 1, *clear != doc::para::BreakClear::right, *clear != doc::para::BreakClear::left});
            return;
        }
        // The two note separators are recognised by their exact XML. With 450 available the
        // continuation line is 450 wide and the plain one 144; with 100 both are 100.
        float A = available_width(b, out);
        if (op->format == "docx" && op->xml == "<w:r><w:continuationSeparator/></w:r>")
            return object_box(b, start, index, rc, std::max(A, 1.0f), 0, 0);
        if (op->format == "docx" && op->xml == "<w:r><w:separator/></w:r>")
            return object_box(b, start, index, rc, std::min(std::max(A, 1.0f), 144.0f), 0, 0);
        b.shape_atomic(op->text, start, start + 3, rc);
        return;
    }
    if (const auto* eqn = o.as<obj::Equation>()) {
        const auto& st = b.env.doc->settings;
        doc::math::MathProps props = st.math ? *st.math : doc::math::MathProps{};
        auto ml = math::layout_equation(eqn->math, eqn->linear, *rc, eqn->display, available_width(b, out), props,
                                        b.eq_counter);
        std::uint32_t si = b.style(rc, std::nullopt, false);
        const StyleRun& sr = b.styles[si];
        // The box is at least as tall and deep as the surrounding text style, so a small equation
        // does not flatten its line.
        object_box(b, start, index, rc, ml.width, std::max({ml.ascent, sr.ascent, 0.01f}),
                   std::max(ml.descent, sr.descent));
        // displays is keyed by cluster index, but maths by the object's index in the paragraph.
        if (eqn->display) out.extras_mut().displays.emplace_back(b.clusters.size() - 1, eqn->math.jc);
        out.extras_mut().maths.emplace_back(index, base::Shared<math::MathLayout>(ml));
        return;
    }
    if (const auto* rb = o.as<obj::Ruby>()) return ruby(b, out, para, start, run, rc, *rb);
    marker(b, start, rc);
}

}  // namespace quirewell::layout::para
