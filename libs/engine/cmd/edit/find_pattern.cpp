#include "engine/cmd/edit/find_pattern.hpp"

#include <fmt/format.h>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"

namespace quirewell::engine::cmd::find_pattern {
namespace {

// A find text that cannot be searched for: bad parameters, told by `why`.
std::unexpected<CmdError> bad(std::string why) { return std::unexpected(CmdError::bad_params(std::move(why))); }

// The longest find text, in characters.
constexpr std::size_t kMaxFindChars = 1024;

// Any one character but a paragraph mark.
constexpr std::string_view kNotMark = "[^\\r\\x{1D}]";
constexpr std::string_view kSpaces = "[ \\t\\x{A0}]";

std::u32string decode_all(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        out.push_back(d.cp);
        i += d.len ? d.len : 1;
    }
    return out;
}

std::string encode(char32_t c) { return base::utf8::encode(c); }

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

// The characters that "ignorePunct" drops from the find text.
bool dropped_punct(char32_t c) {
    return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E) || (c >= 0x2010 && c <= 0x2027) || c == 0xA1 || c == 0xAB || c == 0xBB || c == 0xBF;
}
bool dropped_space(char32_t c) { return c == 0x20 || c == 0x09 || c == 0xA0; }

// The closing word boundary holds anywhere but at the end of the subject, where the search,
// which sees the text beyond the end of the slice, decides it (`Compiled::word_end`).
constexpr std::string_view kWordEnd = "(?:\\b(?!\\z)|\\z)";

std::string wrap(std::string expr, const Options& o) {
    const bool prefix = o.wholeZuva || o.matchPrefix, suffix = o.wholeZuva || o.matchSuffix;
    if (!prefix && !suffix) return expr;
    return std::string(prefix ? "\\b" : "") + "(?:" + expr + ")" + (suffix ? std::string(kWordEnd) : "");
}

// An unsigned count with an optional "+", below 2^32; none when it is not one.
std::optional<uint64_t> count_part(const std::string& part) {
    std::string_view t = part;
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v >= (uint64_t{1} << 32)) return std::nullopt;
    }
    return v;
}

constexpr uint64_t kMaxCount = 1000;

// The quantifier of a wildcard count between braces.
std::expected<std::string, CmdError> wildcard_count(const std::string& inner) {
    auto not_a_count = [&] { return bad(fmt::format("{{{}}} is not a valid count", inner)); };
    auto too_big = [] { return bad(fmt::format("counts go up to {}", kMaxCount)); };
    const std::size_t sep = inner.find_first_of(",;");
    if (sep == std::string::npos) {
        const std::string t(base::trim_c_space(inner));
        auto n = count_part(t);
        if (!n) return not_a_count();
        if (*n > kMaxCount) return too_big();
        return fmt::format("{{{}}}", *n);
    }
    const std::string a = std::string(base::trim_c_space(inner.substr(0, sep))),
                      b = std::string(base::trim_c_space(inner.substr(sep + 1)));
    uint64_t lo = 0;
    if (!a.empty()) {
        auto n = count_part(a);
        if (!n) return not_a_count();
        if (*n > kMaxCount) return too_big();
        lo = *n;
    }
    if (b.empty()) return fmt::format("{{{},}}", lo);
    auto hi = count_part(b);
    if (!hi) return not_a_count();
    if (*hi > kMaxCount) return too_big();
    if (*hi < lo) return not_a_count();
    return fmt::format("{{{},{}}}", lo, *hi);
}

// A wildcard character set; `i` stands on the "[" and ends after the "]".
std::expected<std::string, CmdError> wildcard_set(const std::u32string& t, std::size_t& i) {
    std::size_t close = t.find(U']', i + 1);
    if (close == std::u32string::npos) return bad("a [ needs a closing ]");
    std::size_t k = i + 1;
    const bool negate = k < close && t[k] == U'!';
    if (negate) ++k;
    if (k == close) return bad("[ ] needs at least one character");
    std::string out = negate ? "[^" : "[";
    while (k < close) {
        char32_t c = t[k];
        if (c == U'\\' && k + 1 < close) {
            c = t[k + 1];
            k += 2;
        } else {
            ++k;
        }
        if (k + 1 < close && t[k] == U'-') {
            const char32_t end = t[k + 1];
            if (end < c) return bad("[" + encode(c) + "-" + encode(end) + "] is not in ascending order");
            out += lit(c) + "-" + lit(end);
            k += 2;
        } else {
            out += lit(c);
        }
    }
    if (negate) out += "\\r\\x{1D}";
    out += "]";
    i = close + 1;
    return out;
}

std::expected<Compiled, CmdError> compile_wildcards(const std::u32string& t) {
    Compiled c;
    std::string& out = c.expr;
    for (std::size_t i = 0; i < t.size();) {
        const char32_t ch = t[i];
        c.word_end = ch == U'>' || (ch == U')' && c.word_end);
        switch (ch) {
        case U'(':
        case U')':
            out += static_cast<char>(ch), ++i;
            continue;
        case U'*':
            out += std::string(kNotMark) + "*?", ++i;
            continue;
        case U'?':
            out += kNotMark, ++i;
            continue;
        case U'<':
            out += "\\b(?=\\w)", ++i;
            continue;
        case U'>':
            out += "\\b(?<=\\w)", ++i;
            continue;
        case U'@':
            out += "+", ++i;
            continue;
        case U'[': {
            auto set = QW_TRY(wildcard_set(t, i));
            out += set;
            continue;
        }
        case U'{': {
            std::size_t close = t.find(U'}', i + 1);
            if (close == std::u32string::npos) return bad("a { needs a closing }");
            std::string inner;
            for (std::size_t k = i + 1; k < close; ++k) inner += encode(t[k]);
            auto q = QW_TRY(wildcard_count(inner));
            out += q;
            i = close + 1;
            continue;
        }
        case U'\\':
            if (i + 1 == t.size()) {
                out += lit(U'\\');
                ++i;
            } else if (is_digit(t[i + 1])) {
                return bad("back-references (\\1) work in Replace with, not in Find what");
            } else {
                out += lit(t[i + 1]);
                i += 2;
            }
            continue;
        case U'^':
            if (i + 1 < t.size()) {
                if (auto code = find_code(t[i + 1])) {
                    if (t[i + 1] == U'p' || t[i + 1] == U'b') c.crosses_marks = true;
                    out += *code;
                    i += 2;
                    continue;
                }
                if (auto num = numeric_code(t, i + 1)) {
                    if (num->first == 0x0D) c.crosses_marks = true;
                    out += lit(num->first);
                    i += 1 + num->second;
                    continue;
                }
            }
            out += lit(ch);
            ++i;
            continue;
        default:
            out += lit(ch), ++i;
        }
    }
    return c;
}

Compiled compile_special(const std::u32string& t, const Options& o) {
    Compiled c;
    std::vector<std::string> pieces;
    for (std::size_t i = 0; i < t.size();) {
        const char32_t ch = t[i];
        if (ch == U'^' && i + 1 < t.size()) {
            if (auto code = find_code(t[i + 1])) {
                if (t[i + 1] == U'p' || t[i + 1] == U'b') c.crosses_marks = true;
                pieces.push_back(*code);
                i += 2;
                continue;
            }
            if (auto num = numeric_code(t, i + 1)) {
                if (num->first == 0x0D) c.crosses_marks = true;
                pieces.push_back(lit(num->first));
                i += 1 + num->second;
                continue;
            }
        }
        ++i;
        if ((o.ignorePunct && dropped_punct(ch)) || (o.ignoreSpace && dropped_space(ch))) continue;
        pieces.push_back(lit(ch));
    }
    std::string sep;
    if (o.ignorePunct && o.ignoreSpace)
        sep = "[\\p{P} \\t\\x{A0}]*";
    else if (o.ignorePunct)
        sep = "\\p{P}*";
    else if (o.ignoreSpace)
        sep = std::string(kSpaces) + "*";
    for (std::size_t k = 0; k < pieces.size(); ++k) c.expr += (k ? sep : "") + pieces[k];
    return c;
}

}  // namespace

std::string lit(char32_t c) {
    if (c == 0x0D) return "\\r";
    if (c < 0x20 || c == 0x7F) return fmt::format("\\x{{{:X}}}", static_cast<uint32_t>(c));
    if (c < 0x80) {
        const char a = static_cast<char>(c);
        if ((a >= '0' && a <= '9') || (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z')) return std::string(1, a);
        return std::string("\\") + a;
    }
    return fmt::format("\\x{{{:X}}}", static_cast<uint32_t>(c));
}

std::optional<std::string> find_code(char32_t c) {
    switch (c) {
    case U'#':
        return "[0-9]";
    case U'$':
        return "\\p{L}";
    case U'%':
        return lit(0xA7);
    case U'+':
        return lit(0x2014);
    case U'-':
        return lit(0xAD);
    case U'=':
        return lit(0x2013);
    case U'?':
        return std::string(kNotMark);
    case U'^':
        return lit(U'^');
    case U'b':
        return lit(0x1D);
    case U'g':
        return lit(0xFFFC);
    case U'l':
        return lit(0x0A);
    case U'm':
        return lit(0x0C);
    case U'n':
        return lit(0x0E);
    case U'p':
        return lit(0x0D);
    case U's':
        return lit(0xA0);
    case U't':
        return lit(0x09);
    case U'v':
        return lit(0xB6);
    case U'w':
        return "(?:" + std::string(kSpaces) + "+)";
    case U'~':
        return lit(0x2011);
    default:
        return std::nullopt;
    }
}

std::optional<std::pair<char32_t, std::size_t>> numeric_code(const std::u32string& chars, std::size_t at) {
    std::size_t i = at;
    const bool u = i < chars.size() && chars[i] == U'u';
    if (u) ++i;
    const std::size_t limit = u ? 5 : 4;
    uint32_t v = 0;
    std::size_t digits = 0;
    while (i < chars.size() && digits < limit && is_digit(chars[i])) {
        v = v * 10 + (chars[i] - U'0');
        ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    char32_t c;
    switch (v) {
    case 9:
        c = 0x09;
        break;
    case 11:
        c = 0x0A;
        break;
    case 12:
        c = 0x0C;
        break;
    case 13:
        c = 0x0D;
        break;
    case 14:
        c = 0x0E;
        break;
    case 30:
        c = 0x2011;
        break;
    case 31:
        c = 0xAD;
        break;
    default:
        if (v < 32 || (v >= 127 && v <= 159) || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
        c = v;
    }
    return std::pair{c, i - at};
}

std::expected<Compiled, CmdError> compile(std::string_view text, const Options& o) {
    const std::u32string t = decode_all(text);
    if (t.size() > kMaxFindChars)
        return bad(fmt::format("the Find what text is longer than {} characters", kMaxFindChars));
    Compiled c;
    if (o.regex) {
        c.expr = std::string(text);
    } else if (!o.special) {
        for (char32_t ch : t) c.expr += lit(ch);
        if (o.wildcards) return c;
    } else if (o.wildcards) {
        return compile_wildcards(t);
    } else {
        c = compile_special(t, o);
    }
    c.expr = wrap(std::move(c.expr), o);
    c.word_end = o.wholeZuva || o.matchSuffix;
    c.caseless = !o.matchCase;
    return c;
}

std::vector<Piece> parse_replace(std::string_view text, const Options& o) {
    if (!o.special || o.regex) {
        std::vector<Piece> whole;
        if (!text.empty()) whole.emplace_back(std::in_place_type<Literal>, std::string(text));
        return whole;
    }
    const std::u32string t = decode_all(text);
    std::vector<Piece> out;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty()) out.emplace_back(std::in_place_type<Literal>, std::move(cur));
        cur.clear();
    };
    for (std::size_t i = 0; i < t.size();) {
        const char32_t ch = t[i];
        if (ch == U'\\' && o.wildcards && i + 1 < t.size()) {
            const char32_t next = t[i + 1];
            if (next >= U'1' && next <= U'9') {
                flush();
                out.emplace_back(std::in_place_type<Group>, static_cast<unsigned>(next - U'0'));
            } else {
                cur += encode(next);
            }
            i += 2;
            continue;
        }
        if (ch == U'^' && i + 1 < t.size()) {
            const char32_t next = t[i + 1];
            if (next == U'&' || next == U'c') {
                flush();
                if (next == U'&')
                    out.emplace_back(std::in_place_type<WholeMatch>);
                else
                    out.emplace_back(std::in_place_type<Clipboard>);
                i += 2;
                continue;
            }
            std::optional<char32_t> put;
            switch (next) {
            case U'%':
                put = 0xA7;
                break;
            case U'+':
                put = 0x2014;
                break;
            case U'-':
                put = 0xAD;
                break;
            case U'=':
                put = 0x2013;
                break;
            case U'^':
                put = U'^';
                break;
            case U'l':
                put = 0x0A;
                break;
            case U'm':
                put = 0x0C;
                break;
            case U'n':
                put = 0x0E;
                break;
            case U'p':
                put = 0x0D;
                break;
            case U's':
                put = 0xA0;
                break;
            case U't':
                put = 0x09;
                break;
            case U'v':
                put = 0xB6;
                break;
            case U'~':
                put = 0x2011;
                break;
            default:
                break;
            }
            if (put) {
                cur += encode(*put);
                i += 2;
                continue;
            }
            if (auto num = numeric_code(t, i + 1)) {
                cur += encode(num->first);
                i += 1 + num->second;
                continue;
            }
        }
        cur += encode(ch);
        ++i;
    }
    flush();
    return out;
}

namespace {

std::string marks_as_paragraphs(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) out += c == '\x1D' ? '\r' : c;
    return out;
}

std::string clipboard_lines(std::string_view clip) {
    std::string out;
    for (std::size_t i = 0; i < clip.size(); ++i) {
        if (clip[i] == '\r' && i + 1 < clip.size() && clip[i + 1] == '\n') {
            out += '\r';
            ++i;
        } else {
            out += clip[i] == '\n' ? '\r' : clip[i];
        }
    }
    return out;
}

}  // namespace

std::string expand(const std::vector<Piece>& pieces, std::string_view match,
                   const std::function<std::optional<std::string>(unsigned)>& group, std::string_view clipboard) {
    std::string out;
    for (const Piece& p : pieces) {
        if (const auto* l = std::get_if<Literal>(&p))
            out += l->text;
        else if (const auto* g = std::get_if<Group>(&p))
            out += marks_as_paragraphs(group(g->n).value_or(""));
        else if (std::holds_alternative<WholeMatch>(p))
            out += marks_as_paragraphs(std::string(match));
        else
            out += clipboard_lines(clipboard);
    }
    return out;
}

}  // namespace quirewell::engine::cmd::find_pattern
