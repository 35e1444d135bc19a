#include "engine/cmd/insert/link_targets.hpp"

#include <nlohmann/json.hpp>

namespace quirewell::engine::cmd::insert {

nlohmann::json link_targets(std::vector<references::LinkTarget> targets) {
    nlohmann::json out = nlohmann::json::array();
    for (references::LinkTarget& t : targets)
        out.push_back(nlohmann::json{{"block", t.block}, {"level", t.level}, {"text", std::move(t.text)}});
    return out;
}

// The table of contents collects the headings (references::toc_entries, references::toc_bookmark);
// until it is built in, no heading is offered.
std::vector<references::TocEntry> link_headings(const Session&) { return {}; }

std::expected<std::string, CmdError> heading_bookmark(Session&, std::uint32_t) {
    return std::unexpected(CmdError::not_available("headings are not collected yet"));
}

}  // namespace quirewell::engine::cmd::insert
