#include "doc/text/bidi.hpp"

#include "base/utf8.hpp"
#include "doc/text/code_ranges.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::doc::bidi {

namespace {

// Word characters beyond letters and digits: joiners, the apostrophe and the low line, and
// Arabic and combining marks.
constexpr CodeRange word_extras[] = {
    {0x0027, 0x0027}, {0x005F, 0x005F}, {0x0640, 0x0640}, {0x0670, 0x0670}, {0x200C, 0x200D}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x06D6, 0x06DC}, {0x06DF, 0x06E8}, {0x06EA, 0x06ED}, {0x08D3, 0x08FF}, {0x0300, 0x036F},
};

// Right-to-left script blocks: Hebrew to Arabic Extended, the Hebrew and Arabic presentation
// forms, and the right-to-left ranges of the supplementary planes.
constexpr CodeRange rtl_ranges[] = {
    {0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFF}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF},
};

}  // namespace

bool is_zuva_char(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c < 0x80) return c == '\'' || c == '_';
    return unicode::is_alphabetic(c) || unicode::is_numeric(c) || in_ranges(c, word_extras);
}

bool first_strong_is_rtl(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        i += d.len;
        if (d.cp == 0x200E) return false;
        if (d.cp == 0x200F) return true;
        if (unicode::is_alphabetic(d.cp)) return in_ranges(d.cp, rtl_ranges);
    }
    return false;
}

}  // namespace quirewell::doc::bidi
