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

}  // namespace quirewell::charts
