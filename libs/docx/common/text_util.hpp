#pragma once
// Small text helpers of the package layer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii.hpp"
#include "base/white_space.hpp"
#include "charts/drawingml/units.hpp"
#include "charts/drawingml/units_internal.hpp"

namespace quirewell::docx {

// Whether a character has the Unicode White_Space property.
constexpr bool is_unicode_space(char32_t c) { return base::is_white_space(c); }

using base::is_ascii_space;

using base::ascii_lower;
constexpr bool ascii_iequals(std::string_view a, std::string_view b) { return base::ascii_iequal(a, b); }

using charts::units::decimal_number;

inline std::string_view strip_leading_slashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return s;
}

// A durable comment id as reader and writer take it: one to eight bytes, an optional leading "+"
// among them, then hexadecimal digits only, of a value from 1 to 2,147,483,646.
constexpr bool durable_id_ok(std::string_view text) {
    if (text.empty() || text.size() > 8) return false;
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::uint64_t v = 0;
    for (char c : text) {
        const int d = base::hex_digit(c);
        if (d < 0) return false;
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    return v >= 1 && v <= 0x7ffffffe;
}

// The part of a qualified name after its last colon.
inline std::string_view local_name(std::string_view qname) {
    std::size_t c = qname.rfind(':');
    return c == std::string_view::npos ? qname : qname.substr(c + 1);
}

}  // namespace quirewell::docx
