#pragma once
// The argument readers the command handlers share beside the typed readers: any member of an
// object, and a required string. Internal to the engine's commands.
#include <expected>
#include <string_view>

#include "engine/cmd_error.hpp"
#include "engine/p.hpp"

namespace quirewell::engine::p {

// The member of that name of an object, of any type; none for other values or a missing member.
// For the handlers that take objects or lists, which the typed readers do not read.
const Json* member(const Json& args, std::string_view name);
// A JSON string, or BadParams "`name` (string) is required".
std::expected<std::string_view, CmdError> req_str(const Json& args, std::string_view name);

}  // namespace quirewell::engine::p
