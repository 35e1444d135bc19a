#pragma once
// The feature catalogue: the buttons and commands a full ribbon-style word processor offers, by
// tab and group, each with the command id that carries it; and the report of how many of them
// a command registry has.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/command.hpp"

namespace quirewell::engine::catalog {

struct Row {
    std::string tab, group, label, command;
};

// The rows of the compiled-in catalogue, one "tab|group|label|command" line per feature.
std::vector<Row> entries();
// {"live", "percent", "tabs": [{"live", "missing", "tab", "total"}], "total"} for the registry.
nlohmann::json parity(const Registry& registry);

}  // namespace quirewell::engine::catalog
