#pragma once
// The outline view: the outline level of each body block, which blocks collapsed headings and
// the shown level hide, the copy of a paragraph the view lays out, and the outline symbols
// left of each shown paragraph.
#include <cstdint>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "layout/page/options.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout::outline {

// The settings and the levels and hidden flags of the body blocks for one pass in the view.
struct OutlinePass {
    std::vector<std::uint8_t> levels;
    std::vector<bool> hidden;
    OutlineView view;

    // `levels` over the blocks, then `hidden` over those levels.
    OutlinePass(const doc::Blocks& blocks, const doc::Document& d, OutlineView view);
};

// One level per block: 1 to 9 for headings, 10 for body text and tables.
std::vector<std::uint8_t> levels(const doc::Blocks& blocks, const doc::Document& d);
// One flag per level: hidden under a collapsed shown heading or below the shown level.
std::vector<bool> hidden(const std::vector<std::uint8_t>& levels, const OutlineView& view);
// The character properties left when formatting is hidden: language, link, revision marks,
// hidden, no-proofing and the right-to-left and complex-script switches.
doc::props::CharProps plain_chars(const doc::props::CharProps& props);
// The copy of a paragraph the view lays out: no indents, left aligned, no page break before and
// no drop cap; without formatting also without style, heading level, shading, borders and
// character formatting, keeping the list its style gave it.
doc::para::Paragraph outline_para(const doc::Document& d, const doc::para::Paragraph& p, bool hide_formatting);
// The symbol left of a paragraph whose text starts at x and whose first line's top is at y:
// a dot for body text, a disc with a minus (a plus when it has children) for a heading, and a
// wavy line under a heading whose children are hidden.
std::vector<Placed> symbol_items(const para::ParaLayout& layout, std::uint8_t level, bool has_children,
                                 bool children_hidden, float x, float y);

}  // namespace quirewell::layout::outline
