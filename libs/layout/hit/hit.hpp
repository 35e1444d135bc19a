#pragma once
// Queries of a finished layout: where a position's caret is drawn and which line holds it,
// caret steps and vertical moves, selection rectangles, the position or story under a point,
// and the drawing objects and text boxes found on pages. They only read the layout.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "base/shared.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "geom/geometry.hpp"
#include "layout/forward.hpp"

namespace quirewell::layout {
using geom::Point;
using geom::Rect;
using geom::Spin;
}  // namespace quirewell::layout

namespace quirewell::layout::hit {

// The placed pieces of a position's paragraph: (page, item).
std::vector<std::pair<std::size_t, const Placed*>> pieces(const DocLayout& laid, doc::StoryRef story,
                                                          const doc::Path& path, std::size_t hint_page);

// One line of an unturned paragraph piece on a page; borrows from the layout.
struct LineHit {
    doc::StoryRef story;
    const doc::Path* path = nullptr;
    const para::ParaLayout* para = nullptr;
    std::size_t line = 0;
    float x = 0;
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;
};

struct Caret {
    std::size_t page = 0;
    float x = 0;
    float y = 0;
    float height = 0;
    float width = 0;
};

// No caret position lies further in the asked direction on the line.
struct LineEdge {
    std::size_t start = 0;
    std::size_t stop = 0;
    bool last = false;
    bool rtl = false;
};

using Step = std::variant<std::monostate, doc::Pos, LineEdge>;

std::optional<Caret> caret_on(const DocLayout& laid, const doc::Pos& pos, std::size_t hint_page);
std::optional<std::pair<doc::Pos, doc::Pos>> line_bounds(const DocLayout& laid, const doc::Pos& pos,
                                                         std::size_t hint_page);
// The whole line with its trailing space and break, and whether it is the paragraph's last.
std::optional<std::tuple<doc::Pos, doc::Pos, bool>> line_span(const DocLayout& laid, const doc::Pos& pos,
                                                              std::size_t hint_page);
Step visual_step(const DocLayout& laid, const doc::Pos& pos, bool left, std::size_t hint_page);
// A caret move one line up (dir < 0) or down: the new position and the goal x.
std::optional<std::pair<doc::Pos, float>> vertical(const DocLayout& laid, const doc::Pos& pos, bool has_goal,
                                                   std::int32_t dir, std::size_t hint_page, float goal_x);
std::optional<doc::Pos> body_line_at(const DocLayout& laid, std::size_t page, float y);
// The header (true) or footer (false) zone at a height, with the page's part if it has one.
std::optional<std::pair<std::optional<doc::StoryRef>, bool>> header_footer_zone(const DocLayout& laid, std::size_t page,
                                                                                float y);
std::vector<LineHit> page_lines(const Page& page, doc::StoryRef story);
std::optional<LineHit> nearest_line_at(const Page& page, bool top_level_only, float y);
std::optional<LineHit> in_row(const std::vector<const LineHit*>& lines, std::int32_t dir, float x);

// ---- selection geometry ----

std::vector<std::pair<std::size_t, Rect>> selection_rects(const DocLayout& laid, const doc::Document& d,
                                                          const doc::Pos& a, const doc::Pos& b, std::size_t hint_page);
std::vector<std::pair<doc::Pos, doc::Pos>> column_segments(const DocLayout& laid, const doc::Document& d,
                                                           const doc::Pos& a, const doc::Pos& b, std::size_t hint_page,
                                                           float x1, float x2, std::size_t limit);
std::optional<doc::Pos> selection_bar_at(const DocLayout& laid, std::size_t page, float x, float y);

// ---- points and objects ----

struct ObjectHit {
    doc::Path path;
    doc::StoryRef story;
    std::optional<std::uint32_t> text_box;
    Spin spin;
    std::size_t page = 0;
    Rect rect;
    std::size_t off = 0;
    Point origin;
    doc::para::Wrap wrap{};  // in line with the text (`inline_`) unless set

    doc::Pos pos() const;
    // The rotated object's axis-aligned bounds.
    Rect bounds() const;
    // A page point in the object's unrotated frame.
    Point unspin(Point p) const;
};

std::optional<doc::Pos> hit(const DocLayout& laid, std::size_t page, doc::StoryRef story, float x, float y);
std::optional<doc::Pos> turned_hit(const Page& page, doc::StoryRef story, float x, float y);
std::optional<doc::Pos> nearest_turned(const Page& page, doc::StoryRef story, float x, float y);
std::optional<doc::StoryRef> text_at(const Page& page, std::size_t index, float x, float y);
std::optional<doc::StoryRef> story_at(const DocLayout& laid, std::size_t page, float x, float y);
std::optional<ObjectHit> object_at_in(const DocLayout& laid, std::size_t page, doc::StoryRef story, float x, float y,
                                      float margin);
// The first placed object `accept` takes: the hint page first (when it is a page), then the other
// pages in order; on a page the body, header and footer lists, each from its topmost item down.
std::optional<ObjectHit> find_object(const DocLayout& laid, std::size_t hint_page,
                                     const std::function<bool(const ObjectHit&)>& accept);
std::optional<ObjectHit> object(const DocLayout& laid, const doc::Pos& pos, std::size_t hint_page);
std::optional<ObjectHit> text_box(const DocLayout& laid, std::uint32_t id, std::size_t hint_page);
std::optional<std::uint32_t> header_footer_text_box_at(const DocLayout& laid, std::size_t page, float x, float y);
// An equation under a page point in a story's text, with 2 pt to spare around its box: the
// equation's position and the editing slot under the point.
struct EquationHit {
    doc::Pos pos;
    doc::math_edit::MathPos slot;
};
std::optional<EquationHit> equation_hit(const DocLayout& laid, std::size_t page, doc::StoryRef story, float x, float y);
// Where the equation at a position is drawn: its page, baseline origin and laid-out equation.
struct EquationGeom {
    std::size_t page = 0;
    Point origin;
    base::Shared<math::MathLayout> math;
};
std::optional<EquationGeom> equation_geom(const DocLayout& laid, const doc::Pos& pos, std::size_t hint_page);
std::optional<std::size_t> outline_symbol_at(const DocLayout& laid, std::size_t page, float x, float y);

}  // namespace quirewell::layout::hit
