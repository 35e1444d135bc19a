/*
 * Computes a section's layout figures: column boxes, character pitch, and characters and lines per
 * page. Each starts from the text area left by the margins, and the grid figures limit their
 * inputs first so that no division meets zero.
 */
#include "doc/props/section_props.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::doc::section {
namespace {

float text_width(const SectionProps& s) { return std::max(s.pageW - s.marginLeft - s.marginRight - s.gutter, 18.0f); }
float text_height(const SectionProps& s) { return std::max(s.pageH - s.marginTop - s.marginBottom, 18.0f); }

float base_size_rule(float b) {
    if (!std::isfinite(b)) return 10.5f;
    return std::min(std::max(b, 1.0f), 1584.0f);
}

float char_space_pt(std::int32_t cs) {
    // The limit is 1584 * 4096, so the result lies within -1584 to 1584 pt; 2048 gives 0.5 pt.
    std::int32_t c = std::min<std::int32_t>(std::max<std::int32_t>(cs, -6488064), 6488064);
    return static_cast<float>(c) / 4096.0f;
}

// floor(v + 0.001) as u32 with saturation, and at least 1.
std::uint32_t count_of(float v) {
    // The small addition keeps a quotient that rounding left just under a whole number, such as
    // 35.9999, from losing a line or character.
    float f = std::floor(v + 0.001f);
    std::uint32_t n;
    if (!(f > 0))
        n = 0;  // also NaN
    else if (f > 4294967040.0f)
        n = 4294967295u;
    else
        n = static_cast<std::uint32_t>(f);
    return n == 0 ? 1 : n;
}

}  // namespace

std::optional<DocGridType> doc_grid_type_from_ooxml(std::string_view k) { return from_keyword<DocGridType>(k); }

std::vector<std::pair<float, float>> SectionProps::column_boxes() const {
    const float W = text_width(*this);
    std::uint32_t n = columns.count == 0 ? 1 : columns.count;
    n = std::min<std::uint32_t>(n, 45);
    std::vector<std::pair<float, float>> boxes;
    boxes.reserve(n);
    // Listed widths count only when there is one for each laid-out column; otherwise the columns
    // are equal. Two columns with 36 between them in a width of 468 are 216 wide, at 0 and 252.
    if (!columns.widths.empty() && columns.widths.size() == n) {
        float x = 0;
        for (const auto& [w, sp] : columns.widths) {
            boxes.emplace_back(x, std::max(w, 18.0f));
            x += w + sp;
        }
    } else {
        float s = std::max(columns.space, 0.0f);
        float fn = static_cast<float>(n);
        float w = std::max((W - (fn - 1) * s) / fn, 18.0f);
        for (std::uint32_t i = 0; i < n; ++i) boxes.emplace_back(static_cast<float>(i) * (w + s), w);
    }
    // Mirrors the positions but keeps the order, so the first box becomes the rightmost: 468 - 0 -
    // 216 = 252.
    if (rtl)
        for (auto& [x, w] : boxes) x = W - x - w;
    return boxes;
}

std::optional<float> SectionProps::grid_char_pitch(float base_size) const {
    if (!docGrid || docGrid->type == DocGridType::default_ || docGrid->type == DocGridType::lines) return std::nullopt;
    float b = base_size_rule(base_size);
    float c = char_space_pt(docGrid->charSpace);
    return std::min(std::max(b + c, 1.0f), 1584.0f);
}

std::uint32_t SectionProps::grid_chars_per_line(float base_size) const {
    float c = docGrid ? char_space_pt(docGrid->charSpace) : 0.0f;
    float b = base_size_rule(base_size);
    float pitch = std::min(std::max(c + b, 1.0f), 1584.0f);
    return count_of(text_width(*this) / pitch);
}

std::uint32_t SectionProps::grid_lines_per_page() const {
    float p = docGrid ? docGrid->linePitch : 18.0f;
    if (!std::isfinite(p))
        p = 18;
    else
        p = std::min(std::max(p, 1.0f), 1584.0f);
    return count_of(text_height(*this) / p);
}

}  // namespace quirewell::doc::section
