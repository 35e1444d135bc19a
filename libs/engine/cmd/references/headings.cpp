/*
 * Turns collected table of contents entries into link targets, moving their texts over and raising
 * each level by one, except 255, which would wrap to 0.
 */
#include "engine/cmd/references/headings.hpp"

namespace quirewell::engine::cmd::references {

std::vector<LinkTarget> headings(std::vector<TocEntry> entries) {
    std::vector<LinkTarget> out;
    out.reserve(entries.size());
    for (TocEntry& e : entries) {
        const std::uint8_t level = e.level == 255 ? e.level : static_cast<std::uint8_t>(e.level + 1);
        out.push_back({e.path.last(), level, std::move(e.text), e.offset});
    }
    return out;
}

}  // namespace quirewell::engine::cmd::references
