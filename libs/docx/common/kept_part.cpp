/*
 * Builds and checks records that pair a part's bytes with a summary of the model, so that a stale
 * part is not handed back.
 */
#include "docx/common/kept_part.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace quirewell::docx::kept_part {

std::string record(std::string_view summary, std::string_view part) {
    std::string out(summary);
    // The first line feed must end the summary: "a\nb" with part "X" is stored as "a b\nX".
    std::replace(out.begin(), out.end(), '\n', ' ');
    out += '\n';
    out.append(part);
    return out;
}

std::optional<std::string> part_for(const doc::Document& d, std::string_view key, std::string_view summary) {
    auto it = d.passthrough.find(std::string(key));
    if (it == d.passthrough.end()) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos) return std::nullopt;
    std::string line(summary);
    // The same replacement as in record(), or a summary holding a line feed would never match.
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (text.substr(0, nl) != line) return std::nullopt;
    return std::string(text.substr(nl + 1));
}

}  // namespace quirewell::docx::kept_part
