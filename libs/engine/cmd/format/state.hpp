#pragma once
// The formatting state of the selection as the ribbon shows it (toggles, font, size, colours,
// effects and paragraph settings in force).
#include <expected>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::format {

std::expected<nlohmann::json, CmdError> state(const Session& s);

}  // namespace quirewell::engine::cmd::format
