#pragma once
// The steps of paragraph layout that its own files share (shaping, relayout, the grid, objects and
// the label), each over the layout under construction. Internal to layout.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "doc/model/paragraph.hpp"
#include "layout/para/builder.hpp"
#include "layout/para/types.hpp"

namespace quirewell::layout::para {

// Shapes bytes [from, to) of one run: the text between tabs, breaks and U+FFFC in segments,
// tabs and breaks as clusters of their own; `object` makes the clusters of the object whose
// U+FFFC starts at an offset.
void shape_span(Builder& b, std::string_view text, std::size_t from, std::size_t to, const RcRef& rc,
                doc::FunctionRef<void(std::size_t)> object);

// Widens text clusters to whole cells of the character grid.
void snap_to_char_grid(std::span<Cluster> clusters, std::span<Glyph> glyphs, std::span<const StyleRun> styles,
                       std::string_view text, const Grid& grid);

// The clusters of the inline object at `index`, whose U+FFFC starts at `start`; `run` is the
// run's own properties and `rc` their resolved form.
void object_clusters(Builder& b, ParaLayout& out, const doc::para::Paragraph& para, std::size_t index,
                     std::size_t start, const doc::props::CharProps& run, const RcRef& rc);

// Shapes the list label into `out.label`; `mark_style` is the paragraph mark's style index.
void build_label(Builder& b, ParaLayout& out, const doc::para::Paragraph& para, const LabelIn& label,
                 std::uint32_t mark_style);

}  // namespace quirewell::layout::para
