#pragma once
// The XML tree under the short names the chart and drawing readers use.
#include "xml/tree.hpp"
#include "xml/view.hpp"
#include "xml/write.hpp"

namespace quirewell::charts {

using xml::Attrs;
using xml::El;
using xml::Elem;
using xml::esc;
using xml::Node;
using xml::parse_ns;
using xml::W;

// What two elements' own text is compared by when a regenerated part is checked against the one
// read: the element's text children that hold more than white space, each whole, in order.
std::string comparison_text(const El& el);

}  // namespace quirewell::charts
