/*
 * Turns Strict namespace names and relationship types into their Transitional forms, using the
 * tables in names. The text rewrite runs in two passes: a Reader walks the whole document and
 * collects edits as offsets into the original text, then the output is spliced together from the
 * untouched stretches and the replacements. Prefixes and all other bytes stay as written. No
 * result means either that nothing needed changing or that the rewrite was given up, and the
 * caller cannot tell which.
 */
#include "xml/strict.hpp"

#include <vector>

#include "xml/names.hpp"
#include "xml/reader.hpp"

namespace quirewell::xml {

namespace {

constexpr std::string_view kStrictHost = "http://purl.oclc.org/ooxml/";

// The Strict namespace of relationships, which also begins every Strict relationship type.
constexpr std::string_view strict_relationships() {
    for (const names::StrictForm& f : names::strict_forms)
        if (f.transitional == names::ns_r) return f.strict;
    return {};
}

std::string_view strict_local_name(std::string_view qname) {
    std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

bool is_declaration(std::string_view name) { return name == "xmlns" || name.starts_with("xmlns:"); }

// The namespace an attribute's prefix stands for once brought to Transitional forms; empty when
// it has none.
std::string_view transitional_attr_ns(const Reader& r, std::string_view name) {
    // An unprefixed attribute is in no namespace, so it never takes the default one.
    std::size_t colon = name.find(':');
    if (colon == std::string_view::npos) return {};
    Resolved ns = r.resolve_prefix(name.substr(0, colon));
    if (ns.state != NsState::Bound) return {};
    return names::transitional_namespace(ns.uri).value_or(ns.uri);
}

// Whether two attributes of the tag just read would have one name in Transitional forms.
bool attr_names_meet(const Reader& r) {
    // Two prefixes may be bound to a Strict namespace and to its Transitional twin. Attributes
    // such as a:id and b:id are distinct before the rewrite but would be duplicates after it.
    auto attrs = r.attrs();
    for (std::size_t i = 0; i < attrs.size(); ++i) {
        if (is_declaration(attrs[i].name) || attrs[i].name.find(':') == std::string_view::npos) continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (is_declaration(attrs[j].name) || attrs[j].name == attrs[i].name) continue;
            if (strict_local_name(attrs[j].name) != strict_local_name(attrs[i].name)) continue;
            std::string_view a = transitional_attr_ns(r, attrs[i].name);
            if (!a.empty() && a == transitional_attr_ns(r, attrs[j].name)) return true;
        }
    }
    return false;
}

}  // namespace

std::string transitional_relationship(std::string_view type) {
    constexpr std::string_view strict = strict_relationships();
    // The size test comes first so that the index of the slash stays in range. A type equal to the
    // bare namespace, or one that continues without a slash, is returned unchanged.
    if (type.size() <= strict.size() || !type.starts_with(strict) || type[strict.size()] != '/')
        return std::string(type);
    std::string_view kind = type.substr(strict.size() + 1);
    // The two document-property relationships are the only ones spelt differently.
    if (kind == "extendedProperties")
        kind = "extended-properties";
    else if (kind == "customProperties")
        kind = "custom-properties";
    std::string out(names::ns_r);
    out.push_back('/');
    out.append(kind);
    return out;
}

std::optional<std::string> transitional_text(std::string_view text) {
    // A cheap search spares most of the work: without the host string no parse is made.
    if (text.find(kStrictHost) == std::string_view::npos) return std::nullopt;
    struct Edit {
        std::size_t at = 0, size = 0;
        std::string_view to;
    };
    std::vector<Edit> edits;
    const char* const first = text.data();
    Reader r(text);
    while (true) {
        if (!r.step()) return std::nullopt;
        const Event& e = r.event();
        if (e.kind == EventKind::Eof) {
            // The reader reports no fault for elements left open at the end, so that is tested
            // here.
            if (r.depth() != 0) return std::nullopt;
            break;
        }
        if (e.kind != EventKind::Start && e.kind != EventKind::Empty) continue;
        if (r.attr_count() == 0) continue;
        bool graphic = false;
        if (strict_local_name(e.content) == "graphicData") {
            Resolved ns = r.element_ns();
            graphic = ns.state == NsState::Bound &&
                      names::transitional_namespace(ns.uri).value_or(ns.uri) == names::ns_drawingml;
        }
        for (const RawAttr& a : r.attrs()) {
            if (!is_declaration(a.name) && !(graphic && a.name == "uri")) continue;
            auto to = names::transitional_namespace(a.value);
            if (!to) continue;
            // The offset below is only meaningful for a value that is a view into the text itself.
            if (a.value.data() < first || a.value.data() + a.value.size() > first + text.size()) return std::nullopt;
            edits.push_back({static_cast<std::size_t>(a.value.data() - first), a.value.size(), *to});
        }
        if (attr_names_meet(r)) return std::nullopt;
    }
    if (edits.empty()) return std::nullopt;
    std::string out;
    out.reserve(text.size() + edits.size() * 16);
    std::size_t at = 0;
    // Edits are in ascending order and do not overlap, since tags and their attributes are read
    // front to back. With edits at 10 (size 5) and 40, bytes 0 to 9 are copied, then the
    // replacement, then bytes 15 to 39.
    for (const Edit& ed : edits) {
        out.append(text.substr(at, ed.at - at));
        out.append(ed.to);
        at = ed.at + ed.size;
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace quirewell::xml
