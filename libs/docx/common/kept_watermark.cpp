/*
 * Stores the header runs of a watermark behind a summary of it, and gives them back only while the
 * summary still matches. The run list is length-prefixed, so markup may hold line feeds without
 * being escaped.
 */
#include "docx/common/kept_watermark.hpp"

#include <charconv>

#include <fmt/format.h>

namespace quirewell::docx::kept_watermark {

std::string summary(const doc::Watermark& w) {
    // The two flags print as digits: diagonal and not semitransparent ends the line in "10".
    std::string out = fmt::format("{}\t{}\t{:02X}{:02X}{:02X}\t{:d}{:d}", w.text, w.font, w.color.r, w.color.g,
                                  w.color.b, w.diagonal, w.semitransparent);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string record(const doc::Watermark& watermark, const Runs& runs) {
    std::string out = summary(watermark) + "\n";
    // Nothing separates entries, since the size says where the next begins: part 7 with "<w:r/>"
    // is written as "7 6", a line feed and those six bytes.
    for (const auto& [id, markup] : runs) out += fmt::format("{} {}\n{}", id, markup.size(), markup);
    return out;
}

std::optional<Runs> runs_for(const doc::Document& d) {
    if (!d.settings.watermark) return std::nullopt;
    auto it = d.passthrough.find(std::string(kKey));
    if (it == d.passthrough.end()) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos || text.substr(0, nl) != summary(*d.settings.watermark)) return std::nullopt;
    text.remove_prefix(nl + 1);
    Runs runs;
    while (!text.empty()) {
        std::uint32_t id = 0;
        std::size_t size = 0;
        const char* end = text.data() + text.size();
        auto [p, ec] = std::from_chars(text.data(), end, id);
        // The end test comes before the dereference, as the number may run to the end of the text.
        if (ec != std::errc() || p == end || *p != ' ') return std::nullopt;
        auto [q, ec2] = std::from_chars(p + 1, end, size);
        if (ec2 != std::errc() || q == end || *q != '\n') return std::nullopt;
        std::size_t start = static_cast<std::size_t>(q + 1 - text.data());
        // Compared by subtraction so that a huge stored size cannot overflow; start is at most
        // text.size() because q was not the end.
        if (size > text.size() - start) return std::nullopt;
        runs[id] = std::string(text.substr(start, size));
        text.remove_prefix(start + size);
    }
    if (runs.empty()) return std::nullopt;
    return runs;
}

}  // namespace quirewell::docx::kept_watermark
