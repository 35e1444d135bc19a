#pragma once
// Pages of sections whose text runs down or up: the body is laid out on the page turned a
// quarter, so that its lines run across, and each finished page is turned back upright.
#include "doc/props/section_props.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout::vertical {

// The section as the body of its pages is laid out on the turned page: width and height
// exchanged, margins (and page border sides) taken from where they stand upright, the body top
// below the upright header in place of the upright top margin.
doc::section::SectionProps unturned_sect(const doc::section::SectionProps& sect, float body_top);

// Turns a finished page's body upright (its header and footer are laid out upright already):
// text and rules turn a quarter; objects, pictures and shapes keep standing upright around their
// turned centres; a text box's own text moves with its box without turning.
void turn_page(Page& page, TextDirection dir, const doc::section::SectionProps& sect);

}  // namespace quirewell::layout::vertical
