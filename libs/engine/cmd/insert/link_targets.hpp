#pragma once
// The headings the Link dialog offers under Place in This Document, as JSON, and where they
// come from.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/cmd/references/headings.hpp"
#include "engine/command.hpp"

namespace quirewell::engine::cmd::insert {

// One object per target, in order: {"block", "level", "text"} (the offset is not written).
nlohmann::json headings_json(std::vector<references::LinkTarget> targets);

// The headings a link can lead to, in reading order: the entries a table of contents with the
// instruction TOC \o "1-9" \u lists.
std::vector<references::TocEntry> link_headings(const Session& s);
// The name of the "_Toc" bookmark that starts the heading at the top-level body block, made
// when it has none.
std::expected<std::string, CmdError> heading_bookmark(Session& s, std::uint32_t block);

}  // namespace quirewell::engine::cmd::insert
