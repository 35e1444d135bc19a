#pragma once
// Writing XML as text. Every writer of the layer appends markup through `W`, and element trees
// carried through unchanged are written by `El::to_xml` (tree.hpp); both escape through `esc`, so
// the output is well-formed XML 1.0 whatever the text holds. Names are written as given; no
// namespace or XML declaration is added here.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "xml/tree.hpp"

namespace quirewell::xml {

// Text escaped for element content and attribute values alike: tab, line feed and carriage
// return as numeric references, the five markup characters as entities, characters XML 1.0 does
// not allow dropped (invalid UTF-8 becomes U+FFFD).
std::string esc(std::string_view text);

// A growable text to which markup is appended.
class W {
public:
    W() = default;

    W& raw(std::string_view text) {
        out_.append(text);
        return *this;
    }
    // For each pair: a space, the name, "=", the escaped value in double quotes.
    W& attrs(std::initializer_list<AttrView> list);
    W& attrs(const Attrs& list);
    W& open(std::string_view name, std::initializer_list<AttrView> list = {});
    W& open(std::string_view name, const Attrs& list);
    W& empty(std::string_view name, std::initializer_list<AttrView> list = {});
    W& empty(std::string_view name, const Attrs& list);
    // Start tag, escaped text, end tag (also for an empty text).
    W& leaf(std::string_view name, std::initializer_list<AttrView> list, std::string_view text);
    W& leaf(std::string_view name, const Attrs& list, std::string_view text);
    // An empty element with the single attribute w:val.
    W& val(std::string_view name, std::string_view value);
    W& close(std::string_view name);

    std::string take() { return std::move(out_); }

private:
    void attr(std::string_view name, std::string_view value);
    std::string out_;
};

}  // namespace quirewell::xml
