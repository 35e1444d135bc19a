/*
 * Splits a field instruction into slices without copying; one cursor moves through the words, so
 * the keyword must be read before the tag.
 */
#include "engine/cmd/citations/citation_field.hpp"

#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::engine::cmd::citations {

namespace {

// The next word of the text from `at` (white space skipped before it); empty at the end.
std::string_view next_word(std::string_view text, std::size_t& at) {
    auto white_at = [&](std::size_t i, std::size_t& len) {
        const auto d = base::utf8::decode(text, i);
        // A decode of length 0 still advances one byte, so the loops below can't stall.
        len = d.len ? d.len : 1;
        return base::is_white_space(d.cp);
    };
    std::size_t len = 0;
    while (at < text.size() && white_at(at, len)) at += len;
    const std::size_t start = at;
    while (at < text.size() && !white_at(at, len)) at += len;
    return text.substr(start, at - start);
}

}  // namespace

std::optional<CitationRef> citation_field(std::string_view instr) {
    std::size_t at = 0;
    if (next_word(instr, at) != "CITATION") return std::nullopt;
    const std::string_view tag = next_word(instr, at);
    if (tag.empty()) return std::nullopt;
    std::string_view pages;
    // Page text is searched for in the whole instruction: `CITATION Lee \p 12 \p 14` gives the tag
    // "Lee" and the pages "12".
    if (const std::size_t p = instr.find("\\p"); p != std::string_view::npos) {
        std::string_view rest = instr.substr(p + 2);
        rest = rest.substr(0, rest.find("\\p"));
        pages = base::trim_white_space(rest);
    }
    return CitationRef{tag, pages};
}

}  // namespace quirewell::engine::cmd::citations
