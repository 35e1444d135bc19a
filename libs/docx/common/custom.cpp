#include "docx/common/custom.hpp"

#include <algorithm>
#include <array>

#include "doc/model/paragraph.hpp"
#include "docx/common/container.hpp"
#include "docx/common/limits.hpp"
#include "docx/common/names.hpp"
#include "xml/reader.hpp"

namespace quirewell::docx::custom {

namespace {

constexpr std::size_t kMaxProperties = 10'000;

constexpr std::array<std::string_view, 22> kSimple = {
    "i1", "i2",      "i4",    "i8",     "int",  "ui1",  "ui2",      "ui4",  "ui8", "uint",  "r4",
    "r8", "decimal", "lpstr", "lpwstr", "bstr", "date", "filetime", "bool", "cy",  "error", "clsid",
};

bool simple(std::string_view kind) { return std::find(kSimple.begin(), kSimple.end(), kind) != kSimple.end(); }

// Whether a raw value can stand inside the written part: wrapped in an element that declares
// vt, as the part does, it must be a well-formed document in every respect (so a value holding
// a name of a namespace that no table knows, written as "?:…", is refused).
bool raw_value_ok(std::string_view value) {
    std::string wrapped = "<x xmlns:vt=\"";
    wrapped.append(names::ns_vt).append("\">").append(value).append("</x>");
    return parse_ns(wrapped) && xml::well_formed(wrapped);
}

}  // namespace

void el_xml(const El& el, std::string& out, int depth) {
    if (depth > limits::kMaxTreeDepth) return;
    out.push_back('<');
    out.append(el.name);
    for (const auto& [k, v] : el.attrs) {
        if (k.starts_with("xmlns")) continue;
        out.push_back(' ');
        out.append(k).append("=\"");
        out += esc(v);
        out.push_back('"');
    }
    if (el.nodes.empty()) {
        out.append("/>");
        return;
    }
    out.push_back('>');
    for (const Node& n : el.nodes) {
        if (const auto* t = n.text())
            out += esc(*t);
        else
            el_xml(*n.el(), out, depth + 1);
    }
    out.append("</").append(el.name).push_back('>');
}

std::vector<doc::CustomProp> read(const El& root) {
    std::vector<doc::CustomProp> out;
    std::size_t taken = 0;
    for (const Node& n : root.nodes) {
        const El* prop = n.el();
        if (!prop || prop->local() != "property") continue;
        if (++taken > kMaxProperties) break;
        auto name = prop->attr("name");
        if (!name || name->empty()) continue;
        auto values = prop->els();
        if (values.empty()) continue;
        const El& value = *values.front();
        std::string_view local = value.local();
        if (simple(local)) {
            out.push_back({std::string(*name), std::string(local), value.text()});
        } else {
            std::string xml;
            el_xml(value, xml);
            out.push_back({std::string(*name), "raw", std::move(xml)});
        }
    }
    return out;
}

std::string write(const std::vector<doc::CustomProp>& props) {
    W w;
    w.raw(names::xml_declaration).raw("\n");
    w.open("Properties", {{"xmlns", names::ns_custom_props}, {"xmlns:vt", names::ns_vt}});
    uint64_t pid = 2;
    for (const auto& p : props) {
        if (p.name.empty()) continue;
        if (p.kind == "raw" && !raw_value_ok(p.value)) {
            ++pid;
            continue;
        }
        w.open("property", {{"fmtid", names::fmtid_user_defined}, {"pid", std::to_string(pid)}, {"name", p.name}});
        if (p.kind == "raw") {
            w.raw(p.value);
        } else {
            std::string tag = "vt:" + (simple(p.kind) ? p.kind : std::string("lpwstr"));
            w.leaf(tag, {}, p.value);
        }
        w.close("property");
        ++pid;
    }
    w.close("Properties");
    return w.take();
}

}  // namespace quirewell::docx::custom
