#pragma once
// Paragraph layout: one paragraph of the document and its surroundings become an immutable
// `ParaLayout` (clusters of positioned glyphs with styles, bidirectional levels, break
// opportunities, hyphenation points, list label, objects, proofing marks and lines).
#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "doc/model/paragraph.hpp"
#include "layout/para/builder.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::para {

// Lays the paragraph out. Never fails: inconsistent input gives empty or zero-width clusters.
ParaLayout layout_para(const doc::para::Paragraph& para, const ParaEnv& env);

// A paragraph laid out up to its lines, with its mark's style index. Without inline objects it
// does not depend on the width, the exclusions or the text-box flag of the environment, so one
// shaping serves layouts at several widths.
struct Shaped {
    ParaLayout layout;
    std::uint32_t mark_style = 0;
};
Shaped shape_para(const doc::para::Paragraph& para, const ParaEnv& env);
// Breaks a shaped paragraph into lines at the environment's width.
ParaLayout lines_of(Shaped shaped, const ParaEnv& env);

// The paragraph laid out again after an edit from its layout before it (`was` laid out in an
// environment with the same key): the same layout `layout_para` gives, made by shaping and
// breaking only around the edit. None when the edit or the paragraph is beyond what this way
// handles (objects, drop caps, exclusions, hidden text, digits shaped by their context, no
// space near the edit…): then lay it out whole.
//
// With `budget`, the lines far behind the edit may be left unsettled: see `LineBudget`.
struct LineBudget;
std::optional<ParaLayout> relayout_para(const ParaLayout& before, const doc::para::Paragraph& was,
                                        const doc::para::Paragraph& para, const ParaEnv& env,
                                        LineBudget* budget = nullptr);

// How many lines an edit's layout breaks behind the edit before it leaves the rest unsettled, when
// they have not fallen into step with the old lines by then: those that follow are the old lines
// moved, after a line cut short where the first of them begins, until `settle_para` breaks them.
// A layout whose every line is settled is the one laying the paragraph out whole gives.
struct LineBudget {
    std::size_t lines = 0;                           // 0: every line is settled
    std::size_t before_unsettled = std::size_t(-1);  // the first unsettled line of `before`
    std::optional<std::size_t> unsettled;            // out: the first unsettled line of the result
    std::uint32_t mark_style = 0;                    // out: the paragraph mark's style index in it
};

// The layout with its lines from `from` on broken again (`from` and `mark_style` as the layout's
// `LineBudget` gave them): every line settled. None once `stop` is set.
std::optional<ParaLayout> settle_para(ParaLayout unsettled, const ParaEnv& env, std::size_t from,
                                      std::uint32_t mark_style, const std::atomic<bool>* stop = nullptr);

}  // namespace quirewell::layout::para
