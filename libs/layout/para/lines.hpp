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

// A layout's clusters and glyphs as shaping made them, before they go into its packed lists.
struct Unpacked {
    std::span<Cluster> clusters;
    std::span<Glyph> glyphs;
};

// Fills `lines`, `height`, the label's x, tab advances and the drop cap's glyph offsets; with
// `unpacked`, the clusters and glyphs are those and `pl`'s own lists are not looked at.
void break_lines(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark_style, const doc::numbering::Level* level,
                 const Unpacked* unpacked = nullptr);
// Lets each line keep only its first and last cluster edges where the clusters give the others;
// for lines broken over unpacked clusters, once they are the layout's.
void compact_lines(ParaLayout& pl);

// Where an edit changed the clusters of a paragraph: the lines before `from_line` stand as they
// were (their clusters are the same), the old clusters from `old_after` on are the new ones from
// `new_after` on, their text moved by `moved` bytes.
struct Reflow {
    std::size_t from_line = 0;
    std::size_t old_after = 0;
    std::size_t new_after = 0;
    std::ptrdiff_t moved = 0;
};

// Fills the lines of `pl` after an edit: those of `before` up to `from_line`, then new lines
// until one ends behind the changed clusters where an old line ended, in the same state (its
// top may differ); from there the old lines, moved. The same lines as `break_lines` gives.
void rebreak_lines(ParaLayout& pl, const ParaLayout& before, const ParaEnv& env, std::uint32_t mark_style,
                   const doc::numbering::Level* level, const Reflow& r);

// The hyphen shown at a break after a cluster of that style (shaped once per style).
Hyphen hyphen_glyph(std::span<const StyleRun> styles, std::uint32_t style, std::vector<Hyphen>& cache);

}  // namespace quirewell::layout::para
