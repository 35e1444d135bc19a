#pragma once
// Small text helpers of the package layer.
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.hpp"
#include "base/white_space.hpp"

namespace quirewell::docx {

// Whether a character has the Unicode White_Space property.
constexpr bool is_unicode_space(char32_t c) { return base::is_white_space(c); }

constexpr bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

using base::ascii_lower;
constexpr bool ascii_iequals(std::string_view a, std::string_view b) { return base::ascii_iequal(a, b); }

// A decimal number as attributes of drawing markup write it: ASCII spaces around it and a leading
// "+" allowed; not a number when anything else is left over or the value is not finite.
inline std::optional<double> decimal_number(std::string_view s) {
    while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

inline std::string_view strip_leading_slashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}

// The part of a qualified name after its last colon.
inline std::string_view local_name(std::string_view qname) {
    std::size_t c = qname.rfind(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

}  // namespace quirewell::docx
