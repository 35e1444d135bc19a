#pragma once
// Equations in paragraph text. An equation is set on one baseline from its node tree: runs in
// the math font (letters in mathematical italic, operators spaced by their class), fractions
// stacked over a rule, scripts raised and lowered in a smaller size, radicals, large operators
// with their limits, delimiters grown from the font's variants and assemblies, accents, bars,
// boxes, equation arrays aligned on their "&" marks and matrices; an empty argument shows a
// dotted square and an empty equation a grey hint, both on the screen only. What it draws is
// kept as items relative to the equation's origin (the left end of its baseline, y up), which
// the display list turns into drawing commands.
//
//   auto ml = layout_equation(eq.math, eq.linear, rc, eq.display, width, props, counter);
//   for (const MItem& it : ml.items) std::visit([](const auto& i) { ... }, it);
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/eq/math.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/props/color.hpp"
#include "doc/styles/resolve.hpp"
#include "layout/para/face_ref.hpp"

namespace quirewell::layout::math {

using doc::props::Rgb;

// One glyph and its origin, relative to the equation origin (y up).
struct MGlyph {
    std::uint32_t id = 0;
    float x = 0;
    float y = 0;
    bool operator==(const MGlyph&) const = default;
};

// Glyphs of one face and size, and the characters they stand for (the text as it was shaped,
// a letter in its mathematical form).
struct Glyphs {
    para::FaceRef face;
    float size = 0;
    Rgb color;
    bool synth_bold = false;
    bool synth_italic = false;
    std::vector<MGlyph> glyphs;
    std::string text;
    bool operator==(const Glyphs&) const = default;
};

// A filled rectangle from (x, y), its left and bottom edge, up and to the right.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    Rgb color;
    bool operator==(const Rect&) const = default;
};

// A stroked line.
struct Line {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width = 0;
    Rgb color;
    bool dotted = false;
    bool operator==(const Line&) const = default;
};

struct MItem;

// An item of the editing view only (the dotted frame of an empty argument, the hint of an empty
// equation): the screen draws the item it holds, printing and export leave it out.
struct ScreenOnly {
    std::unique_ptr<MItem> item;

    explicit ScreenOnly(MItem inner);
    ScreenOnly(const ScreenOnly& other);
    ScreenOnly(ScreenOnly&&) noexcept = default;
    ScreenOnly& operator=(const ScreenOnly& other);
    ScreenOnly& operator=(ScreenOnly&&) noexcept = default;
    ~ScreenOnly();
    bool operator==(const ScreenOnly& other) const;
};

// One drawable item of an equation.
struct MItem : std::variant<Glyphs, Rect, Line, ScreenOnly> {
    using variant::variant;
};

inline ScreenOnly::ScreenOnly(MItem inner) : item(std::make_unique<MItem>(std::move(inner))) {}
inline ScreenOnly::ScreenOnly(const ScreenOnly& other)
    : item(other.item ? std::make_unique<MItem>(*other.item) : nullptr) {}
inline ScreenOnly& ScreenOnly::operator=(const ScreenOnly& other) {
    if (this != &other) item = other.item ? std::make_unique<MItem>(*other.item) : nullptr;
    return *this;
}
inline ScreenOnly::~ScreenOnly() = default;
inline bool ScreenOnly::operator==(const ScreenOnly& other) const {
    if (!item || !other.item) return !item && !other.item;
    return static_cast<const MItem::variant&>(*item) == static_cast<const MItem::variant&>(*other.item);
}

// One caret position of an equation: the argument row it is in (`path`, as in `MathPos`; empty
// for the top row), its stop in that row (one a character of a run and one a structure), and
// where the caret stands: x, its baseline y and its extent above (a) and below (d).
struct Slot {
    std::vector<std::pair<std::size_t, std::size_t>> path;
    std::size_t off = 0;
    float x = 0, y = 0, a = 0, d = 0;
    bool operator==(const Slot&) const = default;
};

struct MathLayout {
    std::vector<MItem> items;  // everything to draw, relative to the equation origin
    std::vector<Slot> slots;   // every caret position
    float width = 0;
    float ascent = 0;
    float descent = 0;

    // The slot nearest to a point (x from the left edge, y up from the baseline): a vertical miss
    // weighs three times a horizontal one, and of two slots around the point the shorter (the
    // innermost argument) wins. None without slots.
    const Slot* hit(float x, float y) const;
    // The slot of a caret position: the one with its path and offset, else the nearest offset on
    // that path; none when no slot has the path.
    const Slot* slot(const std::vector<std::pair<std::size_t, std::size_t>>& path, std::size_t off) const;
    bool operator==(const MathLayout&) const = default;
};

// A row split at its equation-number mark: the first "#" in a run of its top level that is not
// literal. `body` holds what comes before the mark, `number` what follows it (empty: the
// document's running number), `mark` the mark's caret stop in the row.
struct NumberSplit {
    doc::math::Row body, number;
    std::size_t mark = 0;
};
std::optional<NumberSplit> split_number(const doc::math::Row& nodes);

// Lays out an equation: its tree and linear text (read as linear format when the tree is empty), the
// run's properties, whether it is a display equation, the available width, the document's math
// settings and the document's running equation number, which each numbered row advances.
MathLayout layout_equation(const doc::math::Math& tree, std::string_view linear, const doc::resolve::ResolvedChar& rc,
                           bool display, float width, const doc::math::MathProps& props, std::uint32_t& counter);

}  // namespace quirewell::layout::math
