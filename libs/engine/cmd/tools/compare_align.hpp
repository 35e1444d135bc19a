#pragma once
// The pieces a document comparison is built from: comparison keys of texts, words or characters
// of a paragraph, the plain text of a block, the alignment of two key lists by their longest
// common subsequence, and copies of blocks marked wholly inserted or deleted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doc/function_ref.hpp"

namespace quirewell::doc {
struct Block;
}
namespace quirewell::doc::props {
struct CharProps;
}

namespace quirewell::engine::cmd::tools {

struct CompareOptions {
    bool case_changes = true;      // differences of letter case count
    bool white_space = true;       // differences of white space count
    bool formatting = true;        // formatting differences of unchanged paragraphs are recorded
    bool character_level = false;  // changed paragraphs are compared character by character

    // The text as compared: white space runs made single spaces (and trimmed) unless they
    // count, lower-cased unless letter case counts.
    std::string key(std::string_view text) const;
};

// One step of an edit script: the element is in both sequences, only in the first (the
// original) or only in the second (the revised).
enum class Op : std::uint8_t { Same, Delete, Insert };

// The characters of the text, or its words each with the one space that ends it (a run of
// spaces gives one token per space after the first; only U+0020 separates).
std::vector<std::string> tokens(std::string_view text, bool characters);
// A paragraph's plain text; a table's block texts joined by tabs (empty beyond 15 levels).
std::string block_text(const doc::Block& block, std::size_t depth);
// The edit script that turns `a` into `b`, deletions before insertions where either fits.
std::vector<Op> lcs_ops(const std::vector<std::string>& a, const std::vector<std::string>& b);
// A copy of the block with `change` (which sets a tracked insertion or deletion) made to all its
// text (in nested tables to 15 levels). Paragraph marks and table rows take the same insertion
// or deletion, so that accepting or rejecting takes the whole block away: with the text alone
// marked, an empty paragraph or table would be left behind. Objects and the paragraph and table
// properties stay as they are.
doc::Block mark_block(const doc::Block& block, doc::FunctionRef<void(doc::props::CharProps&)> change,
                      std::size_t depth);

}  // namespace quirewell::engine::cmd::tools
