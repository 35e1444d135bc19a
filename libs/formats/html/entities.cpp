#include "formats/html/entities.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "base/utf8.hpp"

namespace quirewell::formats::html {
namespace {

// The HTML standard's named character references, sorted by name (byte order): the whole table,
// as pages other programs write use any of them (&minus; and &PlusMinus; in their equations), and
// a reference left undecoded would show as written.
constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
#include "formats/html/entity_table.inc"
};

// Numeric references 0x80–0x9F read as windows-1252, as the HTML standard's replacement table
// has them; the five code points that table leaves out stay themselves.
constexpr std::array<char32_t, 32> kC1 = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<std::uint32_t> number_in(std::string_view digits, unsigned base) {
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : digits) {
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
        if (d >= base) return std::nullopt;
        v = v * base + d;
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

}  // namespace

std::optional<std::string> decode_entity(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.front() == '#') {
        std::string_view digits = name.substr(1);
        unsigned base = 10;
        if (!digits.empty() && (digits.front() == 'x' || digits.front() == 'X')) {
            base = 16;
            digits.remove_prefix(1);
        }
        auto n = number_in(digits, base);
        if (!n) return std::nullopt;
        char32_t c = *n;
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        else if (c >= 0x80 && c <= 0x9F)
            c = kC1[c - 0x80];
        std::string out;
        base::utf8::append(out, c);
        return out;
    }
    auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), name,
                               [](const auto& e, std::string_view n) { return e.first < n; });
    if (it == std::end(kNamed) || it->first != name) return std::nullopt;
    return std::string(it->second);
}

}  // namespace quirewell::formats::html
