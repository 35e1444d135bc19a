#pragma once
// The headings a link can lead to: entries collected for a table of contents, turned into the
// link targets of Place in This Document.
#include <cstdint>
#include <string>
#include <vector>

#include "doc/model/position.hpp"

namespace quirewell::engine::cmd::references {

// An entry collected for a table of contents.
struct TocEntry {
    doc::Path path;  // its paragraph
    std::string text;
    std::size_t offset = 0;  // its place in the paragraph: the heading's first character, else the marking field
    std::uint8_t level = 0;  // 0-based
};

// A heading as a link target.
struct LinkTarget {
    std::uint32_t block = 0;
    std::uint8_t level = 1;  // 1-based
    std::string text;
    std::uint64_t offset = 0;
    friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

// Every entry as a link target, in order: the block is the last index of its path (0 for an
// empty path), the level one more than the entry's (255 stays 255), text and offset copied.
std::vector<LinkTarget> headings(std::vector<TocEntry> entries);

}  // namespace quirewell::engine::cmd::references
