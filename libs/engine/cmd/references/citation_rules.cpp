/*
 * Normalises and matches citation style names, splits reference fields and builds the plain lines
 * of generated lists. The functions share no state: they work from their arguments and return new
 * values. match_alias compares bytes as they are, so its aliases and its name both need the form
 * normalize_style_name gives. Author fields and index entries go through the same splitter, which
 * differs for them only in separator and limit.
 */
#include "engine/cmd/references/citation_rules.hpp"

#include "base/white_space.hpp"

namespace quirewell::engine::cmd {

std::string citations::normalize_style_name(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += c;
    }
    return out;
}

std::optional<std::size_t> citations::match_alias(const std::vector<std::vector<std::string_view>>& aliases_by_style,
                                                  std::string_view normalized) {
    std::optional<std::size_t> best;
    std::size_t best_len = 0;
    for (std::size_t s = 0; s < aliases_by_style.size(); ++s) {
        for (auto alias : aliases_by_style[s]) {
            if (!normalized.starts_with(alias)) continue;
            // The `>=` lets a later alias of equal length win. With aliases `apa` and `apa7`, the
            // name `apa7thedition` ends on `apa7`, whatever their order.
            if (!best || alias.size() >= best_len) {
                best = s;
                best_len = alias.size();
            }
        }
    }
    return best;
}

namespace {
// The limit counts kept pieces, not separators: an empty piece uses up none of it, and text left
// once it is reached is dropped. `a: :b` split at `:` gives `a` and `b`.
std::vector<std::string> split_trimmed(std::string_view text, char sep, std::size_t limit) {
    std::vector<std::string> out;
    while (out.size() < limit) {
        auto p = text.find(sep);
        std::string_view piece = base::trim_white_space(text.substr(0, p));
        if (!piece.empty()) out.emplace_back(piece);
        if (p == std::string_view::npos) break;
        text.remove_prefix(p + 1);
    }
    return out;
}
}  // namespace

std::vector<std::string> citations::author_pieces(std::string_view field) {
    return split_trimmed(field, ';', SIZE_MAX);
}

std::string citations::page_list(const std::vector<uint32_t>& pages) {
    std::string out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(pages[i]);
    }
    return out;
}

std::vector<std::pair<std::string, uint32_t>> citations::unnumbered(
    std::vector<std::pair<std::string, doc::Pos>> cited) {
    std::vector<std::pair<std::string, uint32_t>> out;
    out.reserve(cited.size());
    // The tags are moved out of the by-value argument; the positions are dropped.
    for (auto& [tag, at] : cited) out.emplace_back(std::move(tag), 0);
    return out;
}

namespace citations::detail {

// One line for each (source tag, number): the tag, a tab and the number in decimal; none hanging.
std::vector<citations::ListLine> tag_lines(std::vector<std::pair<std::string, uint32_t>> entries) {
    std::vector<ListLine> out;
    out.reserve(entries.size());
    for (auto& [tag, number] : entries) out.push_back({std::move(tag) + '\t' + std::to_string(number), false});
    return out;
}

}  // namespace citations::detail

std::vector<std::string> index::entry_levels(std::string_view text) { return split_trimmed(text, ':', 9); }

}  // namespace quirewell::engine::cmd
