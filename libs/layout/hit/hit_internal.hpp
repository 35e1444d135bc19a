#pragma once
// What caret moves, selections and point hits share: the line of an offset, and the test of a line
// hidden under the next. Internal to layout.
#include <cstddef>
#include <vector>

#include "layout/hit/hit.hpp"

namespace quirewell::layout::hit {

// The line of an offset in a paragraph layout.
std::size_t line_of(const para::ParaLayout& pl, std::size_t off);

// `line_of` asked for each piece of a paragraph in turn (a long one has a piece on each of
// hundreds of pages, all showing one layout): looked for again only for another layout or offset.
// The same line as `line_of`; looking it up per piece cost about 35 ms a keystroke in the middle
// of a paragraph of 5,000,000 characters (bench_typing_memory: 60 ms a character, 21 ms with this).
class LineOf {
public:
    std::size_t operator()(const para::ParaLayout& pl, std::size_t off) {
        if (&pl != pl_ || off != off_) {
            pl_ = &pl;
            off_ = off;
            line_ = line_of(pl, off);
        }
        return line_;
    }

private:
    const para::ParaLayout* pl_ = nullptr;
    std::size_t off_ = 0, line_ = 0;
};

// Whether line `i` of the page's lines is an empty paragraph's with a later paragraph's line
// standing over it: an empty paragraph that ends a section before a continuous one takes no room,
// and the next line lies on it. Clicks and moves up and down go to the line that shows.
bool hidden_under_next(const std::vector<LineHit>& lines, std::size_t i);

}  // namespace quirewell::layout::hit
