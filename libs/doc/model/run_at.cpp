/*
 * Adds up run lengths until the sum passes the offset: with runs of 3 and 2 bytes, offset 3 falls
 * in the second.
 */
#include "doc/model/run_at.hpp"

#include "doc/model/paragraph.hpp"

namespace quirewell::doc::para {

const props::CharProps& props_of_byte(const Paragraph& p, std::size_t off) {
    std::size_t end = 0;
    for (const auto& r : p.runs) {
        end += r.len;
        if (end > off) return r.props;
    }
    return p.mark;
}

}  // namespace quirewell::doc::para
