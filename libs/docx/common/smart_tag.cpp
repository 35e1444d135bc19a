#include "docx/common/smart_tag.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace quirewell::docx::smart_tag {

namespace {

constexpr std::string_view kOpen = "<w:smartTag";
constexpr std::string_view kClose = "</w:smartTag>";

}  // namespace

doc::para::obj::Opaque start(const xml::Elem& tag) {
    xml::El kept = tag.to_el();
    std::erase_if(kept.nodes, [](const xml::Node& n) {
        const xml::El* c = n.el();
        return !c || c->name != "w:smartTagPr";
    });
    return doc::para::obj::Opaque{"docx", kept.to_xml(), ""};
}

doc::para::obj::Opaque end() { return doc::para::obj::Opaque{"docx", std::string(kClose), ""}; }

bool is_start(const doc::para::obj::Opaque& o) {
    std::string_view xml = o.xml;
    return o.format == "docx" && xml.starts_with(kOpen) && xml.size() > kOpen.size() &&
           (xml[kOpen.size()] == ' ' || xml[kOpen.size()] == '>' || xml[kOpen.size()] == '/');
}

bool is_end(const doc::para::obj::Opaque& o) { return o.format == "docx" && o.xml == kClose; }

std::string open_markup(const doc::para::obj::Opaque& start) {
    std::string_view xml = start.xml;
    if (xml.ends_with(kClose)) return std::string(xml.substr(0, xml.size() - kClose.size()));
    if (xml.ends_with("/>")) return std::string(xml.substr(0, xml.size() - 2)) + ">";
    return std::string(kOpen) + ">";
}

std::string_view close_markup() { return kClose; }

}  // namespace quirewell::docx::smart_tag
