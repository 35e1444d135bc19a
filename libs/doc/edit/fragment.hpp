#pragma once
// The free-standing content that copy and paste pass around. The record needs the document's
// parts only: its blocks are named here and complete where a fragment is built, copied or
// taken apart (doc/model/block.hpp), so that the session's clipboard state does not bring the
// whole block model into every header that names the session.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/document.hpp"

namespace quirewell::doc::edit {

// Document content for copying and inserting: blocks held by value and the text-box parts
// their shapes show (those parts share their blocks with the document they came from).
struct Fragment {
    std::vector<Block> blocks;
    std::map<std::uint32_t, Part> parts;

    // One unformatted paragraph per line of the text (carriage returns before a line feed
    // dropped); no parts.
    static Fragment from_text(std::string_view text);
    // Whether any paragraph of the blocks, at any table depth, holds an equation.
    bool has_equation() const;
    // One line per paragraph and per table row (cells joined by tabs), no final line feed.
    std::string plain_text() const;
    // A blank document whose body is exactly the blocks (parts are not carried; nothing is
    // repaired, so an empty fragment gives an empty body).
    Document to_document() const;

    bool operator==(const Fragment&) const = default;
};

}  // namespace quirewell::doc::edit
