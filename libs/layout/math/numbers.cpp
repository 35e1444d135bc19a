// Equation numbers: rows split at their number mark and the numbers set flush right.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// A display equation of one equation array whose rows carry number marks: the array centred in
// the line, each row's number flush right on the row's baseline (the document's running number
// in parentheses for a mark with nothing after it).
Bx Ctx::numbered(const dm::EqArr& arr, float W, std::uint32_t& counter) {
    const float s = size;
    const MathStyle ds{true, false, false, 0};
    std::vector<dm::Row> bodies;
    std::vector<std::optional<std::pair<dm::Row, std::size_t>>> numbers;
    // The cap of 1000 rows is the one eq_rows applies, and both lists grow by one entry a row, so
    // index i means the same row in bodies, numbers and baselines.
    for (std::size_t i = 0; i < arr.rows.size() && i < 1000; ++i) {
        if (auto sp = split_number(arr.rows[i])) {
            bodies.push_back(std::move(sp->body));
            numbers.emplace_back(std::pair(std::move(sp->number), sp->mark));
        } else {
            bodies.push_back(arr.rows[i]);
            numbers.emplace_back();
        }
    }
    // eq_rows takes the first half of each row's path from the back of `index`; 0 is the array's
    // place as the equation's only node, matching the (0, i) pushed for the numbers below.
    index.push_back(0);
    auto [e, baselines] = eq_rows(bodies, ds, 1);
    std::vector<std::optional<Bx>> boxes(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (!numbers[i]) continue;
        path.emplace_back(0, i);
        // Each marked row advances the counter, even one that spells its own number: from 0, rows
        // ending in "#", "#7" and "#" show (1), 7 and (3). At its largest value the counter stays
        // put rather than wrapping to 0.
        if (counter < 0xFFFFFFFFu) ++counter;
        const std::size_t mark = numbers[i]->second;
        Bx b;
        if (!numbers[i]->first.empty()) {
            std::vector<Bx> list = ungrouped(row(numbers[i]->first, ds, 2, mark + 1));
            b = list.empty() ? Bx{} : compose(list, ds, s);
        } else {
            dm::MRun r{"(" + std::to_string(counter) + ")"};
            r.sty = dm::MSty::plain;
            std::vector<Bx> list;
            for (RunPart& p : run_atoms(r, MathStyle{true, false, true, 0}, 0, path)) list.push_back(std::move(p.box));
            b = list.empty() ? Bx{} : compose(list, ds, s);
            b.slots.clear();  // no caret stops inside the automatic number
        }
        // The stop just after the mark. Beside an automatic number it is the only one left, so the
        // caret can still get behind the mark.
        b.slots.push_back(Slot{path, mark + 1, 0, 0, 0, 0});
        fill(b, path, s);
        path.pop_back();
        boxes[i] = std::move(b);
    }
    index.pop_back();
    float widest = 0;
    for (const auto& b : boxes)
        if (b) widest = std::max(widest, b->width);
    const float ew = e.width;
    float x0 = std::max((W - ew) * 0.5f, 0.0f);
    // The array gives up its centring when the number, with a gap of one text size, would not fit.
    // With W 400, s 12 and widest 30, an array 200 wide stays at 100, while one 340 wide moves
    // from 30 to 18.
    if (ew + x0 + s + widest > W) x0 = std::max(W - widest - s - ew, 0.0f);
    const float total = ew + x0 + s + widest;
    const float width = std::isnan(total) ? W : std::max(W, total);
    Bx out;
    out.put(std::move(e), x0, 0);
    for (std::size_t i = 0; i < boxes.size() && i < baselines.size(); ++i)
        if (boxes[i]) {
            // The width is read first because the box is moved from in the next call.
            const float bw = boxes[i]->width;
            out.put(std::move(*boxes[i]), width - bw, baselines[i]);
        }
    out.width = width;
    return out;
}

}  // namespace quirewell::layout::math::typeset

namespace quirewell::layout::math {

std::optional<NumberSplit> split_number(const doc::math::Row& nodes) {
    namespace dm = doc::math;
    // Caret stops passed so far: one for a structure, one a character for a run.
    std::size_t off = 0;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const auto* r = std::get_if<dm::MRun>(&nodes[k].v);
        if (!r) {
            ++off;
            continue;
        }
        const std::size_t at = r->lit ? std::string::npos : r->text.find('#');
        if (at == std::string::npos) {
            off += base::utf8::count_chars(r->text);
            continue;
        }
        auto part = [&](std::string text) {
            dm::MRun p = *r;
            p.text = std::move(text);
            p.lit = false;
            return dm::MNode{std::move(p)};
        };
        NumberSplit out;
        out.body.assign(nodes.begin(), nodes.begin() + std::ptrdiff_t(k));
        // Empty pieces are left out, so a mark that ends the row leaves `number` empty, which
        // `numbered` reads as a request for the running number.
        if (at > 0) out.body.push_back(part(r->text.substr(0, at)));
        if (at + 1 < r->text.size()) out.number.push_back(part(r->text.substr(at + 1)));
        out.number.insert(out.number.end(), nodes.begin() + std::ptrdiff_t(k) + 1, nodes.end());
        // Counted in characters, not bytes, to agree with the caret offsets: a fraction followed
        // by the run "ab#7" gives 1 + 2 = 3.
        out.mark = off + base::utf8::count_chars(std::string_view(r->text).substr(0, at));
        return out;
    }
    return std::nullopt;
}

}  // namespace quirewell::layout::math
