#pragma once
// The comment commands: adding a comment to the selection, answering, editing and deleting
// comments with their threads, moving from comment to comment and listing them.
#include <cstdint>
#include <expected>
#include <optional>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::review {

CmdResult new_comment(Session& s, const Json& args);
CmdResult reply(Session& s, const Json& args);
CmdResult edit_comment(Session& s, const Json& args);
CmdResult delete_comment(Session& s, const Json& args);
CmdResult list_comments(Session& s, const Json& args);
// Sets the resolved flag of the comment named by "id" or at the caret to "value", or toggles it.
CmdResult resolve_comment(Session& s, const Json& args);
// Puts the caret just before the next (direction > 0) or previous comment anchor, wrapping
// around; with no anchors the selection stays. Answers the selection result.
Json nav_comment(Session& s, int direction);

// The innermost comment range holding the caret within the caret's paragraph: a caret at a
// start marker is inside, at an end marker outside.
std::optional<std::uint32_t> comment_range_at_caret(const Session& s);
// That range's comment, else the first comment marker of the caret's paragraph.
std::optional<std::uint32_t> comment_at_caret(const Session& s);
// The id for a new comment: above every id in use, the lowest free one once the largest is taken.
std::expected<std::uint32_t, CmdError> comment_id(const doc::Document& d);

}  // namespace quirewell::engine::cmd::review
