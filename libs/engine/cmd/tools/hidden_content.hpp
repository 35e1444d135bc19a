#pragma once
// The document inspector: what a document hides or carries about its authors (comments, tracked
// changes, personal properties, hidden text, headers and footers), and its removal.
#include <cstdint>
#include <vector>

#include "doc/forward.hpp"
#include "doc/model/position.hpp"
#include "engine/command.hpp"

namespace quirewell::doc {
class Document;
}

namespace quirewell::engine::cmd::tools {

// One stretch of hidden text: bytes [start, end) of a paragraph, or the whole paragraph with its
// mark.
struct Hidden {
    doc::Path path;
    doc::StoryRef story;
    std::size_t start = 0;
    std::size_t end = 0;
    bool whole = false;
    // {"story", "part"? (parts only), "text"}
    Json report(const doc::Document& d) const;
};

// The hidden text of every story: the body, then the parts by id, paragraphs in reading order.
std::vector<Hidden> hidden_text(const doc::Document& d);
// Where text may hide that the finder does not look: objects kept from the source file whose
// markup hides text, and tables whose style hides text.
std::vector<Json> unsupported_hidden(const doc::Document& d);
// The tables of the block list (and of their cells' block lists, to 32 levels) whose table style
// hides text, as records of the story: the body, or the part `part` when `in_part`.
void tables_hiding_text(const doc::Document& d, bool in_part, std::uint32_t part, const doc::Blocks& blocks,
                        std::size_t depth, std::vector<Json>& out);

// file.inspect: reports, then removes the categories named in "remove", in their order.
CmdResult inspect_doc(Session& s, const Json& args);

}  // namespace quirewell::engine::cmd::tools
