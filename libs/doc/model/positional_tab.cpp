/*
 * Converts positional tabs between OOXML keywords, the PositionalTab value and the opaque object's
 * element text. Writing and reading share the two keyword tables, so a tab whose alignment and
 * leader are listed there survives the round trip unchanged.
 */
#include "doc/model/positional_tab.hpp"

#include <array>
#include <utility>

namespace quirewell::doc::para {

namespace {

constexpr std::array<std::pair<std::string_view, props::TabAlign>, 3> kAlign{
    {{"left", props::TabAlign::left}, {"center", props::TabAlign::center}, {"right", props::TabAlign::right}}};
constexpr std::array<std::pair<std::string_view, props::TabLeader>, 5> kLeader{
    {{"none", props::TabLeader::none},
     {"dot", props::TabLeader::dot},
     {"hyphen", props::TabLeader::hyphen},
     {"underscore", props::TabLeader::underscore},
     {"middleDot", props::TabLeader::middleDot}}};

template <class T, std::size_t N>
T keyword(const std::array<std::pair<std::string_view, T>, N>& table, std::optional<std::string_view> k, T fallback) {
    if (k)
        for (const auto& [name, value] : table)
            if (name == *k) return value;
    return fallback;
}

template <class T, std::size_t N>
std::string_view name_of(const std::array<std::pair<std::string_view, T>, N>& table, T v) {
    for (const auto& [name, value] : table)
        if (value == v) return name;
    // A value the table lacks is written as the first entry, "left" or "none", which are also the
    // fallbacks used when reading.
    return table[0].first;
}

// The value of `name="…"` in our own element text.
std::optional<std::string_view> attr_in(std::string_view xml, std::string_view name) {
    // Matches the name only when =" follows it directly, so single quotes or spaces around the
    // sign count as absent. The result is a view into `xml` and lasts no longer than that text.
    std::size_t at = xml.find(std::string(name) + "=\"");
    if (at == std::string_view::npos) return std::nullopt;
    at += name.size() + 2;
    std::size_t end = xml.find('"', at);
    if (end == std::string_view::npos) return std::nullopt;
    return xml.substr(at, end - at);
}

}  // namespace

PositionalTab positional_tab_from_ooxml(std::optional<std::string_view> alignment,
                                        std::optional<std::string_view> relative_to,
                                        std::optional<std::string_view> leader) {
    PositionalTab t;
    t.align = keyword(kAlign, alignment, props::TabAlign::left);
    // An absent keyword compares unequal to "indent", so it means the margins, as an unknown one
    // does.
    t.indent = relative_to == std::optional<std::string_view>("indent");
    t.leader = keyword(kLeader, leader, props::TabLeader::none);
    return t;
}

obj::Opaque positional_tab_object(const PositionalTab& tab) {
    std::string xml = "<w:ptab w:relativeTo=\"";
    xml += tab.indent ? "indent" : "margin";
    xml += "\" w:alignment=\"";
    xml += name_of(kAlign, tab.align);
    xml += "\" w:leader=\"";
    xml += name_of(kLeader, tab.leader);
    xml += "\"/>";
    return obj::Opaque{"docx", std::move(xml), "\t"};
}

std::optional<PositionalTab> positional_tab_of(const obj::Opaque& o) {
    // The space after the name keeps longer element names out; an element with no attributes,
    // "<w:ptab/>", is not recognized either.
    if (o.format != "docx" || !o.xml.starts_with("<w:ptab ")) return std::nullopt;
    return positional_tab_from_ooxml(attr_in(o.xml, "w:alignment"), attr_in(o.xml, "w:relativeTo"),
                                     attr_in(o.xml, "w:leader"));
}

}  // namespace quirewell::doc::para
