#include "docx/common/kept_part.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace quirewell::docx::kept_part {

namespace {

// Line ends become spaces and tabs stand between fields, so that a summary is one line.
void add_field(std::string& out, std::string_view field) {
    std::size_t from = out.size();
    out.append(field);
    std::replace_if(
        out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
        [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    out += '\t';
}

}  // namespace

std::string record(std::string_view summary, std::string_view part) {
    std::string out(summary);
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
    std::replace(line.begin(), line.end(), '\n', ' ');
    if (text.substr(0, nl) != line) return std::nullopt;
    return std::string(text.substr(nl + 1));
}

std::string sources_summary(const doc::Document& d) {
    std::string out;
    add_field(out, d.settings.bibStyle.value_or(""));
    for (const doc::Source& s : d.sources)
        for (const std::string* f :
             {&s.tag, &s.kind, &s.author, &s.title, &s.year, &s.publisher, &s.city, &s.journal, &s.volume, &s.pages,
              &s.url, &s.editor, &s.edition, &s.issue, &s.month, &s.day, &s.accessed, &s.doi})
            add_field(out, *f);
    return out;
}

}  // namespace quirewell::docx::kept_part
