#pragma once
// The author name of new tracked changes and comments.
#include "engine/command.hpp"

namespace quirewell::engine::cmd::file {

// file.setAuthor {"name": string}: stores the name; returns the selection and the stored name.
CmdResult set_author(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::file
