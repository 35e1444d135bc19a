#pragma once
// MathML and the linear equation text: the reader turns a collected `math` element into the
// linear text of an equation (its linear-text annotation, else its presentation markup through
// the equation model, else its TeX annotation); the writer turns linear text into presentation
// MathML that keeps the linear text in an annotation.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/eq/math.hpp"
#include "formats/html/reader.hpp"

namespace quirewell::formats::mathml {

struct Item;

// One element of a collected math element. `name` is the tag name as the HTML reader gave it,
// possibly with a namespace prefix; names are compared by their local part.
struct El {
    std::string name;
    html::Attrs attrs;
    std::vector<Item> children;

    // The value of the first attribute of that exact name.
    std::optional<std::string> attr(std::string_view attr_name) const;
    // The character data below the element in document order (64 levels down at most).
    std::string text() const;
    // The element children in order.
    std::vector<const El*> els() const;
};

// Character data (references already decoded) or a nested element.
struct Item {
    std::variant<std::string, El> v;
};

// The linear text of a math element and whether it is a display equation; nothing when the
// text ends up empty.
std::optional<std::pair<std::string, bool>> read(const El& math);
// The linear text the math element's annotations or presentation markup give, before control
// characters are dropped and white space trimmed.
std::string linear_of(const El& math);

// The converters of presentation markup; `budget` counts down the elements still converted.
doc::math::Row seq(const std::vector<const El*>& els, int depth, unsigned& budget);
doc::math::Row elem(const El& el, int depth, unsigned& budget);
doc::math::Row children(const El& el, int depth, unsigned& budget);
// The n-th element child converted, empty without one.
doc::math::Row nth(const El& el, std::size_t n, int depth, unsigned& budget);
void text_into(const El& el, std::string& out, int depth);
// A single run of two or more characters, all alphabetic: a word, not one letter.
bool zuva(const doc::math::Row& nodes);
// Whether an alignment mark (malignmark, maligngroup) is among the items or four levels below.
bool has_align_mark(const std::vector<Item>& items);
// The combining accent for an accent character as MathML writes it.
std::optional<char32_t> combining_accent(char32_t c);

// The math element of a linear equation text.
std::string linear_to_mathml(std::string_view linear, bool display);
// The math element of equation nodes annotated with the linear text (rebuilt from the nodes
// when empty).
std::string to_mathml(const doc::math::Row& nodes, bool display, std::string_view linear);
// The presentation markup of a list of nodes; `amp` while the rows of an equation array are
// written (an ampersand marks an alignment point there).
void arg(const doc::math::Row& nodes, std::string& out, int depth, bool amp);
void mo(char32_t c, std::string_view attrs, std::string& out);
void func_name(const doc::math::Row& nodes, std::string& out, int depth);

}  // namespace quirewell::formats::mathml
