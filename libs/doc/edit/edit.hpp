#pragma once
// Walks over the paragraphs of a block, the ordering of two positions, the free-standing
// content that copy and paste pass around (`Fragment`, fragment.hpp) and the style-reference
// walks of restyling.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/edit/fragment.hpp"
#include "doc/function_ref.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/position.hpp"

namespace quirewell::doc::edit {

// Calls `fn` on the block when it is a paragraph, else on every paragraph inside the table in
// reading order, at any depth.
void each_para(const Block& block, FunctionRef<void(const para::Paragraph&)> fn);
// The same walk with write access; every shared block inside a table is copied first.
void each_para_mut(Block& block, FunctionRef<void(para::Paragraph&)> fn);

// The two positions as (start, end), start not after end; equal positions keep their order.
std::pair<Pos, Pos> order(const Pos& a, const Pos& b);

// Whether the paragraph style, the mark's character style or a run's character style of the
// block is `name` (tables: through sixteen levels of nesting).
bool uses_style(const Block& block, std::string_view name, std::size_t depth);
// Replaces every such reference by `to`, or removes it when `to` is absent; gives the number of
// paragraphs changed. Shared blocks inside tables are copied before they change.
std::size_t restyle_block(Block& block, std::string_view from, std::optional<std::string_view> to, std::size_t depth);

}  // namespace quirewell::doc::edit
