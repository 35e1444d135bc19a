#include "engine/cmd/equation/templates.hpp"

#include <array>
#include <utility>
#include <variant>

#include "doc/eq/math_linear.hpp"

namespace quirewell::engine::cmd::equation {

namespace {

using doc::math::LimLoc;

// The templates whose large operators take a limit placement of their own, by template id.
constexpr std::array<std::pair<std::string_view, LimLoc>, 35> kLimits = {{
    {"int.limits", LimLoc::subSup},
    {"int.stacked", LimLoc::undOvr},
    {"int.doubleLimits", LimLoc::subSup},
    {"int.doubleStacked", LimLoc::undOvr},
    {"int.tripleLimits", LimLoc::subSup},
    {"int.tripleStacked", LimLoc::undOvr},
    {"int.contourLimits", LimLoc::subSup},
    {"int.contourStacked", LimLoc::undOvr},
    {"int.surfaceLimits", LimLoc::subSup},
    {"int.surfaceStacked", LimLoc::undOvr},
    {"int.volumeLimits", LimLoc::subSup},
    {"int.volumeStacked", LimLoc::undOvr},
    {"nary.sumLimits", LimLoc::undOvr},
    {"nary.sumScripts", LimLoc::subSup},
    {"nary.sumLower", LimLoc::undOvr},
    {"nary.sumSub", LimLoc::subSup},
    {"nary.prodLimits", LimLoc::undOvr},
    {"nary.prodScripts", LimLoc::subSup},
    {"nary.prodLower", LimLoc::undOvr},
    {"nary.coprodLimits", LimLoc::undOvr},
    {"nary.coprodScripts", LimLoc::subSup},
    {"nary.coprodLower", LimLoc::undOvr},
    {"nary.unionLimits", LimLoc::undOvr},
    {"nary.unionScripts", LimLoc::subSup},
    {"nary.unionLower", LimLoc::undOvr},
    {"nary.intersectionLimits", LimLoc::undOvr},
    {"nary.intersectionScripts", LimLoc::subSup},
    {"nary.intersectionLower", LimLoc::undOvr},
    {"nary.orLimits", LimLoc::undOvr},
    {"nary.andLimits", LimLoc::undOvr},
    {"nary.binomial", LimLoc::undOvr},
    {"nary.sum0n", LimLoc::undOvr},
    {"nary.double", LimLoc::undOvr},
    {"nary.prodA", LimLoc::undOvr},
    {"nary.unionXY", LimLoc::undOvr},
}};

}  // namespace

doc::math::Row template_nodes(const math_gallery::Template& t) {
    doc::math::Row nodes = doc::math_linear::parse(t.linear);
    for (const auto& [id, lim] : kLimits)
        if (id == t.id)
            for (doc::math::MNode& n : nodes)
                if (auto* nary = std::get_if<doc::math::Nary>(&n.v)) nary->lim_loc = lim;
    return nodes;
}

}  // namespace quirewell::engine::cmd::equation
