#pragma once
// Character classes and small text helpers shared by the model's queries.
#include <cstddef>
#include <string>
#include <string_view>

namespace quirewell::doc::chars {

// The object replacement character U+FFFC, which stands for an inline object in paragraph text.
inline constexpr std::string_view kObject = "\xEF\xBF\xBC";
inline constexpr std::size_t kObjectLen = 3;

// Unicode Alphabetic property, or a numeric general category (Nd, Nl, No).
bool is_alphanumeric(char32_t c);

// Whether a U+FFFC starts at `off`.
inline bool object_at(std::string_view s, std::size_t off) {
    return off <= s.size() && s.size() - off >= kObjectLen && s.substr(off, kObjectLen) == kObject;
}

}  // namespace quirewell::doc::chars
