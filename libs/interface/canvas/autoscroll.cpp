#include "interface/canvas/autoscroll.hpp"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace quirewell::interface::canvas {

namespace {

constexpr float kDeadZone = 15;
constexpr int kMiddle = 2;

}  // namespace

void AutoScroll::reset() {
    origin_x.reset();
    origin_y.reset();
    held = moved = taken = false;
    awaited.reset();
}

ScrollStep AutoScroll::update(const ScrollInput& in, const ScreenRect& area) {
    ScrollStep step;
    if (!enabled) {
        reset();
        return step;
    }
    auto end = [&] {
        origin_x.reset();
        origin_y.reset();
        held = moved = false;
    };
    float dy = 0;
    if (active()) {
        taken = true;
        if (in.cancel || !in.hover_y) {
            step.take_escape = true;
            end();
            awaited = in.other_press;
            return step;
        }
        if (in.press_y) {
            end();
            awaited = kMiddle;
            return step;
        }
        dy = *in.hover_y - *origin_y;
    } else {
        taken = awaited || in.press_y || in.down[kMiddle] || in.middle_released;
        if (awaited) {
            // The swallowed button's release has come once it is up again.
            if (*awaited < 0 || *awaited >= static_cast<int>(in.down.size()) || !in.down[*awaited]) awaited.reset();
            return step;
        }
        if (!in.press_y || in.cancel) return step;
        if (!in.canvas_on_top || !area.contains(*in.press_x, *in.press_y)) return step;
        origin_x = *in.press_x;
        origin_y = *in.press_y;
        held = true;
        moved = false;
        if (!in.hover_y) return step;
        dy = *in.hover_y - *origin_y;
    }
    // Press and hold: a press dragged past the dead zone ends on its release; one released
    // inside it leaves auto-scroll running until a click, a key or the wheel.
    if (held) {
        if (std::fabs(dy) > kDeadZone) moved = true;
        if (!in.down[kMiddle] || in.middle_released) {
            held = false;
            if (moved) {
                end();
                return step;
            }
        }
    }
    const float d = std::fabs(dy);
    if (std::isfinite(d) && d > kDeadZone) {
        step.more_frames = true;
        if (std::isfinite(in.frame_time)) {
            const double t = std::min(std::max(in.frame_time, 0.0), 0.05);
            const double speed = 0.04 * std::pow(std::min<double>(d, 1'000'000), 2.2);
            step.dy = static_cast<float>(-std::copysign(1.0, dy) * speed * t);
        }
    }
    return step;
}

void AutoScroll::paint(ImDrawList& list, const ScreenRect& area, uint32_t fill, uint32_t ink) const {
    if (!active()) return;
    const float x = *origin_x, y = *origin_y;
    list.PushClipRect(ImVec2(area.x, area.y), ImVec2(area.x + area.w, area.y + area.h), true);
    list.AddCircleFilled(ImVec2(x, y), 13, fill);
    list.AddCircle(ImVec2(x, y), 13, ink, 0, 1);
    list.AddCircleFilled(ImVec2(x, y), 2, ink);
    list.AddTriangleFilled(ImVec2(x - 4, y - 6), ImVec2(x + 4, y - 6), ImVec2(x, y - 10), ink);
    list.AddTriangleFilled(ImVec2(x - 4, y + 6), ImVec2(x + 4, y + 6), ImVec2(x, y + 10), ink);
    list.PopClipRect();
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
}

}  // namespace quirewell::interface::canvas
