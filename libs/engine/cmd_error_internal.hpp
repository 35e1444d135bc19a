#pragma once
// A step the engine's commands share when they fail with a plain message. Internal to the engine.
#include <expected>
#include <string>
#include <string_view>

#include "engine/cmd_error.hpp"

namespace quirewell::engine {

// A plain failure: the error of an expected result whose display text is `text`.
inline std::unexpected<CmdError> fail(std::string_view text) {
    return std::unexpected(CmdError::plain(std::string(text)));
}

}  // namespace quirewell::engine
