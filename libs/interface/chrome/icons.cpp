/*
 * Draws icons by name into an ImGui draw list, from two sources. paint takes a name to
 * find_drawing, whose table joins kIcons and kAliases, and runs the drawing found with a Pen that
 * maps a 20-unit grid onto the rectangle; an unknown name gets a box with its initial. library
 * takes an id from the icon library, lets library_layout map its 24-unit pieces to screen points,
 * and strokes or fills them. Both build shapes in the draw list's single path buffer, so a shape
 * has to start from an empty path and end by stroking or filling it.
 */
#include "interface/chrome/icons.hpp"
#include "interface/chrome/icons_internal.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <imgui.h>

#include "base/utf8.hpp"
#include "interface/chrome/fonts.hpp"
#include "render/icon_lib/icon_lib.hpp"

namespace quirewell::interface::icons {

using detail::fallback_initial;
using detail::library_layout;
using detail::LibraryDrawing;
using detail::LibraryPiece;

namespace {

constexpr float kPi = 3.14159265f;

// A point of the 20-unit design grid.
struct G {
    // The grid has x growing to the right and y growing downwards, with (10, 10) at the centre.
    // Nothing clamps the values: a coordinate outside 0 to 20 is mapped like the others and lands
    // outside the square.
    float x, y;
};

// Tests the alpha byte alone, so a colour with red, green and blue set but alpha 0 counts as
// invisible.
bool visible(ImU32 colour) { return (colour >> IM_COL32_A_SHIFT) != 0; }

// The sRGB curve and its inverse, for components from 0 to 1: a straight piece near black, a power
// curve above it. faded needs both, since scaling must happen on linear values: 0.5 as stored is
// only about 0.21 in linear light. The two thresholds mark the same point on the curve, so a
// change to one function must be matched in the other.
float to_linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float to_srgb(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

// A rectangle on screen by its corners.
struct Bounds {
    // Plain screen coordinates, not checked for order. The max side may be a value that is not a
    // number, which unit and grid_point allow for; the min side has to be a number, as those two
    // build the centre on it in that case.
    float min_x, min_y, max_x, max_y;
};

// The pen of one icon: grid points land in the largest square that fits the rectangle, centred
// in it; lengths, radii, font sizes and strokes scale with that square, rectangle corners do not.
struct Pen {
    // Borrowed for the length of one drawing; the pen neither creates nor frees it. paint_in fills
    // this struct by position, so the order of the fields matters.
    ImDrawList* painter;
    Bounds bounds;  // points on screen
    // Packed colours: `color` is the ink, which the drawings see as I, and `accent` is what they
    // see as A. The methods take their colour as an argument, except page, which uses the ink.
    ImU32 color, accent;
    // paint_in sets only the fields before this one, so the default holds for the drawings in
    // kIcons. On a 16-point square a unit is 0.8 points, which makes the stroke 0.8 * 1.25 = 1
    // point wide.
    float width = 1.25f;  // grid units

    // Lets a drawing list its points in braces. The list lives until the call returns, which is
    // long enough because the span version copies the mapped points into the painter's path and
    // keeps no reference to them.
    void line_c(std::initializer_list<G> pts, ImU32 c) const { line_c(std::span<const G>(pts.begin(), pts.size()), c); }
    void line_c(std::span<const G> pts, ImU32 c) const;
    // Like line_c, but the last point is joined back to the first, so a drawing must not repeat
    // its first point at the end.
    void closed(std::initializer_list<G> pts, ImU32 c) const;
    void fill(std::initializer_list<G> pts, ImU32 c) const { fill(std::span<const G>(pts.begin(), pts.size()), c); }
    // The outline must be convex, since it goes to ImGui's convex fill. A drawing that needs a
    // hollow shape uses closed, or puts several fills together.
    void fill(std::span<const G> pts, ImU32 c) const;
    void rect(ImU32 c, float x0, float y0, float x1, float y1) const;
    void frect(ImU32 c, float x0, float y0, float x1, float y1) const;
    void circle(ImU32 c, float x, float y, float r) const;
    void fcircle(ImU32 c, float x, float y, float r) const;
    // Text centred on the grid point, `size` grid units high.
    void text(const char* t, ImU32 c, bool semibold, float x, float y, float size) const;
    // A sheet with its top right corner folded, in the pen's own colour.
    void page(float x0, float y0, float x1, float y1) const;
    // A small filled triangle pointing down, `y` near its middle. Its horizontal place is fixed,
    // for the right end of the field boxes that run from 2.5 to 17.5.
    void arrow_down(ImU32 c, float y) const;
};

// The grid unit in points: a twentieth of the smaller side (the other side when one of them is
// not a number).
float unit(const Pen& pen) {
    // Takes the smaller side so that the whole grid fits: a rectangle of 40 by 30 gives 30 / 20 =
    // 1.5 points per unit. The tests for not-a-number come first because every comparison with
    // such a value is false, and std::min would then return whichever argument stands first. With
    // both sides not a number the result is not a number either, and strokes turns such a pen
    // away.
    const float w = pen.bounds.max_x - pen.bounds.min_x, h = pen.bounds.max_y - pen.bounds.min_y;
    return (std::isnan(h) ? w : std::isnan(w) ? h : std::min(w, h)) / 20.0f;
}

// A grid point on screen. With a side that is not a number the square's centre stands half the
// other side in from the rectangle's corner, so that no coordinate becomes one either.
ImVec2 grid_point(const Pen& pen, float gx, float gy) {
    // Places the point by its distance from the grid's centre (10, 10), which lands on the centre
    // of the rectangle. For a rectangle from (0, 0) to (40, 30) the unit is 1.5 and the centre
    // (20, 15), so (0, 0) maps to (5, 0) and (20, 20) to (35, 30): five points stay free at the
    // left and at the right.
    const Bounds& b = pen.bounds;
    const float w = b.max_x - b.min_x, h = b.max_y - b.min_y, s = unit(pen);
    // When max_x is not a number, the mean of the two corners would not be one either, so the
    // centre is counted from min_x alone, with half the height standing in for half the width. The
    // square drawn then starts exactly at min_x. The next line does the same for the vertical
    // side.
    const float cx = std::isnan(w) ? b.min_x + h * 0.5f : (b.min_x + b.max_x) * 0.5f;
    const float cy = std::isnan(h) ? b.min_y + w * 0.5f : (b.min_y + b.max_y) * 0.5f;
    return ImVec2(cx + (gx - 10) * s, cy + (gy - 10) * s);
}

// Converts the pen's width from grid units to points, so strokes grow with the icon: 1.25 on a
// 20-point square, 2.5 on a 40-point one.
float stroke_width(const Pen& pen) { return pen.width * unit(pen); }
// The gate in front of the stroked shapes. Written as "greater than 0", it refuses a rectangle
// with no area, one whose corners are swapped, and a width that is not a number, because a
// comparison with such a value is false. The filled shapes do not pass through here.
bool strokes(const Pen& pen, ImU32 c) { return stroke_width(pen) > 0 && visible(c); }

// The mapped points as the painter's path. Outlines run through pixel centres, as the toolkit's
// own lines and rectangles do, so that a line on a whole grid point stays one pixel sharp
// instead of greying two.
void path(const Pen& pen, std::span<const G> pts, float offset) {
    // Drops points that an earlier shape may have left, which would otherwise become part of this
    // one. The caller has to follow with PathStroke or PathFillConvex, which use up the path and
    // leave it empty.
    pen.painter->PathClear();
    for (const G& g : pts) {
        const ImVec2 at = grid_point(pen, g.x, g.y);
        // The offset is in screen points and added after the mapping, so it stays half a pixel at
        // each icon size. Strokes pass 0.5; fills pass 0, because their edges should lie on the
        // pixel borders and not on the pixel centres.
        pen.painter->PathLineTo(ImVec2(at.x + offset, at.y + offset));
    }
}

void Pen::line_c(std::span<const G> pts, ImU32 c) const {
    // Leaves before the path is touched, so a refused stroke leaves no points behind.
    if (!strokes(*this, c)) return;
    path(*this, pts, 0.5f);
    // No flags means an open line: the ends are not joined, even where first and last point are
    // close together.
    painter->PathStroke(c, 0, stroke_width(*this));
}

void Pen::closed(std::initializer_list<G> pts, ImU32 c) const {
    if (!strokes(*this, c)) return;
    // The same half-pixel shift as in line_c, so that a closed outline and the open lines drawn
    // onto it meet. page depends on this, since it draws its sheet with one and its fold with the
    // other.
    path(*this, std::span<const G>(pts.begin(), pts.size()), 0.5f);
    painter->PathStroke(c, ImDrawFlags_Closed, stroke_width(*this));
}

void Pen::fill(std::span<const G> pts, ImU32 c) const {
    // No shift here: a filled shape covers the area between its mapped points. With the strokes'
    // half pixel, a fill and the table or page drawn round it would move against each other.
    path(*this, pts, 0.0f);
    painter->PathFillConvex(c);
}

void Pen::rect(ImU32 c, float x0, float y0, float x1, float y1) const {
    // The corners go in without the half-pixel shift that path gives, since AddRect moves its
    // outline to the pixel centres itself. The rounding of 1 is in screen points.
    if (strokes(*this, c))
        painter->AddRect(grid_point(*this, x0, y0), grid_point(*this, x1, y1), c, 1.0f, 0, stroke_width(*this));
}

void Pen::frect(ImU32 c, float x0, float y0, float x1, float y1) const {
    // Uses the same corners and rounding as rect, so a band filled with frect and then framed by
    // rect with the same numbers fits its frame, as the folders' and shapes' drawings expect when
    // they do both.
    painter->AddRectFilled(grid_point(*this, x0, y0), grid_point(*this, x1, y1), c, 1.0f);
}

void Pen::circle(ImU32 c, float x, float y, float r) const {
    // The radius goes through unit, just as the centre goes through grid_point, so the circle
    // stays round in a rectangle that is not square. The 0 leaves the number of segments to ImGui,
    // which picks it from the radius.
    if (strokes(*this, c)) painter->AddCircle(grid_point(*this, x, y), r * unit(*this), c, 0, stroke_width(*this));
}

void Pen::fcircle(ImU32 c, float x, float y, float r) const {
    // Takes no stroke width into account: the disc ends at `r`, while a circle of the same radius
    // has its line running along `r`.
    painter->AddCircleFilled(grid_point(*this, x, y), r * unit(*this), c);
}

void Pen::text(const char* t, ImU32 c, bool semibold, float x, float y, float size) const {
    // The face is asked for at each call and not kept. Without one the text is left out and the
    // other parts of the icon are still drawn.
    ImFont* f = fonts::face(semibold ? fonts::Family::semibold : fonts::Family::proportional);
    if (!f) return;
    fonts::want(t);  // a character the atlas lacks ("あ") is in it from the next frame on
    // The font size is a grid length like the others: a size of 15 on a 20-point square gives 15
    // points, on a 40-point square 30.
    const float px = size * unit(*this);
    // Measures the text as a single line, with no limit and no wrapping, at the very size it is
    // drawn in. Half of that measure is then taken off the grid point, which centres the text's
    // line box and not the visible shape of its letters.
    const ImVec2 ts = f->CalcTextSizeA(px, FLT_MAX, 0, t);
    const ImVec2 at = grid_point(*this, x, y);
    painter->AddText(f, px, ImVec2(at.x - ts.x * 0.5f, at.y - ts.y * 0.5f), c, t);
}

void Pen::page(float x0, float y0, float x1, float y1) const {
    // The fold takes 4 units off the top right corner. For page(4, 2, 16, 18) the outline runs
    // from (12, 2) slanting to (16, 6), and the second call adds the flap through (12, 6). A sheet
    // has to be wider and taller than 4 units, or the fold's points pass its other corners.
    closed({{x0, y0}, {x1 - 4, y0}, {x1, y0 + 4}, {x1, y1}, {x0, y1}}, color);
    line_c({{x1 - 4, y0}, {x1 - 4, y0 + 4}, {x1, y0 + 4}}, color);
}

// For y = 10 the flat side lies at 8.8 between x = 12.75 and 17.75, and the tip at (15.25, 11.5).
void Pen::arrow_down(ImU32 c, float y) const { fill({{12.75f, y - 1.2f}, {17.75f, y - 1.2f}, {15.25f, y + 1.5f}}, c); }

// A colour with its four components multiplied by `k` in linear light (a faded accent).
ImU32 faded(ImU32 colour, float k) {
    // Goes through the four bytes of the packed colour one by one, alpha included, so the result
    // is both darker and more transparent, as fits a colour premultiplied by its alpha. With k =
    // 0.5 a byte of 255 becomes 188, not 128, because the halving takes place in linear light; a
    // byte of 0 stays 0.
    ImU32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float v = static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
        // The clamp keeps the value within one byte: with a `k` above 1 a result over 255 would
        // otherwise spill into the bits of the next component when shifted into place.
        const float f = std::clamp(to_srgb(to_linear(v) * k), 0.0f, 1.0f);
        out |= static_cast<ImU32>(std::lround(f * 255.0f)) << shift;
    }
    return out;
}

// The `n` + 1 points of the ellipse round (x, y) with radii (rx, ry) from angle a0 to a1 in
// degrees (y growing downwards): an open curve sampled at fixed steps.
struct ArcPoints {
    // Room for 32 steps and the closing end point. The upper limit of the clamp in arc is tied to
    // this size: raise one and the other has to follow.
    std::array<G, 33> pts{};
    // How many of the points are filled in; the rest stay at (0, 0) and must not be drawn, which
    // is why the conversion below hands out only this many.
    std::size_t count = 0;
    // Lets an arc go straight into Pen::line_c. The span points into this object, so it is good
    // only as long as the object lives. In a call such as pen.line_c(arc(...), c) the temporary
    // lasts until the call has returned; storing the span for later would leave it dangling.
    operator std::span<const G>() const { return {pts.data(), count}; }
};
// As y grows downwards, the angle runs clockwise on screen: 0 is right, 90 is below, 180 left and
// 270 above. The padlock's arc(10, 9, 3.5, 3.5, 180, 360, 10) therefore starts at (6.5, 9), passes
// over the top at (10, 5.5) and ends at (13.5, 9). Angles below 0 or beyond 360 are fine, and
// different radii give an ellipse.
ArcPoints arc(float x, float y, float rx, float ry, float a0, float a1, int n) {
    ArcPoints out;
    // At least 1, because the loop divides by `n`; at most 32, because `n` + 1 points have to fit
    // the array.
    n = std::clamp(n, 1, 32);
    for (int i = 0; i <= n; ++i) {
        // Each angle is worked out from the step's number and not by adding up a step, so rounding
        // errors do not collect and the last point falls on a1.
        const float a = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n)) * kPi / 180.0f;
        out.pts[static_cast<std::size_t>(i)] = {x + rx * std::cos(a), y + ry * std::sin(a)};
    }
    out.count = static_cast<std::size_t>(n) + 1;
    return out;
}

// Fixed colours for parts that mean the same whatever the ink and accent are, such as a green tick
// or a red cross. They do not follow the theme.
constexpr ImU32 kRed = IM_COL32(0xD1, 0x3B, 0x3B, 255);
constexpr ImU32 kGreen = IM_COL32(0x2E, 0x8B, 0x57, 255);
constexpr ImU32 kOrange = IM_COL32(0xE0, 0x7B, 0x1F, 255);
constexpr ImU32 kYellow = IM_COL32(0xF2, 0xC8, 0x11, 255);
constexpr ImU32 kPink = IM_COL32(0xE8, 0x6F, 0xA0, 255);
constexpr ImU32 kWhite = IM_COL32(255, 255, 255, 255);
// Black at an alpha of 40 out of 255, so the shape below shows through. The "effects" drawing lays
// it over its letter, moved by half a unit both ways.
constexpr ImU32 kShadow = IM_COL32(0, 0, 0, 40);
// Drawn as a disc over the ink disc of "darkMode", moved to the right and up, so that a crescent
// of ink is left.
constexpr ImU32 kMoon = IM_COL32(255, 255, 255, 230);  // (230, 230, 230, 230) premultiplied

// Compares letter by letter with regard to case: "Right" is found in "indentRight" but would not
// be in a name spelled "rightIndent".
bool has(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// Drawing parts that several icons share.
void lens(const Pen& pen, ImU32 glass, ImU32 handle) {
    // The two colours are separate because "find" has an ink glass with an accent handle and
    // "search" the reverse. At 45 degrees the ring of radius 5.5 round (8.5, 8.5) reaches about
    // 12.4, so the handle starting at 12.5 touches it without entering the glass.
    pen.circle(glass, 8.5f, 8.5f, 5.5f);
    pen.line_c({{12.5f, 12.5f}, {17.5f, 17.5f}}, handle);
}
void table_grid(const Pen& pen, bool header) {
    // The band goes first, so that the frame and the grid lines lie on top of it. It ends at y =
    // 7, just where the first row line runs; moving one means moving the other. "selectTable"
    // relies on the same order when it fills its column before calling this.
    if (header) pen.frect(pen.accent, 3, 3, 17, 7);
    pen.rect(pen.color, 3, 3, 17, 17);
    pen.line_c({{3, 7}, {17, 7}}, pen.color);
    pen.line_c({{3, 12}, {17, 12}}, pen.color);
    pen.line_c({{8, 3}, {8, 17}}, pen.color);
    pen.line_c({{12.5f, 3}, {12.5f, 17}}, pen.color);
}
void balloon(const Pen& pen) {
    // A single outline with the tail as part of it: along the bottom it leaves the body at x = 9,
    // goes to the tip (5, 17) and returns at x = 5. The inside is not filled, so callers can draw
    // their lines or crosses before or after it.
    pen.closed({{2.5f, 3.5f}, {17.5f, 3.5f}, {17.5f, 13.5f}, {9, 13.5f}, {5, 17}, {5, 13.5f}, {2.5f, 13.5f}},
               pen.color);
}
void text_lines(const Pen& pen, float x0, float x1, float y0, int n, float step, ImU32 c) {
    // The lines stand at y0, y0 + step and so on: y0 = 4 with five lines and a step of 3 gives 4,
    // 7, 10, 13 and 16. The caller has to see that the last one stays on the grid. With `n` at 0
    // or below, nothing is drawn.
    for (int i = 0; i < n; ++i)
        pen.line_c({{x0, y0 + step * static_cast<float>(i)}, {x1, y0 + step * static_cast<float>(i)}}, c);
}
void tick(const Pen& pen, ImU32 c, float x0, float y0, float x1, float y1, float x2, float y2) {
    // An open line through three points, given as the start of the short arm, the corner and the
    // end of the long arm.
    pen.line_c({{x0, y0}, {x1, y1}, {x2, y2}}, c);
}
// A head and shoulders, centre of the head at (x, y).
void person(const Pen& pen, ImU32 c, float x, float y, float r) {
    // The shoulders are the upper half of a circle of 1.8 times the head's radius, centred 9 units
    // below the head. For y = 7 and r = 2.6 the head ends at 9.6 and the shoulders begin at 16 -
    // 4.68 = 11.32. The 9 does not scale with `r`, so a larger head closes the gap and a smaller
    // one widens it.
    pen.circle(c, x, y, r);
    pen.line_c(arc(x, y + 9, r * 1.8f, r * 1.8f, 180, 360, 8), c);
}
// A chevron pointing right (dir 1) or left (dir -1) with its tip at (x, y).
void chevron_h(const Pen& pen, ImU32 c, float x, float y, float dir, float h = 5) {
    // `h` is half the height, and the depth is scaled along with it so that the angle stays the
    // same: 2.5 units for h = 5, 1.75 for h = 3.5. With the tip at (12.5, 10) and dir 1 the arms
    // start at (10, 5) and (10, 15); dir -1 puts them on the other side of the tip.
    pen.line_c({{x - 2.5f * dir * (h / 5), y - h}, {x, y}, {x - 2.5f * dir * (h / 5), y + h}}, c);
}

using Draw = void (*)(const Pen&, std::string_view);

// Declared ahead of the table because the "onlinePicture" drawing calls it to paint "picture"
// inside itself, at 80 % of its size, while the definition needs the finished table. A drawing
// that paints another one this way must not lead back to itself, or the calls would never end.
void paint_in(ImDrawList* dl, ImVec2 lo, ImVec2 hi, std::string_view name, ImU32 ink, ImU32 accent);

// A drawing: its body sees the pen, the name it is drawn for, and the ink (I) and accent (A).
#define ICON(...)                                                   \
    [](const Pen& pen, [[maybe_unused]] std::string_view name) {    \
        [[maybe_unused]] const ImU32 I = pen.color, A = pen.accent; \
        __VA_ARGS__;                                                \
    }

// Every drawing under the first of its names; the names that share it follow in kAliases.
const std::pair<std::string_view, Draw> kIcons[] = {
    {"accept", ICON(pen.page(4, 2, 16, 18); tick(pen, kGreen, 7, 10.5f, 9.5f, 13, 14, 7))},
    {"accessibility",
     ICON(pen.fcircle(A, 10, 4, 1.6f); pen.line_c({{4, 7.5f}, {16, 7.5f}}, I); pen.line_c({{10, 7.5f}, {10, 12}}, I);
          pen.line_c({{6.5f, 17.5f}, {10, 12}, {13.5f, 17.5f}}, I))},
    {"addNote", ICON(pen.page(4, 2, 16, 18); pen.line_c({{10, 7}, {10, 13}}, A); pen.line_c({{7, 10}, {13, 10}}, A))},
    {"addPen", ICON(pen.closed({{4, 16}, {5, 12}, {11, 6}, {14, 9}, {8, 15}}, I);
                    pen.line_c({{15, 2.5f}, {15, 7.5f}}, A); pen.line_c({{12.5f, 5}, {17.5f, 5}}, A))},
    {"addShape",
     ICON(pen.rect(I, 3, 6, 12, 15); pen.line_c({{15, 3}, {15, 9}}, kGreen); pen.line_c({{12, 6}, {18, 6}}, kGreen))},
    {"addText",
     ICON(pen.text("T", I, true, 8, 10, 13); pen.line_c({{15, 4}, {15, 10}}, A); pen.line_c({{12, 7}, {18, 7}}, A))},
    {"addins",
     ICON(pen.rect(I, 3, 3, 9, 9); pen.rect(I, 11, 3, 17, 9); pen.rect(I, 3, 11, 9, 17); pen.rect(A, 11, 11, 17, 17))},
    {"align", ICON(pen.line_c({{3, 3}, {3, 17}}, A); pen.rect(I, 5, 5, 15, 9); pen.rect(I, 5, 11, 11, 15))},
    {"alignLeft", ICON(for (float y
                            : {4.0f, 10.0f, 16.0f}) pen.line_c({{3, y}, {17, y}}, I);
                       const float x0 = name == "alignLeft"     ? 3.0f
                                        : name == "alignCenter" ? 6.0f
                                                                : 8.0f;
                       const float x1 = name == "alignLeft"     ? 12.0f
                                        : name == "alignCenter" ? 14.0f
                                                                : 17.0f;
                       for (float y
                            : {7.0f, 13.0f}) pen.line_c({{x0, y}, {x1, y}}, I))},
    {"alignText", ICON(pen.line_c({{4, 4}, {16, 4}}, I); pen.line_c({{4, 16}, {16, 16}}, I);
                       text_lines(pen, 6.5f, 13.5f, 8.5f, 2, 3, A))},
    {"altText", ICON(pen.rect(I, 3, 4, 17, 16); pen.text("Alt", A, true, 10, 10, 7))},
    {"arrangeAll", ICON(pen.rect(I, 3, 3, 17, 9); pen.rect(A, 3, 11, 17, 17))},
    // A table with a two-headed arrow.
    {"autofit",
     ICON(pen.rect(I, 5.5f, 4, 14.5f, 16); pen.line_c({{10, 4}, {10, 16}}, I); pen.line_c({{5.5f, 10}, {14.5f, 10}}, I);
          pen.line_c({{2, 18}, {18, 18}}, A); pen.fill({{1, 18}, {3.5f, 16.2f}, {3.5f, 19.8f}}, A);
          pen.fill({{19, 18}, {16.5f, 16.2f}, {16.5f, 19.8f}}, A))},
    // Books.
    {"bibliography", ICON(pen.rect(I, 3, 4, 7, 16); pen.rect(I, 7, 4, 11, 16);
                          pen.closed({{12, 5}, {15.5f, 4}, {17.5f, 15}, {14, 16}}, A))},
    {"blankPage", ICON(pen.page(4, 2, 16, 18); pen.line_c({{10, 8}, {10, 14}}, A); pen.line_c({{7, 11}, {13, 11}}, A))},
    {"bold", ICON(pen.text("B", I, true, 10, 10.5f, 15))},
    {"bookmark", ICON(pen.closed({{6, 3}, {14, 3}, {14, 17}, {10, 13}, {6, 17}}, A))},
    {"borderPainter", ICON(pen.rect(I, 3, 3, 12, 12); pen.line_c({{3, 12}, {12, 12}}, A);
                           pen.closed({{10, 17.5f}, {11, 14.5f}, {16.5f, 9}, {18.5f, 11}, {13, 16.5f}}, A))},
    {"borders", ICON(pen.rect(I, 3.5f, 3.5f, 16.5f, 16.5f); pen.line_c({{10, 3.5f}, {10, 16.5f}}, A);
                     pen.line_c({{3.5f, 10}, {16.5f, 10}}, A))},
    {"breaks", ICON(pen.rect(I, 5, 2, 15, 8); pen.rect(I, 5, 12, 15, 18); pen.line_c({{3, 10}, {17, 10}}, A))},
    {"bringForward", ICON(pen.rect(I, 3, 3, 12, 12); pen.frect(A, 8, 8, 17, 17))},
    {"bullets", ICON(for (int k = 0; k < 3; ++k) {
         // The three rows stand at y = 5, 10 and 15. The first dot takes the accent and the other
         // two the ink.
         const float y = 5.0f + 5.0f * static_cast<float>(k);
         pen.fcircle(k == 0 ? A : I, 4, y, 1.4f);
         pen.line_c({{7.5f, y}, {17, y}}, I);
     })},
    {"canvas", ICON(pen.rect(I, 3, 4, 17, 16); pen.circle(A, 8, 10, 2.5f); pen.rect(I, 11, 8, 15, 13))},
    {"caption",
     ICON(pen.rect(I, 3, 3, 17, 12); pen.line_c({{3, 15}, {17, 15}}, A); pen.line_c({{3, 17.5f}, {12, 17.5f}}, I))},
    {"case", ICON(pen.text("Aa", I, false, 10, 10.5f, 12))},
    {"ccCheckBox", ICON(pen.rect(I, 4, 4, 16, 16); tick(pen, A, 6.5f, 10, 9, 12.5f, 14, 7))},
    {"ccComboBox", ICON(pen.rect(I, 2.5f, 6, 17.5f, 14); pen.line_c({{13, 6}, {13, 14}}, I);
                        pen.line_c({{4.5f, 10}, {10.5f, 10}}, I); pen.arrow_down(A, 10))},
    {"ccDate", ICON(pen.rect(I, 3, 4.5f, 17, 17); pen.frect(A, 3, 4.5f, 17, 8); pen.line_c({{7, 2.5f}, {7, 6}}, I);
                    pen.line_c({{13, 2.5f}, {13, 6}}, I); for (float x
                                                               : {7.0f, 10.0f, 13.0f}) pen.fcircle(I, x, 11.5f, 0.9f);
                    pen.fcircle(I, 7, 14.5f, 0.9f))},
    {"ccDropDown",
     ICON(pen.rect(I, 2.5f, 6, 17.5f, 14); pen.line_c({{4.5f, 10}, {10.5f, 10}}, I); pen.arrow_down(A, 10))},
    {"ccGallery", ICON(pen.rect(I, 2.5f, 3.5f, 17.5f, 16.5f); pen.frect(A, 5, 6, 9, 10); pen.rect(I, 11, 6, 15, 10);
                       pen.line_c({{5, 13.5f}, {15, 13.5f}}, I))},
    {"ccPicture", ICON(pen.rect(I, 3, 4, 17, 16); pen.fill({{4, 15}, {9, 9}, {13, 15}}, A))},
    {"ccPlainText", ICON(pen.rect(I, 2.5f, 6, 17.5f, 14); pen.text("Aa", A, false, 10, 10, 7))},
    {"ccRepeat", ICON(pen.rect(I, 2.5f, 3, 13, 8.5f); pen.rect(I, 2.5f, 11.5f, 13, 17);
                      pen.line_c({{16, 4}, {16, 12}}, A); pen.fill({{14, 12}, {18, 12}, {16, 15}}, A))},
    {"ccRichText", ICON(pen.rect(I, 2.5f, 6, 17.5f, 14); pen.text("Aa", A, true, 10, 9.5f, 7);
                        pen.line_c({{5, 12.5f}, {15, 12.5f}}, I))},
    {"cellAlign", ICON(pen.rect(I, 3, 3, 17, 17); text_lines(pen, 6.5f, 13.5f, 8.5f, 2, 3, A))},
    {"cellMargins", ICON(pen.rect(I, 3, 3, 17, 17); pen.rect(A, 6.5f, 6.5f, 13.5f, 13.5f);
                         pen.line_c({{3, 10}, {6.5f, 10}}, I); pen.line_c({{13.5f, 10}, {17, 10}}, I))},
    {"changeChartType", ICON(pen.line_c({{3, 17}, {13, 17}}, I); pen.frect(A, 4, 11, 6.5f, 16);
                             pen.frect(kGreen, 8, 7, 10.5f, 16); pen.line_c(arc(15, 6, 3, 3, 200, 470, 10), kOrange);
                             pen.fill({{10.5f, 5}, {13.5f, 4}, {12.5f, 7.5f}}, kOrange))},
    {"charborder", ICON(pen.rect(A, 3, 3, 17, 17); pen.text("A", I, true, 10, 10.5f, 11))},
    {"chart", ICON(pen.frect(A, 3.5f, 11, 6.5f, 17); pen.frect(kOrange, 8.5f, 6, 11.5f, 17);
                   pen.frect(kGreen, 13.5f, 9, 16.5f, 17); pen.line_c({{2, 17.5f}, {18, 17.5f}}, I))},
    {"chartData",
     ICON(table_grid(pen, false); pen.frect(kOrange, 13.5f, 12.5f, 16, 16); pen.frect(A, 9, 13.5f, 11.5f, 16))},
    {"chartTitle", ICON(pen.rect(I, 3, 3, 17, 17); pen.line_c({{6, 6}, {14, 6}}, A); pen.frect(I, 6, 11, 8, 15);
                        pen.frect(I, 9.5f, 9, 11.5f, 15); pen.frect(I, 13, 12, 15, 15))},
    {"check", ICON(tick(pen, I, 4, 10.5f, 8.5f, 15, 16, 5.5f))},
    {"checkErrors",
     ICON(pen.rect(I, 3, 3, 17, 17); pen.line_c({{10, 6}, {10, 11.5f}}, kRed); pen.fcircle(kRed, 10, 14, 1.1f))},
    {"chevronDoubleRight", ICON(chevron_h(pen, I, 9, 10, 1); chevron_h(pen, A, 15, 10, 1))},
    {"chevronDown", ICON(pen.line_c({{5, 7.5f}, {10, 12.5f}, {15, 7.5f}}, I))},
    {"chevronLeft", ICON(chevron_h(pen, I, 7.5f, 10, -1))},
    {"chevronRight", ICON(chevron_h(pen, I, 12.5f, 10, 1))},
    {"chevronUp", ICON(pen.line_c({{5, 12.5f}, {10, 7.5f}, {15, 12.5f}}, I))},
    {"citation", ICON(pen.text("\u201C", A, true, 6, 8, 14); text_lines(pen, 10, 17, 7, 3, 3, I))},
    {"clear", ICON(pen.text("A", I, true, 8, 9, 12); pen.frect(kPink, 11, 12, 17, 16))},
    {"close", ICON(pen.line_c({{5, 5}, {15, 15}}, I); pen.line_c({{15, 5}, {5, 15}}, I))},
    {"closeOutline", ICON(text_lines(pen, 3, 10, 5, 3, 4.5f, I); pen.line_c({{12, 8}, {17, 13}}, kRed);
                          pen.line_c({{17, 8}, {12, 13}}, kRed))},
    {"colors", ICON(pen.frect(kRed, 3, 3, 10, 10); pen.frect(kGreen, 10, 3, 17, 10); pen.frect(A, 3, 10, 17, 17);
                    pen.rect(I, 3, 3, 17, 17))},
    {"columns", ICON(text_lines(pen, 3, 9, 4, 5, 3, I); text_lines(pen, 11, 17, 4, 5, 3, I))},
    {"comment", ICON(balloon(pen); pen.line_c({{5.5f, 7}, {14.5f, 7}}, I); pen.line_c({{5.5f, 10}, {14.5f, 10}}, I))},
    // Two pages with a bar.
    {"compare",
     ICON(pen.rect(I, 2.5f, 4, 9, 16); pen.rect(I, 11, 4, 17.5f, 16); pen.line_c({{10, 2.5f}, {10, 17.5f}}, A))},
    {"copy", ICON(pen.rect(I, 3.5f, 3, 12.5f, 14); pen.rect(A, 7.5f, 6.5f, 16.5f, 17.5f))},
    {"coverPage",
     ICON(pen.page(4, 2, 16, 18); pen.frect(A, 5.5f, 4, 11, 8.5f); text_lines(pen, 6.5f, 13.5f, 11.5f, 2, 3, I))},
    {"crop", ICON(pen.line_c({{5, 2.5f}, {5, 15}, {17.5f, 15}}, I); pen.line_c({{2.5f, 5}, {15, 5}, {15, 17.5f}}, A))},
    {"crossRef", ICON(text_lines(pen, 3, 12, 5, 3, 3, I); pen.line_c({{12, 14}, {17, 14}, {17, 9}}, A);
                      pen.line_c({{17, 14}, {11, 8}}, A))},
    {"cut", ICON(pen.circle(I, 6, 15, 2.5f); pen.circle(I, 14, 15, 2.5f); pen.line_c({{7.5f, 13}, {14, 3}}, I);
                 pen.line_c({{12.5f, 13}, {6, 3}}, I))},
    {"darkMode", ICON(pen.fcircle(I, 10, 10, 7); pen.fcircle(kMoon, 13, 8, 6))},
    {"dataLabels",
     ICON(pen.line_c({{3, 17}, {17, 17}}, I); pen.frect(I, 4.5f, 11, 7.5f, 16); pen.frect(A, 11.5f, 8, 14.5f, 16);
          pen.rect(kOrange, 2.5f, 3, 9.5f, 8); pen.rect(kOrange, 10, 2.5f, 17, 6))},
    {"dateTime",
     ICON(pen.circle(I, 10, 10, 7); pen.line_c({{10, 10}, {10, 5.5f}}, A); pen.line_c({{10, 10}, {13.5f, 12}}, I))},
    {"deleteComment",
     ICON(balloon(pen); pen.line_c({{7.5f, 6}, {12.5f, 11}}, kRed); pen.line_c({{12.5f, 6}, {7.5f, 11}}, kRed))},
    {"deleteTable",
     ICON(table_grid(pen, false); pen.line_c({{11, 11}, {18, 18}}, kRed); pen.line_c({{18, 11}, {11, 18}}, kRed))},
    {"demote", ICON(text_lines(pen, 3, 9, 5, 3, 5, I); pen.line_c({{11, 10}, {15, 10}}, A);
                    pen.fill({{17.5f, 10}, {14, 7.5f}, {14, 12.5f}}, A))},
    {"designMode", ICON(pen.rect(I, 3, 3, 17, 17); pen.line_c({{3, 7}, {17, 7}}, I);
                        pen.closed({{7, 15}, {7.5f, 12.5f}, {13, 7}, {15, 9}, {9.5f, 14.5f}}, A))},
    {"dictate", ICON(pen.rect(A, 7.5f, 2.5f, 12.5f, 12); pen.line_c(arc(10, 9, 5, 5, 0, 180, 10), I);
                     pen.line_c({{10, 14}, {10, 17.5f}}, I))},
    {"discord",
     ICON(pen.rect(I, 3, 5, 17, 15); pen.fcircle(kWhite, 7.5f, 10, 1.4f); pen.fcircle(kWhite, 12.5f, 10, 1.4f);
          pen.fcircle(I, 7.5f, 10, 0.6f); pen.fcircle(I, 12.5f, 10, 0.6f))},
    {"docPrefs", ICON(pen.page(4, 2, 16, 18); text_lines(pen, 6.5f, 11.5f, 6, 2, 2.5f, I); pen.circle(A, 12, 13, 2.2f);
                      for (int i = 0; i < 6; ++i) {
                          // Six short spokes, 60 degrees apart, round the circle at (12, 13). They
                          // run from radius 3 to 4.2, clear of the circle's 2.2, so the first goes
                          // from (15, 13) to (16.2, 13). Together they read as a gear.
                          const float a = kPi * static_cast<float>(i) / 3.0f;
                          pen.line_c({{12 + std::cos(a) * 3, 13 + std::sin(a) * 3},
                                      {12 + std::cos(a) * 4.2f, 13 + std::sin(a) * 4.2f}},
                                     A);
                      })},
    {"documentTemplate", ICON(pen.page(4, 2, 16, 18); pen.frect(A, 6, 4.5f, 11, 7.5f); pen.rect(I, 6, 9.5f, 9.5f, 15);
                              text_lines(pen, 11, 14, 10, 3, 2.5f, I))},
    // Five full text lines.
    {"draft", ICON(text_lines(pen, 3, 17, 4, 5, 3, I))},
    {"draw", ICON(pen.line_c({{3, 15}, {6, 11}, {9, 14}, {13, 7}, {17, 11}}, A))},
    {"drawTable", ICON(table_grid(pen, false); pen.line_c({{13, 16}, {18, 11}}, A))},
    {"dropCap", ICON(pen.text("A", A, true, 6, 8, 11); text_lines(pen, 11, 17, 4, 3, 3.5f, I);
                     pen.line_c({{3, 15.5f}, {17, 15.5f}}, I))},
    {"dropdown", ICON(pen.fill({{5, 8}, {15, 8}, {10, 13}}, I))},
    {"effects", ICON(pen.text("A", A, true, 10, 10, 15); pen.text("A", kShadow, true, 10.5f, 10.5f, 15))},
    {"effectsDesign", ICON(pen.page(4, 2, 16, 18); pen.frect(faded(pen.accent, 0.5f), 8, 8, 14.5f, 14.5f);
                           pen.rect(A, 6, 6, 12.5f, 12.5f))},
    {"enclose", ICON(pen.circle(A, 10, 10, 7); pen.text("A", I, true, 10, 10.5f, 10))},
    {"endnote", ICON(pen.page(4, 2, 16, 18); text_lines(pen, 6.5f, 13.5f, 6.5f, 2, 2.5f, I);
                     pen.line_c({{6.5f, 14.5f}, {10, 14.5f}}, A))},
    {"envelope", ICON(pen.rect(I, 2.5f, 5, 17.5f, 15); pen.line_c({{2.5f, 5.5f}, {10, 11}, {17.5f, 5.5f}}, A))},
    {"equation", ICON(pen.text("\u03C0", I, false, 10, 10, 15))},
    {"eraser", ICON(pen.closed({{3, 13}, {11, 5}, {17, 11}, {11, 17}, {7, 17}}, I);
                    pen.fill({{3.5f, 13}, {7, 9.5f}, {10.5f, 13}, {7, 16.5f}}, kPink))},
    {"file", ICON(pen.page(5, 2.5f, 15.5f, 17.5f))},
    {"find", ICON(lens(pen, I, A))},
    {"finish", ICON(pen.rect(I, 2.5f, 4, 15, 13); pen.line_c({{2.5f, 4.5f}, {8.75f, 9}, {15, 4.5f}}, I);
                    tick(pen, kGreen, 11, 15, 13.5f, 17.5f, 18.5f, 11.5f))},
    // An accent chevron pointing left.
    {"previous", ICON(chevron_h(pen, A, 7.5f, 10, -1))},
    {"focus", ICON(pen.line_c({{3, 7}, {3, 3}, {7, 3}}, I); pen.line_c({{13, 3}, {17, 3}, {17, 7}}, I);
                   pen.line_c({{17, 13}, {17, 17}, {13, 17}}, I); pen.line_c({{7, 17}, {3, 17}, {3, 13}}, I);
                   pen.fcircle(A, 10, 10, 2.2f))},
    {"folder", ICON(pen.frect(kYellow, 3, 6, 17, 16);
                    pen.closed({{3, 16}, {3, 4.5f}, {8, 4.5f}, {9.5f, 6}, {17, 6}, {17, 16}}, I))},
    {"fontcolor", ICON(pen.text("A", I, true, 10, 8.5f, 13); pen.frect(kRed, 4, 15, 16, 17.5f))},
    {"fontdialog",
     ICON(pen.text("A", I, true, 7, 9, 12); pen.text("a", A, false, 14, 11, 9); pen.line_c({{3, 17}, {17, 17}}, I))},
    {"fonts", ICON(pen.text("F", I, true, 7, 10, 13); pen.text("f", A, false, 14, 10.5f, 11))},
    {"footer",
     ICON(pen.page(4, 2, 16, 18); text_lines(pen, 6, 14, 6.5f, 2, 2.5f, I); pen.frect(A, 5.5f, 13, 14.5f, 15.5f))},
    {"footnote", ICON(pen.page(4, 2, 16, 18); text_lines(pen, 6.5f, 13.5f, 6.5f, 2, 2.5f, I);
                      pen.text("1", A, true, 13, 13.5f, 6); pen.line_c({{6.5f, 14.5f}, {10, 14.5f}}, I))},
    {"formula", ICON(pen.text("fx", A, true, 10, 10, 12))},
    {"fullScreen", ICON(pen.line_c({{3, 7}, {3, 3}, {7, 3}}, I); pen.line_c({{13, 3}, {17, 3}, {17, 7}}, I);
                        pen.line_c({{17, 13}, {17, 17}, {13, 17}}, I); pen.line_c({{7, 17}, {3, 17}, {3, 13}}, I))},
    {"gridlines", ICON(pen.rect(I, 3, 3, 17, 17); for (float v
                                                       : {6.5f, 10.0f, 13.5f}) {
         // `v` takes 6.5, 10 and 13.5, which cuts the frame from 3 to 17 into four equal parts of
         // 3.5. Each value serves for one upright and one level line.
         pen.line_c({{v, 3}, {v, 17}}, faded(pen.accent, 0.6f));
         pen.line_c({{3, v}, {17, v}}, faded(pen.accent, 0.6f));
     })},
    {"group", ICON(pen.rect(A, 2.5f, 2.5f, 17.5f, 17.5f); pen.rect(I, 5, 5, 11, 11); pen.circle(I, 13, 13, 2.8f))},
    {"grow", ICON(pen.text("A", I, true, 8, 11, 13); pen.fill({{14, 6}, {18, 6}, {16, 3}}, A))},
    {"header", ICON(pen.page(4, 2, 16, 18); pen.frect(A, 5.5f, 5, 14.5f, 7.5f); pen.line_c({{6, 11}, {14, 11}}, I);
                    pen.line_c({{6, 13.5f}, {14, 13.5f}}, I))},
    {"help", ICON(pen.circle(I, 10, 10, 7); pen.text("?", A, true, 10, 10, 11))},
    {"hideInk", ICON(pen.line_c({{3, 13}, {6, 9}, {9, 12}, {13, 6}, {17, 10}}, I); pen.line_c({{3, 17}, {17, 3}}, A))},
    {"highlight", ICON(pen.fill({{5, 12}, {11, 4}, {14, 7}, {8, 15}}, I); pen.line_c({{5, 12}, {3.5f, 15}, {8, 15}}, I);
                       pen.frect(kYellow, 2, 16.5f, 18, 19))},
    {"homeFolder",
     ICON(pen.line_c({{3, 10}, {10, 3.5f}, {17, 10}}, A); pen.line_c({{5, 8.5f}, {5, 17}, {15, 17}, {15, 8.5f}}, I))},
    {"hyphenation", ICON(pen.line_c({{3, 7}, {11, 7}}, I); pen.line_c({{12.5f, 7}, {15, 7}}, A);
                         pen.line_c({{3, 12}, {17, 12}}, I); pen.line_c({{3, 16}, {13, 16}}, I))},
    {"icons", ICON(pen.circle(I, 6.5f, 6.5f, 3.5f); pen.frect(A, 10, 3, 17, 10);
                   pen.fill({{3, 17}, {10, 17}, {6.5f, 11}}, I); pen.circle(A, 13.5f, 13.5f, 3.5f))},
    {"immersive", ICON(pen.rect(I, 2.5f, 4, 17.5f, 16); text_lines(pen, 5, 15, 7.5f, 3, 2.5f, A))},
    // The accent triangle points right for indent, left for outdent.
    {"indent", ICON(text_lines(pen, 9, 17, 4, 3, 5, I); if (name == "indent") pen.fill({{3, 7}, {7, 10}, {3, 13}}, A);
                    else pen.fill({{7, 7}, {7, 13}, {3, 10}}, A))},
    // The dot sits at the right when the name says so.
    {"indentLeft", ICON(for (float y
                             : {6.0f, 10.0f, 14.0f}) pen.line_c({{3, y}, {17, y}}, I);
                        pen.fcircle(A, has(name, "Right") ? 15.0f : 5.0f, 10, 1.6f))},
    {"index", ICON(pen.page(4, 2, 16, 18);
                   pen.text(name == "index" || name == "markEntry" ? "A" : "\u00A7", A, true, 10, 10, 8))},
    // An information sign.
    {"info", ICON(pen.circle(I, 10, 10, 7); pen.fcircle(A, 10, 6.5f, 1); pen.line_c({{10, 9}, {10, 14.5f}}, A))},
    {"inkToMath", ICON(pen.line_c({{2, 12}, {4, 8}, {6, 12}, {8, 8}}, I); pen.line_c({{9, 10}, {11.5f, 10}}, I);
                       pen.fill({{13, 10}, {11, 8.5f}, {11, 11.5f}}, I); pen.text("\u221A", A, true, 16, 10, 10))},
    {"inkToShape", ICON(pen.line_c({{2.5f, 7}, {5, 4.5f}, {8, 6}, {8.5f, 9.5f}, {5.5f, 11}, {3, 9.5f}}, I);
                        pen.line_c({{6, 13}, {9, 15}}, I); pen.fill({{10.5f, 16}, {8, 16}, {9.5f, 13.5f}}, I);
                        pen.rect(A, 11, 9, 17.5f, 15.5f))},
    {"insertAbove",
     ICON(pen.rect(I, 3, 8, 17, 17); pen.line_c({{3, 12.5f}, {17, 12.5f}}, I); pen.frect(A, 3, 3, 17, 6.5f))},
    // The accent band lies along the bottom, or along the right side.
    {"insertBelow", ICON(
                        if (name == "insertRight") {
                            // The same picture as in the other branch with x and y exchanged:
                            // there the box is 14 wide and 9 high, here 9 wide and 14 high. A
                            // change to one branch needs its mirror in the other.
                            pen.rect(I, 3, 3, 12, 17);
                            pen.line_c({{7.5f, 3}, {7.5f, 17}}, I);
                            pen.frect(A, 13.5f, 3, 17, 17);
                        } else {
                            // Taken for each name other than "insertRight", so a new alias of this
                            // drawing gets the band at the bottom unless the test above is
                            // extended.
                            pen.rect(I, 3, 3, 17, 12);
                            pen.line_c({{3, 7.5f}, {17, 7.5f}}, I);
                            pen.frect(A, 3, 13.5f, 17, 17);
                        })},
    {"insertLeft",
     ICON(pen.rect(I, 8, 3, 17, 17); pen.line_c({{12.5f, 3}, {12.5f, 17}}, I); pen.frect(A, 3, 3, 6.5f, 17))},
    {"interfaceTheme",
     ICON(pen.rect(I, 2.5f, 4, 17.5f, 16); pen.line_c({{2.5f, 7}, {17.5f, 7}}, I); pen.frect(A, 10, 7, 17.5f, 16))},
    {"italic", ICON(pen.line_c({{12.5f, 4}, {8.5f, 16}}, I); pen.line_c({{9, 4}, {15, 4}}, I);
                    pen.line_c({{6, 16}, {12, 16}}, I))},
    {"labels", ICON(pen.rect(I, 3, 3, 17, 17); pen.line_c({{3, 10}, {17, 10}}, I); pen.line_c({{10, 3}, {10, 17}}, I);
                    pen.line_c({{5, 6.5f}, {8, 6.5f}}, A))},
    // "A" and "あ".
    {"language", ICON(pen.text("A", I, true, 6.5f, 8, 10); pen.text("\u3042", A, false, 13.5f, 12.5f, 10))},
    {"lasso",
     ICON(pen.line_c(arc(10, 8, 7, 4.5f, 0, 360, 24), I); pen.line_c({{6, 11.5f}, {5, 15}, {7.5f, 17.5f}}, A))},
    // An accent chevron pointing right.
    {"next", ICON(chevron_h(pen, A, 12.5f, 10, 1))},
    {"launcher",
     ICON(pen.rect(I, 4, 4, 13, 13); pen.line_c({{8, 8}, {16, 16}}, A); pen.line_c({{11, 16}, {16, 16}, {16, 11}}, A))},
    {"legend",
     ICON(pen.rect(I, 3, 3, 17, 17); pen.frect(kGreen, 5.5f, 6, 8, 8.5f); pen.line_c({{10, 7.25f}, {14.5f, 7.25f}}, I);
          pen.frect(kOrange, 5.5f, 11.5f, 8, 14); pen.line_c({{10, 12.75f}, {14.5f, 12.75f}}, I))},
    {"lineNumbers", ICON(char digits[4] = {}; for (int k = 1; k <= 4; ++k) {
         // Four rows at y = 4, 8, 12 and 16, the number on the left and its line beside it at the
         // same height.
         const float y = 4.0f * static_cast<float>(k);
         // The buffer is written anew in each pass. It holds up to three digits and the closing
         // zero, and snprintf would cut off anything longer instead of writing past the end.
         std::snprintf(digits, sizeof digits, "%d", k);
         pen.text(digits, A, false, 4, y, 4.5f);
         pen.line_c({{7.5f, y}, {17, y}}, I);
     })},
    {"lineSpacing",
     ICON(text_lines(pen, 9, 17, 5, 4, 3.3f, I); pen.line_c({{4.5f, 4}, {4.5f, 16}}, A);
          pen.fill({{2.5f, 5}, {4.5f, 2.5f}, {6.5f, 5}}, A); pen.fill({{2.5f, 15}, {6.5f, 15}, {4.5f, 17.5f}}, A))},
    {"link", ICON(pen.rect(I, 2.5f, 7.5f, 10.5f, 12.5f); pen.rect(A, 9.5f, 7.5f, 17.5f, 12.5f))},
    {"macros", ICON(pen.rect(I, 3, 4, 17, 16); pen.fill({{8, 7}, {13, 10}, {8, 13}}, A))},
    // Two people.
    {"mailMerge", ICON(person(pen, I, 7, 7, 2.6f); person(pen, A, 13.5f, 7.5f, 2.3f))},
    {"margins", ICON(pen.page(4, 2, 16, 18); pen.frect(faded(pen.accent, 0.3f), 6.5f, 6.5f, 13.5f, 15.5f);
                     pen.rect(A, 6.5f, 6.5f, 13.5f, 15.5f))},
    // A page with a red line.
    {"markup", ICON(pen.page(4, 2, 16, 18); pen.line_c({{6.5f, 7}, {13.5f, 7}}, I);
                    pen.line_c({{6.5f, 10}, {13.5f, 10}}, I); pen.line_c({{6.5f, 13.5f}, {13.5f, 13.5f}}, kRed))},
    {"mediaNext", ICON(pen.fill({{4, 5}, {12, 10}, {4, 15}}, A); pen.frect(A, 13, 5, 15.5f, 15))},
    {"mediaPause", ICON(pen.frect(A, 5, 4, 8.5f, 16); pen.frect(A, 11.5f, 4, 15, 16))},
    {"mediaPlay", ICON(pen.fill({{6, 4}, {16, 10}, {6, 16}}, A))},
    {"mediaPrev", ICON(pen.fill({{16, 5}, {16, 15}, {8, 10}}, A); pen.frect(A, 4.5f, 5, 7, 15))},
    {"mediaStop", ICON(pen.frect(A, 5, 5, 15, 15))},
    {"merge", ICON(pen.rect(I, 3, 5, 17, 15); pen.line_c({{10, 5}, {10, 8}}, I); pen.line_c({{10, 12}, {10, 15}}, I);
                   pen.line_c({{6, 10}, {14, 10}}, A))},
    // The merge-field box.
    {"mergeField", ICON(pen.rect(I, 2.5f, 6, 17.5f, 14); pen.text("\u00AB\u00BB", A, true, 10, 10, 9))},
    {"minus", ICON(pen.line_c({{4, 10}, {16, 10}}, I))},
    {"models3d", ICON(pen.closed({{10, 3}, {16.5f, 6.5f}, {16.5f, 13.5f}, {10, 17}, {3.5f, 13.5f}, {3.5f, 6.5f}}, I);
                      pen.line_c({{3.5f, 6.5f}, {10, 10}, {16.5f, 6.5f}}, I); pen.line_c({{10, 10}, {10, 17}}, A))},
    {"more", ICON(pen.fcircle(I, 5, 10, 1.3f); pen.fcircle(I, 10, 10, 1.3f); pen.fcircle(I, 15, 10, 1.3f))},
    {"multilevel",
     ICON(pen.fcircle(A, 4, 5, 1.2f); pen.line_c({{7, 5}, {17, 5}}, I); pen.fcircle(I, 7, 10, 1.2f);
          pen.line_c({{10, 10}, {17, 10}}, I); pen.fcircle(I, 10, 15, 1.2f); pen.line_c({{13, 15}, {17, 15}}, I))},
    // Two pages side by side.
    {"multiplePages", ICON(pen.page(2, 4, 9.5f, 16); pen.page(10.5f, 4, 18, 16))},
    {"navPane",
     ICON(pen.frect(faded(pen.accent, 0.5f), 3, 3, 8, 17); pen.rect(I, 3, 3, 17, 17); pen.line_c({{8, 3}, {8, 17}}, I);
          text_lines(pen, 4.5f, 6.5f, 6, 3, 3, A); text_lines(pen, 10, 15, 6, 3, 3, I))},
    {"newComment",
     ICON(balloon(pen); pen.line_c({{10, 6}, {10, 11}}, A); pen.line_c({{7.5f, 8.5f}, {12.5f, 8.5f}}, A))},
    {"newWindow", ICON(pen.rect(I, 3, 5, 14, 17); pen.line_c({{3, 8.5f}, {14, 8.5f}}, I);
                       pen.line_c({{16, 2.5f}, {16, 8.5f}}, A); pen.line_c({{13, 5.5f}, {19, 5.5f}}, A))},
    // A page of changes with an accent chevron pointing the way.
    {"nextChange",
     ICON(pen.page(2.5f, 2, 13, 18); text_lines(pen, 4.5f, 10.5f, 8, 3, 2.5f, I);
          if (name == "nextChange") chevron_h(pen, A, 18, 10, 1, 3.5f); else chevron_h(pen, A, 15, 10, -1, 3.5f))},
    // A balloon with an accent chevron pointing the way.
    {"nextComment", ICON(pen.closed({{2, 4}, {13, 4}, {13, 12}, {7, 12}, {4, 15}, {4, 12}, {2, 12}}, I);
                         if (name == "nextComment") chevron_h(pen, A, 18.5f, 10, 1, 3.5f);
                         else chevron_h(pen, A, 15.5f, 10, -1, 3.5f))},
    {"nextFootnote", ICON(pen.page(3, 2, 14, 18); text_lines(pen, 5, 11, 7, 2, 2.5f, I);
                          pen.line_c({{5, 13.5f}, {8, 13.5f}}, I); pen.text("1", A, true, 11, 13, 5);
                          pen.line_c({{17, 8}, {17, 14.5f}}, A); pen.fill({{17, 17.5f}, {15, 14.5f}, {19, 14.5f}}, A))},
    {"numbering", ICON(char digit[2] = {}; for (int k = 1; k <= 3; ++k) {
         const float y = 5.0f * static_cast<float>(k);
         // The buffer has room for one digit and the closing zero, so this loop must not go past
         // 9: a 10 would be cut to "1".
         std::snprintf(digit, sizeof digit, "%d", k);
         // Only the first number is in the accent, as with the first dot of "bullets".
         pen.text(digit, k == 1 ? A : I, true, 4, y, 6);
         pen.line_c({{7.5f, y}, {17, y}}, I);
     })},
    {"object", ICON(pen.rect(I, 3, 3, 17, 17); pen.rect(A, 6, 6, 14, 14))},
    {"onePage", ICON(pen.page(5, 2.5f, 15, 17.5f); text_lines(pen, 7, 13, 8, 3, 2.5f, A))},
    {"onlinePicture",
     ICON(const Bounds& b = pen.bounds;
          paint_in(pen.painter, ImVec2(b.min_x, b.min_y),
                   ImVec2(b.min_x + (b.max_x - b.min_x) * 0.8f, b.min_y + (b.max_y - b.min_y) * 0.8f), "picture", I, A);
          pen.circle(A, 15, 15, 3.5f))},
    {"open", ICON(pen.line_c({{3, 16}, {3, 4.5f}, {8, 4.5f}, {9.5f, 6}, {15, 6}, {15, 9}}, I);
                  pen.closed({{3, 16}, {6, 9}, {18, 9}, {15, 16}}, A))},
    {"orientation", ICON(pen.rect(I, 3, 6, 17, 15); pen.rect(A, 7, 2.5f, 13, 17.5f))},
    {"outline", ICON(pen.fcircle(A, 4, 4.5f, 1.1f); pen.line_c({{6.5f, 4.5f}, {17, 4.5f}}, I);
                     pen.line_c({{8, 8.5f}, {17, 8.5f}}, I); pen.line_c({{8, 12}, {17, 12}}, I);
                     pen.fcircle(A, 4, 15.5f, 1.1f); pen.line_c({{6.5f, 15.5f}, {17, 15.5f}}, I))},
    // The two accent chevrons point left for the top level, right for body text.
    {"outlineBody", ICON(
                        if (name == "outlineBody") {
                            // The tips are at 10 and 16 and each chevron is 2.5 deep, so the pair
                            // covers x from 7.5 to 16.
                            chevron_h(pen, A, 10, 10, 1);
                            chevron_h(pen, A, 16, 10, 1);
                        } else {
                            // Pointing left, the chevrons reach to the right of their tips: the
                            // pair covers x from 4 to 12.5. Swapping only the direction and
                            // keeping the tips of the other branch would move the picture to the
                            // right.
                            chevron_h(pen, A, 4, 10, -1);
                            chevron_h(pen, A, 10, 10, -1);
                        })},
    // A disc with a minus, or a plus, in white.
    {"outlineExpand", ICON(pen.fcircle(I, 10, 10, 6.5f); pen.line_c({{6.5f, 10}, {13.5f, 10}}, kWhite);
                           if (name == "outlineExpand") pen.line_c({{10, 6.5f}, {10, 13.5f}}, kWhite))},
    // The accent arrow points right to demote, left to promote.
    {"outlineDemote", ICON(
                          text_lines(pen, 10, 17, 5, 3, 5, I); if (name == "outlineDemote") {
                              // The shaft ends at x = 6, half a unit inside the head, whose flat
                              // side is at 5.5. The overlap keeps a gap from showing between them
                              // at small sizes.
                              pen.line_c({{2.5f, 10}, {6, 10}}, A);
                              pen.fill({{8.5f, 10}, {5.5f, 7.5f}, {5.5f, 12.5f}}, A);
                          } else {
                              // The other arrow mirrored about x = 5.5, so both take the same
                              // space to the left of the text lines, which start at 10.
                              pen.line_c({{5, 10}, {8.5f, 10}}, A);
                              pen.fill({{2.5f, 10}, {5.5f, 7.5f}, {5.5f, 12.5f}}, A);
                          })},
    // The accent arrow points up or down.
    {"outlineUp", ICON(
                      text_lines(pen, 3, 11, 5, 3, 5, I); if (name == "outlineUp") {
                          // The shaft starts at y = 6, within the head, which reaches from its tip
                          // at 2.5 down to 6.5.
                          pen.line_c({{15, 6}, {15, 16.5f}}, A);
                          pen.fill({{15, 2.5f}, {18, 6.5f}, {12, 6.5f}}, A);
                      } else {
                          // The arrow of the other branch mirrored about y = 10: the tip moves
                          // from 2.5 to 17.5 and the shaft's ends from 6 and 16.5 to 14 and 3.5.
                          pen.line_c({{15, 3.5f}, {15, 14}}, A);
                          pen.fill({{15, 17.5f}, {12, 13.5f}, {18, 13.5f}}, A);
                      })},
    {"pageBorders", ICON(pen.page(4, 2, 16, 18); pen.rect(A, 6, 6.5f, 14, 16))},
    {"pageBreak", ICON(pen.rect(I, 5, 2, 15, 7); pen.rect(I, 5, 13, 15, 18); pen.line_c({{3, 10}, {8, 10}}, A);
                       pen.line_c({{12, 10}, {17, 10}}, A))},
    {"pageColor", ICON(pen.page(4, 2, 16, 18); pen.frect(faded(pen.accent, 0.5f), 5.5f, 7, 14.5f, 16.5f))},
    {"pageNumber",
     ICON(pen.page(4, 2, 16, 18); text_lines(pen, 6.5f, 13.5f, 7, 2, 2.5f, I); pen.text("#", A, true, 10, 14, 6))},
    {"pageWidth",
     ICON(pen.page(6, 2, 14, 18); pen.line_c({{3, 10}, {17, 10}}, A); pen.fill({{2, 10}, {4.5f, 8}, {4.5f, 12}}, A);
          pen.fill({{18, 10}, {15.5f, 12}, {15.5f, 8}}, A))},
    {"painter",
     ICON(pen.frect(kYellow, 3, 3, 15, 7.5f); pen.rect(I, 3, 3, 15, 7.5f);
          pen.line_c({{15, 5}, {17, 5}, {17, 10}, {10, 10}, {10, 12}}, I); pen.rect(A, 8.5f, 12, 11.5f, 17.5f))},
    {"paraSpacing", ICON(text_lines(pen, 9, 17, 3.5f, 2, 2.5f, I); text_lines(pen, 9, 17, 14, 2, 2.5f, I);
                         pen.line_c({{4.5f, 5}, {4.5f, 15}}, A); pen.fill({{2.5f, 5.5f}, {4.5f, 3}, {6.5f, 5.5f}}, A);
                         pen.fill({{2.5f, 14.5f}, {6.5f, 14.5f}, {4.5f, 17}}, A))},
    {"pastCitation", ICON(pen.text("\u201C", A, true, 5.5f, 7, 12); pen.circle(I, 13, 11, 4.5f);
                          pen.line_c({{13, 11}, {13, 8.5f}}, I); pen.line_c({{13, 11}, {15, 12}}, I))},
    {"paste", ICON(pen.rect(I, 4, 3.5f, 14, 17); pen.frect(A, 7, 2, 11, 5);
                   pen.frect(faded(pen.accent, 0.18f), 9, 8, 17.5f, 18.5f); pen.rect(A, 9, 8, 17.5f, 18.5f);
                   for (float y
                        : {11.0f, 13.5f, 16.0f}) pen.line_c({{10.8f, y}, {15.8f, y}}, I))},
    // The tip in the accent colour for a pen, in orange for a pencil.
    {"pen", ICON(pen.line_c({{4, 16}, {14, 6}, {16, 8}, {6, 18}, {3.5f, 18.5f}, {4, 16}}, I);
                 pen.fill({{14, 6}, {15.5f, 4.5f}, {17.5f, 6.5f}, {16, 8}}, name == "pencil" ? kOrange : A))},
    {"phonetic", ICON(pen.text("\u3042", A, false, 10, 5, 6); pen.text("\u4E9C", I, false, 10, 13, 10))},
    {"picture", ICON(pen.rect(I, 2.5f, 4, 17.5f, 16); pen.fill({{4, 14.5f}, {8.5f, 8}, {12, 14.5f}}, A);
                     pen.fill({{9.5f, 14.5f}, {13, 10}, {16, 14.5f}}, kGreen); pen.fcircle(kYellow, 13.5f, 7, 1.5f))},
    {"pilcrow", ICON(pen.text("\u00B6", I, false, 10, 10.5f, 15))},
    {"pin", ICON(pen.closed({{7, 3}, {13, 3}, {12, 9}, {15, 12}, {5, 12}, {8, 9}}, I);
                 pen.line_c({{10, 12}, {10, 17.5f}}, A))},
    {"plus", ICON(pen.line_c({{4, 10}, {16, 10}}, I); pen.line_c({{10, 4}, {10, 16}}, I))},
    // Text wrapped round a block.
    {"position", ICON(pen.frect(A, 7, 7, 13, 13); pen.line_c({{3, 4}, {17, 4}}, I); pen.line_c({{3, 8}, {5.5f, 8}}, I);
                      pen.line_c({{14.5f, 8}, {17, 8}}, I); pen.line_c({{3, 12}, {5.5f, 12}}, I);
                      pen.line_c({{14.5f, 12}, {17, 12}}, I); pen.line_c({{3, 16}, {17, 16}}, I))},
    {"preview", ICON(pen.page(4, 2, 16, 18); pen.circle(A, 9, 10, 3); pen.line_c({{11.2f, 12.2f}, {14, 15}}, A))},
    {"print", ICON(pen.rect(I, 3, 7, 17, 14); pen.rect(I, 6, 3, 14, 7); pen.rect(A, 6, 11, 14, 17.5f))},
    {"printLayout", ICON(pen.page(5, 2, 15, 18); pen.line_c({{7.5f, 6.5f}, {12.5f, 6.5f}}, A);
                         pen.line_c({{7.5f, 9.5f}, {12.5f, 9.5f}}, I); pen.line_c({{7.5f, 12.5f}, {12.5f, 12.5f}}, I))},
    {"promote", ICON(text_lines(pen, 9, 17, 5, 3, 5, I); pen.line_c({{5, 10}, {9, 10}}, A);
                     pen.fill({{2.5f, 10}, {6, 7.5f}, {6, 12.5f}}, A))},
    // A padlock.
    {"protect", ICON(pen.rect(I, 4.5f, 9, 15.5f, 17); pen.line_c(arc(10, 9, 3.5f, 3.5f, 180, 360, 10), I);
                     pen.fcircle(A, 10, 13, 1.3f))},
    {"quickParts",
     ICON(pen.rect(I, 3, 3, 17, 17); pen.frect(A, 5.5f, 5.5f, 14.5f, 9); text_lines(pen, 5.5f, 14.5f, 12, 2, 3, I))},
    {"readAloud", ICON(pen.closed({{3, 8}, {6, 8}, {10, 4.5f}, {10, 15.5f}, {6, 12}, {3, 12}}, I);
                       pen.line_c(arc(11, 10, 3, 3, -60, 60, 6), A); pen.line_c(arc(11, 10, 6, 6, -60, 60, 8), A))},
    {"readMode", ICON(pen.rect(I, 2.5f, 4, 10, 16); pen.rect(I, 10, 4, 17.5f, 16); pen.line_c({{4.5f, 8}, {8, 8}}, A);
                      pen.line_c({{12, 8}, {15.5f, 8}}, A))},
    {"redo", ICON(pen.line_c({{15, 8}, {7, 8}}, I); {
         // The left half circle of the arrow's bend, in 12 steps of 15 degrees from 90 to 270.
         // Here the sine is subtracted, so angles run anticlockwise on screen, unlike in arc.
         std::array<G, 13> pts{};
         for (int i = 0; i < 13; ++i) {
             const float a = (90.0f + 15.0f * static_cast<float>(i)) * kPi / 180.0f;
             // Starts at (7, 8), where the upper line ends, passes (2.5, 12.5) and stops at (7,
             // 17), where the lower line begins. Centre and radius are chosen for these joins;
             // changing them means moving both lines as well.
             pts[static_cast<std::size_t>(i)] = {7 + 4.5f * std::cos(a), 12.5f - 4.5f * std::sin(a)};
         }
         pen.line_c(pts, I);
     } pen.line_c({{7, 17}, {12, 17}}, I);
                  pen.fill({{17.5f, 8}, {13.5f, 4.5f}, {13.5f, 11.5f}}, A))},
    {"reject", ICON(pen.page(4, 2, 16, 18); pen.line_c({{7, 7.5f}, {13, 13.5f}}, kRed);
                    pen.line_c({{13, 7.5f}, {7, 13.5f}}, kRed))},
    {"repeatHeader", ICON(pen.frect(A, 3, 2.5f, 17, 5.5f); pen.rect(I, 3, 5.5f, 17, 9.5f);
                          pen.frect(A, 3, 10.5f, 17, 13.5f); pen.rect(I, 3, 13.5f, 17, 17.5f))},
    {"replace", ICON(pen.text("a", I, false, 6, 6.5f, 9); pen.text("b", A, false, 14, 13.5f, 9);
                     pen.line_c({{6, 12}, {6, 15}, {9.5f, 15}}, A))},
    {"replay",
     ICON(pen.line_c(arc(10, 10, 7, 7, -144, 162, 16), I); pen.fill({{1.5f, 7.5f}, {6.5f, 5.5f}, {4.5f, 10.5f}}, I);
          pen.fill({{8, 6.5f}, {13.5f, 10}, {8, 13.5f}}, A))},
    {"replayForward", ICON(pen.fill({{5, 5}, {13.5f, 10}, {5, 15}}, I); pen.line_c({{15.5f, 5}, {15.5f, 15}}, A))},
    {"replayPause", ICON(pen.frect(A, 5.5f, 5, 8.5f, 15); pen.frect(A, 11.5f, 5, 14.5f, 15))},
    {"replayPlay", ICON(pen.fill({{6, 4.5f}, {15.5f, 10}, {6, 15.5f}}, A))},
    {"replayRewind", ICON(pen.line_c({{4.5f, 5}, {4.5f, 15}}, A); pen.fill({{15, 5}, {15, 15}, {6.5f, 10}}, I))},
    {"researcher", ICON(pen.rect(I, 3, 3, 11, 16); text_lines(pen, 5, 9, 6, 3, 2.5f, I); pen.circle(A, 13, 12, 3);
                        pen.line_c({{15.2f, 14.2f}, {18, 17}}, A))},
    {"resetGraphic",
     ICON(pen.rect(I, 2.5f, 2.5f, 8, 7); pen.rect(I, 12, 13, 17.5f, 17.5f);
          pen.line_c(arc(10, 10, 5, 5, -54, 126, 10), A); pen.fill({{13, 3.5f}, {15.5f, 7.5f}, {11, 7.5f}}, A))},
    // A balloon with a green tick.
    {"resolve", ICON(balloon(pen); tick(pen, kGreen, 6.5f, 8.5f, 9, 11, 13.5f, 6))},
    {"rotate",
     ICON(pen.line_c(arc(10, 10, 6, 6, -162, 108, 14), I); pen.fill({{2.5f, 8.5f}, {7, 6.5f}, {4.5f, 11}}, A))},
    {"ruler", ICON(pen.rect(I, 2.5f, 6.5f, 17.5f, 13.5f); for (float v = 5; v <= 15; v += 2.5f) pen.line_c(
                  {{v, 6.5f}, {v, v == 10 ? 11 : 9.5f}}, v == 10 ? A : I))},
    {"save", ICON(pen.rect(I, 3, 3, 17, 17); pen.rect(I, 6.5f, 3, 13.5f, 8); pen.frect(A, 6, 11.5f, 14, 17))},
    {"screenshot", ICON(pen.line_c({{3, 7}, {3, 3}, {7, 3}}, I); pen.line_c({{13, 3}, {17, 3}, {17, 7}}, I);
                        pen.line_c({{17, 13}, {17, 17}, {13, 17}}, I); pen.line_c({{7, 17}, {3, 17}, {3, 13}}, I);
                        pen.rect(A, 6.5f, 6.5f, 13.5f, 13.5f))},
    {"search", ICON(lens(pen, A, I))},
    {"select", ICON(pen.closed({{5, 3}, {5, 15}, {8, 12}, {10.5f, 17}, {12.5f, 16}, {10, 11}, {14, 11}}, A))},
    {"selectionPane", ICON(pen.rect(I, 3, 3, 17, 17); pen.line_c({{11, 3}, {11, 17}}, I); pen.circle(I, 7, 8, 2);
                           pen.rect(I, 5, 11.5f, 9, 15); text_lines(pen, 12.5f, 15.5f, 6, 3, 3, A))},
    {"selectTable", ICON(pen.frect(A, 3, 3, 8, 17); table_grid(pen, false))},
    {"sendBackward", ICON(pen.frect(A, 3, 3, 12, 12); pen.rect(I, 8, 8, 17, 17))},
    {"setDefault", ICON(pen.page(4, 2, 16, 18); text_lines(pen, 6.5f, 13.5f, 6.5f, 2, 2.5f, I);
                        tick(pen, kGreen, 7, 13, 9.5f, 15.5f, 14, 10.5f))},
    {"shading", ICON(pen.closed({{4, 10}, {10, 4}, {15, 9}, {9, 15}}, I); pen.frect(kYellow, 3, 16, 17, 18))},
    {"shapeEffects",
     ICON(pen.frect(IM_COL32(0, 0, 0, 30), 5, 5, 20, 20); pen.frect(IM_COL32(0, 0, 0, 50), 6, 6, 19, 19);
          pen.frect(IM_COL32(0, 0, 0, 80), 7, 7, 18, 18); pen.frect(A, 3, 3, 14, 14); pen.rect(I, 3, 3, 14, 14))},
    {"shapes", ICON(pen.circle(I, 7, 7, 4); pen.rect(A, 9, 9, 17, 17))},
    {"share", ICON(pen.line_c({{6, 9}, {4, 9}, {4, 17}, {16, 17}, {16, 9}, {14, 9}}, I);
                   pen.line_c({{10, 3}, {10, 12}}, A); pen.line_c({{6.5f, 6.5f}, {10, 3}, {13.5f, 6.5f}}, A))},
    {"showComments", ICON(pen.closed({{2.5f, 3}, {13, 3}, {13, 10}, {7, 10}, {4, 13}, {4, 10}, {2.5f, 10}}, I);
                          pen.frect(faded(pen.accent, 0.4f), 9, 12, 17.5f, 17); pen.rect(A, 9, 12, 17.5f, 17))},
    {"showNotes",
     ICON(pen.page(4, 2, 16, 18); text_lines(pen, 6.5f, 13.5f, 6.5f, 2, 2.5f, I);
          pen.frect(faded(pen.accent, 0.5f), 5.5f, 12, 14.5f, 16.5f); pen.line_c({{6.5f, 12}, {10, 12}}, A))},
    {"shrink", ICON(pen.text("A", I, true, 8, 11, 13); pen.fill({{14, 3}, {18, 3}, {16, 6}}, A))},
    // Two windows.
    {"sideBySide", ICON(pen.rect(I, 2.5f, 4, 9, 16); pen.line_c({{2.5f, 6.5f}, {9, 6.5f}}, I);
                        pen.rect(A, 11, 4, 17.5f, 16); pen.line_c({{11, 6.5f}, {17.5f, 6.5f}}, A))},
    {"signature",
     ICON(pen.line_c({{3, 13}, {6, 8}, {8, 13}, {11, 7}, {13, 12}, {17, 10}}, A); pen.line_c({{3, 16}, {17, 16}}, I))},
    {"size", ICON(pen.page(5, 2, 15, 17); pen.line_c({{2.5f, 2}, {2.5f, 17}}, A); pen.line_c({{5, 19}, {15, 19}}, A))},
    {"smartArt",
     ICON(pen.rect(A, 7, 2.5f, 13, 6.5f); pen.rect(I, 2.5f, 13.5f, 8.5f, 17.5f);
          pen.rect(I, 11.5f, 13.5f, 17.5f, 17.5f); pen.line_c({{10, 6.5f}, {10, 10}, {5.5f, 10}, {5.5f, 13.5f}}, I);
          pen.line_c({{10, 10}, {14.5f, 10}, {14.5f, 13.5f}}, I))},
    {"smartArtColors", ICON(pen.frect(A, 7, 2.5f, 13, 6.5f); pen.frect(kGreen, 2.5f, 13.5f, 8.5f, 17.5f);
                            pen.frect(kOrange, 11.5f, 13.5f, 17.5f, 17.5f);
                            pen.line_c({{10, 6.5f}, {10, 10}, {5.5f, 10}, {5.5f, 13.5f}}, I);
                            pen.line_c({{10, 10}, {14.5f, 10}, {14.5f, 13.5f}}, I))},
    {"sort", ICON(pen.text("A", I, true, 6, 6, 7); pen.text("Z", I, true, 6, 14, 7); pen.line_c({{14, 3}, {14, 17}}, A);
                  pen.line_c({{11, 14}, {14, 17}, {17, 14}}, A))},
    // "abc" with a green tick.
    {"spelling", ICON(pen.text("abc", I, false, 9, 7, 8); tick(pen, kGreen, 7, 13, 10, 16, 16, 10))},
    {"split", ICON(pen.rect(I, 3, 3, 17, 17); pen.line_c({{3, 10}, {17, 10}}, A))},
    // A box split by an accent line.
    {"splitCells", ICON(pen.rect(I, 3, 4, 17, 16); pen.line_c({{10, 4}, {10, 16}}, A))},
    {"strike", ICON(pen.text("S", I, true, 10, 10.5f, 14); pen.line_c({{3, 10.5f}, {17, 10.5f}}, A))},
    {"styles", ICON(pen.rect(I, 3, 4, 17, 16); pen.text("Aa", A, true, 10, 10, 9))},
    {"stylesPane", ICON(pen.rect(I, 3, 3, 17, 17); pen.line_c({{11, 3}, {11, 17}}, I); pen.text("A", A, true, 7, 10, 8);
                        text_lines(pen, 12.5f, 15.5f, 6, 4, 3, I))},
    {"subscript", ICON(pen.text("x", I, false, 8, 9, 13); pen.text("2", A, true, 15, 14.5f, 8))},
    {"superscript", ICON(pen.text("x", I, false, 8, 11, 13); pen.text("2", A, true, 15, 5.5f, 8))},
    {"symbol", ICON(pen.text("\u03A9", I, false, 10, 10, 14))},
    {"table", ICON(table_grid(pen, true))},
    {"tableOfFigures", ICON(pen.page(4, 2, 16, 18); pen.rect(A, 6, 5, 10, 9); text_lines(pen, 6, 14, 12, 2, 2.5f, I))},
    {"textBox", ICON(pen.rect(I, 3, 4, 17, 16); pen.text("A", A, true, 10, 10, 9))},
    // Two linked boxes; unlinking adds a slash across the link.
    {"textBoxLink", ICON(pen.rect(I, 2, 2.5f, 9.5f, 9.5f); pen.rect(I, 10.5f, 10.5f, 18, 17.5f);
                         pen.line_c({{6, 9.5f}, {6, 14}, {8.5f, 14}}, A); pen.fill({{10.5f, 14}, {8, 12}, {8, 16}}, A);
                         if (name == "textBoxUnlink") pen.line_c({{3.5f, 17}, {8.5f, 11}}, I))},
    {"textDirection", ICON(pen.text("A", I, true, 7, 8, 9); pen.line_c({{14, 4}, {14, 14}}, A);
                           pen.fill({{14, 17}, {12, 14}, {16, 14}}, A))},
    {"textFill", ICON(pen.text("A", I, true, 10, 8.5f, 13); pen.frect(A, 4, 15, 16, 17.5f))},
    {"textLtr", ICON(pen.text("\u00B6", I, false, 7, 8, 11); pen.line_c({{3, 16}, {15, 16}}, A);
                     pen.fill({{18, 16}, {14.5f, 13.5f}, {14.5f, 18.5f}}, A))},
    {"textOutline", ICON(pen.text("A", I, true, 10, 8.5f, 13); pen.rect(A, 4, 15, 16, 17.5f))},
    {"textPane", ICON(pen.rect(I, 2.5f, 3, 17.5f, 17); pen.line_c({{8.5f, 3}, {8.5f, 17}}, I);
                      text_lines(pen, 4, 7, 6.5f, 3, 3, I); pen.rect(A, 11, 7, 15.5f, 13))},
    {"textRtl", ICON(pen.text("\u00B6", I, false, 13, 8, 11); pen.line_c({{5, 16}, {17, 16}}, A);
                     pen.fill({{2, 16}, {5.5f, 13.5f}, {5.5f, 18.5f}}, A))},
    {"themes", ICON(pen.circle(I, 10, 10, 7); pen.fcircle(kGreen, 7, 8, 1.6f); pen.fcircle(kOrange, 12, 6.5f, 1.6f);
                    pen.fcircle(kYellow, 13.5f, 11.5f, 1.6f); pen.fcircle(A, 8.5f, 13, 1.6f))},
    {"thesaurus",
     ICON(pen.rect(I, 4, 3, 16, 17); pen.line_c({{7, 3}, {7, 17}}, A); text_lines(pen, 9, 14, 7, 3, 3, I))},
    {"thickness",
     ICON(pen.line_c({{3, 5}, {17, 5}}, I); pen.frect(I, 3, 8.5f, 17, 10.5f); pen.frect(A, 3, 13.5f, 17, 16.5f))},
    {"toc", ICON(text_lines(pen, 3, 9, 5, 4, 4, A);
                 for (int i = 0; i < 4; ++i) pen.fcircle(I, 12, 5 + 4 * static_cast<float>(i), 0.6f);
                 text_lines(pen, 15, 17, 5, 4, 4, I))},
    {"toText", ICON(table_grid(pen, false); pen.line_c({{14, 14}, {18, 18}}, A))},
    {"trackChanges",
     ICON(pen.page(4, 2, 16, 18); pen.line_c({{6.5f, 7}, {13.5f, 7}}, I);
          pen.line_c({{6.5f, 10.5f}, {13.5f, 10.5f}}, kRed); pen.line_c({{8, 16}, {10, 13.5f}, {12, 16}}, A))},
    {"transform", ICON({
         std::array<G, 13> pts{};
         for (int i = 0; i < 13; ++i) {
             // From 180 down to 0 degrees, so the curve is drawn from left to right.
             const float a = (180.0f - 15.0f * static_cast<float>(i)) * kPi / 180.0f;
             // Half an ellipse of radii 7.5 and 9 round (10, 15): it starts at (2.5, 15), has its
             // top at (10, 6) and ends at (17.5, 15), as wide as the ink line drawn below it.
             pts[static_cast<std::size_t>(i)] = {10 + 7.5f * std::cos(a), 15 - 9 * std::sin(a)};
         }
         pen.line_c(pts, A);
     } pen.text("A", I, true, 10, 13, 8);
                       pen.line_c({{2.5f, 17.5f}, {17.5f, 17.5f}}, I))},
    {"underline", ICON(pen.text("U", I, true, 10, 9, 13); pen.line_c({{4.5f, 17}, {15.5f, 17}}, A))},
    {"undo", ICON(pen.line_c({{5, 8}, {13, 8}}, I); {
         // The counterpart of the bend in "redo", on the right side: 12 steps of 15 degrees from
         // -90 to 90, here with the sine added.
         std::array<G, 13> pts{};
         for (int i = 0; i < 13; ++i) {
             const float a = (-90.0f + 15.0f * static_cast<float>(i)) * kPi / 180.0f;
             // Runs from (13, 8) through (17.5, 12.5) to (13, 17), which are the ends of the two
             // straight lines drawn before and after it.
             pts[static_cast<std::size_t>(i)] = {13 + 4.5f * std::cos(a), 12.5f + 4.5f * std::sin(a)};
         }
         pen.line_c(pts, I);
     } pen.line_c({{13, 17}, {8, 17}}, I);
                  pen.fill({{2.5f, 8}, {6.5f, 4.5f}, {6.5f, 11.5f}}, A))},
    {"unlinkCitations", ICON(pen.text("\u201C", A, true, 5.5f, 7, 12); pen.rect(I, 6, 11, 11, 15);
                             pen.rect(I, 12.5f, 11, 17.5f, 15); pen.line_c({{10.5f, 18}, {13, 8}}, A))},
    // A circle with a green arrow head.
    {"update",
     ICON(pen.line_c(arc(10, 10, 6, 6, -144, 126, 14), I); pen.fill({{2.5f, 8}, {7, 6.5f}, {4.5f, 11}}, kGreen))},
    {"user", ICON(pen.fcircle(A, 10, 7, 3.5f); {
         // Seventeen points make 16 steps of 11.25 degrees, together the 180 degrees of the
         // shoulders' upper half.
         std::array<G, 17> pts{};
         for (int i = 0; i < 17; ++i) {
             const float a = 11.25f * static_cast<float>(i) * kPi / 180.0f;
             // Runs from (3.5, 18) over the top at (10, 12) to (16.5, 18). The head's disc ends at
             // y = 10.5, which leaves a gap of 1.5 units.
             pts[static_cast<std::size_t>(i)] = {10 - 6.5f * std::cos(a), 18 - 6 * std::sin(a)};
         }
         // The fill joins the last point to the first, which gives the straight lower edge. Half
         // an ellipse is convex, as this fill requires.
         pen.fill(pts, A);
     })},
    {"vertical",
     ICON(pen.text("A", I, true, 10, 5, 6); pen.text("B", I, true, 10, 10, 6); pen.text("C", A, true, 10, 15, 6))},
    {"video", ICON(pen.rect(I, 2.5f, 5, 13, 15); pen.fill({{13, 10}, {17.5f, 6.5f}, {17.5f, 13.5f}}, A))},
    {"watermark", ICON(pen.page(4, 2, 16, 18); pen.text("W", faded(pen.accent, 0.6f), true, 10, 11, 9))},
    {"webLayout",
     ICON(pen.circle(I, 10, 10, 7); pen.line_c({{3, 10}, {17, 10}}, I);
          pen.line_c(arc(10, 10, 3.5f, 7, -90, 90, 10), A); pen.line_c(arc(10, 10, 3.5f, 7, 90, 270, 10), A))},
    {"zoom100", ICON(lens(pen, I, A); pen.text("100", A, true, 8.5f, 8.5f, 4.5f))},
    // A lens with a minus, and for zooming in a plus.
    {"zoomIn",
     ICON(pen.circle(I, 8.5f, 8.5f, 5.5f); pen.line_c({{12.5f, 12.5f}, {17.5f, 17.5f}}, A);
          pen.line_c({{6, 8.5f}, {11, 8.5f}}, I); if (name != "zoomOut") pen.line_c({{8.5f, 6}, {8.5f, 11}}, I))},
    {"zuvaArt", ICON(pen.text("A", kOrange, true, 10, 8, 12); pen.line_c({{3, 16}, {10, 13}, {17, 16}}, A))},
    {"zuvaCount", ICON(pen.text("123", I, true, 10, 9.5f, 8); pen.line_c({{3, 15}, {17, 15}}, A))},
};

#undef ICON

// Names drawn by another name's drawing; where a detail depends on the name, the drawing reads
// the name it is drawn for.
constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
    {"rules", "mergeField"},
    {"matchFields", "mergeField"},
    {"addressBlock", "mergeField"},
    {"greetingLine", "mergeField"},
    {"highlightFields", "mergeField"},
    {"colWidth", "autofit"},
    {"rowHeight", "autofit"},
    {"distributeCols", "autofit"},
    {"distributeRows", "autofit"},
    {"sources", "bibliography"},
    {"restrict", "protect"},
    {"blockAuthors", "protect"},
    {"combine", "compare"},
    {"justify", "draft"},
    {"editor", "spelling"},
    {"recipients", "mailMerge"},
    {"editRecipients", "mailMerge"},
    {"first", "previous"},
    {"last", "next"},
    {"properties", "info"},
    {"translate", "language"},
    {"reviewingPane", "markup"},
    {"sideToSide", "multiplePages"},
    {"wrapText", "position"},
    {"syncScroll", "sideBySide"},
    {"switchWindows", "sideBySide"},
    {"splitTable", "splitCells"},
    {"updateTable", "update"},
    {"zoom", "zoomIn"},
    {"alignCenter", "alignLeft"},
    {"alignRight", "alignLeft"},
    {"outdent", "indent"},
    {"indentRight", "indentLeft"},
    {"spaceBefore", "indentLeft"},
    {"spaceAfter", "indentLeft"},
    {"markEntry", "index"},
    {"markCitation", "index"},
    {"tableOfAuthorities", "index"},
    {"insertRight", "insertBelow"},
    {"prevChange", "nextChange"},
    {"prevComment", "nextComment"},
    {"outlineTop", "outlineBody"},
    {"outlineCollapse", "outlineExpand"},
    {"outlinePromote", "outlineDemote"},
    {"outlineDown", "outlineUp"},
    {"textBoxUnlink", "textBoxLink"},
    {"zoomOut", "zoomIn"},
    {"pencil", "pen"},
};

// Counted from the two tables at compile time, so a new row in either needs no change here.
// sorted_names fills exactly this many places.
constexpr std::size_t kNameCount = std::size(kIcons) + std::size(kAliases);

const std::array<std::string_view, kNameCount>& sorted_names() {
    // Built at the first call and kept until the program ends, so the reference returned stays
    // good. The views point at the string literals of the tables, which live as long.
    static const auto names = [] {
        std::array<std::string_view, kNameCount> out;
        std::size_t i = 0;
        for (const auto& [n, draw] : kIcons) out[i++] = n;
        // Takes the alias without looking at its target. A row whose target is missing from kIcons
        // would thus be listed here, though find_drawing would not find it, and a name given twice
        // would be listed twice.
        for (const auto& [alias, target] : kAliases) out[i++] = alias;
        // Orders by character code, which puts capitals before small letters: "alignText" comes
        // before "alignment" would.
        std::sort(out.begin(), out.end());
        return out;
    }();
    return names;
}

Draw find_drawing(std::string_view name) {
    // Every icon of every frame is looked up here: the table is built once and looking up allocates nothing.
    static const std::unordered_map<std::string_view, Draw> drawings = [] {
        std::unordered_map<std::string_view, Draw> out;
        // emplace keeps what is already there, so if a name stood twice in the table the first row
        // would be used.
        for (const auto& [n, draw] : kIcons) out.emplace(n, draw);
        // Comes after the drawings because each alias is resolved by looking its target up in the
        // map so far. An alias may also name an alias from an earlier row, but not one from a
        // later row. One without a target is left out and is then treated as an unknown name.
        for (const auto& [alias, target] : kAliases) {
            const auto it = out.find(target);
            if (it != out.end()) out.emplace(alias, it->second);
        }
        return out;
    }();
    // The name has to match in full, case included. A null result is how paint_in and
    // detail::known learn that there is no drawing.
    const auto it = drawings.find(name);
    return it == drawings.end() ? nullptr : it->second;
}

void paint_in(ImDrawList* dl, ImVec2 lo, ImVec2 hi, std::string_view name, ImU32 ink, ImU32 accent) {
    // The drawing gets the name that was asked for, not the one it is stored under; aliases depend
    // on it. For "zoomOut" the table gives the drawing of "zoomIn", which sees "zoomOut" and
    // leaves out the upright stroke that would turn its minus into a plus.
    if (Draw draw = find_drawing(name)) {
        draw(Pen{dl, Bounds{lo.x, lo.y, hi.x, hi.y}, ink, accent}, name);
        return;
    }
    // Not in the catalogue: a box inset by 12 % of the width on every side, with the name's first
    // character in the middle.
    const float w = hi.x - lo.x, h = hi.y - lo.y, inset = 0.12f * w;
    // The inset is taken from the width for all four sides. On a rectangle of 20 by 20 it is 2.4,
    // so the box runs from 2.4 to 17.6. Rounding and line width are fixed in points here, and do
    // not grow with the icon as the pen's strokes do.
    dl->AddRect(ImVec2(lo.x + inset, lo.y + inset), ImVec2(hi.x - inset, hi.y - inset), ink, 3.0f, 0, 1.0f);
    const std::string initial = fallback_initial(name);
    // An empty name has no first character, so only the box is shown.
    if (initial.empty()) return;
    ImFont* f = fonts::face(fonts::Family::proportional);
    if (!f) return;
    // Asks for the character before it is measured and drawn, as Pen::text does: the name can
    // begin with a character that the atlas does not hold yet.
    fonts::want(initial);
    // Sized by the height: 9 points in a rectangle 20 high. The text is then centred in the full
    // rectangle by its measured size, which is also the centre of the box.
    const float size = 0.45f * h;
    const ImVec2 ts = f->CalcTextSizeA(size, FLT_MAX, 0, initial.c_str());
    dl->AddText(f, size, ImVec2((lo.x + hi.x - ts.x) * 0.5f, (lo.y + hi.y - ts.y) * 0.5f), accent, initial.c_str());
}

}  // namespace

// True for aliases as well as for the drawings' own names. It tells beforehand whether paint would
// draw a picture or fall back to the box with an initial.
bool detail::known(std::string_view name) { return find_drawing(name) != nullptr; }

// A view of the static array, aliases included and in sorted order. The caller need not copy it,
// as the array is not changed or freed while the program runs.
std::span<const std::string_view> detail::names() { return sorted_names(); }

// Turns the theme's colours into ImGui's packed form and passes them on in the order ink, accent.
// For an unknown name the ink draws the box and the accent its letter.
void paint(ImDrawList* dl, const IconRect& rect, std::string_view name, theme::Rgba color, theme::Rgba accent) {
    paint_in(dl, ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1), name, color.packed(), accent.packed());
}

std::string detail::fallback_initial(std::string_view name) {
    if (name.empty()) return {};
    // Decodes the first character as a whole and not the first byte, so that a name starting
    // outside ASCII does not yield a broken piece of a character.
    const auto d = base::utf8::decode(name, 0);
    // Only a to z are raised, by their distance from 'a': "foo" gives "F". A capital, a digit or a
    // character outside ASCII goes to the line below and comes back unchanged in its own bytes, so
    // "öl" gives "ö", which is two bytes long.
    if (d.cp >= U'a' && d.cp <= U'z') return std::string(1, static_cast<char>(d.cp - U'a' + U'A'));
    return std::string(name.substr(0, d.len));
}

namespace {

// Fills a simple polygon, convex or not: it is cut into triangles by clipping ears (a corner
// whose triangle holds no other corner), since the toolkit fills convex shapes only.
void fill_polygon(ImDrawList* dl, const std::vector<std::pair<float, float>>& points, ImU32 colour) {
    // Copies the outline without points that repeat the one before, and then without end points
    // that repeat the first. A doubled point makes an edge of no length, for which the turn at a
    // corner comes out as zero, and would also put a second corner on the tip of an ear, where it
    // counts as lying inside.
    std::vector<ImVec2> p;
    for (auto [x, y] : points)
        if (p.empty() || p.back().x != x || p.back().y != y) p.emplace_back(x, y);
    while (p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
    // Fewer than three different points enclose no area, so nothing is drawn and the path stays as
    // it was.
    if (p.size() < 3) return;
    // Twice the signed area of the triangle a, b, c. With y growing downwards it is positive for a
    // clockwise turn: (0, 0), (1, 0), (1, 1) gives 1. Zero means that the three points lie on one
    // line.
    auto cross = [](ImVec2 a, ImVec2 b, ImVec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
    // Adds up twice the signed area of the outline, of which only the sign is used. The square (0,
    // 0), (2, 0), (2, 2), (0, 2) gives 0 + 4 + 4 + 0 = 8, so it runs clockwise on screen.
    float area = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const ImVec2 a = p[i], b = p[(i + 1) % p.size()];
        area += a.x * b.y - b.x * a.y;
    }
    // Outlines may run either way round. Multiplied by this sign, the cross product is positive at
    // an outward corner in both cases, and the tests below need only one form.
    const float turn = area < 0 ? -1.0f : 1.0f;
    // True for points on the triangle's edges as well. An ear that another corner merely touches
    // is therefore not cut, which errs on the side of waiting for a better one.
    auto inside = [&](ImVec2 a, ImVec2 b, ImVec2 c, ImVec2 q) {
        return turn * cross(a, b, q) >= 0 && turn * cross(b, c, q) >= 0 && turn * cross(c, a, q) >= 0;
    };
    // The usual simple shapes take the short way: if no corner turns inwards, the outline is
    // filled in one piece. Corners on a straight line give 0 and are allowed.
    bool convex = true;
    for (std::size_t i = 0; i < p.size() && convex; ++i)
        convex = turn * cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) >= 0;
    if (convex) {
        // Adds to the painter's path without emptying it first, so the caller must hand over an
        // empty one; library clears it before each piece. The fill leaves it empty again.
        for (const ImVec2& q : p) dl->PathLineTo(q);
        dl->PathFillConvex(colour);
        return;
    }
    // Each triangle is filled alone, its edges smoothed on both sides: in an opaque colour (as
    // the Icons dialog draws) the smoothing of the inner edges leaves no seam.
    std::vector<std::size_t> left(p.size());
    // `left` holds the corners not yet cut off, as indices into `p` in outline order. `p` itself
    // does not change, so the indices stay right while corners are taken out of the list.
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = i;
    // Each call fills and so empties the path, which lets one triangle follow another without
    // clearing in between.
    auto triangle = [&](ImVec2 a, ImVec2 b, ImVec2 c) {
        dl->PathLineTo(a);
        dl->PathLineTo(b);
        dl->PathLineTo(c);
        dl->PathFillConvex(colour);
    };
    // Each round cuts off one corner or ends the loop, so it cannot run for ever. An L shape with
    // six corners loses three ears, and the three corners left make the fourth triangle, filled
    // after the loop.
    while (left.size() > 3) {
        bool clipped = false;
        for (std::size_t k = 0; k < left.size(); ++k) {
            // The neighbours are looked up in the shortened list, not in `p`, and wrap round at
            // its ends. The size is added before 1 is taken away because the index is unsigned and
            // 0 - 1 would become a huge number.
            const std::size_t ia = left[(k + left.size() - 1) % left.size()], ib = left[k],
                              ic = left[(k + 1) % left.size()];
            const ImVec2 a = p[ia], b = p[ib], c = p[ic];
            if (turn * cross(a, b, c) <= 0) continue;  // an inner corner, or none
            bool empty = true;
            // Only corners still in the list are tested. The three of the ear are skipped by
            // index, since they lie on its edges and would each count as inside.
            for (std::size_t j : left)
                if (j != ia && j != ib && j != ic && inside(a, b, c, p[j])) {
                    empty = false;
                    break;
                }
            if (!empty) continue;
            triangle(a, b, c);
            // Removing b leaves the straight edge from a to c in its place, so the rest is again a
            // closed outline. The positions after `k` have now shifted, which is why the search
            // stops here and begins again at the start of the list.
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            clipped = true;
            break;
        }
        // An outline that crosses itself has no ear left: the rest is filled as it stands.
        if (!clipped) break;
    }
    // Normally the last triangle. When the loop ended without an ear there are more corners, and
    // they go to the convex fill in their remaining order.
    for (std::size_t i : left) dl->PathLineTo(p[i]);
    dl->PathFillConvex(colour);
}

}  // namespace

// Does the arithmetic of library apart from the drawing: it needs no draw list, and returns the
// scale with the pieces in screen points. No result means an unknown id or an icon without pieces.
std::optional<LibraryDrawing> detail::library_layout(std::string_view id, float x, float y, float w, float h) {
    const render::icon_lib::Icon* icon = nullptr;
    // Runs through the whole list on each call, comparing the lengths first. It does not stop at a
    // match, so if an id stood there twice the later entry would be taken.
    for (const auto& i : render::icon_lib::ICONS)
        if (i.id.size() == id.size() && i.id == id) icon = &i;
    if (!icon) return std::nullopt;
    const auto& pieces = icon->pieces();
    if (pieces.empty()) return std::nullopt;
    LibraryDrawing out;
    // The library's icons use a grid of 24 units, not the 20 of the drawings above. A rectangle of
    // 48 by 36 gives min(48, 36) / 24 = 1.5 points per unit.
    out.scale = std::isnan(h) ? w / 24.0f : std::min(w, h) / 24.0f;
    // With a height that is not a number the centre stands half the width below the top, so that
    // no mapped point becomes one either.
    const float cx = x + w / 2, cy = y + (std::isnan(h) ? w : h) / 2;
    for (const auto& piece : pieces) {
        // Starts with no points and carries over whether the piece is closed and whether it is
        // filled; library chooses between its three ways of drawing by these two.
        LibraryPiece mapped{{}, piece.closed, piece.fill};
        // Grid point (12, 12) lands on the centre. In a 48 by 36 rectangle at (0, 0) the centre is
        // (24, 18), so (0, 0) becomes (24 - 18, 18 - 18) = (6, 0) and (24, 24) becomes (42, 36).
        for (auto [px, py] : piece.points)
            mapped.points.emplace_back(cx + (px - 12) * out.scale, cy + (py - 12) * out.scale);
        out.pieces.push_back(std::move(mapped));
    }
    return out;
}

void library(ImDrawList* dl, const IconRect& rect, std::string_view id, theme::Rgba colour) {
    // library_layout wants a corner and a size, so the rectangle's far corner is turned into width
    // and height. A height that is not a number passes through unchanged and is dealt with there.
    auto drawing = library_layout(id, rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    // An unknown id draws nothing at all, unlike in paint, where an unknown name gets a box. A
    // fully transparent colour ends here too.
    if (!drawing || colour.a == 0) return;
    const ImU32 c = colour.packed();
    // Two units of the 24-unit grid: 2 points wide on a 24-point square, 3 on a 36-point one. The
    // round ends below are matched to this.
    const float stroke = 2 * drawing->scale;
    for (const auto& piece : drawing->pieces) {
        // Starts each piece from an empty path, which fill_polygon counts on, as it only adds
        // points.
        dl->PathClear();
        if (piece.fill) {
            // Fills go through fill_polygon because a piece of the library may have inward
            // corners, which ImGui's convex fill does not handle. They are not subject to the
            // stroke test below.
            fill_polygon(dl, piece.points, c);
            continue;
        }
        for (auto [px, py] : piece.points) dl->PathLineTo(ImVec2(px, py));
        // Written this way round to catch a scale that is not a number as well as zero and
        // negative ones, for which "stroke <= 0" would be false. The points just added are
        // cleared, so they are not left for whatever is drawn next.
        if (!(stroke > 0)) {
            dl->PathClear();
            continue;
        }
        if (piece.closed) {
            // A closed piece has no loose ends, so it needs no round caps and is finished here.
            dl->PathStroke(c, ImDrawFlags_Closed, stroke);
            continue;
        }
        // The points go out again before the caps are drawn: AddCircleFilled builds its disc in
        // the same path, and any points left there would become part of the disc.
        dl->PathClear();
        // The first and last point exist only if the piece has points. An empty piece gets no
        // caps, and its stroke below has nothing to draw.
        if (!piece.points.empty()) {
            auto [fx, fy] = piece.points.front();
            auto [lx, ly] = piece.points.back();
            // ImGui ends a line squarely, so a disc at each end makes it look round. The radius is
            // one grid unit, half the stroke of two, and the disc is thus just as wide as the
            // line.
            dl->AddCircleFilled(ImVec2(fx, fy), drawing->scale, c);
            dl->AddCircleFilled(ImVec2(lx, ly), drawing->scale, c);
        }
        // Puts the points back that were cleared for the caps. They go in as mapped, without the
        // half-pixel shift that the pen's strokes get.
        for (auto [px, py] : piece.points) dl->PathLineTo(ImVec2(px, py));
        dl->PathStroke(c, 0, stroke);
    }
}

}  // namespace quirewell::interface::icons
