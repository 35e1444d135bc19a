#pragma once
// Built-in styles whose name a package writes in lower case while the program shows it
// capitalised: (name in the file, name shown).
#include <string_view>
#include <utility>

namespace quirewell::docx {

inline constexpr std::pair<std::string_view, std::string_view> kBuiltinStyleNames[] = {
    {"caption", "Caption"},
    {"header", "Header"},
    {"footer", "Footer"},
    {"footnote text", "Footnote Text"},
    {"footnote reference", "Footnote Reference"},
    {"endnote text", "Endnote Text"},
    {"endnote reference", "Endnote Reference"},
    {"annotation text", "Annotation Text"},
    {"annotation reference", "Annotation Reference"},
    {"annotation subject", "Annotation Subject"},
    {"table of figures", "Table of Figures"},
    {"normal indent", "Normal Indent"},
    {"line number", "Line Number"},
    {"page number", "Page Number"},
    {"index heading", "Index Heading"},
    {"envelope address", "Envelope Address"},
    {"envelope return", "Envelope Return"},
    {"toa heading", "TOA Heading"},
    {"table of authorities", "Table of Authorities"},
};

}  // namespace quirewell::docx
