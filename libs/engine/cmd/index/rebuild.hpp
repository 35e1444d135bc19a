#pragma once
// Generating an index: the paragraph holding an INDEX field is followed by one "ListEntry"
// paragraph per index line, made from the XE entry fields of the main text, sorted in the
// index language with the entries' page numbers, optional letter headings, indented or run in,
// and for two to four columns inside a continuous section of their own.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/forward.hpp"
#include "doc/props/char_props.hpp"
#include "doc/props/para_props.hpp"
#include "doc/props/section_props.hpp"
#include "engine/cmd_error.hpp"

namespace quirewell::engine {
class Session;
}

namespace quirewell::engine::cmd::index {

// One page reference of an entry: "12" or a range "4–6".
struct PageRef {
    std::string text;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const PageRef&, const PageRef&) = default;
};

// One entry of the index before layout.
struct Node {
    std::vector<std::string> levels;
    std::vector<PageRef> pages;    // in the order of their fields, no two with the same text
    std::vector<std::string> see;  // cross references in order, no two equal
};

using Piece = std::pair<std::string, doc::props::CharProps>;

// Appends the node's page numbers (after `separator`) and its cross references.
void refs(std::vector<Piece>& pieces, const Node& node, std::string_view separator);

// The first top-level paragraph of the body holding a simple INDEX field: its block and the
// instruction of that field.
std::optional<std::pair<std::size_t, std::string>> index_field(const doc::Blocks& body);

// Regenerates the index whose field is in top-level block `i`; `leader` overrides the tab
// leader of the page numbers (else the old lines' leader, else dots). Nothing happens when the
// block holds no INDEX field.
std::expected<void, CmdError> rebuild(Session& s, std::size_t i, std::optional<doc::props::TabLeader> leader);

// Sets up (two to four columns and some lines) or takes away (`old` given) the section of the
// index lines, blocks a + 1 to a + n.
std::expected<void, CmdError> columns(Session& s, std::size_t a, std::size_t n, std::uint32_t c,
                                      const std::optional<doc::section::SectionProps>& old);

}  // namespace quirewell::engine::cmd::index
