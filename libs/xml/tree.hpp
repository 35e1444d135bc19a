#pragma once
// Owned XML element trees with canonical namespace prefixes.
//
// Whatever prefixes a document declares, `parse_ns` names an element or attribute of a known
// namespace with one fixed prefix ("w:p", "r:id", "a:blip"), so that readers compare plain
// strings. Strict namespaces map onto the Transitional prefixes; a namespace no table knows gets
// the prefix "?", which the serialiser leaves out (unless `parse_ns` is asked to keep it below
// extension elements).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xml/error.hpp"
#include "xml/names.hpp"

namespace quirewell::xml {

struct Node;

using Attr = std::pair<std::string, std::string>;
using Attrs = std::vector<Attr>;
using AttrView = std::pair<std::string_view, std::string_view>;

// An element: qualified name, attributes in document order (namespace declarations left out,
// duplicates kept) and child nodes. A plain value: copies are deep, equality is structural.
struct El {
    std::string name;
    Attrs attrs;
    std::vector<Node> nodes;

    // Made out of line, where a node is a complete type: a vector of the incomplete node type
    // cannot be made inside this class.
    El();
    El(std::string n);  // NOLINT: implicit by design
    El(std::string n, Attrs a);
    El(std::string n, Attrs a, std::vector<Node> children);

    // The first attribute of that name; failing that, for a name with a colon, the first whose
    // whole name is the part after the last colon ("w:val" falls back to "val").
    std::optional<std::string_view> attr(std::string_view n) const;
    // The element's own text nodes, concatenated.
    std::string text() const;
    // All text below the element in document order, down to 256 levels below it.
    std::string deep_text() const;
    const El* child(std::string_view n) const;
    // `attr("w:val")` of the first child named `n`.
    std::optional<std::string_view> child_val(std::string_view n) const;
    std::vector<const El*> children(std::string_view n) const;
    std::vector<const El*> els() const;
    // The first descendant of that name, depth first in document order, at most 257 levels down;
    // the element itself is not tested.
    const El* find(std::string_view n) const;
    // The name after its last colon.
    std::string_view local() const;
    // The element as XML text, without declarations (see write.hpp).
    std::string to_xml() const;
};

// A child node: an element or character data with references resolved.
struct Node {
    std::variant<El, std::string> value;

    Node(El e) : value(std::move(e)) {}           // NOLINT: implicit by design
    Node(std::string t) : value(std::move(t)) {}  // NOLINT: implicit by design

    bool is_el() const { return value.index() == 0; }
    bool is_text() const { return value.index() == 1; }
    const El* el() const { return std::get_if<El>(&value); }
    El* el() { return std::get_if<El>(&value); }
    const std::string* text() const { return std::get_if<std::string>(&value); }
};

bool operator==(const El& a, const El& b);
inline bool operator==(const Node& a, const Node& b) { return a.value == b.value; }

// Appends character data: to the last node when it is text, else as a new text node (even when
// empty).
void push_text(El& el, std::string_view text);

using Bindings = std::vector<names::Binding>;

// Parses one XML document into its root element. `extra` is searched before the fixed tables.
XmlResult<El> parse_ns(std::string_view bytes, const Bindings& extra = {});

// For input of at least two bytes beginning with a UTF-16 byte-order mark: the rest transcoded to
// UTF-8 (a last odd byte ignored, unpaired surrogates as U+FFFD); otherwise nothing.
std::optional<std::string> utf16_to_utf8(std::string_view bytes);

// The canonical prefix of a namespace named by a markup-compatibility requirement, "?" when none.
std::string_view requirement_prefix(std::string_view uri);

// The declarations written on the root of story parts: the 29 body namespaces, then
// mc:Ignorable.
Attrs body_ns();

}  // namespace quirewell::xml
