/*
 * Scrolls the pages vertically while a marker planted by a middle press is active. Each frame,
 * update takes a snapshot of pointer, keys and focus through input, lets step advance the state
 * and choose the movement, then applies the side effects: dropping Escape presses and asking for
 * another frame. step works only on the snapshot and the object's own fields, so it needs no
 * window. paint reads the marker and changes no state of the object.
 */
#include "interface/canvas/autoscroll.hpp"
#include "interface/canvas/autoscroll_internal.hpp"

#include <algorithm>
#include <cmath>

#include <SDL_scancode.h>
#include <imgui.h>

#include "interface/canvas/context.hpp"
#include "interface/host.hpp"
#include "interface/input.hpp"

namespace quirewell::interface::canvas {

namespace {

// Vertical distance from the marker within which nothing scrolls; leaving it during a hold also
// turns the press into a drag.
constexpr float kDeadZone = 15;
constexpr int kMiddle = 2;

// The frame's pointer and keys as auto-scroll reads them; `on_top`: no popup lies over the pages.
ScrollInput input(const CanvasContext& ctx, bool on_top) {
    const ImGuiIO& io = ImGui::GetIO();
    ScrollInput in;
    // With no valid pointer position the hover stays unset, which step treats as a reason to stop.
    if (ImGui::IsMousePosValid(&io.MousePos)) in.hover_x = io.MousePos.x, in.hover_y = io.MousePos.y;
    const ImVec2 at = io.MouseClickedPos[2];
    if (io.MouseClicked[2] && std::isfinite(at.x) && std::isfinite(at.y)) in.press_x = at.x, in.press_y = at.y;
    for (std::size_t i = 0; i < in.down.size(); ++i) in.down[i] = io.MouseDown[i];
    in.middle_released = io.MouseReleased[2];
    // When several of these buttons go down in one frame, the lowest-numbered is kept, and step
    // waits for that one's release.
    for (int b : {0, 1, 3, 4})
        if (!in.other_press && io.MouseClicked[b]) in.other_press = b;
    bool typed = false;
    // Key releases do not count, so letting go of a key that was already down does not end the
    // scrolling.
    for (const InputEvent& e : ctx.frame_events)
        typed = typed || (e.kind == InputEvent::Kind::key && e.pressed) || e.kind == InputEvent::Kind::wheel;
    // The window's focus as the host reports it now (the toolkit of this build is not told).
    const bool focused = ctx.host == nullptr || ctx.host->has_input_focus();
    in.cancel = in.other_press || !focused || typed;
    in.frame_time = io.DeltaTime;
    in.canvas_on_top = on_top;
    return in;
}

}  // namespace

// Drops the awaited release as well, unlike the end step inside step, and leaves `enabled` as it
// was.
void reset(AutoScroll& a) {
    a.origin.reset();
    a.held = a.moved = a.taken = false;
    a.awaited.reset();
}

ScrollStep AutoScroll::step(const ScrollInput& in, const ScreenRect& area) {
    ScrollStep step;
    if (!enabled) {
        reset(*this);
        return step;
    }
    // Leaves `taken` set, so the frame that stops the scrolling still belongs to auto-scroll and
    // its click does not pass for an ordinary one.
    auto end = [&] {
        origin.reset();
        held = moved = false;
    };
    float dy = 0;
    if (origin) {
        taken = true;
        if (in.cancel || !in.hover_y) {
            step.take_escape = true;
            end();
            // Stays empty when a key, the wheel or lost focus ended it, since there is no button
            // release to wait for then.
            awaited = in.other_press;
            return step;
        }
        // A second middle press stops the scrolling and does not plant a new marker; its release
        // is swallowed too.
        if (in.press_y) {
            end();
            awaited = kMiddle;
            return step;
        }
        dy = *in.hover_y - (*origin)[1];
    } else {
        taken = awaited || in.press_y || in.down[kMiddle] || in.middle_released;
        if (awaited) {
            // The swallowed button's release has come once it is up again.
            if (*awaited < 0 || *awaited >= static_cast<int>(in.down.size()) || !in.down[*awaited]) awaited.reset();
            // Returns even when the button has just come up, so that frame is still taken and
            // cannot start a new scroll.
            return step;
        }
        if (!in.press_y || in.cancel) return step;
        if (!in.canvas_on_top || !area.contains(*in.press_x, *in.press_y)) return step;
        origin = std::array<float, 2>{*in.press_x, *in.press_y};
        held = true;
        moved = false;
        if (!in.hover_y) return step;
        dy = *in.hover_y - (*origin)[1];
    }
    // Press and hold: a press dragged past the dead zone ends on its release; one released
    // inside it leaves auto-scroll running until a click, a key or the wheel.
    if (held) {
        // Once set, this lasts for the whole hold: a press at 300 dragged to 340 and back to 305
        // ends on release, while one that only reached 305 keeps running.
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
            // The cap keeps a slow frame from making a large jump: it scrolls as if 50 ms had
            // passed at most. A negative time counts as zero.
            const double t = std::min(std::max(in.frame_time, 0.0), 0.05);
            // Units per second: at a distance of 100 this is about 1005, or some 17 in a frame of
            // 1/60 s. The cap on the distance keeps the power within what a float can hold.
            const double speed = 0.04 * std::pow(std::min<double>(d, 1'000'000), 2.2);
            step.dy = static_cast<float>(-std::copysign(1.0, dy) * speed * t);
        }
    }
    return step;
}

std::array<float, 2> AutoScroll::update(CanvasContext& ctx, const ImDrawList& list, const ScreenRect& area) {
    // Only the part of the area inside the clip rectangle can start a scroll; where they do not
    // overlap, the size is held at zero, not negative.
    const ImVec2 clip_min = list.GetClipRectMin(), clip_max = list.GetClipRectMax();
    const float x0 = std::max(area.x, clip_min.x), y0 = std::max(area.y, clip_min.y);
    const ScreenRect shown{x0, y0, std::max(0.0f, std::min(area.x + area.w, clip_max.x) - x0),
                           std::max(0.0f, std::min(area.y + area.h, clip_max.y) - y0)};
    const ScrollStep s = step(input(ctx, ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)), shown);
    // The Escape that stopped the scrolling is removed so that later readers of the events do not
    // act on it as well. Escape with a modifier and other keys stay.
    if (s.take_escape)
        std::erase_if(ctx.frame_events, [](const InputEvent& e) {
            return e.kind == InputEvent::Kind::key && e.pressed && e.key == SDL_SCANCODE_ESCAPE && e.mods == Mods{};
        });
    // A pointer at rest produces no events, so without this request the scrolling could stall
    // between movements.
    if (s.more_frames && ctx.host) ctx.host->request_repaint(0);
    return {0, s.dy};
}

void AutoScroll::paint(ImDrawList& list, const ScreenRect& area) const {
    if (!origin) return;
    // The window's fill and the text colour of the style in force (light or dark).
    const ImU32 fill = ImGui::GetColorU32(ImGuiCol_WindowBg), ink = ImGui::GetColorU32(ImGuiCol_Text);
    const auto [x, y] = *origin;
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
