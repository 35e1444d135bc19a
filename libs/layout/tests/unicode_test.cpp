// Break opportunities and bidirectional levels checked against the Unicode test files
// (LineBreakTest.txt, BidiCharacterTest.txt of the unicode-data package), with layout's own
// deviations from the plain algorithms applied to the expectations.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "layout/para/bidi.hpp"
#include "layout/para/bidi_internal.hpp"
#include "layout/para/breaks.hpp"

namespace quirewell::layout::para {
namespace detail {
std::vector<std::size_t> uax14_breaks(std::string_view text);
bool joins_after_slash(char32_t c);
}  // namespace detail

namespace {

using detail::joins_after_slash;
using detail::uax14_breaks;

const char* kLineBreakTest = "/usr/share/unicode/auxiliary/LineBreakTest.txt";
const char* kBidiCharacterTest = "/usr/share/unicode/BidiCharacterTest.txt";

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, sep)) out.push_back(part);
    return out;
}

int lb(char32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK); }

// ICU's line rules keep a hyphen with what follows unless a number follows (HY × AL) and a
// full stop or comma with the digit after it (IS × NU), and let a number start with its
// decimal point, its tailoring of numbers; the test file breaks otherwise there.
bool icu_tailoring(std::string_view text, std::size_t pos) {
    std::size_t before = pos;
    char32_t next = base::utf8::decode(text, pos).cp;
    // Skip combining marks back to their base.
    char32_t prev;
    do {
        before = base::utf8::prev_boundary(text, before);
        prev = base::utf8::decode(text, before).cp;
    } while (before > 0 && lb(prev) == U_LB_COMBINING_MARK);
    return (lb(prev) == U_LB_HYPHEN && lb(next) != U_LB_NUMERIC) ||
           (lb(prev) == U_LB_INFIX_NUMERIC && lb(next) == U_LB_NUMERIC);
}

// Unicode 15.1 breaks between spaces after a quotation mark that is not an initial quote and an
// opening bracket; the 15.0 test file keeps them together.
bool newer_quote_rule(std::string_view text, std::size_t pos) {
    if (lb(base::utf8::decode(text, pos).cp) != U_LB_OPEN_PUNCTUATION) return false;
    std::size_t at = pos;
    while (at > 0 && text[at - 1] == ' ') --at;
    if (at == pos || at == 0) return false;
    char32_t quote = base::utf8::decode(text, base::utf8::prev_boundary(text, at)).cp;
    return lb(quote) == U_LB_QUOTATION && u_charType(static_cast<UChar32>(quote)) != U_INITIAL_PUNCTUATION;
}

TEST(LineBreakTest, Uax14OpportunitiesMatchTheUnicodeTestFile) {
    std::ifstream in(kLineBreakTest);
    ASSERT_TRUE(in) << "unicode-data is not installed";
    std::string line;
    int cases = 0, mismatches = 0, tailored = 0;
    std::string first_failures;
    while (std::getline(in, line)) {
        auto hash = line.find('#');
        std::string body = line.substr(0, hash);
        if (body.find_first_not_of(" \t") == std::string::npos) continue;
        std::string text;
        std::vector<std::size_t> want;
        char32_t prev = 0;
        std::stringstream ss(body);
        std::string tok;
        bool allowed_next = false;
        std::vector<std::pair<std::size_t, bool>> marks;
        while (ss >> tok) {
            if (tok == "\xC3\xB7") {  // ÷
                marks.emplace_back(text.size(), true);
            } else if (tok == "\xC3\x97") {  // ×
                marks.emplace_back(text.size(), false);
            } else {
                char32_t c = static_cast<char32_t>(std::stoul(tok, nullptr, 16));
                base::utf8::append(text, c);
            }
        }
        (void)allowed_next;
        (void)prev;
        for (auto [pos, brk] : marks) {
            if (pos == 0 || pos >= text.size()) continue;
            if (!brk && !newer_quote_rule(text, pos)) continue;
            // Layout keeps paths and "and/or" together.
            if (text[pos - 1] == '/' && joins_after_slash(base::utf8::decode(text, pos).cp)) continue;
            want.push_back(pos);
        }
        ++cases;
        auto got = uax14_breaks(text);
        bool bad = false;
        for (std::size_t p : want)
            if (!std::binary_search(got.begin(), got.end(), p)) {
                if (icu_tailoring(text, p))
                    ++tailored;
                else
                    bad = true;
            }
        for (std::size_t p : got)
            if (!std::binary_search(want.begin(), want.end(), p)) {
                // ICU also lets a number start with its decimal point (" .35").
                auto d = base::utf8::decode(text, p);
                if (lb(d.cp) == U_LB_INFIX_NUMERIC && p + d.len < text.size() &&
                    lb(base::utf8::decode(text, p + d.len).cp) == U_LB_NUMERIC)
                    ++tailored;
                else
                    bad = true;
            }
        if (bad && ++mismatches <= 40) first_failures += line + "\n";
    }
    EXPECT_GT(cases, 7000);
    EXPECT_EQ(mismatches, 0) << "first mismatches:\n" << first_failures;
    EXPECT_LT(tailored, 40);
}

TEST(LineBreakTest, LayoutDeviations) {
    struct Case {
        const char* text;
        std::vector<std::size_t> want;
    } cases[] = {
        {"see and/or that", {4, 11}},  // no break after the slash before a letter
        {"path/to/file", {}},          // nor between path parts
        {"a/ b", {3}},                 // a space after the slash breaks as usual
        {"line\n", {}},                // the end of the paragraph is no break position
        {"one\ntwo", {4}},             // a mandatory break before the end is kept
        {"\"x\" (y)", {4}},            // quote, space, bracket: break before the bracket
        {"'x'  [y]", {5}},             // after several spaces too
        {"x\"(y)", {}},                // no space: quote and bracket stay together
        {"\u201Cx \u201C (y)", {5}},   // an opening quote keeps its bracket
        {"\u00BBx\u00BB (y)", {6}},    // a closing guillemet lets it go
    };
    for (const Case& c : cases) EXPECT_EQ(uax14_breaks(c.text), c.want) << c.text;
}

// Lines where ICU 72 resolves other levels than the test file: a nonspacing mark after a
// bracket pair resolved by rule N0 (with or without joiners between), a bracket stack deeper
// than 63 pairs, and nested embeddings closed inside an isolate.
bool icu_known(const std::string& line) {
    static const char* const kKnown[] = {
        "202E 0061 202A 0062 202C 2066 0063 2069 202A 0064 202C 0065 202C;1",
        "0061 0028 0062 0029 0331;1",
        "0061 0028 0332 0062 0029 0333;1",
        "05D0 0028 05D1 0029 0331;0",
        "05D0 0028 0332 05D1 0029 0333;0",
        "0041 200F 005B 05D0 005D 200D 20D6;0",
        "0041 200F 005B 200D 20D6 05D0 005D 200D 20D6;0",
        "0041 200F 005B 200D 200B 20D6 05D0 005D 200B 200D 20D6;0",
        "0061 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028 0028",
    };
    for (const char* k : kKnown)
        if (line.starts_with(k)) return true;
    return false;
}

// The opportunities ICU's line iterator gives for ASCII text, before layout's own rules.
std::vector<std::size_t> icu_line_breaks(std::string_view text) {
    std::vector<std::size_t> out;
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator* bi = ubrk_open(UBRK_LINE, "", nullptr, 0, &err);
    std::u16string units(text.begin(), text.end());
    ubrk_setText(bi, units.data(), static_cast<int32_t>(units.size()), &err);
    for (int32_t p = ubrk_next(bi); p != UBRK_DONE; p = ubrk_next(bi))
        if (static_cast<std::size_t>(p) < text.size()) out.push_back(static_cast<std::size_t>(p));
    ubrk_close(bi);
    return out;
}

// Text of letters, digits, spaces and infix marks is broken without the iterator: every such
// text of up to five characters, and longer ones, break as the iterator breaks them.
TEST(LineBreakTest, PlainTextBreaksAsTheIteratorDoes) {
    const std::string alphabet = "aZ7 .,:;";
    std::vector<std::string> texts{"Lorem ipsum, dolor: sit; amet.  Section 12 r0c1 3.5 a.b ",
                                   "  two leading spaces and 1,000.50 apples. ", "x"};
    for (std::size_t len = 1; len <= 5; ++len) {
        std::vector<std::size_t> at(len, 0);
        for (;;) {
            std::string t;
            for (std::size_t i : at) t += alphabet[i];
            texts.push_back(t);
            std::size_t k = 0;
            while (k < len && ++at[k] == alphabet.size()) at[k++] = 0;
            if (k == len) break;
        }
    }
    std::size_t wrong = 0;
    for (const std::string& t : texts)
        if (uax14_breaks(t) != icu_line_breaks(t) && ++wrong <= 10) ADD_FAILURE() << "'" << t << "'";
    EXPECT_EQ(wrong, 0u);
}

TEST(BidiCharacterTest, LevelsAndVisualOrderMatchTheUnicodeTestFile) {
    std::ifstream in(kBidiCharacterTest);
    ASSERT_TRUE(in) << "unicode-data is not installed";
    std::string line;
    int cases = 0, level_mismatch = 0, order_mismatch = 0, shortcut = 0, known = 0;
    std::string failures;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        auto f = split(line, ';');
        if (f.size() < 5) continue;
        int dir = std::stoi(f[1]);
        if (dir == 2) continue;  // layout always fixes the paragraph level
        std::string text;
        std::vector<std::size_t> starts;
        bool strong_rtl = false;
        for (const auto& cp : split(f[0], ' ')) {
            if (cp.empty()) continue;
            char32_t c = static_cast<char32_t>(std::stoul(cp, nullptr, 16));
            starts.push_back(text.size());
            base::utf8::append(text, c);
            strong_rtl = strong_rtl || is_strong_rtl(c);
        }
        std::vector<int> want;
        for (const auto& l : split(f[3], ' '))
            if (!l.empty()) want.push_back(l == "x" ? -1 : std::stoi(l));
        ++cases;
        auto levels = bidi_levels(text, dir == 1);
        if (levels.empty()) {
            // A left-to-right paragraph without R or AL characters is shown in logical order.
            EXPECT_TRUE(dir == 0 && !strong_rtl);
            ++shortcut;
        } else {
            for (std::size_t i = 0; i < want.size() && i < starts.size(); ++i)
                if (want[i] >= 0 && levels[starts[i]] != want[i]) {
                    if (icu_known(line)) {
                        ++known;
                    } else if (++level_mismatch <= 20) {
                        failures += line + "\n";
                    }
                    break;
                }
        }
        // Rule L2 over the expected levels gives the expected order.
        std::vector<std::uint8_t> kept;
        std::vector<std::size_t> index;
        for (std::size_t i = 0; i < want.size(); ++i)
            if (want[i] >= 0) {
                kept.push_back(static_cast<std::uint8_t>(want[i]));
                index.push_back(i);
            }
        std::vector<std::size_t> expected_order;
        for (const auto& o : split(f[4], ' '))
            if (!o.empty()) expected_order.push_back(std::stoul(o));
        std::vector<std::size_t> got;
        for (std::size_t k : visual_order(kept)) got.push_back(index[k]);
        if (got != expected_order) ++order_mismatch;
    }
    EXPECT_GT(cases, 50000);
    EXPECT_EQ(level_mismatch, 0) << failures;
    EXPECT_EQ(order_mismatch, 0);
    EXPECT_LE(known, 9);
    RecordProperty("logical_order_shortcuts", shortcut);
}

// Every text of the test file with one of its characters taken out and put back: the levels
// found from those before the edit are those of the whole text.
TEST(BidiCharacterTest, LevelsAfterAnEditEqualThoseOfTheWholeText) {
    std::ifstream in(kBidiCharacterTest);
    ASSERT_TRUE(in) << "unicode-data is not installed";
    std::string line;
    int edits = 0, wrong = 0;
    std::size_t n = 0;
    while (std::getline(in, line) && wrong < 10) {
        if (line.empty() || line[0] == '#') continue;
        auto f = split(line, ';');
        if (f.size() < 5 || f[1] == "2") continue;
        const bool rtl = f[1] == "1";
        std::string text;
        std::vector<std::size_t> starts;
        for (const auto& cp : split(f[0], ' '))
            if (!cp.empty()) {
                starts.push_back(text.size());
                base::utf8::append(text, static_cast<char32_t>(std::stoul(cp, nullptr, 16)));
            }
        if (starts.empty()) continue;
        const std::size_t k = n++ % starts.size();
        const std::size_t s = starts[k], e = k + 1 < starts.size() ? starts[k + 1] : text.size();
        std::string without = text;
        without.erase(s, e - s);
        const auto whole = bidi_levels(text, rtl), whole_without = bidi_levels(without, rtl);
        const std::size_t tail = text.size() - e;
        edits += 2;
        if (bidi_levels_edited(without, whole_without, text, s, tail, rtl) != whole) {
            if (++wrong <= 10) ADD_FAILURE() << "put back character " << k << " of " << line;
        } else if (bidi_levels_edited(text, whole, without, s, tail, rtl) != whole_without) {
            if (++wrong <= 10) ADD_FAILURE() << "took out character " << k << " of " << line;
        }
    }
    EXPECT_GT(edits, 100000);
    EXPECT_EQ(wrong, 0);
}

TEST(BidiLevels, PerByteAndParagraphLevel) {
    EXPECT_TRUE(bidi_levels("abc", false).empty());
    EXPECT_EQ(bidi_levels("abc", true), (std::vector<std::uint8_t>{2, 2, 2}));
    // Hebrew first in a left-to-right paragraph: still paragraph level 0.
    auto l = bidi_levels("\xD7\x90 a", false);
    EXPECT_EQ(l, (std::vector<std::uint8_t>{1, 1, 0, 0}));
}

}  // namespace
}  // namespace quirewell::layout::para
