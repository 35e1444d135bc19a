// Long equations broken into lines at their operators.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// A display equation too wide for its line (or with manual breaks) as lines broken before or
// after its binary operators and relations, as the document's math settings say: the operator
// at the end of the broken line, at the start of the next or on both; continuation lines
// indented, right-aligned or aligned on the first line's operators at a manual break. With
// `split_wide`, a stretch between operators that is wider than the line on its own is broken
// between its atoms too, where the line is full.
Bx Ctx::wrapped(std::vector<Bx> atoms, const MathStyle& st, float W, const dm::MathProps& props,
                bool split_wide) const {
    const std::size_t n = atoms.size();
    const float s = size;
    const std::vector<float> gap = gaps_between(atoms, st, size_at(st));
    const auto cls = classes(atoms);
    auto candidate = [&](std::size_t i) {
        const auto [l, r] = cls[i];
        return atoms[i].glyph && !atoms[i].transparent &&
               ((l == AtomClass::Bin && r == AtomClass::Bin) || (l == AtomClass::Rel && r == AtomClass::Rel));
    };
    struct Entry {
        std::optional<std::uint8_t> manual;
        std::optional<std::size_t> repeated;
    };
    std::map<std::size_t, Entry> breaks;  // by the atom a break comes before
    for (std::size_t i = 1; i < n; ++i) {
        const bool c = candidate(i);
        // A manual break comes before its atom, also on an operator when operators break after
        // themselves: placed after the operator, the line would break where the author did not
        // break it. The operator keeps its own break point after it.
        if (atoms[i].brk) breaks[i].manual = *atoms[i].brk;
        if (!c) continue;
        const std::size_t p = props.brkBin == dm::BrkBin::before ? i : i + 1;
        if (p >= n) continue;
        auto& e = breaks[p];
        if (props.brkBin == dm::BrkBin::repeat) e.repeated = i;
    }
    // The operator a line ends with and the one the next starts with, for repeated operators.
    struct Repeat {
        std::optional<Bx> end;
        Bx start;
    };
    std::map<std::size_t, Repeat> repeats;
    for (const auto& [p, e] : breaks) {
        if (!e.repeated) continue;
        const std::size_t i = *e.repeated;
        const Glyphs* g = nullptr;
        for (const auto& it : atoms[i].items)
            if (const auto* x = std::get_if<Glyphs>(&it); x && !x->text.empty()) {
                g = x;
                break;
            }
        if (!g) continue;
        const char32_t c = base::utf8::decode(g->text, 0).cp;
        char32_t end = c, start = c;
        if (c == 0x2212 || c == U'-') {
            end = props.brkBinSub == dm::BrkBinSub::plusMinus ? U'+' : 0x2212;
            start = props.brkBinSub == dm::BrkBinSub::minusPlus ? U'+' : 0x2212;
        }
        const MathStyle ds{true, false, false, 0};
        auto first = op_glyph(atoms[i], start, ds);
        if (!first) continue;
        repeats[i] = Repeat{end == c ? std::nullopt : op_glyph(atoms[i], end, ds), std::move(*first)};
    }
    float indent = std::isfinite(props.wrapIndent) ? std::clamp(props.wrapIndent, 0.0f, 1584.0f) : 0.0f;
    indent = std::min(indent, 0.5f * W);
    if (split_wide) {
        // Breaks where a stretch fills the line: the first line has the whole width, every
        // other line the width less the indent.
        std::vector<std::size_t> at;
        float pen = 0;
        bool first_line = true;
        for (std::size_t i = 0; i < n; ++i) {
            const bool starts = i == 0 || breaks.count(i);
            if (starts) {
                if (i) first_line = false;
                pen = atoms[i].width;
                continue;
            }
            const float room = first_line ? W : W - (props.wrapRight ? 0.0f : indent);
            if (pen + gap[i] + atoms[i].width > room + 0.01f) {
                at.push_back(i);
                first_line = false;
                pen = atoms[i].width;
            } else {
                pen += gap[i] + atoms[i].width;
            }
        }
        for (std::size_t i : at) breaks.try_emplace(i);
    }

    std::vector<std::size_t> bounds{0};
    for (const auto& [p, e] : breaks) bounds.push_back(p);
    bounds.push_back(n);
    const std::size_t segs = bounds.size() - 1;
    auto entry = [&](std::size_t at) -> const Entry* {
        auto it = breaks.find(at);
        return it == breaks.end() ? nullptr : &it->second;
    };
    auto start_width = [&](const Entry* e) -> float {
        if (!e || !e->repeated) return 0;
        auto it = repeats.find(*e->repeated);
        return it == repeats.end() ? 0.0f : it->second.start.width;
    };
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // first segment, end segment
    std::vector<float> line_w;
    bool wrapped_auto = false;
    for (std::size_t j = 0; j < segs; ++j) {
        const std::size_t f = bounds[j], l = bounds[j + 1];
        float w = 0;
        for (std::size_t a = f; a < l; ++a) w += atoms[a].width + (a == f ? 0.0f : gap[a]);
        const float b = gap[f];
        const Entry* e = j ? entry(f) : nullptr;
        const float rep = e && e->repeated && repeats.count(*e->repeated) ? start_width(e) + b : 0.0f;
        if (lines.empty() || !e || e->manual) {
            lines.emplace_back(j, j + 1), line_w.push_back(w + rep);
            continue;
        }
        const float r = lines.size() >= 2 && !props.wrapRight ? indent : 0.0f;
        if (line_w.back() + b + w <= W - r + 0.01f) {
            lines.back().second = j + 1, line_w.back() += b + w;
        } else {
            lines.emplace_back(j, j + 1), line_w.push_back(w + rep);
            wrapped_auto = true;
        }
    }
    std::vector<Bx> boxes;
    std::vector<std::optional<std::uint8_t>> manual;
    std::vector<float> align;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::size_t a = bounds[lines[k].first], z = bounds[lines[k].second];
        const Entry* e = k ? entry(a) : nullptr;
        Bx line;
        float pen = 0;
        bool repeat_start = false;
        if (e && e->repeated)
            if (auto it = repeats.find(*e->repeated); it != repeats.end()) {
                Bx copy = it->second.start;
                pen = copy.width;
                line.put(std::move(copy), 0, 0);
                repeat_start = true;
            }
        // The operator repeated at the next line's start may end this one in another form.
        std::optional<std::size_t> replaced;
        const Bx* end_box = nullptr;
        if (k + 1 < lines.size())
            if (const Entry* ne = entry(bounds[lines[k + 1].first]); ne && ne->repeated)
                if (auto it = repeats.find(*ne->repeated); it != repeats.end() && it->second.end)
                    replaced = *ne->repeated, end_box = &*it->second.end;
        for (std::size_t i = a; i < z; ++i) {
            if (!(i == a && !repeat_start)) pen += gap[i];
            if (k == 0 && candidate(i)) align.push_back(pen);
            Bx atom = std::move(atoms[i]);
            if (replaced == i && end_box) {
                Bx swap = *end_box;
                const float f = atom.width > 0 ? swap.width / atom.width : 1.0f;
                for (auto& sl : atom.slots) sl.x *= f;
                swap.slots = std::move(atom.slots);
                atom = std::move(swap);
            }
            const float w = atom.width;
            line.put(std::move(atom), pen, 0);
            pen += w;
        }
        line.width = pen;
        fill(line, {}, s);
        boxes.push_back(std::move(line));
        manual.push_back(e ? e->manual : std::nullopt);
    }
    float maxw = 0;
    for (const auto& b : boxes) maxw = std::max(maxw, b.width);
    if (wrapped_auto) maxw = std::max(W, maxw);
    Bx out;
    float y = 0, right = maxw;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
        float x = 0;
        if (k) {
            if (manual[k] && *manual[k] >= 1 && align.size() >= *manual[k])
                x = align[*manual[k] - 1];
            else
                x = props.wrapRight ? std::max(maxw - boxes[k].width, 0.0f) : indent;
            y -= std::max(boxes[k - 1].descent + 0.2f * s + boxes[k].ascent, 1.25f * s);
        }
        right = std::max(right, x + boxes[k].width);
        out.put(std::move(boxes[k]), x, y);
    }
    out.width = std::max(right, 0.0f);
    return out;
}

}  // namespace quirewell::layout::math::typeset
