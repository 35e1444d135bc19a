#pragma once
// Floating objects: their rectangles against the page, margins, column or paragraph; the wrap
// areas text flows around and their exclusions for a paragraph; the objects a paragraph leaves
// out; and the placed items of anchored objects, groups, canvases and text boxes.
#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "doc/model/paragraph.hpp"
#include "layout/page/pass.hpp"

namespace quirewell::layout {

// The page anchoring refers to; dx, dy the box origin on the page (0 in the page flow).
struct PageFrame {
    const SectionProps* page = nullptr;
    float dx = 0;
    float dy = 0;
    std::uint32_t number = 1;
    bool mirror = false;
};

struct AnchorFrame {
    float col_x = 0;
    float col_w = 0;
    const doc::props::CharProps* cell_chars = nullptr;
    std::optional<PageFrame> page;
    float para_y = 0;
};

using RectMap = std::map<std::size_t, Rect>;

// The stated size of a picture, graphic, shape or group (0 × 0 for other objects).
std::pair<float, float> object_size(const doc::para::InlineObject& object);

// The unturned rectangle of a floating object of size w × h.
Rect float_rect(const std::optional<PageFrame>& frame, const doc::para::Float& fl, float col_x, float col_w,
                float para_y, float w, float h);
// The area text must avoid around a placed object; none for inline, behind and in-front wrapping.
std::optional<WrapArea> wrap_area(const Rect& rect, const doc::para::Float& fl,
                                  const std::optional<std::vector<std::pair<float, float>>>& polygon);
// The exclusions of the wrap areas for a paragraph at (x0, y0); areas ending above it drop out.
std::vector<para::Exclusion> rel_exclusions(const std::vector<WrapArea>& areas, float x0, float y0);
// One flag per object of the paragraph: left out because hidden or deleted.
std::vector<bool> left_out_objects(const doc::Document& d, const doc::para::Paragraph& p,
                                   const doc::props::CharProps* cell_chars, bool show_hidden, bool hide_deleted);
// A legacy paragraph frame as a float.
doc::para::Float frame_float(const doc::props::TextFrame& frame);
// The width of a framed paragraph: the frame's own, else the widest line of `laid` with the
// paragraph's indents; 1 to 1584 points.
float frame_width(const doc::props::TextFrame& frame, const para::ParaLayout& laid);
// The height of a framed paragraph laid out at its width: the text's, or the frame's when exact,
// or the larger of the two; at least 1 point.
float frame_height(const doc::props::TextFrame& frame, const para::ParaLayout& laid);
// The same for text `text_height` high (the paragraphs of a shared frame together).
float frame_height(const doc::props::TextFrame& frame, float text_height);
// Whether a framed paragraph, block `index` with `frame`, goes into `run`: it is the block right
// after the run's last one and its frame is equal (and the run's wrap area is still in `wraps`); none: no run.
bool joins_frame_run(const FrameRun* run, const doc::props::TextFrame& frame, std::size_t index,
                     const std::vector<WrapArea>& wraps);
// A frame placed at `rect` for block `index`, `filled` high with its first paragraph; its wrap
// area, when it has one, is appended to `wraps`.
FrameRun open_frame_run(const doc::props::TextFrame& frame, std::size_t index, const Rect& rect, float filled,
                        std::vector<WrapArea>& wraps);
// Puts a paragraph `height` high and `width` wide (block `index`) under the run's paragraphs and
// gives its top; the frame takes the new height by its height rule and its wrap area follows.
float extend_frame_run(FrameRun& run, std::size_t index, float width, float height, std::vector<WrapArea>& wraps);
// The page x of a floating table in the flow.
float float_table_x(const PageBuilder& b, const doc::props::TableFloat& fl, bool mirror, float width, float cell_shift);
// Moves a floating table's rectangle down until its box (with its distances from text) meets
// none of the other floating tables' boxes (at most 64 moves), unless the table may overlap them.
// A table placed by an offset from the column or margin (left edge `ref_left`) keeps, once moved,
// its left distance from text inside that area, unless its x already holds a cell margin
// (`cell_shift`).
Rect clear_of_float_tables(Rect rect, const doc::props::TableFloat& fl, const std::vector<Rect>& others,
                           float cell_shift, float ref_left);
// The y of a floating table `height` high in a box whose flow stands at `y`: against the page or
// its margin only when the box knows its page (`frame`); without one such a table stands at `y`.
float float_table_y(const std::optional<PageFrame>& frame, const doc::props::TableFloat& fl, float y, float height);
// A floating table's rectangle grown by its distances from text.
Rect float_table_box(const Rect& rect, const doc::props::TableFloat& fl);

struct Anchored {
    RectMap rects;
    SharedPara para;
    std::vector<para::Exclusion> exclusions;
};
// Positions a flow paragraph's floating objects on the page (their wrap areas join the page's)
// and lays the paragraph out around every wrap area of the page.
Anchored anchor_floats(Ctx& ctx, PageBuilder& b, const doc::para::Paragraph& p, std::size_t keep,
                       const para::LabelIn* label, float y, float space_before);

// The placed items of the objects anchored in lines l0..l1: (behind the text, in front of it).
std::pair<std::vector<Placed>, std::vector<Placed>> place_objects(Ctx& ctx, doc::StoryRef story, float x0, float y0,
                                                                  const doc::Path& path, const doc::para::Paragraph& p,
                                                                  const para::ParaLayout& pl, std::size_t l0,
                                                                  std::size_t l1, const AnchorFrame& anchor,
                                                                  const RectMap& rects, std::size_t depth);
// Puts the floating objects of an item list in stacking order: the items of each object with a
// stacking number change places with those of the other numbered objects of its layer so that
// higher numbers come later; everything else keeps its place. A list in order is left as it is.
void stack_objects(std::vector<Placed>& items);
void stack_objects(ItemList& items);
// The same for a page list, answered from `before` for a list it knew; every answer is recorded
// in `now`.
void stack_objects(ItemList& items, const PageMemo* before, PageMemo& now);
// The items drawing one object in its rectangle, turned with its parent group.
std::vector<Placed> float_items(const doc::para::InlineObject& object, const Rect& rect, const Spin& parent,
                                Point centre, doc::StoryRef story, const doc::Path& path, std::size_t off);

}  // namespace quirewell::layout
