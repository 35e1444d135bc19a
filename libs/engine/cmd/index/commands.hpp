#pragma once
// The index commands: inserting an index (or rewriting the settings of the existing one) and
// bringing every generated list up to date.
#include <string>

#include "engine/command.hpp"

namespace quirewell::engine::cmd::index {

// The INDEX instruction for the arguments of references.index.
std::string index_instr(const Json& args);
// references.index
CmdResult insert_index(Session& s, const Json& args);
// references.updateIndex
CmdResult update_index(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::index
