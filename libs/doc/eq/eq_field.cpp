/*
 * Reads and writes the EQ field's overstrike instructions and recognises those that put a text
 * inside an enclosing shape. parse_overstrike checks the head of the instruction, splits the
 * bracketed list at its outer separators and turns the raw arguments into display texts with
 * arg_text. Enclosure::parse builds on that result: it needs exactly two arguments, one of them a
 * shape symbol, and takes the style from what follows the list. Enclosure::zuva_instr goes the
 * other way and escapes the same five characters that arg_text unescapes, so an escaped text reads
 * back unchanged. A failed parse is an empty optional.
 */
#include "doc/eq/eq_field.hpp"

#include <algorithm>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"

namespace quirewell::doc::eq {

namespace {

namespace utf8 = base::utf8;

// Skips white space from `i`.
std::size_t skip_ws(std::string_view s, std::size_t i) {
    while (i < s.size()) {
        auto d = utf8::decode(s, i);
        if (!base::is_white_space(d.cp)) break;
        // Steps at least one byte, so a decode that reports length zero cannot stall the loop.
        i += std::max<std::size_t>(1, d.len);
    }
    return i;
}

// Both ends of a range count as inside. U+4E00 falls in 0x4E00 to 0x9FFF and is wide; the digit 1
// lies below the first range and is not.
bool is_wide(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
        {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD}};
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

}  // namespace

std::optional<EncloseShape> enclose_shape_from_symbol(std::string_view text) {
    std::string_view t = base::trim_white_space(text);
    if (t.empty()) return std::nullopt;
    auto d = utf8::decode(t, 0);
    // The first character must span the whole trimmed text. "○" is three bytes and decodes with
    // length 3, while "○1" has four bytes and is refused.
    if (d.len != t.size()) return std::nullopt;
    switch (d.cp) {
    case 0x25CB:
    case 0x25E6:
    case 0x25EF:
    case 0x2B58:
    case 0x3007:
        return EncloseShape::circle;
    case 0x25A1:
    case 0x25A2:
    case 0x25FB:
    case 0x25FD:
    case 0x2B1C:
        return EncloseShape::square;
    case 0x22BF:
    case 0x25B3:
    case 0x25B5:
        return EncloseShape::triangle;
    case 0x22C4:
    case 0x25C7:
    case 0x25CA:
    case 0x2B26:
        return EncloseShape::diamond;
    default:
        return std::nullopt;
    }
}

std::optional<EncloseShape> enclose_shape_parse(std::string_view name) {
    std::string_view t = base::trim_white_space(name);
    if (base::ascii_iequal(t, "circle")) return EncloseShape::circle;
    if (base::ascii_iequal(t, "square")) return EncloseShape::square;
    if (base::ascii_iequal(t, "triangle")) return EncloseShape::triangle;
    if (base::ascii_iequal(t, "diamond")) return EncloseShape::diamond;
    return std::nullopt;
}

std::optional<EncloseStyle> enclose_style_parse(std::string_view name) {
    std::string_view t = base::trim_white_space(name);
    if (base::ascii_iequal(t, "shrink")) return EncloseStyle::shrink;
    if (base::ascii_iequal(t, "enlarge")) return EncloseStyle::enlarge;
    return std::nullopt;
}

namespace {

// The symbol written for a shape (U+25CB, U+25A1, U+25B3, U+25C7).
std::string_view enclose_symbol(EncloseShape shape) {
    switch (shape) {
    case EncloseShape::circle:
        return "\u25CB";
    case EncloseShape::square:
        return "\u25A1";
    case EncloseShape::triangle:
        return "\u25B3";
    case EncloseShape::diamond:
        return "\u25C7";
    }
    // Reached only when shape holds a value outside the four enumerators.
    return "\u25CB";
}

}  // namespace

std::string arg_text(std::string_view raw) {
    std::string out;
    std::size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        if (c == '(' || c == ')') {
            ++i;
            continue;
        }
        if (c != '\\') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= raw.size()) break;
        char n = raw[i];
        if (n == '(' || n == ')' || n == ',' || n == ';' || n == '\\') {
            out += n;
            ++i;
            continue;
        }
        // A switch: its letters, spaces, then a number.
        while (i < raw.size() && base::is_ascii_letter(raw[i])) ++i;
        while (i < raw.size() && raw[i] == ' ') ++i;
        while (i < raw.size() && ((raw[i] >= '0' && raw[i] <= '9') || raw[i] == '-' || raw[i] == '.')) ++i;
    }
    return out;
}

std::optional<Overstrike> parse_overstrike(std::string_view s) {
    std::size_t i = skip_ws(s, 0);
    std::size_t word = i;
    // The word also ends at a backslash, so "eq\o(A,B)" is read like "eq \o(A,B)".
    while (i < s.size() && s[i] != '\\') {
        auto d = utf8::decode(s, i);
        if (base::is_white_space(d.cp)) break;
        i += std::max<std::size_t>(1, d.len);
    }
    if (!base::ascii_iequal(s.substr(word, i - word), "eq")) return std::nullopt;
    i = skip_ws(s, i);
    if (i + 1 >= s.size() || s[i] != '\\' || base::ascii_lower(s[i + 1]) != 'o') return std::nullopt;
    i += 2;
    Overstrike out;
    for (;;) {
        i = skip_ws(s, i);
        if (i >= s.size()) return std::nullopt;
        if (s[i] == '(') {
            ++i;
            break;
        }
        if (s[i] != '\\' || i + 2 >= s.size()) return std::nullopt;
        std::string_view sw = s.substr(i + 1, 2);
        if (base::ascii_iequal(sw, "al"))
            out.align = OverAlign::left;
        else if (base::ascii_iequal(sw, "ac"))
            out.align = OverAlign::center;
        else if (base::ascii_iequal(sw, "ar"))
            out.align = OverAlign::right;
        else
            return std::nullopt;
        // Passes the backslash and the two letters. Alignment switches may repeat and the last one
        // wins: "\al\ar" leaves right.
        i += 3;
    }
    std::string raw;
    std::size_t depth = 0, count = 0;
    auto push = [&] {
        // Arguments past the sixteenth are counted but not stored, and the scan still goes on to
        // the closing parenthesis.
        if (count++ < 16) out.chars.push_back(arg_text(raw));
        raw.clear();
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == '(') {
            raw += c;
            ++depth;
        } else if (c == ')') {
            // A parenthesis at depth 0 closes the list, and what follows it is not examined here.
            // "()" yields one empty text, not an empty list.
            if (depth == 0) {
                push();
                return out;
            }
            raw += c;
            --depth;
        } else if ((c == ',' || c == ';') && depth == 0) {
            push();
        } else if (c == '\\') {
            raw += c;
            // The escaped character is copied along with its backslash, so "\)" or "\," neither
            // changes the depth nor splits the argument. arg_text removes the backslash later.
            if (i + 1 < s.size()) raw += s[++i];
        } else {
            raw += c;
        }
        ++i;
    }
    return std::nullopt;
}

std::optional<Enclosure> Enclosure::parse(std::string_view instruction) {
    auto over = parse_overstrike(instruction);
    if (!over || over->chars.size() != 2) return std::nullopt;
    Enclosure out;
    // The first argument is tried first: with "○" and "□" the shape is a circle and the text is
    // "□". zuva_instr writes the symbol first, which agrees with this.
    if (auto shape = enclose_shape_from_symbol(over->chars[0])) {
        out.shape = *shape;
        out.text = over->chars[1];
    } else if (auto shape2 = enclose_shape_from_symbol(over->chars[1])) {
        out.shape = *shape2;
        out.text = over->chars[0];
    } else {
        return std::nullopt;
    }
    if (base::trim_white_space(out.text).empty()) return std::nullopt;
    // The style is what stands after the last parenthesis. Only "\* enlarge", in any letter case
    // and with that single space, selects enlarge; other endings give shrink.
    std::size_t close = instruction.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    out.style = base::ascii_iequal(base::trim_white_space(instruction.substr(close + 1)), "\\* enlarge")
                    ? EncloseStyle::enlarge
                    : EncloseStyle::shrink;
    return out;
}

std::string Enclosure::zuva_instr() const {
    std::string out = "eq \\o\\ac(";
    out += enclose_symbol(shape);
    out += ',';
    // Unescaped, a comma in the text would split it into a third argument and parse would refuse
    // the result; "a,b" is written "a\,b".
    for (char c : text) {
        if (c == '(' || c == ')' || c == ',' || c == ';' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

bool fits_enclosure(std::string_view text) {
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < text.size();) {
        auto d = utf8::decode(text, i);
        if (d.cp == 0xFFFC || d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F)) return false;
        chars.push_back(d.cp);
        i += std::max<std::size_t>(1, d.len);
    }
    if (chars.size() == 1) return true;
    // Code points are counted, so "12" fits, "123" does not, and a letter with a combining mark
    // counts as two. Empty text gives false.
    return chars.size() == 2 && !is_wide(chars[0]) && !is_wide(chars[1]);
}

}  // namespace quirewell::doc::eq
