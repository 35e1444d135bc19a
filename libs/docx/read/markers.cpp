// Phonetic guides and enclosed-character fields.
#include <algorithm>
#include <cmath>

#include "docx/common/units.hpp"
#include "docx/read/reader.hpp"

namespace quirewell::docx::read {

namespace {

struct Gathered {
    std::string text;
    std::optional<CharProps> props;
};

// The text and the first run's properties of a guide or base element.
Gathered gather(const props::PropCtx& pc, const El* el) {
    Gathered g;
    if (!el) return g;
    bool first = true;
    for (const El* r : el->children("w:r")) {
        if (first) {
            const El* rpr = r->child("w:rPr");
            g.props = rpr ? pc.rpr(*rpr) : CharProps{};
            first = false;
        }
        for (const El* t : r->els()) {
            if (t->name != "w:t" && t->name != "w:delText") continue;
            if (g.text.size() >= 4096) break;
            std::string s = story::clean_text(t->text());
            std::replace(s.begin(), s.end(), '\t', ' ');
            g.text += s;
        }
    }
    g.text = story::cut_chars(g.text, 4096);
    return g;
}

std::optional<float> half_points(const El* pr, std::string_view name) {
    if (!pr) return std::nullopt;
    const El* c = pr->child(name);
    if (!c) return std::nullopt;
    auto v = units::measure(c->attr("w:val").value_or(""), units::half_points);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

}  // namespace

void Reader::read_ruby(StoryCtx& ctx, PB& pb, const El& ruby, const CharProps& run_props) {
    Gathered guide = gather(pc, ruby.child("w:rt"));
    Gathered base = gather(pc, ruby.child("w:rubyBase"));
    CharProps base_props = base.props.value_or(CharProps{});
    base_props.link = run_props.link;
    base_props.ins = run_props.ins;
    base_props.del = run_props.del;
    if (base.text.empty()) return;
    if (guide.text.empty()) return emit_text(ctx, pb, base.text, base_props);
    const El* pr = ruby.child("w:rubyPr");
    float base_size = 0;
    if (auto v = half_points(pr, "w:hpsBaseText"); v && *v > 0)
        base_size = *v;
    else if (base_props.size)
        base_size = *base_props.size;
    base_size = std::min(base_size, 1584.0f);
    CharProps guide_props = guide.props.value_or(CharProps{});
    float size;
    if (auto v = half_points(pr, "w:hps"); v && *v > 0)
        size = *v;
    else if (guide_props.size)
        size = *guide_props.size;
    else if (base_size > 0)
        size = base_size / 2;
    else
        size = 5;
    size = std::clamp(size, 1.0f, 1584.0f);
    float raise;
    if (auto v = half_points(pr, "w:hpsRaise"); v && *v >= 0)
        raise = *v;
    else
        raise = 0.2f * size + 0.8f * std::max(base_size, size);
    raise = std::min(raise, 1584.0f);
    guide_props.size.reset();
    guide_props.size_cs.reset();
    CharProps diff = guide_props.minus(base_props);
    doc::para::obj::Ruby r;
    r.base = base.text;
    r.ruby = guide.text;
    r.size = size;
    r.raise = raise;
    r.base_size = base_size;
    if (pr) {
        if (const El* a = pr->child("w:rubyAlign"))
            r.align =
                doc::para::ruby_align_from_ooxml(a->attr("w:val").value_or("")).value_or(doc::para::RubyAlign::center);
        if (const El* l = pr->child("w:lid")) r.lang = story::cut_chars(l->attr("w:val").value_or(""), 32);
    }
    if (!diff.is_empty()) r.props = std::move(diff);
    emit_obj(ctx, pb, std::move(r), base_props);
}

}  // namespace quirewell::docx::read
