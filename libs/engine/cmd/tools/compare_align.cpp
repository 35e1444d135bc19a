/*
 * Builds comparison keys from blocks, aligns two key lists by their longest common subsequence,
 * and marks a whole block through a callback. `compare` keys the body blocks of both documents
 * with `block_key` and hands the lists to `lcs_ops`; for two paragraphs that replace each other it
 * runs `lcs_ops` again on word or character keys. The operations come in order, so a caller walks
 * them with one index per list. The functions share no mutable state, and `mark_block` returns a
 * changed copy.
 */
#include "engine/cmd/tools/compare_align.hpp"
#include "engine/cmd/tools/compare_align_internal.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "engine/text/unicode.hpp"

namespace quirewell::engine::cmd::tools {

namespace {

// Tables nested deeper than this contribute no text to a key; marking stops one level later.
constexpr std::size_t kTextDepth = 15;
constexpr std::size_t kMarkDepth = 16;

}  // namespace

// The key serves comparison only. With `white_space` off, "a  b" and "a b" both give "a b"; with
// `case_changes` off, the key is lower-cased last.
std::string CompareOptions::key(std::string_view text) const {
    std::string out;
    if (white_space) {
        out = text;
    } else {
        for (std::string_view word : base::white_space_words(text)) {
            if (!out.empty()) out += ' ';
            out += word;
        }
    }
    return case_changes ? out : unicode::to_lower(out);
}

std::string detail::block_key(const CompareOptions& options, const doc::Block& block) {
    if (const auto* p = block.para()) return options.key(p->plain_text());
    // The explicit length 7 keeps both NUL bytes, where a plain C string would end at the first.
    // The prefix keeps a table from matching a paragraph with the same text.
    std::string out("\0table\0", 7);
    out += options.key(block_text(block, 0));
    return out;
}

// A space stays at the end of its word: "a  b" gives "a ", " " and "b", so the tokens joined give
// the text back.
std::vector<std::string> tokens(std::string_view text, bool characters) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        // At least one byte is taken, so the loop ends even if decoding reports length 0.
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        if (characters) {
            out.emplace_back(text.substr(i, len));
        } else {
            current.append(text.substr(i, len));
            if (d.cp == U' ') out.push_back(std::exchange(current, {}));
        }
        i += len;
    }
    if (!current.empty()) out.push_back(std::move(current));
    return out;
}

std::string block_text(const doc::Block& block, std::size_t depth) {
    if (const auto* p = block.para()) return p->plain_text();
    std::string out;
    // Paragraphs return above, so cells of the deepest table read still give their text.
    if (depth > kTextDepth) return out;
    bool first = true;
    for (const auto& row : block.table()->rows)
        for (const auto& cell : row.cells)
            for (const auto& b : cell.blocks) {
                if (!first) out += '\t';
                first = false;
                out += block_text(*b, depth + 1);
            }
    return out;
}

namespace {
// At most this many elements of each side's middle (after the common prefix and suffix) are
// aligned; the rest count as deleted and inserted.
constexpr std::size_t kAlignLimit = 4000;
}  // namespace

// Same and Delete together number `a.size()`, Same and Insert `b.size()`. For {x, y, z} against
// {x, w, z} the result is Same, Delete, Insert, Same.
std::vector<Op> lcs_ops(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    // Only what the prefix left is searched, so no element counts twice: {x} against {x, x} has
    // prefix 1 and suffix 0.
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const std::size_t m = a.size() - prefix - suffix, n = b.size() - prefix - suffix;

    std::vector<Op> ops(prefix, Op::Same);
    ops.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    if (m > 0 && n > 0) {
        const std::size_t mm = std::min(m, kAlignLimit), nn = std::min(n, kAlignLimit);
        const std::size_t width = nn + 1;
        // Cell (r, c) holds the longest common length from r and c onwards. The extra zero row and
        // column end the recurrence; at the limit the table takes about 64 MB.
        std::vector<std::uint32_t> table((mm + 1) * width, 0);
        const auto at = [&](std::size_t r, std::size_t c) -> std::uint32_t& { return table[r * width + c]; };
        const auto same = [&](std::size_t r, std::size_t c) { return a[prefix + r] == b[prefix + c]; };
        for (std::size_t r = mm; r-- > 0;)
            for (std::size_t c = nn; c-- > 0;)
                at(r, c) = same(r, c) ? at(r + 1, c + 1) + 1 : std::max(at(r + 1, c), at(r, c + 1));
        while (i < mm && j < nn) {
            if (same(i, j)) {
                ops.push_back(Op::Same);
                ++i, ++j;
            } else if (at(i + 1, j) >= at(i, j + 1)) {
                ops.push_back(Op::Delete);
                ++i;
            } else {
                ops.push_back(Op::Insert);
                ++j;
            }
        }
    }
    // `i` and `j` count from the start of the middle, so these also cover elements beyond
    // `kAlignLimit`.
    ops.insert(ops.end(), m - i, Op::Delete);
    ops.insert(ops.end(), n - j, Op::Insert);
    ops.insert(ops.end(), suffix, Op::Same);
    return ops;
}

doc::Block mark_block(const doc::Block& block, doc::FunctionRef<void(doc::props::CharProps&)> change,
                      std::size_t depth) {
    if (const auto* p = block.para()) {
        doc::para::Paragraph copy = *p;
        if (!copy.text.empty()) (void)copy.format(0, copy.text.size(), change);
        // The paragraph mark is changed too, so an empty paragraph also carries the revision.
        change(copy.mark.mut());
        copy.touch();
        return doc::Block(std::move(copy));
    }
    // A row is inserted or deleted as its text is.
    doc::props::CharProps probe;
    // Rows have their own `ins` and `del`, so the callback runs on blank properties to show which
    // it sets.
    change(probe);
    doc::table::Table copy = *block.table();
    for (auto& row : copy.rows) {
        auto& rp = row.props.mut();
        if (probe.ins) rp.ins = probe.ins;
        if (probe.del) rp.del = probe.del;
        // At this depth the row is still marked, but its cells stay as they are.
        if (depth >= kMarkDepth) continue;
        for (auto& cell : row.cells) {
            doc::Blocks marked;
            for (const auto& b : cell.blocks)
                marked.push_back(doc::SharedBlock::make(mark_block(*b, change, depth + 1)));
            cell.blocks = std::move(marked);
        }
    }
    return doc::Block(std::move(copy));
}

}  // namespace quirewell::engine::cmd::tools
