#include "interface/previews/border_preview.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::interface::dialogs_para {

std::vector<geom::Point> zigzag_line(geom::Point start, geom::Point direction, geom::Point normal, float length) {
    constexpr int max_segments = 400;
    constexpr float swing = 1.5f;
    const float len = std::isfinite(length) && length > 0 ? length : 0.0f;
    const int n = static_cast<int>(std::clamp(std::ceil(len * 0.25f), 1.0f, static_cast<float>(max_segments)));
    std::vector<geom::Point> points;
    points.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const float along = static_cast<float>(i) * len / static_cast<float>(n);
        const float off = i % 2 == 0 ? -swing : swing;
        points.push_back(
            {start.x + direction.x * along + normal.x * off, start.y + direction.y * along + normal.y * off});
    }
    return points;
}

}  // namespace quirewell::interface::dialogs_para
