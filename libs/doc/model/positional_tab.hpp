#pragma once
// Positional tabs: a tab that goes to the left edge, the middle or the right edge of the text
// area or of the paragraph's indents, whatever the tab stops say. They stand in the text as an
// opaque object of the "docx" format holding their "w:ptab" element, with a tab as its text.
#include <optional>
#include <string>
#include <string_view>

#include "doc/model/inline_object.hpp"
#include "doc/props/para_props.hpp"

namespace quirewell::doc::para {

struct PositionalTab {
    props::TabAlign align = props::TabAlign::left;  // left, center or right
    bool indent = false;                            // measured from the indents, else the margins
    props::TabLeader leader = props::TabLeader::none;
    bool operator==(const PositionalTab&) const = default;
};

// From the OOXML keywords of "w:alignment", "w:relativeTo" and "w:leader"; unknown or absent ones
// give left, margin and none.
PositionalTab positional_tab_from_ooxml(std::optional<std::string_view> alignment,
                                        std::optional<std::string_view> relative_to,
                                        std::optional<std::string_view> leader);
// The object that stands for the tab in a paragraph.
obj::Opaque positional_tab_object(const PositionalTab& tab);
// The tab an opaque object stands for, or nothing when it is not one.
std::optional<PositionalTab> positional_tab_of(const obj::Opaque& o);

}  // namespace quirewell::doc::para
