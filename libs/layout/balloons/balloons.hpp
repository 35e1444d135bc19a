#pragma once
// Margin balloons for printing and export: each comment thread anchored in the main text as a
// card in a markup column to the right of its page, joined to its anchor by a leader line.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout {
class Ctx;
}

namespace quirewell::layout::balloons {

// One balloon before it is placed: its content from its top-left corner, the page and caret
// of its anchor, its height and its thread's author colour.
struct Card {
    std::vector<Placed> items;
    std::size_t page = 0;
    float x = 0;
    float y = 0;  // the anchor caret's bottom
    float height = 0;
    doc::props::Rgb color;
};

// The first comment mark of every thread root in the main text, in document order (at most
// 5,000): (comment id, position of the mark).
std::vector<std::pair<std::uint32_t, doc::Pos>> anchors(const doc::Document& d);
// The replies of each thread root, ascending, at most 200 a thread.
std::map<std::uint32_t, std::vector<std::uint32_t>> replies(const doc::Document& d);

// Widens the pages by the markup column and draws a card for every anchored thread beside
// its page, stacked down the column.
void add(Ctx& ctx, DocLayout& laid);

}  // namespace quirewell::layout::balloons
