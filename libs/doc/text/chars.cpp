#include "doc/text/chars.hpp"

#include "base/utf8.hpp"
#include "doc/text/chars_internal.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::doc::chars {

bool is_alphanumeric(char32_t c) { return unicode::is_alphabetic(c) || unicode::is_numeric(c); }

std::size_t count_objects(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t p = s.find(kObject); p != std::string_view::npos; p = s.find(kObject, p + kObjectLen)) ++n;
    return n;
}

}  // namespace quirewell::doc::chars
