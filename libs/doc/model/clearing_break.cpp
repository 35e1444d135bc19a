/*
 * Builds the XML of a clearing line break from a fixed prefix, a keyword and a fixed suffix, and
 * knows such a break again by the same two constants, so writing and recognition change together.
 * An element spelled otherwise, with another attribute order or spacing, is not recognised.
 */
#include "doc/model/clearing_break.hpp"

#include <array>
#include <string>
#include <utility>

namespace quirewell::doc::para {

namespace {

constexpr std::array<std::pair<std::string_view, BreakClear>, 3> kClear{
    {{"left", BreakClear::left}, {"right", BreakClear::right}, {"all", BreakClear::all}}};

constexpr std::string_view kPrefix = "<w:br w:type=\"textWrapping\" w:clear=\"";
constexpr std::string_view kSuffix = "\"/>";

}  // namespace

std::optional<BreakClear> break_clear_from_ooxml(std::optional<std::string_view> keyword) {
    // Keywords match exactly, letter case included: "left" gives a value, "Left" gives nothing.
    if (keyword)
        for (const auto& [name, value] : kClear)
            if (name == *keyword) return value;
    return std::nullopt;
}

obj::Opaque clearing_break_object(BreakClear clear) {
    std::string xml(kPrefix);
    for (const auto& [name, value] : kClear)
        if (value == clear) xml += name;
    xml += kSuffix;
    return obj::Opaque{"docx", std::move(xml), "\n"};
}

std::optional<BreakClear> clearing_break_of(const obj::Opaque& o) {
    std::string_view xml = o.xml;
    if (o.format != "docx" || !xml.starts_with(kPrefix) || !xml.ends_with(kSuffix)) return std::nullopt;
    xml.remove_prefix(kPrefix.size());
    xml.remove_suffix(kSuffix.size());
    return break_clear_from_ooxml(xml);
}

}  // namespace quirewell::doc::para
