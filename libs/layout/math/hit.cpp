// Hit testing: the caret stop nearest a point and the slot of a caret position.
#include "layout/math/boxes.hpp"

namespace quirewell::layout::math {

const Slot* MathLayout::hit(float x, float y) const {
    if (slots.empty()) return nullptr;
    const Slot* best = &slots.front();
    if (slots.size() > 1) {
        float best_score = 0;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Slot& s = slots[i];
            const float top = s.y + s.a, bottom = s.y - s.d;
            const float dv = y > top ? y - top : y < bottom ? bottom - y : 0.0f;
            const float tolerance = dv == 0 ? 0.05f * std::max(s.a + s.d, 0.1f) : 0.0f;
            const float score = 3 * dv + std::abs(s.x - x) + tolerance;
            // A score that is not a number loses to every number, infinity included.
            const bool better = i == 0 || (std::isnan(best_score) ? !std::isnan(score) : score < best_score);
            if (better) best = &s, best_score = score;
        }
    }
    return best;
}

const Slot* MathLayout::slot(const std::vector<std::pair<std::size_t, std::size_t>>& path, std::size_t off) const {
    const Slot* near = nullptr;
    std::size_t distance = 0;
    for (const Slot& s : slots) {
        if (s.path != path) continue;
        if (s.off == off) return &s;
        const std::size_t dd = s.off > off ? s.off - off : off - s.off;
        if (!near || dd < distance) near = &s, distance = dd;
    }
    return near;
}

}  // namespace quirewell::layout::math
