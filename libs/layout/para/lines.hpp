#pragma once
// Line breaking: greedy first-fit filling of lines into the segments of line bands, with
// tab stops and the list label, hyphenation, line heights and baselines, alignment,
// justification and visual reordering.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layout/para/builder.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::para {

// Fills `lines`, `height`, the label's x, tab advances and the drop cap's glyph offsets.
void break_lines(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark_style, const doc::numbering::Level* level);

// The hyphen shown at a break after a cluster of that style (shaped once per style).
Hyphen hyphen_glyph(std::span<const StyleRun> styles, std::uint32_t style, std::vector<Hyphen>& cache);

}  // namespace quirewell::layout::para
