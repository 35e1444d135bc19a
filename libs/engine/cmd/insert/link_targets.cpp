#include "engine/cmd/insert/link_targets.hpp"

#include <nlohmann/json.hpp>

namespace quirewell::engine::cmd::insert {

nlohmann::json link_targets(std::vector<references::LinkTarget> targets) {
    nlohmann::json out = nlohmann::json::array();
    for (references::LinkTarget& t : targets)
        out.push_back(nlohmann::json{{"block", t.block}, {"level", t.level}, {"text", std::move(t.text)}});
    return out;
}

}  // namespace quirewell::engine::cmd::insert
