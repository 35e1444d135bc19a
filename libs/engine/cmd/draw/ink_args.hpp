#pragma once
// The steps the ink commands share: reading a page and a point list, telling ink from other
// objects, and deleting an object.
#include <cstddef>
#include <expected>
#include <memory>
#include <utility>
#include <vector>

#include "doc/model/inline_object.hpp"
#include "doc/model/position.hpp"
#include "engine/command.hpp"
#include "geom/geometry.hpp"
#include "layout/forward.hpp"

namespace quirewell::engine::cmd::draw {

// "page": a 0-based page of the current layout (a fraction is cut), and that layout.
std::expected<std::pair<std::size_t, std::shared_ptr<const layout::DocLayout>>, CmdError> page_param(Session& s,
                                                                                                     const Json& args);
// "points": the first 5,000 elements that are pairs of finite numbers, pulled into 0..w × 0..h.
std::expected<std::vector<geom::Point>, CmdError> points_param(const Json& args, float w, float h);
// Inserts a floating object so that its box's top-left corner lands at (x, y) on the page,
// anchored to the body paragraph under the hint point, else to the nearest line.
std::expected<doc::Pos, CmdError> place(Session& s, const std::vector<layout::Page>& pages, std::size_t page,
                                        doc::para::InlineObject object, float x, float y, float hint_x, float hint_y);
// Whether the object is an ink stroke: a shape whose drawing has an ink tool.
bool is_ink(const doc::para::InlineObject& o);
// Deletes the object at `at`; selection ends after it in its paragraph move back with the text.
std::expected<void, CmdError> delete_object(Session& s, const doc::Pos& at);

}  // namespace quirewell::engine::cmd::draw
