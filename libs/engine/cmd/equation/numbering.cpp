#include "engine/cmd/equation/numbering.hpp"

#include <algorithm>
#include <variant>

namespace quirewell::engine::cmd::equation {

namespace {

using doc::math::MNode;
using doc::math::MRun;

// Whether the node is a run that carries the number mark; normal text and literal text never do.
// A "#" typed as normal text is text, as the test for a numbered equation takes it: cutting the
// row there would throw away the rest of the row while the real mark after it stayed.
bool marks_number(const MNode& node) {
    const auto* run = std::get_if<MRun>(&node.v);
    return run && !run->nor && !run->lit && run->text.find('#') != std::string::npos;
}

}  // namespace

doc::math::Row without_number(doc::math::Row nodes) {
    const auto mark = std::find_if(nodes.begin(), nodes.end(), marks_number);
    if (mark == nodes.end()) return nodes;
    MRun& run = std::get<MRun>(mark->v);
    run.text.erase(run.text.find('#'));
    nodes.erase(run.text.empty() ? mark : mark + 1, nodes.end());
    return nodes;
}

}  // namespace quirewell::engine::cmd::equation
