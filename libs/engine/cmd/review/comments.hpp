#pragma once
// Where the comments of a document are anchored: the comment list the margin balloons and the
// comment commands walk, and the comment whose range holds a position.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"

namespace quirewell::engine::cmd::review {

// First, in document order, each comment-range start found in the main story with its
// position; then every other comment of the document, by ascending id, without a position.
std::vector<std::pair<uint32_t, std::optional<doc::Pos>>> comment_list(const doc::Document& d);

}  // namespace quirewell::engine::cmd::review
