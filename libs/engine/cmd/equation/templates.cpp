/*
 * Parses a gallery template's linear text and puts the template's limit placement on the large
 * operators standing directly in the row.
 */
#include "engine/cmd/equation/templates.hpp"

#include <variant>

#include "doc/eq/math_linear.hpp"

namespace quirewell::engine::cmd::equation {

doc::math::Row template_nodes(const math_gallery::Template& t) {
    doc::math::Row nodes = doc::math_linear::parse(t.linear);
    // A template without a placement keeps whatever the parser chose.
    if (t.lim)
        for (doc::math::MNode& n : nodes)
            if (auto* nary = std::get_if<doc::math::Nary>(&n.v)) nary->lim_loc = t.lim;
    return nodes;
}

}  // namespace quirewell::engine::cmd::equation
