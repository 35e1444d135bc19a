#include "interface/chrome/icons.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <imgui.h>

#include "base/utf8.hpp"
#include "render/icon_lib/icon_lib.hpp"

namespace quirewell::interface::icons {

namespace {

constexpr float kPi = 3.14159265f;

struct Pen {
    ImDrawList* dl;
    float x, y, s;  // origin and points per grid unit
    ImU32 ink, accent;
    float w;
    ImU32 c(bool acc) const { return acc ? accent : ink; }
    ImVec2 p(float gx, float gy) const { return ImVec2(x + gx * s, y + gy * s); }
    void line(float ax, float ay, float bx, float by, bool acc = false) const {
        dl->AddLine(p(ax, ay), p(bx, by), c(acc), w);
    }
    void rect(float ax, float ay, float bx, float by, float r = 0, bool acc = false) const {
        dl->AddRect(p(ax, ay), p(bx, by), c(acc), r * s, 0, w);
    }
    void fill(float ax, float ay, float bx, float by, float r = 0, bool acc = false) const {
        dl->AddRectFilled(p(ax, ay), p(bx, by), c(acc), r * s);
    }
    void fill_rgb(float ax, float ay, float bx, float by, ImU32 colour) const {
        dl->AddRectFilled(p(ax, ay), p(bx, by), colour);
    }
    void circle(float cx, float cy, float r, bool acc = false) const { dl->AddCircle(p(cx, cy), r * s, c(acc), 0, w); }
    void dot(float cx, float cy, float r, bool acc = false) const { dl->AddCircleFilled(p(cx, cy), r * s, c(acc)); }
    void arc(float cx, float cy, float r, float a0, float a1, bool acc = false) const {
        dl->PathArcTo(p(cx, cy), r * s, a0, a1, 16);
        dl->PathStroke(c(acc), 0, w);
    }
    void poly(std::initializer_list<std::pair<float, float>> pts, bool acc = false, bool closed = false) const {
        for (auto [gx, gy] : pts) dl->PathLineTo(p(gx, gy));
        dl->PathStroke(c(acc), closed ? ImDrawFlags_Closed : 0, w);
    }
    void tri(float ax, float ay, float bx, float by, float cx, float cy, bool acc = true) const {
        dl->AddTriangleFilled(p(ax, ay), p(bx, by), p(cx, cy), c(acc));
    }
    // A glyph centred at (cx, cy), `h` units high.
    void glyph(const char* text, float cx, float cy, float h, bool acc = false) const {
        ImFont* f = ImGui::GetFont();
        float size = h * s;
        ImVec2 ts = f->CalcTextSizeA(size, 1e9f, 0, text);
        dl->AddText(f, size, ImVec2(x + cx * s - ts.x * 0.5f, y + cy * s - ts.y * 0.5f), c(acc), text);
    }
    // Text lines from y0 every `step`, from x0 to x1.
    void lines(float x0, float x1, float y0, int n, float step = 3, bool first_accent = false) const {
        for (int i = 0; i < n; ++i)
            line(x0, y0 + static_cast<float>(i) * step, x1, y0 + static_cast<float>(i) * step, first_accent && i == 0);
    }
    void page(float l = 4, float t = 2.5f, float r = 16, float b = 17.5f) const { rect(l, t, r, b, 1); }
};

constexpr ImU32 kRed = IM_COL32(0xD1, 0x3B, 0x3B, 255);
constexpr ImU32 kGreen = IM_COL32(0x2E, 0x8B, 0x57, 255);
constexpr ImU32 kOrange = IM_COL32(0xE0, 0x7B, 0x1F, 255);
constexpr ImU32 kYellow = IM_COL32(0xF2, 0xC8, 0x11, 255);
constexpr ImU32 kPink = IM_COL32(0xE8, 0x6F, 0xA0, 255);

// The upper half of an ellipse with radii 6.5 and 6 round (10, 18), from left to right.
void user_shoulders(const Pen& pen) {
    pen.dl->PathClear();
    for (int i = 0; i <= 16; ++i) {
        const float a = static_cast<float>(i) * kPi / 16.0f;
        pen.dl->PathLineTo(pen.p(10.0f - 6.5f * std::cos(a), 18.0f - 6.0f * std::sin(a)));
    }
    pen.dl->PathStroke(pen.ink, 0, pen.w);
}

void undo_arrow(const Pen& pen, bool redo) {
    // A half turn of radius 4.5 round (13, 12.5) from its top to its bottom (Redo: its mirror,
    // the left half round (7, 12.5)), a tail from its bottom and a line from its top to an
    // arrow head.
    auto gx = [&](float v) { return redo ? 20 - v : v; };
    pen.dl->PathClear();
    for (int i = 0; i <= 12; ++i) {
        const float a = static_cast<float>(i) * kPi / 12.0f - kPi / 2;
        pen.dl->PathLineTo(pen.p(gx(13.0f + 4.5f * std::cos(a)), 12.5f + 4.5f * std::sin(a)));
    }
    pen.dl->PathLineTo(pen.p(gx(8.0f), 17.0f));
    pen.dl->PathStroke(pen.ink, 0, pen.w);
    pen.line(gx(4.5f), 8.0f, gx(13.0f), 8.0f);
    pen.line(gx(4.5f), 8.0f, gx(7.5f), 5.0f);
    pen.line(gx(4.5f), 8.0f, gx(7.5f), 11.0f);
}

void aligned(const Pen& pen, int how) {  // 0 left, 1 centre, 2 right, 3 both
    const float widths[] = {12, 8, 12, 9, 12};
    for (int i = 0; i < 5; ++i) {
        float w = how == 3 ? 12 : widths[i];
        float x0 = how == 0 || how == 3 ? 4 : how == 1 ? 10 - w / 2 : 16 - w;
        pen.line(x0, 4 + static_cast<float>(i) * 3, x0 + w, 4 + static_cast<float>(i) * 3, i == 0);
    }
}

void chevron(const Pen& pen, float dir_x, float dir_y, bool acc) {
    if (dir_x != 0)
        pen.poly({{10 - 2.5f * dir_x, 5}, {10 + 2.5f * dir_x, 10}, {10 - 2.5f * dir_x, 15}}, acc);
    else
        pen.poly({{5, 10 - 2.5f * dir_y}, {10, 10 + 2.5f * dir_y}, {15, 10 - 2.5f * dir_y}}, acc);
}

void magnifier(const Pen& pen) {
    pen.circle(8.5f, 8.5f, 5.0f);
    pen.line(12.2f, 12.2f, 17, 17);
}

void table_grid(const Pen& pen, bool header = true) {
    pen.rect(3, 4, 17, 16, 1);
    if (header) pen.fill(3, 4, 17, 7, 1, true);
    pen.line(3, 10, 17, 10);
    pen.line(3, 13, 17, 13);
    pen.line(8, 4, 8, 16);
    pen.line(12.5f, 4, 12.5f, 16);
}

using Draw = void (*)(const Pen&, std::string_view);

#define ICON(body) [](const Pen& pen, [[maybe_unused]] std::string_view name) { body; }

const std::pair<std::string_view, Draw> kIcons[] = {
    {"accessibility", ICON(pen.circle(10, 4, 1.6f, true); pen.line(4, 7.5f, 16, 7.5f); pen.line(10, 7.5f, 10, 12);
                           pen.line(10, 12, 6.5f, 17.5f); pen.line(10, 12, 13.5f, 17.5f))},
    {"addNote", ICON(pen.page(); pen.line(10, 7, 10, 13, true); pen.line(7, 10, 13, 10, true))},
    {"addPen", ICON(pen.poly({{4, 16}, {5, 12}, {11, 6}, {14, 9}, {8, 15}}, false, true);
                    pen.line(15, 2.5f, 15, 7.5f, true); pen.line(12.5f, 5, 17.5f, 5, true))},
    {"addShape", ICON(pen.rect(3, 6, 12, 15); pen.dl->AddLine(pen.p(15, 3), pen.p(15, 9), kGreen, pen.w);
                      pen.dl->AddLine(pen.p(12, 6), pen.p(18, 6), kGreen, pen.w))},
    {"addText", ICON(pen.glyph("T", 8, 10, 13); pen.line(15, 4, 15, 10, true); pen.line(12, 7, 18, 7, true))},
    {"addins", ICON(pen.rect(3, 3, 9, 9, 1); pen.rect(11, 3, 17, 9, 1); pen.rect(3, 11, 9, 17, 1);
                    pen.rect(11, 11, 17, 17, 1, true))},
    {"align", ICON(pen.line(3, 3, 3, 17, true); pen.rect(5, 5, 15, 9); pen.rect(5, 11, 11, 15))},
    {"alignText", ICON(pen.line(4, 4, 16, 4); pen.line(4, 16, 16, 16); pen.lines(6.5f, 13.5f, 8.5f, 2, 3, true))},
    {"altText", ICON(pen.rect(3, 4, 17, 16, 1); pen.glyph("Alt", 10, 10, 7, true))},
    {"arrangeAll", ICON(pen.rect(3, 3, 17, 9, 1); pen.rect(3, 11, 17, 17, 1, true))},
    {"bringForward", ICON(pen.rect(3, 3, 12, 12); pen.fill(8, 8, 17, 17, 0, true))},
    {"canvas", ICON(pen.rect(3, 4, 17, 16, 1); pen.circle(8, 10, 2.5f, true); pen.rect(11, 8, 15, 13))},
    {"ccCheckBox",
     ICON(pen.rect(4, 4, 16, 16, 1.5f); pen.line(6.5f, 10, 9, 12.5f, true); pen.line(9, 12.5f, 14, 7, true))},
    {"ccComboBox", ICON(pen.rect(2.5f, 6, 17.5f, 14, 1); pen.line(13, 6, 13, 14); pen.tri(14, 9, 17, 9, 15.5f, 11))},
    {"ccDate", ICON(pen.rect(3, 4.5f, 17, 17, 1); pen.fill(3, 4.5f, 17, 8, 1, true); pen.line(7, 2.5f, 7, 6);
                    pen.line(13, 2.5f, 13, 6); pen.dot(7, 11.5f, 0.9f); pen.dot(10, 11.5f, 0.9f);
                    pen.dot(13, 11.5f, 0.9f); pen.dot(7, 14.5f, 0.9f))},
    {"ccDropDown", ICON(pen.rect(2.5f, 6, 17.5f, 14, 1); pen.tri(11, 9, 16, 9, 13.5f, 12))},
    {"ccPicture", ICON(pen.rect(3, 4, 17, 16, 1); pen.tri(4, 15, 9, 9, 13, 15))},
    {"ccPlainText", ICON(pen.rect(2.5f, 6, 17.5f, 14, 1); pen.glyph("Aa", 10, 10, 7, true))},
    {"ccRichText",
     ICON(pen.rect(2.5f, 6, 17.5f, 14, 1); pen.glyph("Aa", 10, 10, 7, true); pen.line(5, 12.5f, 15, 12.5f))},
    {"chart", ICON(pen.line(3, 17, 17, 17); pen.line(3, 3, 3, 17); pen.fill(5.5f, 10, 8, 16, 0, true);
                   pen.dl->AddRectFilled(pen.p(9.5f, 6), pen.p(12, 16), kGreen);
                   pen.dl->AddRectFilled(pen.p(13.5f, 12), pen.p(16, 16), kOrange))},
    {"chartTitle", ICON(pen.rect(3, 3, 17, 17, 1); pen.line(6, 6, 14, 6, true); pen.fill(6, 11, 8, 15);
                        pen.fill(9.5f, 9, 11.5f, 15); pen.fill(13, 12, 15, 15))},
    {"checkErrors", ICON(pen.rect(3, 3, 17, 17, 1); pen.dl->AddLine(pen.p(10, 6), pen.p(10, 11.5f), kRed, pen.w);
                         pen.dl->AddCircleFilled(pen.p(10, 14), 1.1f * pen.s, kRed))},
    {"chevronDoubleRight", ICON(pen.poly({{5, 5}, {9, 10}, {5, 15}}); pen.poly({{11, 5}, {15, 10}, {11, 15}}, true))},
    {"compare", ICON(pen.rect(2.5f, 4, 9, 16, 1); pen.rect(11, 4, 17.5f, 16, 1); pen.line(10, 2.5f, 10, 17.5f, true))},
    {"crop", ICON(pen.poly({{5, 2.5f}, {5, 15}, {17.5f, 15}}); pen.poly({{2.5f, 5}, {15, 5}, {15, 17.5f}}, true))},
    {"dateTime", ICON(pen.circle(10, 10, 7); pen.line(10, 10, 10, 5.5f, true); pen.line(10, 10, 13.5f, 12))},
    {"demote", ICON(pen.lines(3, 9, 5, 3, 5); pen.line(11, 10, 17, 10, true); pen.tri(17, 10, 14, 7.5f, 14, 12.5f))},
    {"designMode", ICON(pen.rect(3, 3, 17, 17, 1); pen.line(3, 7, 17, 7);
                        pen.poly({{7, 15}, {7.5f, 12.5f}, {13, 7}, {15, 9}, {9.5f, 14.5f}}, true, true))},
    {"dictate",
     ICON(pen.rect(7.5f, 2.5f, 12.5f, 12, 2.5f, true); pen.arc(10, 9, 5, 0, kPi); pen.line(10, 14, 10, 17.5f))},
    {"draw", ICON(pen.poly({{3, 15}, {6, 11}, {9, 14}, {13, 7}, {17, 11}}, true))},
    {"drawTable", ICON(table_grid(pen, false); pen.line(13, 16, 18, 11, true))},
    {"dropCap", ICON(pen.glyph("A", 6, 8, 11, true); pen.lines(11, 17, 4, 3, 3.5f); pen.lines(3, 17, 15.5f, 1))},
    {"effects", ICON(pen.dl->AddRectFilled(pen.p(6, 6), pen.p(17, 17), IM_COL32(0, 0, 0, 40), 1.5f * pen.s);
                     pen.rect(3, 3, 14, 14, 1.5f, true))},
    {"envelope", ICON(pen.rect(2.5f, 5, 17.5f, 15, 1); pen.poly({{2.5f, 5.5f}, {10, 11}, {17.5f, 5.5f}}, true))},
    {"eraser", ICON(pen.poly({{3, 13}, {11, 5}, {17, 11}, {11, 17}, {7, 17}}, false, true);
                    pen.dl->AddTriangleFilled(pen.p(3.5f, 13), pen.p(7, 9.5f), pen.p(10.5f, 13), kPink);
                    pen.dl->AddTriangleFilled(pen.p(3.5f, 13), pen.p(10.5f, 13), pen.p(7, 16.5f), kPink))},
    {"focus", ICON(pen.poly({{3, 7}, {3, 3}, {7, 3}}); pen.poly({{13, 3}, {17, 3}, {17, 7}});
                   pen.poly({{17, 13}, {17, 17}, {13, 17}}); pen.poly({{7, 17}, {3, 17}, {3, 13}});
                   pen.dot(10, 10, 2.2f, true))},
    {"formula", ICON(pen.glyph("fx", 10, 10, 12, true))},
    {"group", ICON(pen.rect(2.5f, 2.5f, 17.5f, 17.5f, 0, true); pen.rect(5, 5, 11, 11); pen.circle(13, 13, 2.8f))},
    {"grow", ICON(pen.glyph("A", 8, 11, 13); pen.tri(14, 6, 18, 6, 16, 3))},
    {"homeFolder",
     ICON(pen.poly({{3, 10}, {10, 3.5f}, {17, 10}}, true); pen.poly({{5, 8.5f}, {5, 17}, {15, 17}, {15, 8.5f}}))},
    {"icons", ICON(pen.circle(6.5f, 6.5f, 3.5f); pen.rect(10, 3, 17, 10, 0, true);
                   pen.tri(3, 17, 10, 17, 6.5f, 11, false); pen.circle(13.5f, 13.5f, 3.5f, true))},
    {"immersive", ICON(pen.rect(2.5f, 4, 17.5f, 16, 1); pen.lines(5, 15, 7.5f, 3, 2.5f, true))},
    {"insertAbove", ICON(pen.rect(3, 8, 17, 17); pen.line(3, 12.5f, 17, 12.5f); pen.fill(3, 3, 17, 6.5f, 0, true))},
    {"insertBelow", ICON(pen.rect(3, 3, 17, 12); pen.line(3, 7.5f, 17, 7.5f); pen.fill(3, 13.5f, 17, 17, 0, true))},
    {"insertLeft", ICON(pen.rect(8, 3, 17, 17); pen.line(12.5f, 3, 12.5f, 17); pen.fill(3, 3, 6.5f, 17, 0, true))},
    {"insertRight", ICON(pen.rect(3, 3, 12, 17); pen.line(7.5f, 3, 7.5f, 17); pen.fill(13.5f, 3, 17, 17, 0, true))},
    {"labels", ICON(pen.rect(3, 3, 17, 17, 1); pen.line(3, 10, 17, 10); pen.line(10, 3, 10, 17);
                    pen.line(5, 6.5f, 8, 6.5f, true))},
    {"lasso", ICON(for (int i = 0; i < 24; ++i) {
         float a = 2 * kPi * static_cast<float>(i) / 24.0f;
         pen.dl->PathLineTo(pen.p(10 + 7 * std::cos(a), 8 + 4.5f * std::sin(a)));
     } pen.dl->PathStroke(pen.ink, ImDrawFlags_Closed, pen.w);
                   pen.poly({{6, 11.5f}, {5, 15}, {7.5f, 17.5f}}, true))},
    {"launcher",
     ICON(pen.rect(4, 4, 13, 13); pen.line(8, 8, 16, 16, true); pen.poly({{11, 16}, {16, 16}, {16, 11}}, true))},
    {"macros", ICON(pen.rect(3, 4, 17, 16, 1); pen.tri(8, 7, 8, 13, 13, 10))},
    {"mailMerge", ICON(pen.circle(7, 7, 2.6f); pen.arc(7, 16, 5, kPi, 2 * kPi); pen.circle(13.5f, 7.5f, 2.3f, true);
                       pen.arc(13.5f, 16, 4.2f, kPi, 2 * kPi, true))},
    {"mediaNext", ICON(pen.tri(4, 5, 4, 15, 12, 10); pen.fill(13, 5, 15.5f, 15, 0, true))},
    {"mediaPause", ICON(pen.fill(5, 4, 8.5f, 16, 0, true); pen.fill(11.5f, 4, 15, 16, 0, true))},
    {"mediaPlay", ICON(pen.tri(6, 4, 6, 16, 16, 10))},
    {"mediaPrev", ICON(pen.tri(16, 5, 16, 15, 8, 10); pen.fill(4.5f, 5, 7, 15, 0, true))},
    {"mediaStop", ICON(pen.fill(5, 5, 15, 15, 1, true))},
    {"merge",
     ICON(pen.rect(3, 5, 17, 15); pen.line(10, 5, 10, 8); pen.line(10, 12, 10, 15); pen.line(6, 10, 14, 10, true))},
    {"newWindow", ICON(pen.rect(3, 5, 14, 17, 1); pen.line(3, 8.5f, 14, 8.5f); pen.line(16, 2.5f, 16, 8.5f, true);
                       pen.line(13, 5.5f, 19, 5.5f, true))},
    {"object", ICON(pen.rect(3, 3, 17, 17, 1); pen.rect(6, 6, 14, 14, 0, true))},
    {"outline", ICON(pen.dot(4, 4.5f, 1.1f, true); pen.line(6.5f, 4.5f, 17, 4.5f); pen.line(8, 8.5f, 17, 8.5f);
                     pen.line(8, 12, 17, 12); pen.dot(4, 15.5f, 1.1f, true); pen.line(6.5f, 15.5f, 17, 15.5f))},
    {"pen",
     ICON(pen.poly({{4, 16}, {5, 12}, {13, 4}, {16, 7}, {8, 15}}, false, true); pen.tri(4, 16, 5, 12.5f, 7.5f, 15))},
    {"phonetic", ICON(pen.glyph("\u3042", 10, 5, 6, true); pen.glyph("\u4E9C", 10, 13, 10))},
    {"pin", ICON(pen.poly({{7, 3}, {13, 3}, {12, 9}, {15, 12}, {5, 12}, {8, 9}}, false, true);
                 pen.line(10, 12, 10, 17.5f, true))},
    {"preview", ICON(pen.page(); magnifier(Pen{pen.dl, pen.x + 5 * pen.s, pen.y + 6 * pen.s, pen.s * 0.6f, pen.accent,
                                               pen.accent, pen.w}))},
    {"promote", ICON(pen.lines(9, 17, 5, 3, 5); pen.line(3, 10, 9, 10, true); pen.tri(3, 10, 6, 7.5f, 6, 12.5f))},
    {"quickParts",
     ICON(pen.rect(3, 3, 17, 17, 1); pen.fill(5.5f, 5.5f, 14.5f, 9, 0, true); pen.lines(5.5f, 14.5f, 12, 2, 3))},
    {"rotate", ICON(pen.arc(10, 10, 6, -kPi * 0.9f, kPi * 0.6f); pen.tri(2.5f, 8.5f, 7, 6.5f, 4.5f, 11, true))},
    {"screenshot", ICON(pen.poly({{3, 7}, {3, 3}, {7, 3}}); pen.poly({{13, 3}, {17, 3}, {17, 7}});
                        pen.poly({{17, 13}, {17, 17}, {13, 17}}); pen.poly({{7, 17}, {3, 17}, {3, 13}});
                        pen.rect(6.5f, 6.5f, 13.5f, 13.5f, 0, true))},
    {"selectTable", ICON(table_grid(pen, false); pen.fill(3, 4, 8, 16, 0, true))},
    {"sendBackward", ICON(pen.fill(3, 3, 12, 12, 0, true); pen.rect(8, 8, 17, 17))},
    {"shrink", ICON(pen.glyph("A", 8, 11, 13); pen.tri(14, 3, 18, 3, 16, 6))},
    {"signature",
     ICON(pen.poly({{3, 13}, {6, 8}, {8, 13}, {11, 7}, {13, 12}, {17, 10}}, true); pen.line(3, 16, 17, 16))},
    {"sideBySide", ICON(pen.rect(2.5f, 4, 9, 16, 1); pen.rect(11, 4, 17.5f, 16, 1, true))},
    {"smartArt",
     ICON(pen.rect(7, 2.5f, 13, 6.5f, 1, true); pen.rect(2.5f, 13.5f, 8.5f, 17.5f, 1);
          pen.rect(11.5f, 13.5f, 17.5f, 17.5f, 1); pen.poly({{10, 6.5f}, {10, 10}, {5.5f, 10}, {5.5f, 13.5f}});
          pen.poly({{10, 10}, {14.5f, 10}, {14.5f, 13.5f}}))},
    {"split", ICON(pen.rect(3, 3, 17, 17); pen.line(10, 3, 10, 17, true))},
    {"splitCells", ICON(pen.rect(3, 4, 17, 16); pen.line(10, 4, 10, 16, true))},
    {"stylesPane", ICON(pen.rect(3, 3, 17, 17, 1); pen.line(11, 3, 11, 17); pen.glyph("A", 7, 10, 8, true);
                        pen.lines(12.5f, 15.5f, 6, 4, 3))},
    {"tableOfFigures", ICON(pen.page(); pen.rect(6, 5, 10, 9, 0, true); pen.lines(6, 14, 12, 2, 2.5f))},
    {"textDirection", ICON(pen.glyph("A", 7, 8, 9); pen.line(14, 4, 14, 16, true); pen.tri(14, 17, 12, 14, 16, 14))},
    {"textFill", ICON(pen.glyph("A", 10, 8.5f, 13); pen.fill(4, 15, 16, 17.5f, 0, true))},
    {"textOutline", ICON(pen.glyph("A", 10, 8.5f, 13); pen.rect(4, 15, 16, 17.5f, 0, true))},
    {"themes", ICON(pen.circle(10, 10, 7); pen.dl->AddCircleFilled(pen.p(7, 8), 1.6f * pen.s, kGreen);
                    pen.dl->AddCircleFilled(pen.p(12, 6.5f), 1.6f * pen.s, kOrange);
                    pen.dl->AddCircleFilled(pen.p(13.5f, 11.5f), 1.6f * pen.s, kYellow))},
    {"thickness", ICON(pen.line(3, 5, 17, 5); pen.fill(3, 8.5f, 17, 10.5f); pen.fill(3, 13.5f, 17, 16.5f, 0, true))},
    {"toText", ICON(table_grid(pen, false); pen.line(14, 14, 18, 18, true))},
    {"update", ICON(pen.arc(10, 10, 6, -kPi * 0.8f, kPi * 0.7f);
                    pen.dl->AddTriangleFilled(pen.p(2.5f, 8), pen.p(7, 6.5f), pen.p(4.5f, 11), kGreen))},
    {"vertical", ICON(pen.glyph("A", 10, 5, 6); pen.glyph("B", 10, 10, 6); pen.glyph("C", 10, 15, 6, true))},
    {"video", ICON(pen.rect(2.5f, 5, 13, 15, 1.5f); pen.tri(13, 10, 17.5f, 6.5f, 17.5f, 13.5f))},
    {"zuvaArt", ICON(pen.dl->AddText(ImGui::GetFont(), 13 * pen.s, pen.p(3.5f, 2.5f), kOrange, "A");
                     pen.poly({{3, 16}, {10, 13}, {17, 16}}, true))},
    {"zuvaCount", ICON(pen.glyph("123", 10, 10, 8, true); pen.line(3, 15, 17, 15))},
    {"accept", ICON(pen.page(); pen.dl->AddLine(pen.p(7, 10.5f), pen.p(9.5f, 13), kGreen, pen.w);
                    pen.dl->AddLine(pen.p(9.5f, 13), pen.p(14, 7), kGreen, pen.w))},
    {"alignCenter", ICON(aligned(pen, 1))},
    {"alignLeft", ICON(aligned(pen, 0))},
    {"alignRight", ICON(aligned(pen, 2))},
    {"bibliography", ICON(pen.rect(3, 4, 7, 16); pen.rect(7, 4, 11, 16);
                          pen.poly({{12, 5}, {15.5f, 4}, {17.5f, 15}, {14, 16}}, true, true))},
    {"blankPage", ICON(pen.page(); pen.line(10, 7, 10, 13, true); pen.line(7, 10, 13, 10, true))},
    {"bold", ICON(pen.glyph("B", 10, 10.5f, 15))},
    {"bookmark", ICON(pen.poly({{6, 3}, {14, 3}, {14, 17}, {10, 13}, {6, 17}}, true, true))},
    {"borders", ICON(pen.rect(3.5f, 3.5f, 16.5f, 16.5f); pen.line(10, 3.5f, 10, 16.5f, true);
                     pen.line(3.5f, 10, 16.5f, 10, true))},
    {"breaks", ICON(pen.rect(5, 2, 15, 8); pen.rect(5, 12, 15, 18); pen.line(3, 10, 17, 10, true))},
    {"bullets", ICON(for (int i = 0; i < 3; ++i) {
         float gy = 5 + static_cast<float>(i) * 5;
         pen.dot(4.5f, gy, 1.3f, i == 0);
         pen.line(8, gy, 17, gy);
     })},
    {"caption", ICON(pen.rect(3, 3, 17, 12, 1); pen.line(3, 15, 17, 15, true); pen.line(3, 17.5f, 12, 17.5f))},
    {"case", ICON(pen.glyph("Aa", 10, 10.5f, 12))},
    {"check", ICON(pen.line(4, 10.5f, 8.5f, 15); pen.line(8.5f, 15, 16, 5.5f))},
    {"chevronDown", ICON(chevron(pen, 0, 1, false))},
    {"chevronLeft", ICON(chevron(pen, -1, 0, false))},
    {"chevronRight", ICON(chevron(pen, 1, 0, false))},
    {"chevronUp", ICON(chevron(pen, 0, -1, false))},
    {"citation", ICON(pen.glyph("\u201C", 7, 10, 14, true); pen.lines(10, 17, 7, 3))},
    {"clear", ICON(pen.glyph("A", 8, 9, 12); pen.dl->AddRectFilled(pen.p(11, 12), pen.p(17, 16), kPink, 1.5f * pen.s))},
    {"close", ICON(pen.line(5, 5, 15, 15); pen.line(15, 5, 5, 15))},
    {"replayRewind", ICON(pen.line(4.5f, 5, 4.5f, 15); pen.tri(15, 5, 15, 15, 6.5f, 10, false))},
    {"replayPlay", ICON(pen.tri(6, 4.5f, 6, 15.5f, 15.5f, 10))},
    {"replayPause", ICON(pen.fill(5.5f, 5, 8.5f, 15, 0.5f, true); pen.fill(11.5f, 5, 14.5f, 15, 0.5f, true))},
    {"replayForward", ICON(pen.tri(5, 5, 5, 15, 13.5f, 10, false); pen.line(15.5f, 5, 15.5f, 15))},
    {"columns", ICON(pen.lines(3, 9, 4, 5); pen.lines(11, 17, 4, 5))},
    {"comment", ICON(pen.poly({{3, 4}, {17, 4}, {17, 13}, {9, 13}, {5, 16.5f}, {5, 13}, {3, 13}}, false, true);
                     pen.line(6, 7.5f, 14, 7.5f, true); pen.line(6, 10, 11, 10))},
    {"copy", ICON(pen.rect(3, 3, 12, 13, 1); pen.rect(7, 7, 16.5f, 17, 1, true))},
    {"coverPage", ICON(pen.page(); pen.fill(4, 2.5f, 16, 8, 1, true); pen.lines(6.5f, 13.5f, 11, 2))},
    {"crossRef",
     ICON(pen.lines(3, 12, 5, 3); pen.poly({{12, 14}, {17, 14}, {17, 9}}, true); pen.line(17, 14, 11, 8, true))},
    {"cut", ICON(pen.circle(6, 15, 2.5f); pen.circle(14, 15, 2.5f); pen.line(7.5f, 13, 14, 3, true);
                 pen.line(12.5f, 13, 6, 3, true))},
    {"darkMode",
     ICON(pen.arc(10, 10, 6.5f, kPi * 0.35f, kPi * 1.65f); pen.arc(13, 8, 5, kPi * 0.55f, kPi * 1.45f, true))},
    {"deleteComment", ICON(pen.poly({{3, 4}, {17, 4}, {17, 13}, {9, 13}, {5, 16.5f}, {5, 13}, {3, 13}}, false, true);
                           pen.dl->AddLine(pen.p(7.5f, 6), pen.p(12.5f, 11), kRed, pen.w);
                           pen.dl->AddLine(pen.p(12.5f, 6), pen.p(7.5f, 11), kRed, pen.w))},
    {"discord", ICON(pen.dl->AddRect(pen.p(3, 5), pen.p(17, 15), pen.ink, 4 * pen.s, 0, pen.w); pen.dot(7.5f, 10, 1.4f);
                     pen.dot(12.5f, 10, 1.4f))},
    {"draft", ICON(pen.lines(4, 16, 4, 5))},
    {"dropdown", ICON(pen.tri(5, 8, 15, 8, 10, 13, false))},
    {"endnote", ICON(pen.page(); pen.lines(6.5f, 13.5f, 5.5f, 2); pen.line(6.5f, 14.5f, 10, 14.5f, true))},
    {"equation", ICON(pen.glyph("\u03C0", 10, 10, 15, true))},
    {"file", ICON(pen.poly({{5, 2.5f}, {12, 2.5f}, {15.5f, 6}, {15.5f, 17.5f}, {5, 17.5f}}, false, true);
                  pen.poly({{12, 2.5f}, {12, 6}, {15.5f, 6}}))},
    {"find", ICON(magnifier(pen))},
    {"folder", ICON(pen.dl->AddRectFilled(pen.p(3, 6), pen.p(17, 16), kYellow, 1.5f * pen.s);
                    pen.poly({{3, 16}, {3, 4.5f}, {8, 4.5f}, {9.5f, 6}, {17, 6}, {17, 16}}, false, true))},
    {"fontcolor", ICON(pen.glyph("A", 10, 8.5f, 13); pen.dl->AddRectFilled(pen.p(4, 15), pen.p(16, 17.5f), kRed))},
    {"footer", ICON(pen.page(); pen.lines(6.5f, 13.5f, 5.5f, 2); pen.fill(4, 13.5f, 16, 17.5f, 1, true))},
    {"footnote", ICON(pen.page(); pen.lines(6.5f, 13.5f, 5.5f, 2); pen.glyph("1", 13, 13.5f, 6, true);
                      pen.line(6.5f, 14.5f, 10, 14.5f))},
    {"fullScreen", ICON(pen.poly({{3, 7}, {3, 3}, {7, 3}}); pen.poly({{13, 3}, {17, 3}, {17, 7}});
                        pen.poly({{17, 13}, {17, 17}, {13, 17}}); pen.poly({{7, 17}, {3, 17}, {3, 13}}))},
    {"gear", ICON(pen.circle(10, 10, 3); for (int i = 0; i < 8; ++i) {
         float a = kPi * static_cast<float>(i) / 4.0f;
         pen.line(10 + std::cos(a) * 5, 10 + std::sin(a) * 5, 10 + std::cos(a) * 7.5f, 10 + std::sin(a) * 7.5f);
     })},
    {"gridlines", ICON(pen.rect(3, 3, 17, 17); for (float v
                                                    : {6.5f, 10.0f, 13.5f}) {
         pen.line(v, 3, v, 17, true);
         pen.line(3, v, 17, v, true);
     })},
    {"header", ICON(pen.page(); pen.fill(4, 2.5f, 16, 6.5f, 1, true); pen.lines(6.5f, 13.5f, 10, 3))},
    {"help", ICON(pen.circle(10, 10, 7); pen.glyph("?", 10, 10, 11, true))},
    {"highlight", ICON(pen.poly({{6, 13}, {12, 4}, {15, 6}, {9, 15}}, false, true);
                       pen.dl->AddRectFilled(pen.p(3, 16), pen.p(17, 18), kYellow))},
    {"hyphenation", ICON(pen.line(3, 7, 11, 7); pen.line(12.5f, 7, 15, 7, true); pen.line(3, 12, 17, 12))},
    {"indent", ICON(pen.lines(9, 17, 4, 5); pen.tri(3, 7, 3, 13, 7, 10))},
    {"index", ICON(pen.page(); pen.glyph(name == "index" || name == "markEntry" ? "A" : "\u00A7", 10, 10, 10, true))},
    {"info", ICON(pen.circle(10, 10, 7); pen.dot(10, 6.5f, 1, true); pen.line(10, 9, 10, 14.5f, true))},
    {"italic", ICON(pen.line(12.5f, 4, 8.5f, 16); pen.line(9, 4, 15, 4); pen.line(6, 16, 12, 16))},
    {"justify", ICON(aligned(pen, 3))},
    {"language", ICON(pen.glyph("A", 6.5f, 8, 10); pen.glyph("\u03B1", 13.5f, 12.5f, 10, true))},
    {"lineNumbers", ICON(pen.glyph("1", 4, 5, 5, true); pen.glyph("2", 4, 10, 5, true); pen.glyph("3", 4, 15, 5, true);
                         pen.lines(8, 17, 5, 3, 5))},
    {"lineSpacing", ICON(pen.lines(9, 17, 5, 4, 3.3f); pen.line(4.5f, 3, 4.5f, 17, true);
                         pen.tri(2.5f, 5, 6.5f, 5, 4.5f, 2.5f); pen.tri(2.5f, 15, 6.5f, 15, 4.5f, 17.5f))},
    {"link", ICON(pen.rect(2.5f, 7.5f, 10.5f, 12.5f, 2.5f); pen.rect(9.5f, 7.5f, 17.5f, 12.5f, 2.5f, true))},
    {"margins", ICON(pen.page(); pen.rect(6.5f, 5, 13.5f, 15, 0, true))},
    {"minus", ICON(pen.line(4, 10, 16, 10))},
    {"more", ICON(pen.dot(5, 10, 1.3f); pen.dot(10, 10, 1.3f); pen.dot(15, 10, 1.3f))},
    {"multilevel", ICON(pen.dot(4, 5, 1.2f, true); pen.line(7, 5, 17, 5); pen.dot(7, 10, 1.2f);
                        pen.line(10, 10, 17, 10); pen.dot(10, 15, 1.2f); pen.line(13, 15, 17, 15))},
    {"multiplePages", ICON(pen.rect(2.5f, 4, 9.5f, 16, 1); pen.rect(10.5f, 4, 17.5f, 16, 1))},
    {"navPane", ICON(pen.rect(3, 3, 17, 17, 1); pen.line(8, 3, 8, 17); pen.lines(4.5f, 6.5f, 6, 3, 3, true))},
    {"newComment", ICON(pen.poly({{3, 4}, {17, 4}, {17, 13}, {9, 13}, {5, 16.5f}, {5, 13}, {3, 13}}, false, true);
                        pen.line(10, 6, 10, 11, true); pen.line(7.5f, 8.5f, 12.5f, 8.5f, true))},
    {"next", ICON(chevron(pen, 1, 0, true))},
    {"numbering", ICON(pen.glyph("1", 4.5f, 5, 5, true); pen.glyph("2", 4.5f, 10, 5); pen.glyph("3", 4.5f, 15, 5);
                       pen.lines(8, 17, 5, 3, 5))},
    {"onePage", ICON(pen.page(5.5f, 3, 14.5f, 17); pen.lines(7.5f, 12.5f, 6, 3, 2.5f, true))},
    {"open", ICON(pen.poly({{3, 16}, {3, 4.5f}, {8, 4.5f}, {9.5f, 6}, {15, 6}, {15, 9}}, false);
                  pen.poly({{3, 16}, {6, 9}, {18, 9}, {15, 16}}, true, true))},
    {"orientation", ICON(pen.rect(3, 6, 17, 15, 1); pen.rect(7, 2.5f, 13, 17.5f, 1, true))},
    {"outdent", ICON(pen.lines(9, 17, 4, 5); pen.tri(7, 7, 7, 13, 3, 10))},
    {"pageBorders", ICON(pen.page(); pen.rect(6, 4.5f, 14, 15.5f, 0, true))},
    {"pageBreak", ICON(pen.rect(5, 2, 15, 7); pen.rect(5, 13, 15, 18); pen.line(3, 10, 8, 10, true);
                       pen.line(12, 10, 17, 10, true))},
    {"pageColor", ICON(pen.page(); pen.fill(5, 3.5f, 15, 16.5f, 0, true))},
    {"pageNumber", ICON(pen.page(); pen.glyph("#", 10, 13.5f, 6, true); pen.lines(6.5f, 13.5f, 5.5f, 2))},
    {"pageWidth", ICON(pen.page(6, 2.5f, 14, 17.5f); pen.line(2, 10, 18, 10, true); pen.tri(2, 10, 4.5f, 8, 4.5f, 12);
                       pen.tri(18, 10, 15.5f, 8, 15.5f, 12))},
    {"painter",
     ICON(pen.dl->AddRectFilled(pen.p(3, 3), pen.p(15, 7.5f), kYellow, 1.5f * pen.s); pen.rect(3, 3, 15, 7.5f, 1.5f);
          pen.poly({{15, 5}, {17, 5}, {17, 10}, {10, 10}, {10, 12}}); pen.rect(8.5f, 12, 11.5f, 17.5f, 1, true))},
    {"paste", ICON(pen.rect(4, 4, 14, 17.5f, 1.5f); pen.fill(7, 2.5f, 11, 5.5f, 1, true);
                   pen.rect(9, 9, 16.5f, 17.5f, 1, true))},
    {"pencil", ICON(pen.poly({{4, 16}, {5, 12}, {13, 4}, {16, 7}, {8, 15}}, false, true);
                    pen.dl->AddTriangleFilled(pen.p(4, 16), pen.p(5, 12.5f), pen.p(7.5f, 15), kOrange))},
    {"picture",
     ICON(pen.rect(3, 4, 17, 16, 1); pen.dl->AddTriangleFilled(pen.p(4, 15), pen.p(9, 9), pen.p(13, 15), kGreen);
          pen.dl->AddCircleFilled(pen.p(13, 8), 1.6f * pen.s, kYellow))},
    {"pilcrow", ICON(pen.glyph("\u00B6", 10, 10.5f, 15))},
    {"plus", ICON(pen.line(4, 10, 16, 10); pen.line(10, 4, 10, 16))},
    {"previous", ICON(chevron(pen, -1, 0, true))},
    {"print", ICON(pen.rect(3, 7, 17, 14, 1.5f); pen.rect(6, 3, 14, 7); pen.rect(6, 11, 14, 17.5f, 0, true))},
    {"printLayout",
     ICON(pen.rect(5, 2.5f, 15, 17.5f, 1); for (float gy
                                                : {6.5f, 9.5f, 12.5f}) pen.line(7.5f, gy, 12.5f, gy, gy == 6.5f))},
    {"protect",
     ICON(pen.rect(4.5f, 9, 15.5f, 17, 1.5f); pen.arc(10, 9, 3.5f, kPi, 2 * kPi); pen.dot(10, 13, 1.3f, true))},
    {"readAloud", ICON(pen.poly({{3, 8}, {6, 8}, {10, 4.5f}, {10, 15.5f}, {6, 12}, {3, 12}}, false, true);
                       pen.arc(11, 10, 3, -kPi / 3, kPi / 3, true); pen.arc(11, 10, 6, -kPi / 3, kPi / 3, true))},
    {"readMode", ICON(pen.rect(2.5f, 4, 10, 16, 1); pen.rect(10, 4, 17.5f, 16, 1); pen.line(4.5f, 8, 8, 8, true);
                      pen.line(12, 8, 15.5f, 8, true))},
    {"redo", ICON(undo_arrow(pen, true))},
    {"reject", ICON(pen.page(); pen.dl->AddLine(pen.p(7, 7), pen.p(13, 13), kRed, pen.w);
                    pen.dl->AddLine(pen.p(13, 7), pen.p(7, 13), kRed, pen.w))},
    {"replace", ICON(pen.glyph("a", 6, 6.5f, 9); pen.glyph("b", 14, 13.5f, 9, true);
                     pen.poly({{6, 12}, {6, 15}, {9.5f, 15}}, true))},
    {"ruler", ICON(pen.rect(2.5f, 6.5f, 17.5f, 13.5f, 1);
                   for (float v = 5; v <= 15; v += 2.5f) pen.line(v, 6.5f, v, v == 10 ? 11 : 9.5f, v == 10))},
    {"save", ICON(pen.rect(3, 3, 17, 17, 1.5f); pen.rect(6.5f, 3, 13.5f, 8); pen.fill(6, 11.5f, 14, 17, 0, true))},
    {"search", ICON(magnifier(pen))},
    {"select", ICON(pen.poly({{5, 3}, {5, 15}, {8, 12}, {10.5f, 17}, {12.5f, 16}, {10, 11}, {14, 11}}, true, true))},
    {"shading", ICON(pen.poly({{4, 10}, {10, 4}, {15, 9}, {9, 15}}, false, true);
                     pen.dl->AddRectFilled(pen.p(3, 16), pen.p(17, 18), kYellow))},
    {"shapes", ICON(pen.circle(7, 7, 4); pen.rect(9, 9, 17, 17, 0, true))},
    {"share", ICON(pen.poly({{6, 9}, {4, 9}, {4, 17}, {16, 17}, {16, 9}, {14, 9}}); pen.line(10, 3, 10, 12, true);
                   pen.poly({{6.5f, 6.5f}, {10, 3}, {13.5f, 6.5f}}, true))},
    {"size", ICON(pen.page(5, 2.5f, 15, 17.5f); pen.line(2.5f, 3, 2.5f, 17, true); pen.line(5, 19, 15, 19, true))},
    {"sort", ICON(pen.glyph("A", 6, 6, 7); pen.glyph("Z", 6, 14, 7); pen.line(14, 3, 14, 17, true);
                  pen.poly({{11, 14}, {14, 17}, {17, 14}}, true))},
    {"spelling", ICON(pen.glyph("abc", 9, 7, 8); pen.dl->AddLine(pen.p(7, 13), pen.p(10, 16), kGreen, pen.w);
                      pen.dl->AddLine(pen.p(10, 16), pen.p(16, 10), kGreen, pen.w))},
    {"strike", ICON(pen.glyph("S", 10, 10.5f, 14); pen.line(3, 10.5f, 17, 10.5f, true))},
    {"styles", ICON(pen.rect(3, 4, 17, 16, 1.5f); pen.glyph("Aa", 10, 10, 9, true))},
    {"subscript", ICON(pen.glyph("x", 8, 8, 12); pen.glyph("2", 15, 14, 7, true))},
    {"superscript", ICON(pen.glyph("x", 8, 11, 12); pen.glyph("2", 15, 5, 7, true))},
    {"symbol", ICON(pen.glyph("\u03A9", 10, 10, 14))},
    {"table", ICON(table_grid(pen))},
    {"textBox", ICON(pen.rect(3, 4, 17, 16); pen.glyph("A", 10, 10, 9, true))},
    {"thesaurus", ICON(pen.rect(4, 3, 16, 17, 1); pen.line(7, 3, 7, 17, true); pen.lines(9, 14, 7, 3))},
    {"toc",
     ICON(pen.lines(3, 9, 5, 4, 4, true);
          for (int i = 0; i < 4; ++i) pen.dot(12.5f, 5 + 4 * static_cast<float>(i), 0.8f); pen.lines(15, 17, 5, 4, 4))},
    {"trackChanges",
     ICON(pen.page(); pen.lines(6.5f, 13.5f, 6, 2); pen.dl->AddLine(pen.p(6.5f, 13), pen.p(13.5f, 13), kRed, pen.w))},
    {"underline", ICON(pen.glyph("U", 10, 9, 13); pen.line(4.5f, 17, 15.5f, 17, true))},
    {"undo", ICON(undo_arrow(pen, false))},
    {"user", ICON(pen.circle(10, 7, 3.5f); user_shoulders(pen))},
    {"watermark", ICON(pen.page(); pen.glyph("W", 10, 10, 9, true))},
    {"webLayout", ICON(pen.circle(10, 10, 7); pen.line(3, 10, 17, 10); pen.arc(10, 10, 7, -kPi / 2, kPi / 2, true);
                       pen.line(10, 3, 10, 17))},
    {"wrapText",
     ICON(pen.fill(7, 7, 13, 13, 0, true); pen.line(3, 4, 17, 4); pen.line(3, 8, 5.5f, 8); pen.line(14.5f, 8, 17, 8);
          pen.line(3, 12, 5.5f, 12); pen.line(14.5f, 12, 17, 12); pen.line(3, 16, 17, 16))},
    {"zoom", ICON(magnifier(pen))},
    {"zoom100", ICON(magnifier(pen); pen.glyph("1", 8.5f, 8.5f, 6, true))},
    {"zoomIn", ICON(magnifier(pen); pen.line(6, 8.5f, 11, 8.5f, true); pen.line(8.5f, 6, 8.5f, 11, true))},
    {"zoomOut", ICON(magnifier(pen); pen.line(
                    6, 8.5f, 11, 8.5f, true))},  // The ribbon's table, chart, mailing, outline and text-box tools.
    {"addressBlock", ICON(pen.rect(2.5f, 5, 17.5f, 15, 1); pen.lines(5.5f, 12, 8, 3, 2.5f, true))},
    {"autofit",
     ICON(pen.rect(5.5f, 4, 14.5f, 16); pen.line(10, 4, 10, 16); pen.line(1.5f, 10, 4.5f, 10, true);
          pen.line(15.5f, 10, 18.5f, 10, true); pen.tri(1, 10, 3, 8, 3, 12); pen.tri(19, 10, 17, 8, 17, 12))},
    {"borderPainter", ICON(pen.rect(3, 3, 12, 12); pen.line(3, 12, 12, 12, true);
                           pen.poly({{10, 17.5f}, {11, 14.5f}, {16.5f, 9}, {18.5f, 11}, {13, 16.5f}}, true, true))},
    {"cellAlign", ICON(pen.rect(3, 3, 17, 17); pen.lines(6.5f, 13.5f, 8.5f, 2, 3, true))},
    {"cellMargins", ICON(pen.rect(3, 3, 17, 17); pen.rect(6.5f, 6.5f, 13.5f, 13.5f, 0, true); pen.line(3, 10, 6.5f, 10);
                         pen.line(13.5f, 10, 17, 10))},
    {"changeChartType", ICON(pen.line(3, 17, 13, 17); pen.fill(4, 11, 6.5f, 16, 0, true);
                             pen.dl->AddRectFilled(pen.p(8, 7), pen.p(10.5f, 16), kGreen);
                             pen.arc(15, 6, 3, -kPi * 0.9f, kPi * 0.6f); pen.tri(10.5f, 5, 13.5f, 4, 12.5f, 7.5f))},
    {"charborder", ICON(pen.rect(3, 3, 17, 17, 0, true); pen.glyph("A", 10, 10.5f, 11))},
    {"chartData", ICON(table_grid(pen, false); pen.dl->AddRectFilled(pen.p(13.5f, 11), pen.p(16, 16), kGreen);
                       pen.fill(9, 13.5f, 11.5f, 16, 0, true))},
    {"closeOutline", ICON(pen.lines(3, 10, 5, 3, 4.5f); pen.dl->AddLine(pen.p(12, 8), pen.p(17, 13), kRed, pen.w);
                          pen.dl->AddLine(pen.p(17, 8), pen.p(12, 13), kRed, pen.w))},
    {"colors", ICON(pen.dl->AddRectFilled(pen.p(3, 3), pen.p(10, 10), kRed, 1 * pen.s);
                    pen.dl->AddRectFilled(pen.p(10, 3), pen.p(17, 10), kGreen, 1 * pen.s);
                    pen.dl->AddRectFilled(pen.p(3, 10), pen.p(10, 17), kYellow, 1 * pen.s);
                    pen.fill(10, 10, 17, 17, 1, true); pen.rect(3, 3, 17, 17, 1))},
    {"dataLabels", ICON(pen.line(3, 17, 17, 17); pen.fill(4.5f, 11, 7.5f, 16); pen.fill(11.5f, 8, 14.5f, 16);
                        pen.rect(2.5f, 3, 9.5f, 8, 0.5f, true); pen.rect(10, 2.5f, 17, 6, 0.5f, true))},
    {"deleteTable", ICON(table_grid(pen, false); pen.dl->AddLine(pen.p(11, 11), pen.p(18, 18), kRed, pen.w * 1.4f);
                         pen.dl->AddLine(pen.p(18, 11), pen.p(11, 18), kRed, pen.w * 1.4f))},
    {"distributeCols", ICON(pen.rect(3, 3, 17, 14); pen.line(7.7f, 3, 7.7f, 14); pen.line(12.3f, 3, 12.3f, 14);
                            pen.line(4.5f, 17.5f, 15.5f, 17.5f, true); pen.tri(3, 17.5f, 5, 16, 5, 19);
                            pen.tri(17, 17.5f, 15, 16, 15, 19))},
    {"distributeRows", ICON(pen.rect(3, 3, 14, 17); pen.line(3, 7.7f, 14, 7.7f); pen.line(3, 12.3f, 14, 12.3f);
                            pen.line(17.5f, 4.5f, 17.5f, 15.5f, true); pen.tri(17.5f, 3, 16, 5, 19, 5);
                            pen.tri(17.5f, 17, 16, 15, 19, 15))},
    {"docPrefs",
     ICON(pen.page(); pen.lines(6.5f, 13.5f, 5.5f, 2); pen.circle(12, 13, 2.2f, true); for (int i = 0; i < 6; ++i) {
         const float a = kPi * static_cast<float>(i) / 3.0f;
         pen.line(12 + std::cos(a) * 3, 13 + std::sin(a) * 3, 12 + std::cos(a) * 4.2f, 13 + std::sin(a) * 4.2f, true);
     })},
    {"documentTemplate", ICON(pen.page(); pen.fill(6, 4.5f, 14, 7.5f, 0, true); pen.rect(6, 9.5f, 9.5f, 15);
                              pen.lines(11, 14, 10, 3, 2.5f))},
    {"editRecipients", ICON(pen.circle(8, 6.5f, 3); pen.arc(8, 17, 5.5f, kPi, 2 * kPi);
                            pen.poly({{11, 18}, {11.5f, 15.5f}, {16, 11}, {18, 13}, {13.5f, 17.5f}}, true, true))},
    {"effectsDesign", ICON(pen.page(); pen.dl->AddRectFilled(pen.p(8, 8), pen.p(14.5f, 14.5f), IM_COL32(0, 0, 0, 50));
                           pen.rect(6, 6, 12.5f, 12.5f, 1, true))},
    {"enclose", ICON(pen.circle(10, 10, 7, true); pen.glyph("A", 10, 10.5f, 10))},
    {"finish", ICON(pen.rect(2.5f, 4, 15, 13, 1); pen.poly({{2.5f, 4.5f}, {8.75f, 9}, {15, 4.5f}});
                    pen.dl->AddLine(pen.p(11, 15), pen.p(13.5f, 17.5f), kGreen, pen.w * 1.3f);
                    pen.dl->AddLine(pen.p(13.5f, 17.5f), pen.p(18.5f, 11.5f), kGreen, pen.w * 1.3f))},
    {"greetingLine", ICON(pen.rect(2.5f, 4, 17.5f, 16, 1); pen.line(5, 8, 11, 8, true); pen.lines(5, 15, 11, 2, 2.5f))},
    {"hideInk", ICON(pen.poly({{3, 13}, {6, 9}, {9, 12}, {13, 6}, {17, 10}});
                     pen.dl->AddLine(pen.p(3, 17), pen.p(17, 3), kRed, pen.w))},
    {"highlightFields", ICON(pen.dl->AddRectFilled(pen.p(2.5f, 6), pen.p(17.5f, 14), kYellow, 1 * pen.s);
                             pen.glyph("\u00AB\u00BB", 10, 10, 9))},
    {"inkToMath", ICON(pen.poly({{2, 12}, {4, 8}, {6, 12}, {8, 8}}); pen.line(9, 10, 11.5f, 10);
                       pen.tri(13, 10, 11, 8.5f, 11, 11.5f, false); pen.glyph("\u03C0", 16, 10, 10, true))},
    {"inkToShape",
     ICON(pen.poly({{2.5f, 7}, {5, 4.5f}, {8, 6}, {8.5f, 9.5f}, {5.5f, 11}, {3, 9.5f}}); pen.line(6, 13, 9, 15);
          pen.tri(10.5f, 16, 8, 16, 9.5f, 13.5f, false); pen.rect(11, 9, 17.5f, 15.5f, 0, true))},
    {"interfaceTheme",
     ICON(pen.rect(2.5f, 4, 17.5f, 16, 1); pen.line(2.5f, 7, 17.5f, 7); pen.fill(10, 7, 17.5f, 16, 0, true))},
    {"legend",
     ICON(pen.rect(3, 3, 17, 17, 1); pen.fill(5.5f, 6, 8, 8.5f, 0, true); pen.line(10, 7.25f, 14.5f, 7.25f);
          pen.dl->AddRectFilled(pen.p(5.5f, 11.5f), pen.p(8, 14), kGreen); pen.line(10, 12.75f, 14.5f, 12.75f))},
    {"matchFields", ICON(pen.lines(2.5f, 7, 5, 3, 5); pen.lines(13, 17.5f, 5, 3, 5); pen.line(7.5f, 5, 12.5f, 10, true);
                         pen.line(7.5f, 10, 12.5f, 5, true); pen.line(7.5f, 15, 12.5f, 15, true))},
    {"mergeField", ICON(pen.rect(2.5f, 6, 17.5f, 14, 1); pen.glyph("\u00AB\u00BB", 10, 10, 9, true))},
    {"nextFootnote", ICON(pen.page(4, 2.5f, 14, 17.5f); pen.lines(6, 12, 5.5f, 2); pen.line(6, 13.5f, 9, 13.5f);
                          pen.glyph("1", 11.5f, 12.5f, 5, true); pen.line(17, 8, 17, 15, true);
                          pen.tri(17, 17.5f, 15, 14.5f, 19, 14.5f))},
    {"outlineBody", ICON(pen.lines(6, 17, 5, 4, 3.5f); pen.glyph("T", 3, 5, 5, true))},
    {"outlineCollapse", ICON(pen.rect(3.5f, 3.5f, 16.5f, 16.5f, 1); pen.line(6.5f, 10, 13.5f, 10, true))},
    {"outlineDemote", ICON(pen.lines(10, 17, 5, 3, 5); pen.poly({{3, 6}, {7, 10}, {3, 14}}, true))},
    {"outlineDown",
     ICON(pen.lines(3, 11, 5, 3, 5); pen.line(15, 3.5f, 15, 14, true); pen.tri(15, 17.5f, 12, 13.5f, 18, 13.5f))},
    {"outlineExpand", ICON(pen.rect(3.5f, 3.5f, 16.5f, 16.5f, 1); pen.line(6.5f, 10, 13.5f, 10, true);
                           pen.line(10, 6.5f, 10, 13.5f, true))},
    {"outlinePromote", ICON(pen.lines(10, 17, 5, 3, 5); pen.poly({{7, 6}, {3, 10}, {7, 14}}, true))},
    {"outlineTop", ICON(pen.poly({{9, 5}, {4, 10}, {9, 15}}); pen.poly({{15, 5}, {10, 10}, {15, 15}}, true))},
    {"outlineUp",
     ICON(pen.lines(3, 11, 5, 3, 5); pen.line(15, 6, 15, 16.5f, true); pen.tri(15, 2.5f, 12, 6.5f, 18, 6.5f))},
    {"paraSpacing",
     ICON(pen.lines(9, 17, 3.5f, 2, 2.5f); pen.lines(9, 17, 14, 2, 2.5f); pen.line(4.5f, 5, 4.5f, 15, true);
          pen.tri(2.5f, 5.5f, 6.5f, 5.5f, 4.5f, 3); pen.tri(2.5f, 14.5f, 6.5f, 14.5f, 4.5f, 17))},
    {"pastCitation", ICON(pen.glyph("\u201C", 6, 8, 12, true); pen.arc(13, 11, 4.5f, 0, 2 * kPi);
                          pen.line(13, 11, 13, 8.5f); pen.line(13, 11, 15, 12))},
    {"recipients", ICON(pen.circle(7, 6.5f, 2.5f); pen.arc(7, 16, 4.5f, kPi, 2 * kPi);
                        pen.circle(13.5f, 6.5f, 2.5f, true); pen.arc(13.5f, 16, 4.5f, kPi, 2 * kPi, true))},
    {"repeatHeader", ICON(pen.fill(3, 2.5f, 17, 5.5f, 0.5f, true); pen.rect(3, 5.5f, 17, 9.5f);
                          pen.fill(3, 10.5f, 17, 13.5f, 0.5f, true); pen.rect(3, 13.5f, 17, 17.5f))},
    {"replay", ICON(pen.arc(10, 10, 7, -kPi * 0.8f, kPi * 0.9f); pen.tri(1.5f, 7.5f, 6.5f, 5.5f, 4.5f, 10.5f, false);
                    pen.tri(8, 6.5f, 8, 13.5f, 13.5f, 10))},
    {"researcher", ICON(pen.rect(3, 3, 11, 16, 1); pen.lines(5, 9, 6, 3, 2.5f); pen.circle(13, 12, 3, true);
                        pen.line(15.2f, 14.2f, 18, 17, true))},
    {"resetGraphic", ICON(pen.rect(2.5f, 2.5f, 8, 7, 0.5f); pen.rect(12, 13, 17.5f, 17.5f, 0.5f);
                          pen.arc(10, 10, 5, -kPi * 0.3f, kPi * 0.7f, true); pen.tri(13, 3.5f, 15.5f, 7.5f, 11, 7.5f))},
    {"rules", ICON(pen.poly({{3, 10}, {7, 6}, {11, 10}, {7, 14}}, true, true); pen.line(11, 10, 17, 10);
                   pen.line(7, 3, 7, 6); pen.line(7, 14, 7, 17))},
    {"selectionPane", ICON(pen.rect(3, 3, 17, 17, 1); pen.line(11, 3, 11, 17); pen.circle(7, 8, 2);
                           pen.rect(5, 11.5f, 9, 15); pen.lines(12.5f, 15.5f, 6, 3, 3, true))},
    {"setDefault",
     ICON(pen.page(); pen.lines(6.5f, 13.5f, 5.5f, 2); pen.dl->AddLine(pen.p(7, 13), pen.p(9.5f, 15.5f), kGreen, pen.w);
          pen.dl->AddLine(pen.p(9.5f, 15.5f), pen.p(14, 10.5f), kGreen, pen.w))},
    {"shapeEffects",
     ICON(pen.dl->AddCircleFilled(pen.p(11, 11), 6 * pen.s, IM_COL32(0, 0, 0, 45)); pen.circle(9, 9, 5.5f, true))},
    {"showComments",
     ICON(pen.poly({{2.5f, 3}, {13, 3}, {13, 10}, {7, 10}, {4, 13}, {4, 10}, {2.5f, 10}}, false, true);
          pen.poly({{9, 12}, {17.5f, 12}, {17.5f, 17}, {16, 17}, {16, 19}, {13.5f, 17}, {9, 17}}, true, true))},
    {"showNotes", ICON(pen.page(); pen.lines(6.5f, 13.5f, 5.5f, 2); pen.line(6.5f, 11.5f, 10, 11.5f, true);
                       pen.lines(6.5f, 13.5f, 13.5f, 2, 2, true))},
    {"smartArtColors", ICON(pen.fill(7, 2.5f, 13, 6.5f, 1, true);
                            pen.dl->AddRectFilled(pen.p(2.5f, 13.5f), pen.p(8.5f, 17.5f), kGreen, pen.s);
                            pen.dl->AddRectFilled(pen.p(11.5f, 13.5f), pen.p(17.5f, 17.5f), kOrange, pen.s);
                            pen.poly({{10, 6.5f}, {10, 10}, {5.5f, 10}, {5.5f, 13.5f}});
                            pen.poly({{10, 10}, {14.5f, 10}, {14.5f, 13.5f}}))},
    {"splitTable", ICON(pen.rect(3, 2.5f, 17, 8); pen.line(10, 2.5f, 10, 8); pen.rect(3, 12, 17, 17.5f);
                        pen.line(10, 12, 10, 17.5f); pen.line(1.5f, 10, 18.5f, 10, true))},
    {"textBoxLink", ICON(pen.rect(2, 2.5f, 9.5f, 9.5f); pen.rect(10.5f, 10.5f, 18, 17.5f);
                         pen.rect(6, 8.5f, 10.5f, 11.5f, 1.5f, true); pen.rect(9.5f, 8.5f, 14, 11.5f, 1.5f, true))},
    {"textBoxUnlink", ICON(pen.rect(2, 2.5f, 9.5f, 9.5f); pen.rect(10.5f, 10.5f, 18, 17.5f);
                           pen.rect(5, 8.5f, 9, 11.5f, 1.5f, true); pen.rect(11, 8.5f, 15, 11.5f, 1.5f, true);
                           pen.dl->AddLine(pen.p(8.5f, 14.5f), pen.p(11.5f, 5.5f), kRed, pen.w))},
    {"textLtr",
     ICON(pen.glyph("\u00B6", 7, 8, 11); pen.line(3, 16, 15, 16, true); pen.tri(18, 16, 14.5f, 13.5f, 14.5f, 18.5f))},
    {"textPane", ICON(pen.rect(2.5f, 3, 17.5f, 17, 1); pen.line(8.5f, 3, 8.5f, 17); pen.lines(4, 7, 6.5f, 3, 3);
                      pen.rect(11, 7, 15.5f, 13, 0.5f, true))},
    {"textRtl",
     ICON(pen.glyph("\u00B6", 13, 8, 11); pen.line(5, 16, 17, 16, true); pen.tri(2, 16, 5.5f, 13.5f, 5.5f, 18.5f))},
    {"transform", ICON(pen.glyph("A", 10, 8, 11); pen.arc(10, 25, 12, -kPi * 0.72f, -kPi * 0.28f, true))},
    {"unlinkCitations",
     ICON(pen.glyph("\u201C", 5.5f, 7, 12, true); pen.rect(6, 11, 11, 15, 2); pen.rect(12.5f, 11, 17.5f, 15, 2);
          pen.dl->AddLine(pen.p(10.5f, 18), pen.p(13, 8), kRed, pen.w))},
    {"updateTable", ICON(pen.lines(3, 12, 4, 4, 3.5f); pen.arc(14, 13.5f, 3.5f, -kPi * 0.8f, kPi * 0.7f, true);
                         pen.tri(9.5f, 12.5f, 12.5f, 10.5f, 12, 14.5f))},
    {"position", ICON(pen.page(); pen.fill(6, 4.5f, 10, 8.5f, 0, true); pen.lines(11.5f, 14, 5.5f, 2, 2.5f);
                      pen.lines(6, 14, 11, 3, 2.5f))},
};

#undef ICON

// Names drawn like another name.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"sources", "bibliography"}, {"restrict", "protect"},
    {"blockAuthors", "protect"}, {"properties", "info"},
    {"translate", "language"},   {"sideToSide", "multiplePages"},
    {"editor", "spelling"},      {"markEntry", "index"},
    {"markCitation", "index"},   {"tableOfAuthorities", "index"},
    {"first", "previous"},       {"last", "next"},
    {"markup", "trackChanges"},  {"reviewingPane", "trackChanges"},
    {"fonts", "case"},           {"fontdialog", "case"},
    {"nextComment", "next"},     {"prevComment", "previous"},
    {"nextChange", "next"},      {"prevChange", "previous"},
};

// Commands whose action has another icon.
constexpr std::pair<std::string_view, std::string_view> kCommandIcons[] = {
    {"file.new", "blankPage"},
    {"file.print", "print"},
    {"edit.paste", "paste"},
    {"edit.find", "find"},
    {"edit.replace", "replace"},
    {"select.all", "select"},
    {"format.color", "fontcolor"},
    {"format.strikethrough", "strike"},
    {"format.clear", "clear"},
    {"format.changeCase", "case"},
    {"edit.formatPainter", "painter"},
    {"review.acceptAll", "accept"},
    {"review.rejectAll", "reject"},
    {"review.deleteComment", "deleteComment"},
    {"review.previousComment", "previous"},
    {"view.marks", "pilcrow"},
    {"insert.picture", "picture"},
    {"text.pageBreak", "pageBreak"},
    {"insert.textBox", "textBox"},
    {"insert.symbol", "symbol"},
    {"insert.equation", "equation"},
    {"view.commentsPane", "comment"},
    {"review.newComment", "newComment"},
    {"review.trackChanges", "trackChanges"},
    {"review.comments", "comment"},
    {"format.highlight", "highlight"},
    {"review.spelling", "spelling"},
    {"review.readAloud", "readAloud"},
    {"references.footnote", "footnote"},
    {"references.endnote", "endnote"},
    {"references.toc", "toc"},
    {"view.ruler", "ruler"},
    {"view.gridlines", "gridlines"},
    {"view.navigationPane", "navPane"},
    {"view.onePage", "onePage"},
    {"view.multiplePages", "multiplePages"},
    {"view.pageWidth", "pageWidth"},
    {"view.darkMode", "darkMode"},
    {"layout.margins", "margins"},
    {"layout.orientation", "orientation"},
    {"layout.size", "size"},
    {"layout.columns", "columns"},
    {"layout.break", "breaks"},
    {"design.watermark", "watermark"},
    {"design.pageColor", "pageColor"},
    {"design.pageBorders", "pageBorders"},
};

const std::array<std::string_view, std::size(kIcons)>& sorted_names() {
    static const auto names = [] {
        std::array<std::string_view, std::size(kIcons)> out;
        for (size_t i = 0; i < std::size(kIcons); ++i) out[i] = kIcons[i].first;
        std::sort(out.begin(), out.end());
        return out;
    }();
    return names;
}

// The drawing of a name through the aliases, in the tables' order.
Draw resolve_drawing(std::string_view name) {
    for (const auto& [alias, target] : kAliases)
        if (alias == name) name = target;
    for (const auto& [n, draw] : kIcons)
        if (n == name) return draw;
    return nullptr;
}

Draw find_drawing(std::string_view name) {
    // Every icon of every frame is looked up here: each name and alias is resolved once.
    static const std::unordered_map<std::string_view, Draw> drawings = [] {
        std::unordered_map<std::string_view, Draw> out;
        for (const auto& [n, draw] : kIcons) out.emplace(n, resolve_drawing(n));
        for (const auto& [alias, target] : kAliases) out[alias] = resolve_drawing(alias);
        return out;
    }();
    const auto it = drawings.find(name);
    return it == drawings.end() ? nullptr : it->second;
}

}  // namespace

bool known(std::string_view name) { return find_drawing(name) != nullptr; }

std::span<const std::string_view> names() { return sorted_names(); }

std::string_view command_icon(std::string_view id) {
    for (const auto& [cmd, icon] : kCommandIcons)
        if (cmd == id) return icon;
    size_t dot = id.rfind('.');
    std::string_view action = dot == std::string_view::npos ? id : id.substr(dot + 1);
    for (const auto& [n, draw] : kIcons)
        if (n == action) return n;
    for (const auto& [alias, target] : kAliases)
        if (alias == action) return alias;
    return {};
}

void paint(ImDrawList* dl, std::string_view name, float x, float y, float size, theme::Rgba ink_c,
           theme::Rgba accent_c) {
    const float s = size / 20.0f;
    Pen pen{dl, x, y, s, ink_c.packed(), accent_c.packed(), std::max(1.0f, s * 1.25f)};
    if (Draw draw = find_drawing(name)) {
        draw(pen, name);
        return;
    }
    // Not in the catalogue: a box inset by 12 % of the width with the name's first character.
    const float inset = 0.12f * size;
    dl->AddRect(ImVec2(x + inset, y + inset), ImVec2(x + size - inset, y + size - inset), ink_c.packed(), 3.0f, 0,
                1.0f);
    std::string initial = fallback_initial(name);
    if (initial.empty()) return;
    ImFont* f = ImGui::GetFont();
    const float text_size = 0.45f * size;
    ImVec2 ts = f->CalcTextSizeA(text_size, 1e9f, 0, initial.c_str());
    dl->AddText(f, text_size, ImVec2(x + (size - ts.x) * 0.5f, y + (size - ts.y) * 0.5f), accent_c.packed(),
                initial.c_str());
}

std::string fallback_initial(std::string_view name) {
    if (name.empty()) return {};
    const auto d = base::utf8::decode(name, 0);
    if (d.cp >= U'a' && d.cp <= U'z') return std::string(1, static_cast<char>(d.cp - U'a' + U'A'));
    return std::string(name.substr(0, d.len));
}

std::optional<LibraryDrawing> library_layout(std::string_view id, float x, float y, float w, float h) {
    const render::icon_lib::Icon* icon = nullptr;
    for (const auto& i : render::icon_lib::icons())
        if (i.id.size() == id.size() && i.id == id) icon = &i;
    if (!icon) return std::nullopt;
    const auto& pieces = icon->pieces();
    if (pieces.empty()) return std::nullopt;
    LibraryDrawing out;
    out.scale = std::isnan(h) ? w / 24.0f : std::min(w, h) / 24.0f;
    const float cx = x + w / 2, cy = y + (std::isnan(h) ? w : h) / 2;
    for (const auto& piece : pieces) {
        LibraryPiece mapped{{}, piece.closed, piece.fill};
        for (auto [px, py] : piece.points)
            mapped.points.emplace_back(cx + (px - 12) * out.scale, cy + (py - 12) * out.scale);
        out.pieces.push_back(std::move(mapped));
    }
    return out;
}

void library(ImDrawList* dl, std::string_view id, float x, float y, float w, float h, theme::Rgba colour) {
    auto drawing = library_layout(id, x, y, w, h);
    if (!drawing || colour.a == 0) return;
    const ImU32 c = colour.packed();
    const float stroke = 2 * drawing->scale;
    for (const auto& piece : drawing->pieces) {
        dl->PathClear();
        for (auto [px, py] : piece.points) dl->PathLineTo(ImVec2(px, py));
        if (piece.fill) {
            dl->PathFillConvex(c);
            continue;
        }
        if (!(stroke > 0)) {
            dl->PathClear();
            continue;
        }
        if (piece.closed) {
            dl->PathStroke(c, ImDrawFlags_Closed, stroke);
            continue;
        }
        dl->PathClear();
        if (!piece.points.empty()) {
            auto [fx, fy] = piece.points.front();
            auto [lx, ly] = piece.points.back();
            dl->AddCircleFilled(ImVec2(fx, fy), drawing->scale, c);
            dl->AddCircleFilled(ImVec2(lx, ly), drawing->scale, c);
        }
        for (auto [px, py] : piece.points) dl->PathLineTo(ImVec2(px, py));
        dl->PathStroke(c, 0, stroke);
    }
}

}  // namespace quirewell::interface::icons
