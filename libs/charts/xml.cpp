/*
 * Joins an element's non-blank direct text with no separator, so "a", a child element and "b" give
 * "ab".
 */
#include "charts/xml.hpp"

#include "base/white_space.hpp"

namespace quirewell::charts {

std::string comparison_text(const El& el) {
    std::string out;
    for (const Node& n : el.nodes)
        if (const std::string* t = n.text(); t && !base::is_blank(*t)) out += *t;
    return out;
}

}  // namespace quirewell::charts
