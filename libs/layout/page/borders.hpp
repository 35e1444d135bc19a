#pragma once
// Page borders: the rule items of a section's page borders, measured from the page edges.
#include <vector>

#include "doc/props/section_props.hpp"
#include "layout/page/records.hpp"

namespace quirewell::layout {

// Top, bottom, left and right rules, each only when its side draws; an absent side insets
// its neighbours by 24 pt.
std::vector<Placed> page_border_rules(const doc::section::SectionProps& section);

}  // namespace quirewell::layout
