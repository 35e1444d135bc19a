/*
 * Supplies the theme's summary and key to kept_part, which does the storing and comparing.
 */
#include "docx/common/kept_theme.hpp"

#include <fmt/format.h>

#include "docx/common/kept_part.hpp"

namespace quirewell::docx::kept_theme {

std::string summary(const doc::Settings& s) {
    std::string out = fmt::format("{}\t{}\t{}\t", s.themeName, s.majorFont, s.minorFont);
    // Each colour adds six hexadecimal digits and a space, so 0, 176, 80 becomes "00B050 ", and
    // editing one colour changes the summary.
    for (const doc::props::Rgb& c : s.themeColors) out += fmt::format("{:02X}{:02X}{:02X} ", c.r, c.g, c.b);
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string record(const doc::Settings& settings, std::string_view part) {
    return kept_part::record(summary(settings), part);
}

std::optional<std::string> part_for(const doc::Document& d) {
    return kept_part::part_for(d, kKey, summary(d.settings));
}

}  // namespace quirewell::docx::kept_theme
