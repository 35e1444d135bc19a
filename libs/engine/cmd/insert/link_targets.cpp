/*
 * Turns link targets into JSON and gets headings and their bookmarks from the table of contents
 * code, so links and contents entries rest on the same headings.
 */
#include "engine/cmd/insert/link_targets.hpp"

#include <nlohmann/json.hpp>

#include "engine/cmd/references/toc.hpp"

namespace quirewell::engine::cmd::insert {

nlohmann::json headings_json(std::vector<references::LinkTarget> targets) {
    // Starting from an explicit array makes an empty list come out as [] and not null.
    nlohmann::json out = nlohmann::json::array();
    for (references::LinkTarget& t : targets)
        out.push_back(nlohmann::json{{"block", t.block}, {"level", t.level}, {"text", std::move(t.text)}});
    return out;
}

// The headings the table of contents would list, at every outline level.
std::vector<references::TocEntry> link_headings(const Session& s) {
    return references::toc_entries(s, {{U'o', "1-9"}, {U'u', std::nullopt}});
}

std::expected<std::string, CmdError> heading_bookmark(Session& s, std::uint32_t block) {
    return references::toc_bookmark(s, block, 0);
}

}  // namespace quirewell::engine::cmd::insert
