#pragma once
// Steps of the page pass that its flow, context and outline view share. Internal to layout.
#include <cstddef>
#include <cstdint>

#include "layout/page/pass.hpp"

namespace quirewell::layout {

// Web, draft and outline: one endless page.
inline bool continuous_view(const LayoutOptions& o) {
    return o.mode == ViewMode::web || o.mode == ViewMode::draft || o.mode == ViewMode::outline;
}
// The continuous views and read: one screen page geometry.
inline bool screen_view(const LayoutOptions& o) { return continuous_view(o) || o.mode == ViewMode::read; }

// A single 0.5 pt line of the automatic colour: note separators and column rules.
doc::props::Border hairline();

// A hash of what a list label puts into its paragraph's key (two labels with the same hash lay
// the paragraph out alike), never 0.
std::uint64_t label_hash(const para::LabelIn& l);
// A body paragraph in the outline view, shown `depth` indent steps in: a heading one less than its
// level, body text the level of the nearest heading before it (0 before the first heading).
void place_outline_para(Ctx& ctx, PageBuilder& b, const doc::para::Paragraph& para, std::size_t index,
                        const outline::OutlinePass& pass, std::uint8_t depth);

}  // namespace quirewell::layout
