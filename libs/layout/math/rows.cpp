// Rows of atoms: arguments and placeholders, spacing between atoms, composing a row, and the
// dispatch of each node to the builder of its kind.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// Moves a box up or down so that its middle stands on the math axis.
Bx Ctx::on_axis(Bx b, const MathStyle& st) const {
    // The middle of the box lies at (ascent - descent) / 2 above its baseline, so the shift is the
    // axis height less that. With ascent 8, descent 2 and the axis at 2.5, the middle is at 3 and
    // the box moves by -0.5.
    const float axis = k(kAxis, size_at(st), 0.25f), dy = axis - (b.ascent - b.descent) / 2;
    Bx out;
    out.width = b.width;
    // The width and classes are copied before `b` is moved into the new box, so the shifted box is
    // spaced in its row just like the one it wraps.
    out.left_class = b.left_class, out.right_class = b.right_class;
    out.put(std::move(b), 0, dy);
    return out;
}

// The dotted square an empty argument shows while it is edited (it does not print).
Bx Ctx::placeholder(const MathStyle& st) const {
    const float s = size_at(st);
    Bx b;
    b.width = 0.66f * s, b.ascent = 0.7f * s, b.descent = 0.06f * s;
    const float x0 = 0.05f * s, x1 = 0.61f * s, y0 = -0.06f * s, y1 = 0.7f * s;
    const float w = std::max(0.035f * s, 0.4f);
    const Rgb grey{96, 96, 96};
    // The four sides run end to end around the square: bottom, right, top, left.
    for (auto [a, c, d, e] : {std::array{x0, y0, x1, y0}, std::array{x1, y0, x1, y1}, std::array{x1, y1, x0, y1},
                              std::array{x0, y1, x0, y0}})
        add(b, ScreenOnly(Line{a, c, d, e, w, grey, true}));
    // An empty argument has a single caret stop, number 0, at the left edge of the square.
    b.slots.push_back(Slot{path, 0, x0, 0, 0, 0});
    fill(b, path, s);
    return b;
}

// Argument `k` of the structure being laid out: its nodes as one spaced row, or the placeholder
// when it has none, with the caret slots of its row.
Bx Ctx::arg(const dm::Row& nodes, const MathStyle& st, int depth) {
    // Only the boxes go on from here; the alignment column that row() pairs with each atom is not
    // used inside an argument.
    std::vector<Bx> list = ungrouped(row(nodes, st, depth, 0));
    Bx b = compose(list, st, size_at(st));
    fill(b, path, size_at(st));
    return b;
}

// Lays out argument `k` with `path` extended by one step: the position of the structure in its
// row, which row() keeps on top of `index`, and the argument's number. Caret slots made during the
// layout take their address from `path`, so the step must be pushed before the content is built
// and popped straight after.
Bx Ctx::argument(std::size_t k, const dm::Row& nodes, const MathStyle& st, int depth) {
    path.emplace_back(index.empty() ? 0 : index.back(), k);
    Bx b = nodes.empty() ? placeholder(st) : arg(nodes, st, depth);
    path.pop_back();
    return b;
}

// The space before each atom that its class and its neighbours' call for. A binary operator
// with nothing to combine on either side acts as an ordinary atom.
std::vector<std::pair<AtomClass, AtomClass>> classes(const std::vector<Bx>& atoms) {
    // Transparent atoms, such as spaces and alignment marks, are left out, so an operator sees its
    // real neighbours across them.
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (!atoms[i].transparent) counted.push_back(i);
    std::vector<std::pair<AtomClass, AtomClass>> cls;
    for (std::size_t i : counted) cls.emplace_back(atoms[i].left_class, atoms[i].right_class);
    // The pass goes left to right and changes classes in place: `prev` is the already settled
    // right class of the atom before, while `next` is still the original left class of the one
    // after. In "a - - b" the first minus stays binary, and the second, finding Bin before it,
    // becomes ordinary.
    for (std::size_t j = 0; j < cls.size(); ++j) {
        auto& [l, r] = cls[j];
        const std::optional<AtomClass> next = j + 1 < cls.size() ? std::optional(cls[j + 1].first) : std::nullopt;
        const bool ends = !next || *next == AtomClass::Rel || *next == AtomClass::Close || *next == AtomClass::Punct;
        // The first atom has nothing on its left, so a Bin left class cannot stand whatever
        // follows.
        if (j == 0) {
            if (l == AtomClass::Bin) {
                l = AtomClass::Ord;
                if (r == AtomClass::Bin) r = AtomClass::Ord;
            } else if (r == AtomClass::Bin && ends) {
                r = AtomClass::Ord;
            }
            continue;
        }
        const AtomClass prev = cls[j - 1].second;
        // Set when the left side stays binary, so that the test of the right side below can still
        // undo it.
        bool kept = false;
        if (l == AtomClass::Bin) {
            if (prev == AtomClass::Op || prev == AtomClass::Bin || prev == AtomClass::Rel || prev == AtomClass::Open ||
                prev == AtomClass::Punct) {
                l = AtomClass::Ord;
                if (r == AtomClass::Bin) r = AtomClass::Ord;
            } else {
                kept = true;
            }
        }
        // Nothing to combine on the right: in "(a +)" the plus passes the test against "a" but is
        // followed by Close, so both its sides become Ord. A box that is Bin on its right side
        // only changes there and keeps its left class.
        if (r == AtomClass::Bin && ends) {
            r = AtomClass::Ord;
            if (kept) l = AtomClass::Ord;
        }
    }
    // The result has one entry per atom, at the same index; transparent atoms keep their own
    // classes.
    std::vector<std::pair<AtomClass, AtomClass>> all;
    for (const auto& a : atoms) all.emplace_back(a.left_class, a.right_class);
    for (std::size_t j = 0; j < counted.size(); ++j) all[counted[j]] = cls[j];
    return all;
}

// Entry i of the result is the space before atom i. The first counted atom and the transparent
// ones get 0, so when a transparent atom stands between two others, their whole gap comes just
// before the later one.
std::vector<float> gaps_between(const std::vector<Bx>& atoms, const MathStyle& st, float size) {
    std::vector<std::size_t> counted;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (!atoms[i].transparent) counted.push_back(i);
    std::vector<std::pair<AtomClass, AtomClass>> cls;
    {
        auto all = classes(atoms);
        for (std::size_t i : counted) cls.push_back(all[i]);
    }
    std::vector<float> out(atoms.size(), 0.0f);
    // The table counts in mu, eighteenths of the size.
    const float mu = size / 18;
    for (std::size_t j = 1; j < counted.size(); ++j) {
        // The row of the table is the right class of the atom before, the column the left class of
        // this one.
        const int v = kGaps[int(cls[j - 1].second)][int(cls[j].first)];
        // A negative entry is space that applies at level 0 only, a positive one applies at every
        // level. At size 9, -4 gives 2 at level 0 and nothing deeper, while 3 gives 1.5 at both.
        out[counted[j]] = st.level == 0 ? float(std::abs(v)) * mu : v > 0 ? float(v) * mu : 0.0f;
    }
    return out;
}

// Atoms side by side with the space their classes call for.
Bx compose(std::vector<Bx>& atoms, const MathStyle& st, float size) {
    // A lone atom is handed on unwrapped and so keeps its `glyph`, which the script case of node()
    // reads to tell a single glyph from a composed base.
    if (atoms.size() == 1) return std::move(atoms.front());
    const std::vector<float> gap = gaps_between(atoms, st, size);
    Bx out;
    float pen = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        pen += gap[i];
        // The width is read before the atom is moved away, since the pen needs it afterwards.
        const float w = atoms[i].width;
        out.put(std::move(atoms[i]), pen, 0);
        pen += w;
    }
    out.width = pen;
    if (!atoms.empty()) out.italic = atoms.back().italic;
    // Outward the row shows the left class of its first counted atom and the right class of its
    // last, as the atoms hold them and without the changes classes() makes for spacing.
    for (const auto& a : atoms)
        if (!a.transparent) {
            out.left_class = a.left_class;
            break;
        }
    for (auto it = atoms.rbegin(); it != atoms.rend(); ++it)
        if (!it->transparent) {
            out.right_class = it->right_class;
            break;
        }
    return out;
}

// The atoms of a row of nodes, each with its alignment column (raised at every "&"), with a
// caret slot before and after every structure; `off` is the caret stop of the first node.
std::vector<std::pair<Bx, int>> Ctx::row(const dm::Row& nodes, const MathStyle& st, int depth, std::size_t off) {
    std::vector<std::pair<Bx, int>> out;
    // Beyond the depth limit a row comes out empty, which ends the recursion through node() and
    // argument().
    if (depth > doc::limits::kMathDepth) return out;
    const Path here = path;
    int group = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const auto& n = nodes[k];
        // The member counter runs on through nested rows, so it bounds the whole layout and not
        // this row alone; past the limit the rest of the row is left out. `this->` is needed
        // because the parameter has the same name.
        if (++this->nodes > 200000) break;
        if (const auto* r = std::get_if<dm::MRun>(&n.v)) {
            std::vector<RunPart> parts = run_atoms(*r, st, off, here);
            // A manual break belongs to the whole run, so its first atom carries it; line breaking
            // looks for it there.
            if (r->brk && !parts.empty()) parts.front().box.brk = r->brk;
            for (RunPart& p : parts) {
                // The group goes up before the mark is stored, so a mark belongs to the column it
                // opens: in "a&=b" the "a" is in column 0 and the mark, "=" and "b" are in column
                // 1.
                if (p.kind == RunPart::Kind::mark) ++group;
                out.emplace_back(std::move(p.box), group);
            }
            // A run takes one caret stop per character and a structure takes one in all. For "ab",
            // a fraction and "c", the run starts at stop 0, the fraction at 2 and "c" at 3.
            off += base::utf8::count_chars(r->text);
        } else if (std::holds_alternative<dm::Nary>(n.v) || std::holds_alternative<dm::Func>(n.v)) {
            // An operator or a function name and its operand stand as two atoms of the row.
            index.push_back(k);
            std::vector<Bx> ops = op_atoms(n, st, depth + 1);
            index.pop_back();
            if (!ops.empty()) {
                // The stop before the structure goes on its first box and the stop after it on its
                // last; the place between operator and operand gets no slot of this row.
                ops.front().slots.push_back(Slot{here, off, 0, 0, 0, 0});
                ops.back().slots.push_back(Slot{here, off + 1, ops.back().width, 0, 0, 0});
                for (Bx& b : ops) out.emplace_back(std::move(b), group);
            }
            // The structure uses up its stop even when it gave no boxes, so the stops after it
            // still match the nodes.
            off += 1;
        } else {
            index.push_back(k);
            // At the depth limit an empty box stands in for the structure. It still gets both
            // caret slots below, so the caret can pass it. `index` holds the node's position only
            // during the call, for argument() to read.
            Bx b = depth >= doc::limits::kMathDepth ? Bx{} : node(n, st, depth);
            index.pop_back();
            b.slots.push_back(Slot{here, off, 0, 0, 0, 0});
            b.slots.push_back(Slot{here, off + 1, b.width, 0, 0, 0});
            out.emplace_back(std::move(b), group);
            off += 1;
        }
    }
    return out;
}

// One structure node as one box.
Bx Ctx::node(const dm::MNode& n, const MathStyle& st, int depth) {
    const float at = size_at(st);
    const int d = depth + 2;  // the depth of the node's arguments
    return std::visit(
        [&](const auto& x) -> Bx {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, dm::MRun>) {
                std::vector<Bx> list;
                for (RunPart& p : run_atoms(x, st, 0, path)) list.push_back(std::move(p.box));
                return compose(list, st, size_at(st));
            } else if constexpr (std::is_same_v<T, dm::Frac>) {
                return frac(x, st, d);
            } else if constexpr (std::is_same_v<T, dm::Script>) {
                // The argument numbers are fixed, base 0, subscript 1, superscript 2, whichever of
                // them exist, so a superscript has the same path with or without a subscript.
                Bx base = argument(0, x.base, st, d);
                std::optional<Bx> sub, sup;
                if (x.kind != dm::ScriptKind::sup) sub = argument(1, x.sub, st.sub(), d);
                if (x.kind != dm::ScriptKind::sub) sup = argument(2, x.sup, st.sup(), d);
                if (x.kind != dm::ScriptKind::pre) {
                    // Read before the call, because `base` is moved from in the same argument
                    // list.
                    const bool single = base.glyph.has_value();
                    return attach(std::move(base), std::move(sub), std::move(sup), st, single);
                }
                // Scripts before the base are attached to an empty box, and the base is set to
                // their right. The classes come from the base, so the scripts do not change its
                // spacing.
                Bx out = attach(Bx{}, std::move(sub), std::move(sup), st, false);
                const float w = out.width, bw = base.width;
                out.left_class = base.left_class, out.right_class = base.right_class;
                out.put(std::move(base), w, 0);
                out.width = w + bw;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Rad>) {
                return rad(x, st, d);
            } else if constexpr (std::is_same_v<T, dm::Nary> || std::is_same_v<T, dm::Func>) {
                std::vector<Bx> list = op_atoms(n, st, depth + 1);
                return list.empty() ? Bx{} : compose(list, st, size_at(st));
            } else if constexpr (std::is_same_v<T, dm::Delim>) {
                std::vector<Bx> elems;
                float a = 0, dd = 0;
                for (const auto& e : x.elems) {
                    elems.push_back(argument(elems.size(), e, st, d));
                    // The delimiters are built only after all elements, from the greatest ascent
                    // and descent among them, so that both fences and every separator are sized
                    // for the same content.
                    a = std::max(a, elems.back().ascent), dd = std::max(dd, elems.back().descent);
                }
                std::vector<Bx> list;
                if (x.beg) list.push_back(delimiter(*x.beg, st, x.grow, x.shp_match, a, dd));
                for (std::size_t i = 0; i < elems.size(); ++i) {
                    if (i && x.sep) list.push_back(delimiter(*x.sep, st, x.grow, x.shp_match, a, dd));
                    list.push_back(std::move(elems[i]));
                }
                if (x.end) list.push_back(delimiter(*x.end, st, x.grow, x.shp_match, a, dd));
                Bx out = hcat(list);
                // A side without a fence counts as Inner instead of Open or Close.
                out.left_class = x.beg ? AtomClass::Open : AtomClass::Inner;
                out.right_class = x.end ? AtomClass::Close : AtomClass::Inner;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Lim>) {
                Bx base = argument(0, x.e, st, d);
                // Kept from before the move and set again below, so that a relation with something
                // over it is still spaced as a relation.
                const AtomClass l = base.left_class, r = base.right_class;
                Bx lim = argument(1, x.lim, x.upper ? st.upper() : st.lower(), d);
                Bx out = x.upper ? limits(std::move(base), std::nullopt, std::move(lim), st, 0, false)
                                 : limits(std::move(base), std::move(lim), std::nullopt, st, 0, false);
                out.left_class = l, out.right_class = r;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Acc>) {
                return accent(x, st, d);
            } else if constexpr (std::is_same_v<T, dm::Bar>) {
                Bx e = argument(0, x.e, st, d);
                Bx out;
                const float ea = e.ascent, ed = e.descent, ew = e.width;
                out.put(std::move(e), 0, 0);
                if (x.top) {
                    const float t = rule(k(kOverRule, at, 0.05f)), y = ea + k(kOverGap, at, 0.15f);
                    if (ew > 0) add(out, Rect{0, y, ew, t, color});
                    out.ascent = std::max(out.ascent, y + t + k(kOverExtra, at, 0.05f));
                } else {
                    // `y` is the lower edge of the rule, hence the extra `t`. With descent 2, gap
                    // 1 and thickness 0.5 it is -3.5, and the rule reaches up to -3, one gap below
                    // the content.
                    const float t = rule(k(kUnderRule, at, 0.05f)), y = -(ed + k(kUnderGap, at, 0.15f) + t);
                    if (ew > 0) add(out, Rect{0, y, ew, t, color});
                    out.descent = std::max(out.descent, -y + k(kUnderExtra, at, 0.05f));
                }
                out.width = ew;
                return out;
            } else if constexpr (std::is_same_v<T, dm::BorderBox>) {
                Bx e = argument(0, x.e, st, d);
                const float t = rule(k(kFracRule, at, 0.05f)), pad = 0.12f * at;
                // `top` and `bottom` are the inner edges of the frame, while `w` includes both
                // side rules. Content 10 wide with pad 1 and thickness 0.5 gives 13, and starts at
                // 1.5.
                const float top = e.ascent + pad, bottom = e.descent + pad, w = 2 * pad + e.width + 2 * t;
                Bx out;
                out.put(std::move(e), t + pad, 0);
                const float y1 = top + t, y0 = -(bottom + t), h = y1 - y0;
                // The flags go top, bottom, left, right. A hidden side is not drawn but still
                // takes its room.
                if (!x.hide[0] && w > 0) add(out, Rect{0, top, w, t, color});
                if (!x.hide[1] && w > 0) add(out, Rect{0, y0, w, t, color});
                if (!x.hide[2] && h > 0) add(out, Rect{0, y0, t, h, color});
                if (!x.hide[3] && h > 0) add(out, Rect{w - t, y0, t, h, color});
                auto line = [&](float x0, float ya, float x1, float yb) {
                    add(out, Line{x0, ya, x1, yb, t, color, false});
                };
                // The strikes in order: horizontal through the middle, vertical, rising diagonal,
                // falling diagonal.
                if (x.strike[0]) line(0, (top - bottom) / 2, w, (top - bottom) / 2);
                if (x.strike[1]) line(w / 2, y0, w / 2, y1);
                if (x.strike[2]) line(0, y0, w, y1);
                if (x.strike[3]) line(0, y1, w, y0);
                out.ascent = std::max(out.ascent, y1);
                out.descent = std::max(out.descent, -y0);
                out.width = w;
                return out;
            } else if constexpr (std::is_same_v<T, dm::GroupChr>) {
                Bx e = argument(0, x.e, st, d);
                std::optional<Bx> chr = stretch_h(gid_of(x.chr), e.width, at, x.chr);
                // When no stretched form comes back, the character is set as plain text at its
                // natural width and centred below like a stretched one.
                if (!chr) {
                    std::string s;
                    base::utf8::append(s, x.chr);
                    chr = text(s, at, 0, color);
                }
                const float w = std::max(e.width, chr->width), ew = e.width, cw = chr->width;
                // This is the baseline of the character, so its own descent or ascent is added to
                // leave the gap between the two boxes. Above content of ascent 7, with gap 1 and
                // descent 2, it is 10, and the character's lower edge is at 8.
                const float y = x.top ? k(kStretchGapAbove, at, 0.1f) + e.ascent + chr->descent
                                      : -(k(kStretchGapBelow, at, 0.1f) + e.descent + chr->ascent);
                Bx out;
                out.put(std::move(e), (w - ew) / 2, 0);
                out.put(std::move(*chr), (w - cw) / 2, y);
                out.width = w;
                return out;
            } else if constexpr (std::is_same_v<T, dm::EqArr>) {
                return eq_rows(x.rows, st, d).first;
            } else if constexpr (std::is_same_v<T, dm::Matrix>) {
                // Cells in columns as wide as their widest cell, the rows stacked on the axis.
                std::vector<std::vector<Bx>> cells;
                std::size_t index = 0;  // the argument index of a row's first cell
                for (std::size_t i = 0; i < x.rows.size() && i < 1000; ++i) {
                    cells.emplace_back();
                    for (std::size_t j = 0; j < x.rows[i].size() && j < 64; ++j)
                        cells.back().push_back(argument(index + j, x.rows[i][j], st, d));
                    // Counts the cells past the limit of 64 too, so the argument numbers follow
                    // the document and not what is drawn. After a row of 3 cells the next row
                    // starts at 3.
                    index += x.rows[i].size();
                }
                std::vector<float> cols;
                for (const auto& r : cells)
                    for (std::size_t j = 0; j < r.size(); ++j) {
                        // Rows may differ in length; the list of columns grows to the longest.
                        if (cols.size() <= j) cols.push_back(0);
                        cols[j] = std::max(cols[j], r[j].width);
                    }
                const float gap = 0.8f * at;
                std::vector<std::pair<Bx, float>> rows;
                for (auto& r : cells) {
                    Bx line;
                    float x0 = 0;
                    for (std::size_t j = 0; j < r.size(); ++j) {
                        const auto jc = j < x.col_jc.size() ? x.col_jc[j] : dm::ColJc::center;
                        // A cell 4 wide in a column of 10 is shifted by 0, 6 or 3 for left, right
                        // or centre. Columns without a setting are centred.
                        const float o = jc == dm::ColJc::left    ? 0.0f
                                        : jc == dm::ColJc::right ? cols[j] - r[j].width
                                                                 : (cols[j] - r[j].width) / 2;
                        line.put(std::move(r[j]), x0 + o, 0);
                        x0 += cols[j] + gap;
                    }
                    // Takes off the gap after the last cell; for a row without cells that would be
                    // negative, hence the floor at 0.
                    line.width = std::max(0.0f, x0 - gap);
                    rows.emplace_back(std::move(line), 0.0f);
                }
                Bx out = stack_rows(std::move(rows), st, 0.25f * at, 1.2f * at).first;
                float total = 0;
                for (float c : cols) total += c;
                // The width comes from the columns, not the rows: columns of 10 and 6 with a gap
                // of 8 give 24. The check for no columns also keeps size() - 1 from wrapping
                // around.
                out.width = cols.empty() ? 0.0f : total + float(cols.size() - 1) * gap;
                return out;
            } else if constexpr (std::is_same_v<T, dm::Phant>) {
                Bx e = argument(0, x.e, st, d);
                // Only the drawing goes; the size stays unless one of the flags below zeroes it,
                // and the caret slots are left in place.
                if (!x.show) e.items.clear();
                if (x.zero_wid) e.width = 0;
                if (x.zero_asc) e.ascent = 0;
                if (x.zero_desc) e.descent = 0;
                // Without `glyph` a script on the phantom treats it as a composed base, and line
                // breaking does not take it for an operator.
                e.glyph.reset();
                return e;
            } else {  // a grouping box: its content as it stands
                return argument(0, x.e, st, d);
            }
        },
        n.v);
}

}  // namespace quirewell::layout::math::typeset
