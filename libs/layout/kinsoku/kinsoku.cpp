#include "layout/kinsoku/kinsoku.hpp"
#include "layout/kinsoku/kinsoku_internal.hpp"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "doc/text/cluster.hpp"
#include "doc/text/code_ranges.hpp"

namespace quirewell::layout::kinsoku {
namespace {

constexpr std::array<char32_t, 40> kNoStart{
    0x3001, 0x3002, 0xFF0C, 0xFF0E, 0x30FB, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01, 0x309B, 0x309C, 0x30FD, 0x30FE, 0x309D,
    0x309E, 0x3005, 0x303B, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301E, 0x301F,
    0xFF09, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF9E, 0xFF9F, 0xFF05, 0xFFE0};
constexpr std::array<char32_t, 18> kNoEnd{0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018, 0x301A,
                                          0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62, 0xFF04, 0xFFE1, 0xFFE5};

constexpr doc::CodeRange kEastAsian[] = {{0x2E80, 0x2FFF}, {0x3001, 0x303F}, {0x3040, 0x3098}, {0x309B, 0x30FF},
                                         {0x3100, 0x312F}, {0x3190, 0x31FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
                                         {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF01, 0xFFEF}, {0x20000, 0x3FFFF}};

char32_t char_at(std::string_view text, std::size_t i) { return base::utf8::decode(text, i).cp; }

// Letters and numbers of words: the Alphabetic property, or a number (general category Nd, Nl
// or No: digits, letter numbers, superscripts and fractions).
bool is_word_char(char32_t c) {
    auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
    const auto gc = u_charType(u);
    return gc == U_DECIMAL_DIGIT_NUMBER || gc == U_LETTER_NUMBER || gc == U_OTHER_NUMBER;
}

}  // namespace

namespace detail {

// Both lists hold only characters from U+3001 on.
// The 40 characters a line may not start with.
bool is_line_start_prohibited(char32_t c) {
    return c >= 0x3001 && std::find(kNoStart.begin(), kNoStart.end(), c) != kNoStart.end();
}
// The 18 characters a line may not end with.
bool is_line_end_prohibited(char32_t c) {
    return c >= 0x3001 && std::find(kNoEnd.begin(), kNoEnd.end(), c) != kNoEnd.end();
}

}  // namespace detail

using detail::is_line_end_prohibited;
using detail::is_line_start_prohibited;

bool is_east_asian(char32_t c) { return c >= 0x2E80 && doc::in_ranges(c, kEastAsian); }

void apply(std::string_view text, std::vector<std::size_t>& breaks, bool kinsoku, bool zuva_wrap) {
    if (kinsoku) {
        std::erase_if(breaks, [&](std::size_t b) {
            // A position past the end or inside a character is kept as it is, before any byte is read.
            if (b > text.size() || !base::utf8::is_boundary(text, b)) return false;
            // Only characters of three bytes and more are prohibited at either side.
            const bool after_ascii = b == 0 || static_cast<unsigned char>(text[b - 1]) < 0x80;
            if (b < text.size() && static_cast<unsigned char>(text[b]) < 0x80 && after_ascii) return false;
            if (b < text.size() && is_line_start_prohibited(char_at(text, b))) return true;
            if (b > 0 && is_line_end_prohibited(char_at(text, base::utf8::prev_boundary(text, b)))) return true;
            return false;
        });
    } else {
        bool prev_ea = false;
        for (std::size_t i = 0; i < text.size();) {
            auto d = base::utf8::decode(text, i);
            bool ea = is_east_asian(d.cp);
            if (i > 0 && ea && prev_ea) breaks.push_back(i);
            prev_ea = ea;
            i += std::max<std::size_t>(d.len, 1);
        }
    }
    if (!zuva_wrap) {
        auto starts = doc::cluster::cluster_starts(text);
        for (std::size_t k = 1; k < starts.size(); ++k) {
            char32_t a = char_at(text, starts[k - 1]);
            char32_t b = char_at(text, starts[k]);
            if (is_word_char(a) && is_word_char(b) && !is_east_asian(a) && !is_east_asian(b))
                breaks.push_back(starts[k]);
        }
    }
    if (breaks.size() >= 2) {
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    }
}

}  // namespace quirewell::layout::kinsoku
