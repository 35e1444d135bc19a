#pragma once
// Finding the table of contents in the body: its holder paragraph (the first top-level
// paragraph holding a simple TOC field without `\c`) and the entry paragraphs after it.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/forward.hpp"

namespace quirewell::doc::para {
struct InlineObject;
}

namespace quirewell::engine::cmd::references {

// The instruction of the first simple field object named TOC without a `c` switch.
std::optional<std::string> toc_field(const std::vector<doc::para::InlineObject>& objects);

// The block indexes of the holder and of the last entry paragraph (both included).
std::optional<std::pair<std::size_t, std::size_t>> toc_range(const doc::Blocks& body);

}  // namespace quirewell::engine::cmd::references
