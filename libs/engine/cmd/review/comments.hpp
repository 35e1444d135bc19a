#pragma once
// Where the comments of a document are anchored: the comment list the margin balloons and the
// comment commands walk, and the comment whose range holds a position.
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "doc/model/document.hpp"

namespace quirewell::engine::cmd::review {

// First, in document order, each comment-range start found in the main story with its
// position; then every other comment of the document, by ascending id, without a position.
std::vector<std::pair<uint32_t, std::optional<doc::Pos>>> comment_list(const doc::Document& d);

// The comments of which no marker is left anywhere in the document (in the main text or a part)
// and the replies to them: comments whose text was deleted. The document keeps their records so
// that the cut text, pasted back, brings them back; the Comments pane does not show them and
// no file gets them.
std::set<uint32_t> unanchored_comments(const doc::Document& d);

}  // namespace quirewell::engine::cmd::review
