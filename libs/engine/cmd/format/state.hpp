#pragma once
// The formatting state of the selection as the ribbon shows it (toggles, font, size, colours,
// effects and paragraph settings in force).
#include <nlohmann/json_fwd.hpp>

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::format {

// Reads only, and always answers.
nlohmann::json state(const Session& s);

}  // namespace quirewell::engine::cmd::format
