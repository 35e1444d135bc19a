/*
 * Draws small line icons into an ImGui draw list, picking the shapes by name. `paint` builds a pen
 * that holds the origin, the scale, the two colours and the stroke width, and then issues strokes
 * in units of a 20-unit grid, which the pen turns into screen points. Later strokes lie over
 * earlier ones, so their order shows where ink and accent meet. A name without a branch ends in a
 * box with its first letter.
 */
#include "interface/icons.hpp"

#include <cmath>

#include <imgui.h>

namespace quirewell::interface::icons {

namespace {

// Coordinates and radii passed to these methods are grid units and get scaled here, while `w` is
// already in points. Code that calls `dl` directly has to scale for itself, through `p` and `s`.
struct Pen {
    ImDrawList* dl;
    float x, y, s;  // origin and points per grid unit
    ImU32 ink, accent;
    float w;
    ImVec2 p(float gx, float gy) const { return ImVec2(x + gx * s, y + gy * s); }
    void line(float ax, float ay, float bx, float by, bool acc = false) const {
        dl->AddLine(p(ax, ay), p(bx, by), acc ? accent : ink, w);
    }
    void rect(float ax, float ay, float bx, float by, float r = 0, bool acc = false) const {
        dl->AddRect(p(ax, ay), p(bx, by), acc ? accent : ink, r * s, 0, w);
    }
    void fill(float ax, float ay, float bx, float by, float r = 0, bool acc = false) const {
        dl->AddRectFilled(p(ax, ay), p(bx, by), acc ? accent : ink, r * s);
    }
    void circle(float cx, float cy, float r, bool acc = false) const { dl->AddCircle(p(cx, cy), r * s, acc ? accent : ink, 0, w); }
    void arc(float cx, float cy, float r, float a0, float a1, bool acc = false) const {
        dl->PathArcTo(p(cx, cy), r * s, a0, a1, 16);
        dl->PathStroke(acc ? accent : ink, 0, w);
    }
};

constexpr float kPi = 3.14159265f;

// Angles grow clockwise on the screen because y points down: the arc runs from (10.5, 5.5) through
// (16, 11) to (10.5, 16.5), and a short tail leads on to x = 7.
void undo_arrow(const Pen& pen, bool redo) {
    // A half-turn arc with an arrow head at its start.
    float d = redo ? -1.0f : 1.0f;
    // Redo is undo mirrored about the middle of the grid: the arrow's tip at x = 4.5 lands on
    // 15.5.
    auto gx = [&](float v) { return redo ? 20 - v : v; };
    // The points gather in the draw list's one shared path, so leftovers are dropped first;
    // `PathStroke` draws the path and empties it again.
    pen.dl->PathClear();
    for (int i = 0; i <= 12; ++i) {
        float a = -kPi / 2 + kPi * static_cast<float>(i) / 12.0f;
        float vx = 10.5f + std::cos(a) * 5.5f;
        float vy = 11.0f + std::sin(a) * 5.5f;
        pen.dl->PathLineTo(pen.p(gx(vx), vy));
    }
    pen.dl->PathLineTo(pen.p(gx(7.0f), 16.5f));
    pen.dl->PathStroke(pen.ink, 0, pen.w);
    (void)d;
    pen.line(gx(4.5f), 5.5f, gx(10.5f), 5.5f);
    pen.line(gx(4.5f), 5.5f, gx(7.5f), 2.5f);
    pen.line(gx(4.5f), 5.5f, gx(7.5f), 8.5f);
}

}  // namespace

bool known(std::string_view name) {
    // These names repeat the branches of `paint`; a drawing added there must be added here too, or
    // it is reported as unknown although it draws.
    for (std::string_view n : {"save", "undo", "redo", "search", "plus", "minus", "printLayout", "webLayout",
                               "readMode", "discord", "user", "close", "check", "chevronDown", "gear"})
        if (n == name) return true;
    return false;
}

void paint(ImDrawList* dl, std::string_view name, float x, float y, float size, theme::Rgba ink_c, theme::Rgba accent_c) {
    // The stroke is 1.4 grid units wide but never thinner than one point: size 40 gives 2.8, while
    // size 10 would give 0.7 and gets 1.
    Pen pen{dl, x, y, size / 20.0f, ink_c.packed(), accent_c.packed(), std::max(1.0f, size / 20.0f * 1.4f)};
    if (name == "save") {
        pen.rect(3, 3, 17, 17, 1.5f);
        pen.rect(6.5f, 3, 13.5f, 8);
        pen.fill(6, 11.5f, 14, 17, 0, true);
    } else if (name == "undo" || name == "redo") {
        undo_arrow(pen, name == "redo");
    } else if (name == "search") {
        pen.circle(8.5f, 8.5f, 5.0f);
        pen.line(12.2f, 12.2f, 17, 17);
    } else if (name == "plus") {
        pen.line(4, 10, 16, 10);
        pen.line(10, 4, 10, 16);
    } else if (name == "minus") {
        pen.line(4, 10, 16, 10);
    } else if (name == "printLayout") {
        pen.rect(5, 2.5f, 15, 17.5f, 1);
        // The comparison is exact because `gy` takes its value from the same literal; only the top
        // line gets the accent.
        for (float gy : {6.5f, 9.5f, 12.5f}) pen.line(7.5f, gy, 12.5f, gy, gy == 6.5f);
    } else if (name == "webLayout") {
        pen.circle(10, 10, 7);
        pen.line(3, 10, 17, 10);
        // Repaints the right half of the circle in the accent, so it has to follow the full circle
        // in ink.
        pen.arc(10, 10, 7, -kPi / 2, kPi / 2, true);
        pen.line(10, 3, 10, 17);
    } else if (name == "readMode") {
        pen.rect(2.5f, 4, 10, 16, 1);
        pen.rect(10, 4, 17.5f, 16, 1);
        pen.line(4.5f, 8, 8, 8, true);
        pen.line(12, 8, 15.5f, 8, true);
    } else if (name == "discord") {
        pen.dl->AddRect(pen.p(3, 5), pen.p(17, 15), pen.ink, 4 * pen.s, 0, pen.w);
        pen.dl->AddCircleFilled(pen.p(7.5f, 10), 1.4f * pen.s, pen.ink);
        pen.dl->AddCircleFilled(pen.p(12.5f, 10), 1.4f * pen.s, pen.ink);
    } else if (name == "user") {
        pen.circle(10, 7, 3.5f);
        // From π to 2π is the upper half on a screen with y down: shoulders from (3.5, 18) over
        // (10, 11.5) to (16.5, 18).
        pen.arc(10, 18, 6.5f, kPi, 2 * kPi);
    } else if (name == "close") {
        pen.line(5, 5, 15, 15);
        pen.line(15, 5, 5, 15);
    } else if (name == "check") {
        pen.line(4, 10.5f, 8.5f, 15);
        pen.line(8.5f, 15, 16, 5.5f);
    } else if (name == "chevronDown") {
        pen.line(5, 8, 10, 13);
        pen.line(10, 13, 15, 8);
    } else if (name == "gear") {
        pen.circle(10, 10, 3);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth 45° apart, from radius 5 to 7.5; for i = 2 the tooth runs from (10, 15)
            // down to (10, 17.5).
            float a = kPi * static_cast<float>(i) / 4.0f;
            pen.line(10 + std::cos(a) * 5, 10 + std::sin(a) * 5, 10 + std::cos(a) * 7.5f, 10 + std::sin(a) * 7.5f);
        }
    } else {
        pen.rect(3, 3, 17, 17, 2);
        // The cast to unsigned char keeps bytes above 127 from reaching `toupper` as negative
        // values, which it does not allow; an empty name shows a question mark.
        char initial[2] = {name.empty() ? '?' : static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))), 0};
        ImVec2 ts = ImGui::CalcTextSize(initial);
        dl->AddText(ImVec2(x + (size - ts.x) * 0.5f, y + (size - ts.y) * 0.5f), pen.ink, initial);
    }
}

}  // namespace quirewell::interface::icons
