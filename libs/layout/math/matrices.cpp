// Stacked rows: equation arrays and matrices.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math::typeset {

// Rows one under the other, their baselines spaced by `gap` between one row's descent and the
// next one's ascent (at least `min_pitch` apart), the whole centred on the math axis.
std::pair<Bx, std::vector<float>> Ctx::stack_rows(std::vector<std::pair<Bx, float>> rows, const MathStyle& st,
                                                  float gap, float min_pitch) const {
    std::vector<float> ys;
    float y = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) {
            const float p = rows[i - 1].first.descent + gap + rows[i].first.ascent;
            y -= std::isnan(min_pitch) ? p : std::max(p, min_pitch);
        }
        ys.push_back(y);
    }
    const float axis = k(kAxis, size_at(st), 0.25f);
    const float shift =
        rows.empty() ? axis : (rows.back().first.descent - ys.back() - rows.front().first.ascent) * 0.5f + axis;
    Bx out;
    std::vector<float> baselines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float w = rows[i].first.width, x = rows[i].second;
        out.put(std::move(rows[i].first), x, ys[i] + shift);
        out.width = std::max(out.width, x + w);
        baselines.push_back(ys[i] + shift);
    }
    return {std::move(out), std::move(baselines)};
}

// The rows of an equation array, aligned on their "&" marks: the columns between marks are
// right- and left-aligned in turn (one column alone is centred).
std::pair<Bx, std::vector<float>> Ctx::eq_rows(const std::vector<dm::Row>& rows, const MathStyle& st, int depth) {
    const float s = size_at(st);
    std::vector<std::vector<Bx>> cells;
    std::vector<Path> paths;
    for (std::size_t i = 0; i < rows.size() && i < 1000; ++i) {
        path.emplace_back(index.empty() ? 0 : index.back(), i);
        paths.push_back(path);
        std::vector<std::pair<Bx, int>> grouped;
        if (rows[i].empty())
            grouped.emplace_back(placeholder(st), 0);
        else
            grouped = row(rows[i], st, depth, 0);
        path.pop_back();
        int cols = 1;
        std::vector<int> groups;
        for (const auto& [a, g] : grouped) cols = std::max(cols, std::min(g + 1, 64)), groups.push_back(g);
        std::vector<Bx> list = ungrouped(std::move(grouped));
        const std::vector<float> gap = gaps_between(list, st, s);
        std::vector<std::vector<Bx>> parts(static_cast<std::size_t>(cols));
        for (std::size_t j = 0; j < list.size(); ++j) {
            Bx a = std::move(list[j]);
            const int g = groups[j];
            if (gap[j] > 0) {
                Bx padded;
                padded.left_class = a.left_class, padded.right_class = a.right_class;
                const float w = a.width;
                padded.put(std::move(a), gap[j], 0);
                padded.width = w + gap[j];
                a = std::move(padded);
            }
            parts[std::size_t(std::min(g, cols - 1))].push_back(std::move(a));
        }
        cells.emplace_back();
        for (auto& p : parts) cells.back().push_back(hcat(p));
    }
    std::size_t n = 0;
    for (const auto& r : cells) n = std::max(n, r.size());
    std::vector<float> colw(n, 0.0f);
    for (const auto& r : cells)
        for (std::size_t j = 0; j < r.size(); ++j) colw[j] = std::max(colw[j], r[j].width);
    float total = 0;
    for (float w : colw) total += w;
    std::vector<std::pair<Bx, float>> stacked;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto& r = cells[i];
        Bx line;
        float pen = 0;
        for (std::size_t j = 0; j < r.size(); ++j) {
            const float shift = n > 1 && j % 2 == 0 ? colw[j] - r[j].width : 0.0f;
            const float w = r[j].width;
            line.put(std::move(r[j]), pen + shift, 0);
            pen += colw[j];
            // One column: as wide as its text. Taking the column width here would make every row
            // as wide as the widest and so never centre a shorter one below.
            line.width = std::max(line.width, n == 1 ? w : pen);
        }
        const float x = n == 1 ? std::max((total - line.width) * 0.5f, 0.0f) : 0.0f;
        fill(line, paths[i], s);
        stacked.emplace_back(std::move(line), x);
    }
    auto out = stack_rows(std::move(stacked), st, 0.1f * s, 1.1f * s);
    out.first.width = std::max(out.first.width, total);
    return out;
}

}  // namespace quirewell::layout::math::typeset
