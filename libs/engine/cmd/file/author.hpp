#pragma once
// The author name of new tracked changes and comments.
#include <expected>
#include <string>
#include <string_view>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::file {

// The name as stored: trimmed, control characters dropped, at most 255 characters, trimmed
// again; the "`name` must not be blank" error when nothing remains.
std::expected<std::string, CmdError> author_name(std::string_view given);
// file.setAuthor {"name": string}: stores the name; returns the selection and the stored name.
CmdResult set_author(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::file
