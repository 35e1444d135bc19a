#include "interface/widgets/scroll.hpp"

#include <algorithm>
#include <cmath>

namespace quirewell::interface::scroll {

namespace detail {

// Whether the keys held match a pattern. The platform's command key is our primary modifier
// ("Mod", the Control key); the separate Control modifier matches a pattern that names either.
bool matches(const Mods& held, const Mods& pattern) {
    return (held.alt && pattern.alt) || (held.shift && pattern.shift) ||
           (held.ctrl && (pattern.ctrl || pattern.command)) || (held.command && pattern.command);
}

}  // namespace detail

using detail::matches;

std::pair<float, float> unsmoothed_scroll(const std::vector<WheelEvent>& events, float line_points, float page_points,
                                          const Options& options) {
    float x = 0, y = 0;
    for (const WheelEvent& e : events) {
        if (e.phase != Phase::moving || matches(e.mods, options.zoom)) continue;
        const float unit = e.unit == WheelUnit::lines ? line_points : e.unit == WheelUnit::pages ? page_points : 1.0f;
        float ex = e.dx * unit, ey = e.dy * unit;
        if (!std::isfinite(ex) || !std::isfinite(ey)) ex = ey = 0;
        const bool h = matches(e.mods, options.horizontal), v = matches(e.mods, options.vertical);
        if (h && !v) {
            ex += ey;
            ey = 0;
        } else if (v && !h) {
            ey += ex;
            ex = 0;
        }
        x += ex;
        y += ey;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) return {0, 0};
    return {x, y};
}

std::pair<float, float> CanvasScroll::frame(const FrameInput& in, const InputOptions& options, bool belongs,
                                            bool smooth, float step, float page) {
    step = std::isfinite(step) ? std::clamp(step, 1.0f, 1000.0f) : 56.0f;
    page = std::isfinite(page) ? std::clamp(page, 0.0f, 100000.0f) : 0.0f;
    float now_x = 0, now_y = 0;
    bool cancel = false;
    for (const FrameEvent& e : in.events) {
        if (e.kind == FrameEvent::Kind::text || e.kind == FrameEvent::Kind::key_press ||
            e.kind == FrameEvent::Kind::pointer_press) {
            cancel = true;
            continue;
        }
        if (!belongs || e.kind != FrameEvent::Kind::wheel) continue;
        const WheelEvent& w = e.wheel;
        if (matches(w.mods, options.keys.zoom)) continue;  // it zooms
        float x = w.dx, y = w.dy;
        if (!std::isfinite(x) || !std::isfinite(y)) x = y = 0;
        const bool h = matches(w.mods, options.keys.horizontal), v = matches(w.mods, options.keys.vertical);
        if (h && !v) {
            x += y;
            y = 0;
        } else if (v && !h) {
            y += x;
            x = 0;
        }
        switch (w.unit) {
        case WheelUnit::points:
            now_x += x;
            now_y += y;
            break;
        case WheelUnit::lines:
            if (x == std::trunc(x) && y == std::trunc(y)) {
                // Whole notches of a wheel glide; they also end what the last scroll set going.
                pending_x += x * step;
                pending_y += y * step;
                cancel = true;
            } else {
                now_x += x * step;  // a trackpad's fractions of a line follow the fingers
                now_y += y * step;
            }
            break;
        case WheelUnit::pages:
            pending_x += x * page;
            pending_y += y * page;
            break;
        }
    }
    if (cancel) follow_up = {};
    if (pending_x != 0 || pending_y != 0) {
        // 90 % of what is pending in a tenth of a second, whatever the frame rate.
        const float share =
            smooth && std::isfinite(in.dt) ? 1.0f - std::pow(0.1f, std::clamp(in.dt, 0.0f, 0.1f) / 0.1f) : 1.0f;
        auto take = [&](float& pending) {
            const float part = std::fabs(pending) < 1 ? pending : share * pending;
            pending -= part;
            return part;
        };
        now_x += take(pending_x);
        now_y += take(pending_y);
    }
    return {now_x, now_y};
}

float CanvasScroll::zoom(const FrameInput& in, const InputOptions& options, bool smooth) {
    float pinch = 1, sum = 0;
    for (const FrameEvent& e : in.events) {
        if (e.kind == FrameEvent::Kind::zoom) pinch *= e.factor;
        if (e.kind != FrameEvent::Kind::wheel) continue;
        const WheelEvent& w = e.wheel;
        if (w.phase != Phase::moving || !matches(w.mods, options.keys.zoom)) continue;
        if (!std::isfinite(w.dx) || !std::isfinite(w.dy)) continue;
        const float unit = w.unit == WheelUnit::lines   ? options.line_step
                           : w.unit == WheelUnit::pages ? in.screen_height
                                                        : 1.0f;
        sum += (w.dx + w.dy) * unit * options.zoom_speed;
    }
    auto usable = [](float f) { return std::isfinite(f) && f > 0 ? f : 1.0f; };
    if (smooth || in.gesture_zoom) {
        // The gesture or the toolkit's own zoom follows the fingers and the wheel as they go.
        zoom_remainder = 0;
        if (in.gesture_zoom) return usable(*in.gesture_zoom);
        return usable(pinch * std::exp(std::clamp(sum, -6.4f, 6.4f)));
    }
    if (sum == 0) return usable(pinch);
    // Even steps of e^0.1; a burst of notches within 0.75 s adds up its fractions of a step.
    if (in.time - last_zoom_time <= 0.75) sum += zoom_remainder;
    last_zoom_time = in.time;
    float steps = 0;
    zoom_remainder = 0;
    if (std::isfinite(sum)) {
        steps = std::trunc(sum / 0.1f + std::copysign(0.001f, sum));
        zoom_remainder = sum - steps * 0.1f;
    }
    return usable(pinch * std::exp(0.1f * std::clamp(steps, -64.0f, 64.0f)));
}

}  // namespace quirewell::interface::scroll
