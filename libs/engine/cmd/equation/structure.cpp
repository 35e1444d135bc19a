/*
 * Turns a list of structure actions into a JSON array, moving the strings out of its own copy of
 * the list.
 */
#include "engine/cmd/equation/structure.hpp"

#include <nlohmann/json.hpp>

namespace quirewell::engine::cmd::equation {

nlohmann::json structure_action_list(std::vector<StructureAction> actions) {
    // Created as an array so that an empty list gives [] and not null.
    nlohmann::json out = nlohmann::json::array();
    for (StructureAction& a : actions)
        out.push_back(nlohmann::json{{"action", std::move(a.id)}, {"label", std::move(a.title)}, {"level", a.level}});
    return out;
}

}  // namespace quirewell::engine::cmd::equation
