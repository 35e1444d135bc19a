#include "docx/common/kept_theme.hpp"

#include <fmt/format.h>

namespace quirewell::docx::kept_theme {

std::string summary(const doc::Settings& s) {
    std::string out = fmt::format("{}\t{}\t{}\t", s.themeName, s.majorFont, s.minorFont);
    for (const doc::props::Rgb& c : s.themeColors) out += fmt::format("{:02X}{:02X}{:02X} ", c.r, c.g, c.b);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string record(const doc::Settings& settings, std::string_view part) {
    return summary(settings) + "\n" + std::string(part);
}

std::optional<std::string> part_for(const doc::Document& d) {
    auto it = d.passthrough.find(std::string(kKey));
    if (it == d.passthrough.end()) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(it->second->data()), it->second->size());
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos || text.substr(0, nl) != summary(d.settings)) return std::nullopt;
    return std::string(text.substr(nl + 1));
}

}  // namespace quirewell::docx::kept_theme
