// The entry of equation layout: the math face and base size, the choice between inline,
// display, wrapped and numbered layout, and the hint shown in an empty equation.
#include "layout/math/boxes.hpp"
#include "layout/para/face_internal.hpp"

namespace quirewell::layout::math::typeset {

// The size of the first run of a tree that sets one.
std::optional<float> first_size(const dm::Row& nodes, int depth) {
    if (depth > doc::limits::kMathDepth) return std::nullopt;
    for (const auto& n : nodes) {
        std::optional<float> found;
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                auto rows = [&](std::initializer_list<const dm::Row*> rs) {
                    for (const dm::Row* r : rs)
                        if (!found) found = first_size(*r, depth + 1);
                };
                if constexpr (std::is_same_v<T, dm::MRun>) {
                    if (x.size && std::isfinite(*x.size)) found = *x.size;
                } else if constexpr (std::is_same_v<T, dm::Frac>) {
                    rows({&x.num, &x.den});
                } else if constexpr (std::is_same_v<T, dm::Script>) {
                    rows({&x.base, &x.sub, &x.sup});
                } else if constexpr (std::is_same_v<T, dm::Rad>) {
                    rows({&x.e});
                } else if constexpr (std::is_same_v<T, dm::Nary>) {
                    rows({&x.e, &x.sub, &x.sup});
                } else if constexpr (std::is_same_v<T, dm::Delim>) {
                    for (const auto& e : x.elems) rows({&e});
                } else if constexpr (std::is_same_v<T, dm::Func>) {
                    rows({&x.name, &x.e});
                } else if constexpr (std::is_same_v<T, dm::Lim>) {
                    rows({&x.e});
                } else if constexpr (std::is_same_v<T, dm::EqArr>) {
                    for (const auto& r : x.rows) rows({&r});
                } else if constexpr (std::is_same_v<T, dm::Matrix>) {
                    for (const auto& r : x.rows)
                        for (const auto& c : r) rows({&c});
                } else {
                    rows({&x.e});
                }
            },
            n.v);
        if (found) return found;
    }
    return std::nullopt;
}

// The math face: the one equations name, or the installed face standing in for it.
std::pair<FaceRef, fonts::math::MathTablePtr> math_face() {
    if (fontsvc::measuring_face()) return {fontsvc::resolve("Cambria Math", false, false).face, nullptr};
    auto [f, table] = fonts::math::resolve_math("Cambria Math");
    if (!f) return {fontsvc::resolve("Cambria Math", false, false).face, nullptr};
    return {FaceRef{std::max(f->units_per_em, 1.0), f.get(), f->id, f->weight, f->italic}, table};
}

}  // namespace quirewell::layout::math::typeset

namespace quirewell::layout::math {

MathLayout layout_equation(const doc::math::Math& tree, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool display, float width, const doc::math::MathProps& props, std::uint32_t& counter) {
    using namespace typeset;
    Ctx c;
    std::tie(c.face, c.math) = math_face();
    c.upem = float(std::max(c.face.upem, 1.0));
    c.font = rc.font;
    // A size that is not a number would pass the limits below and put NaN into every position:
    // it counts as 12 pt.
    float size = std::isnan(rc.size) ? 12.0f : rc.size;
    if (rc.vertAlign != doc::props::VertAlign::baseline) size *= 0.65f;
    // The size set on the equation's text stands for the whole equation unless the run holding
    // it is raised or lowered: the files set it on the math runs, and taking the paragraph's
    // size instead would draw a 20-point equation's fences, rules and operators at 11 points
    // (equation.docx's 18-point equations, whose paragraphs set no size, would show their
    // summation signs at 10.5 points beside 18-point letters).
    if (rc.vertAlign == doc::props::VertAlign::baseline)
        if (auto first = first_size(tree.nodes, 0)) size = *first;
    c.size = std::clamp(size, 1.0f, 1638.0f);
    c.color = rc.color.rgb.value_or(Rgb{0, 0, 0});
    Bx b;
    const MathStyle st{display, false, false, 0};
    dm::Row nodes = tree.nodes;
    if (nodes.empty() && !linear.empty() && !tree.linear)  // no tree: the one the linear text spells
        nodes = doc::math_linear::parse(linear);
    const float W = std::isfinite(width) ? std::clamp(width, 0.0f, 100000.0f) : 0.0f;
    const auto* arr = nodes.size() == 1 ? std::get_if<dm::EqArr>(&nodes.front().v) : nullptr;
    const bool numbers = display && arr && std::any_of(arr->rows.begin(), arr->rows.end(), [](const dm::Row& r) {
                             return split_number(r).has_value();
                         });
    if (numbers) {
        b = c.numbered(*arr, W, counter);
    } else if (!nodes.empty()) {
        std::vector<Bx> list = ungrouped(c.row(nodes, st, 0, 0));
        bool wrap = false;
        float total = 0;
        if (list.size() >= 2) {
            const std::vector<float> gap = gaps_between(list, st, c.size_at(st));
            for (std::size_t i = 0; i < list.size(); ++i) total += list[i].width + gap[i];
        }
        if (display && list.size() >= 2)
            wrap = total > W + 0.01f || std::any_of(list.begin() + 1, list.end(), [](const Bx& a) { return a.brk; });
        if (!display && list.size() >= 2 && total > W + 0.01f) {
            // An inline equation wider than a whole line would run past the margin (equation.docx's
            // run on to 950 pt, past the page's edge, their ends never drawn): it is set as lines,
            // broken at its operators and, where a stretch alone is too wide, between its atoms,
            // each line starting at the left.
            dm::MathProps inline_props = props;
            inline_props.wrapIndent = 0;
            inline_props.wrapRight = false;
            b = c.wrapped(std::move(list), st, W, inline_props, true);
        } else if (wrap) {
            b = c.wrapped(std::move(list), st, W, props);
        } else {
            b = list.empty() ? Bx{} : compose(list, st, c.size_at(st));
            fill(b, {}, c.size);
        }
    } else {
        // An empty equation shows a grey hint in the run's font while it is edited.
        auto face = fontsvc::resolve(rc.font, false, false);
        const std::string_view hint = "Type an equation";
        b = Ctx::glyphs(c.face, c.math.get(), face.face, hint, c.size, 0, Rgb{128, 128, 128}, face.synth_bold,
                        face.synth_italic);
        b.items = Ctx::hint(std::move(b.items));
        b.slots = {Slot{{}, 0, 0, 0, 0, 0}};
        fill(b, {}, c.size);
    }
    // A slot no builder gave a height gets that of the text.
    for (auto& sl : b.slots)
        if (sl.a <= 0 && sl.d <= 0) sl.a = 0.75f * c.size, sl.d = 0.25f * c.size;
    MathLayout ml;
    ml.slots = std::move(b.slots);
    ml.items = std::move(b.items);
    ml.width = std::max(finite_or_zero(b.width), 0.0f);
    ml.ascent = std::max(finite_or_zero(b.ascent), 0.0f);
    ml.descent = std::max(finite_or_zero(b.descent), 0.0f);
    return ml;
}

}  // namespace quirewell::layout::math
