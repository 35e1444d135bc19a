#pragma once
// Bookmarks of the body: the range a bookmark marks.
#include <optional>
#include <string_view>
#include <utility>

#include "doc/model/document.hpp"

namespace quirewell::engine::cmd::insert {

// The text between the start and end marks of the body's first bookmark of that name (after
// the start mark, before the end mark); the start alone when the end mark is missing or
// before it.
std::optional<std::pair<doc::Pos, doc::Pos>> bookmark_range(const doc::Document& d, std::string_view name);

}  // namespace quirewell::engine::cmd::insert
