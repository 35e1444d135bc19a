#pragma once
// Line breaking as paragraph layout's own files use it besides `break_lines`: over clusters not
// packed yet, the packing of the lines' edges, and breaking again after an edit. Internal to
// layout.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "layout/para/lines.hpp"

namespace quirewell::layout::para {

// A layout's clusters and glyphs as shaping made them, before they go into its packed lists.
struct Unpacked {
    std::span<Cluster> clusters;
    std::span<Glyph> glyphs;
};

// `break_lines` over the clusters and glyphs as shaping made them: `pl`'s own lists are not
// looked at.
void break_lines(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark_style, const doc::numbering::Level* level,
                 const Unpacked& unpacked);
// Lets each line keep only its first and last cluster edges where the clusters give the others;
// for lines broken over unpacked clusters, once they are the layout's.
void compact_lines(ParaLayout& pl);
// The same, the clusters read from the list they were packed from (`clusters`, the same values).
void compact_lines(ParaLayout& pl, std::span<const Cluster> clusters);

// Where an edit changed the clusters of a paragraph: the lines before `from_line` stand as they
// were (their clusters are the same), the old clusters from `old_after` on are the new ones from
// `new_after` on, their text moved by `moved` bytes.
// With `budget` lines (0: no limit), the lines broken behind the changed clusters stop once that
// many have not fallen into step with the old ones: the line then broken ends where the next old
// line begins and the old lines follow, moved, unsettled (`settle_lines` breaks them). The lines
// of `before` from `before_unsettled` on are unsettled themselves: no new line falls into step
// with one of them.
struct Reflow {
    std::size_t from_line = 0;
    std::size_t old_after = 0;
    std::size_t new_after = 0;
    std::ptrdiff_t moved = 0;
    std::size_t budget = 0;
    std::size_t before_unsettled = std::size_t(-1);
};

// Fills the lines of `pl` after an edit: those of `before` up to `from_line`, then new lines
// until one ends behind the changed clusters where an old line ended, in the same state (its
// top may differ); from there the old lines, moved. The same lines as `break_lines` gives, up to
// the first unsettled line it returns (none: all of them).
std::optional<std::size_t> rebreak_lines(ParaLayout& pl, const ParaLayout& before, const ParaEnv& env,
                                         std::uint32_t mark_style, const doc::numbering::Level* level, const Reflow& r);

// Breaks the lines of `pl` from line `from` on again, the lines before it standing: with those
// before `from` as `break_lines` gives them, the same lines as it gives. False, with the lines
// left unfinished, once `stop` is set (looked at every few hundred lines).
bool settle_lines(ParaLayout& pl, const ParaEnv& env, std::uint32_t mark_style, const doc::numbering::Level* level,
                  std::size_t from, const std::atomic<bool>* stop);

}  // namespace quirewell::layout::para
