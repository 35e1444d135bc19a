/*
 * Decides which window size and place to remember and whether a restored window must be shrunk to
 * its monitor. `track` turns a viewport report into a new record or gives back the previous one,
 * and `fit_on_monitor` compares a saved record with the window as it now stands. Neither keeps
 * state: the caller holds the record and carries out the fit.
 */
#include "interface/chrome/window_geometry.hpp"
#include "interface/chrome/window_geometry_internal.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::interface::window_geometry {

namespace {

constexpr float kMinW = 760, kMinH = 480, kMax = 16384, kMaxPos = 32768, kMargin = 48;

bool finite_rect(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

}  // namespace

}  // namespace quirewell::interface::window_geometry

namespace quirewell::interface {

using window_geometry::finite_rect, window_geometry::kMinW, window_geometry::kMinH, window_geometry::kMax,
    window_geometry::kMaxPos, window_geometry::kMargin;
using window_geometry::Fit;
using window_geometry::Rect;
using window_geometry::ViewportReport;

std::optional<WindowGeometry> WindowGeometry::track(const std::optional<WindowGeometry>& previous,
                                                    const ViewportReport& report, std::array<float, 2> fallback_size) {
    // A minimised or full-screen window has no size worth restoring, so the earlier record stands.
    // An unreported state counts as off.
    if (report.minimized.value_or(false) || report.fullscreen.value_or(false)) return previous;
    float w = report.content ? report.content->w : fallback_size[0];
    float h = report.content ? report.content->h : fallback_size[1];
    // Checked before clamping: a width of 0 would otherwise be stored as 760, as if it had been
    // measured.
    if (!(std::isfinite(w) && w > 0 && std::isfinite(h) && h > 0)) return previous;
    WindowGeometry g;
    g.width = std::clamp(w, kMinW, kMax);
    g.height = std::clamp(h, kMinH, kMax);
    // The position is judged apart from the size, which is kept either way. Negative coordinates
    // are accepted down to -32768.
    if (report.content && std::isfinite(report.content->x) && std::isfinite(report.content->y) &&
        std::fabs(report.content->x) <= kMaxPos && std::fabs(report.content->y) <= kMaxPos)
        g.position = std::array<float, 2>{report.content->x, report.content->y};
    if (report.monitor) {
        auto [mw, mh] = *report.monitor;
        if (std::isfinite(mw) && std::isfinite(mh) && mw > 0 && mh > 0 && mw <= kMax && mh <= kMax)
            g.monitor = report.monitor;
    }
    g.maximized = false;
    return g;
}

std::optional<Fit> WindowGeometry::fit_on_monitor(const WindowGeometry& saved, const ViewportReport& report) {
    if (saved.maximized || report.minimized.value_or(false) || report.maximized.value_or(false) ||
        report.fullscreen.value_or(false))
        return std::nullopt;
    if (!report.monitor) return std::nullopt;
    const auto [mw, mh] = *report.monitor;
    if (!(std::isfinite(mw) && mw > 0 && std::isfinite(mh) && mh > 0)) return std::nullopt;
    if (!report.content || !finite_rect(*report.content)) return std::nullopt;
    const Rect content = *report.content;
    const Rect outer = report.outer && finite_rect(*report.outer) ? *report.outer : content;
    // The margin counts on both sides: a 1920 by 1080 monitor leaves 1824 by 984 for the window
    // with its frame.
    const float avail_w = mw - 2 * kMargin, avail_h = mh - 2 * kMargin;
    bool fit = outer.w > avail_w || outer.h > avail_h;
    // Crossing the right or bottom margin matters only without a saved position; a saved one is
    // left alone unless the window is too large.
    if (!saved.position) fit = fit || outer.x + outer.w > mw - kMargin || outer.y + outer.h > mh - kMargin;
    if (!fit) return std::nullopt;
    // The content gives way, not the frame. Outer 1936 and content 1920 on a 1920 monitor make a
    // frame of 16, content of 1824 - 16 = 1808 and a position of (1920 - 1824) / 2 = 48. The
    // minimum wins over the margin, and a window longer than the monitor starts at 0.
    auto axis = [](float outer_len, float content_len, float avail, float monitor, float minimum, float& pos,
                   float& size) {
        float frame = std::max(0.0f, outer_len - content_len);
        float c = std::isfinite(content_len) ? std::min(avail - frame, content_len) : avail - frame;
        c = std::max(c, minimum);
        pos = std::max(0.0f, (monitor - (frame + c)) * 0.5f);
        size = c;
    };
    // Both axes are set even when just one was too long, so the window ends up centred in both;
    // the size is the content's, without the frame.
    Fit f{};
    axis(outer.w, content.w, avail_w, mw, kMinW, f.position[0], f.size[0]);
    axis(outer.h, content.h, avail_h, mh, kMinH, f.position[1], f.size[1]);
    return f;
}

}  // namespace quirewell::interface

namespace quirewell::interface::window_geometry {

// An unreported state counts as not maximised, so the double click then maximises.
bool maximized_after_double_click(std::optional<bool> reported) { return !reported.value_or(false); }

}  // namespace quirewell::interface::window_geometry
