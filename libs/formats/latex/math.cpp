// LaTeX math and the linear equation text, converted both ways token by token: fractions,
// scripts, roots, accents, functions and symbols; nesting stops at 32 levels either way.
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "formats/latex/latex.hpp"
#include "formats/latex/reader.hpp"

namespace quirewell::formats::latex {
namespace {

constexpr unsigned kMaxMathDepth = 32;

constexpr std::array<std::string_view, 32> kFunctions = {
    "sin",  "cos",  "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
    "tanh", "coth", "log", "ln",  "lg",  "exp", "lim",    "liminf", "limsup", "min",  "max",
    "sup",  "inf",  "det", "dim", "gcd", "deg", "arg",    "ker",    "Pr",     "hom"};

// Both tables are searched from the top, by name when reading and by character when writing, so
// their order matters. "cdot" stands twice: U+22C5 and U+00B7 are both written as \cdot, but \cdot
// is read as U+22C5, the earlier entry. "circ" works the same way.
struct Symbol {
    std::string_view name;
    char32_t c;
};

// In this order: the first entry of a character names it when writing.
constexpr Symbol kSymbols[] = {{"alpha", 0x3B1},
                               {"beta", 0x3B2},
                               {"gamma", 0x3B3},
                               {"delta", 0x3B4},
                               {"epsilon", 0x3F5},
                               {"varepsilon", 0x3B5},
                               {"zeta", 0x3B6},
                               {"eta", 0x3B7},
                               {"theta", 0x3B8},
                               {"vartheta", 0x3D1},
                               {"iota", 0x3B9},
                               {"kappa", 0x3BA},
                               {"lambda", 0x3BB},
                               {"mu", 0x3BC},
                               {"nu", 0x3BD},
                               {"xi", 0x3BE},
                               {"pi", 0x3C0},
                               {"varpi", 0x3D6},
                               {"rho", 0x3C1},
                               {"varrho", 0x3F1},
                               {"sigma", 0x3C3},
                               {"varsigma", 0x3C2},
                               {"tau", 0x3C4},
                               {"upsilon", 0x3C5},
                               {"phi", 0x3D5},
                               {"varphi", 0x3C6},
                               {"chi", 0x3C7},
                               {"psi", 0x3C8},
                               {"omega", 0x3C9},
                               {"Gamma", 0x393},
                               {"Delta", 0x394},
                               {"Theta", 0x398},
                               {"Lambda", 0x39B},
                               {"Xi", 0x39E},
                               {"Pi", 0x3A0},
                               {"Sigma", 0x3A3},
                               {"Upsilon", 0x3A5},
                               {"Phi", 0x3A6},
                               {"Psi", 0x3A8},
                               {"Omega", 0x3A9},
                               {"pm", 0xB1},
                               {"mp", 0x2213},
                               {"times", 0xD7},
                               {"div", 0xF7},
                               {"cdot", 0x22C5},
                               {"cdot", 0xB7},
                               {"circ", 0x2218},
                               {"ast", 0x2217},
                               {"leq", 0x2264},
                               {"geq", 0x2265},
                               {"neq", 0x2260},
                               {"approx", 0x2248},
                               {"equiv", 0x2261},
                               {"sim", 0x223C},
                               {"simeq", 0x2243},
                               {"cong", 0x2245},
                               {"propto", 0x221D},
                               {"ll", 0x226A},
                               {"gg", 0x226B},
                               {"in", 0x2208},
                               {"notin", 0x2209},
                               {"ni", 0x220B},
                               {"subset", 0x2282},
                               {"supset", 0x2283},
                               {"subseteq", 0x2286},
                               {"supseteq", 0x2287},
                               {"cup", 0x222A},
                               {"cap", 0x2229},
                               {"setminus", 0x2216},
                               {"emptyset", 0x2205},
                               {"forall", 0x2200},
                               {"exists", 0x2203},
                               {"neg", 0xAC},
                               {"wedge", 0x2227},
                               {"vee", 0x2228},
                               {"oplus", 0x2295},
                               {"otimes", 0x2297},
                               {"to", 0x2192},
                               {"leftarrow", 0x2190},
                               {"leftrightarrow", 0x2194},
                               {"Rightarrow", 0x21D2},
                               {"Leftarrow", 0x21D0},
                               {"Leftrightarrow", 0x21D4},
                               {"mapsto", 0x21A6},
                               {"uparrow", 0x2191},
                               {"downarrow", 0x2193},
                               {"sum", 0x2211},
                               {"prod", 0x220F},
                               {"coprod", 0x2210},
                               {"int", 0x222B},
                               {"iint", 0x222C},
                               {"iiint", 0x222D},
                               {"oint", 0x222E},
                               {"bigcup", 0x22C3},
                               {"bigcap", 0x22C2},
                               {"infty", 0x221E},
                               {"partial", 0x2202},
                               {"nabla", 0x2207},
                               {"hbar", 0x210F},
                               {"ell", 0x2113},
                               {"aleph", 0x2135},
                               {"Re", 0x211C},
                               {"Im", 0x2111},
                               {"angle", 0x2220},
                               {"perp", 0x22A5},
                               {"parallel", 0x2225},
                               {"prime", 0x2032},
                               {"ldots", 0x2026},
                               {"cdots", 0x22EF},
                               {"vdots", 0x22EE},
                               {"ddots", 0x22F1},
                               {"langle", 0x27E8},
                               {"rangle", 0x27E9},
                               {"lfloor", 0x230A},
                               {"rfloor", 0x230B},
                               {"lceil", 0x2308},
                               {"rceil", 0x2309},
                               {"circ", 0xB0}};

// Names read but never written for a character.
constexpr Symbol kReadOnly[] = {{"le", 0x2264},      {"ge", 0x2265},    {"ne", 0x2260},    {"rightarrow", 0x2192},
                                {"gets", 0x2190},    {"land", 0x2227},  {"lor", 0x2228},   {"lnot", 0xAC},
                                {"dots", 0x2026},    {"dotsc", 0x2026}, {"dotsb", 0x22EF}, {"varnothing", 0x2205},
                                {"implies", 0x21D2}, {"iff", 0x21D4},   {"degree", 0xB0},  {"lbrace", '{'},
                                {"rbrace", '}'},     {"vert", '|'},     {"mid", '|'},      {"Vert", 0x2016},
                                {"lvert", '|'},      {"rvert", '|'}};

// Case matters here: "Pr" is a function name and "pr" is not.
bool is_function(std::string_view n) {
    for (auto f : kFunctions)
        if (f == n) return true;
    return false;
}

// Braces and square brackets are kinds of their own with empty text. An escaped brace is a Cmd
// whose text is the brace, so it can never open or close a group.
struct MTok {
    enum Kind { Cmd, Open, Close, OptOpen, OptClose, Char } kind = Char;
    std::string text;  // the command's name, or the character
};

// Cuts the source into flat tokens without pairing braces; that is left to math_seq. "\frac{a}2"
// becomes Cmd "frac", Open, Char "a", Close, Char "2".
std::vector<MTok> math_tokens(std::string_view s) {
    std::vector<MTok> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        // At least one byte is taken per turn, so the loop moves on whatever length the decoder
        // reports.
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        const char32_t c = d.cp;
        // A comment runs up to the line break, which stays and is read as a blank. Without a line
        // break the comment ends the input. "\%" does not get here, because the backslash branch
        // takes both characters.
        if (c == '%') {
            const std::size_t nl = s.find('\n', i);
            if (nl == std::string_view::npos) break;
            i = nl;
            continue;
        }
        if (c == '{' || c == '}' || c == '[' || c == ']') {
            out.push_back({c == '{'   ? MTok::Open
                           : c == '}' ? MTok::Close
                           : c == '[' ? MTok::OptOpen
                                      : MTok::OptClose,
                           {}});
            i += 1;
            continue;
        }
        if (c == '\\') {
            std::size_t j = i + 1;
            while (j < s.size() && base::is_ascii_letter(s[j])) ++j;
            // A command is a run of ASCII letters, or else one single character. That character is
            // taken whole even when it has several bytes.
            if (j > i + 1) {
                out.push_back({MTok::Cmd, std::string(s.substr(i + 1, j - i - 1))});
                i = j;
            } else if (i + 1 < s.size()) {
                const auto n = base::utf8::decode(s, i + 1);
                const std::size_t nl = std::max<std::size_t>(n.len, 1);
                out.push_back({MTok::Cmd, std::string(s.substr(i + 1, nl))});
                i += 1 + nl;
            } else {
                // A backslash at the very end names no command and is dropped.
                i += 1;
            }
            continue;
        }
        // Every kind of white space becomes the same " " token, the one that math_arg skips.
        out.push_back({MTok::Char, base::is_white_space(c) ? std::string(" ") : std::string(s.substr(i, len))});
        i += len;
    }
    return out;
}

// Adds the parentheses that mark where a part ends in linear text. A single character or a run of
// digits goes without: "x" and "12" stay as they are, "n+1" becomes "(n+1)", and an empty part
// becomes "()", so its place stays visible. Two characters count as longer even if the second is a
// combining mark.
std::string wrap_part(std::string_view part) {
    const std::string_view t = base::trim_white_space(part);
    const bool one = !t.empty() && base::utf8::decode(t, 0).len == t.size();
    const bool digits = !t.empty() && std::all_of(t.begin(), t.end(), base::is_ascii_digit);
    if (one || digits) return std::string(t);
    return "(" + std::string(t) + ")";
}

using MToks = std::vector<MTok>;

// Tests against `end` and not the size of the list, because math_arg narrows the range to one
// token. With no text given, the kind alone decides.
bool at(const MToks& t, std::size_t end, std::size_t p, MTok::Kind k, std::string_view text = {}) {
    return p < end && t[p].kind == k && (text.empty() || t[p].text == text);
}

// The reader is a mutual recursion: math_seq reads a run of tokens, math_command handles a name in
// it, and math_arg and math_opt call math_seq again for the arguments. They share one position
// `p`, which each moves past what it has used, and each argument or group goes one level deeper.
std::string math_seq(const MToks& t, std::size_t end, std::size_t& p, unsigned depth, bool bracket);
std::string math_command(const MToks& t, std::size_t end, const std::string& n, std::size_t& p, unsigned depth);

// One argument: a group, or any other token alone; nothing at a closing brace or the end.
std::string math_arg(const MToks& t, std::size_t end, std::size_t& p, unsigned depth) {
    while (at(t, end, p, MTok::Char, " ")) ++p;
    // The closing brace is left in place, since it belongs to the group around the command. In
    // "{\frac{a}}" the missing denominator comes back empty and the outer group still ends
    // properly.
    if (p >= end || t[p].kind == MTok::Close) return {};
    if (t[p].kind == MTok::Open) {
        ++p;
        std::string r = math_seq(t, end, p, depth + 1, false);
        if (at(t, end, p, MTok::Close)) ++p;
        return r;
    }
    // The range is cut to one token, so the sequence cannot run on: in "\frac12" the first call
    // reads "1" and the second "2".
    const std::size_t one = p + 1;
    return math_seq(t, one, p, depth + 1, false);
}

// An optional argument in square brackets, when the token at `p` opens one.
std::optional<std::string> math_opt(const MToks& t, std::size_t end, std::size_t& p, unsigned depth) {
    // Blanks are not skipped here: the bracket has to follow directly, otherwise there is no
    // optional argument and nothing is consumed.
    if (!at(t, end, p, MTok::OptOpen)) return std::nullopt;
    ++p;
    std::string r = math_seq(t, end, p, depth + 1, true);
    if (at(t, end, p, MTok::OptClose)) ++p;
    return r;
}

// Joins the linear text of the tokens up to `end` or to a closing brace. With `bracket` set, a "]"
// ends it as well. The closing token is not consumed; the caller that opened the group steps over
// it, and so can cope with one that is absent.
std::string math_seq(const MToks& t, std::size_t end, std::size_t& p, unsigned depth, bool bracket) {
    std::string out;
    while (p < end) {
        const MTok& k = t[p];
        if (k.kind == MTok::Close) break;
        if (k.kind == MTok::OptClose) {
            // Outside an optional argument "]" is plain text, as in the interval "[0,1]".
            if (bracket) break;
            out += "]";
            ++p;
            continue;
        }
        if (k.kind == MTok::OptOpen) {
            out += "[";
            ++p;
            continue;
        }
        if (k.kind == MTok::Open) {
            ++p;
            if (depth < kMaxMathDepth) {
                // The braces themselves leave no trace in the result: "{ab}c" gives "abc".
                out += math_seq(t, end, p, depth + 1, false);
                if (at(t, end, p, MTok::Close)) ++p;
            } else if (at(t, end, p, MTok::Close)) {
                ++p;
            }
            continue;
        }
        if (k.kind == MTok::Char) {
            ++p;
            if (k.text == "^" || k.text == "_") {
                // "x^{n+1}" becomes "x^(n+1)" and "x^2" stays. At the depth limit the argument is
                // not read: an empty script is written, and its tokens follow as part of this
                // sequence.
                const std::string a = depth < kMaxMathDepth ? math_arg(t, end, p, depth) : std::string();
                out += k.text + wrap_part(a);
            } else if (k.text == "&" || k.text == "~") {
                out += ' ';
            } else {
                out += k.text;
            }
            continue;
        }
        // A command.
        ++p;
        // At the limit the name is dropped and its arguments are read as ordinary tokens. `k`
        // still refers to the command's token after `p` has moved on, because the list itself does
        // not change.
        if (depth >= kMaxMathDepth) continue;
        out += math_command(t, end, k.text, p, depth);
    }
    return out;
}

// Turns one command into linear text. `p` already stands after the name, and each call of arg()
// takes the next argument, so the calls must come in source order. The tests run from top to
// bottom: structures first, then spacing, escaped characters, functions, symbols, and last the
// fallback for unknown names.
std::string math_command(const MToks& t, std::size_t end, const std::string& n, std::size_t& p, unsigned depth) {
    const auto arg = [&] { return math_arg(t, end, p, depth); };
    auto is = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), n) != names.end();
    };
    if (is({"frac", "dfrac", "tfrac", "cfrac"})) {
        // Read into named values first, because the operands of a "+" may be evaluated in either
        // order and the two parts could be swapped. "\frac{a+b}{2}" gives "(a+b)/2".
        const std::string a = arg(), b = arg();
        return wrap_part(a) + "/" + wrap_part(b);
    }
    if (is({"binom", "dbinom", "tbinom"})) {
        // The two parts are separated by the broken bar U+00A6 inside one pair of parentheses.
        const std::string a = arg(), b = arg();
        return "(" + a + "\xC2\xA6" + b + ")";
    }
    if (n == "sqrt") {
        // The index is put before the radicand with "&" between them: "\sqrt[3]{x}" gives the root
        // sign U+221A followed by "(3&x)". write() splits at that same sign.
        const std::optional<std::string> index = math_opt(t, end, p, depth);
        const std::string r = arg();
        return index ? "\xE2\x88\x9A(" + *index + "&" + r + ")" : "\xE2\x88\x9A(" + r + ")";
    }
    if (n == "bar" || n == "overline") return wrap_part(arg()) + "\xC2\xAF";
    // This accent and the ones below are combining characters, which come after the character they
    // belong to. The bar above is a spacing character instead, so a longer argument is put in
    // parentheses first.
    if (n == "hat" || n == "widehat") return arg() + "\xCC\x82";
    if (n == "tilde" || n == "widetilde") return arg() + "\xCC\x83";
    if (n == "dot") return arg() + "\xCC\x87";
    if (n == "ddot") return arg() + "\xCC\x88";
    if (n == "vec") return arg() + "\xE2\x83\x97";
    // Only the sizing is dropped; the delimiter is the next token and is read as usual. A "."
    // stands for an invisible delimiter and is consumed, so that "\right." leaves no full stop
    // behind.
    if (is({"left", "right", "middle", "big", "Big", "bigl", "bigr", "Bigl", "Bigr", "bigg", "Bigg"})) {
        if (at(t, end, p, MTok::Char, ".")) ++p;
        return {};
    }
    if (is({"text", "mbox", "hbox", "textrm", "textit", "textbf", "mathrm", "mathit", "mathbf", "mathsf", "mathtt",
            "mathbb", "mathcal", "mathfrak", "boldsymbol", "operatorname", "textstyle", "scriptstyle",
            "displaystyle"})) {
        // With a group the content is kept and the font is lost. Without one, the style switches
        // take nothing, as they apply to what follows, while the others take the next token:
        // "\mathbb R" gives "R".
        if (at(t, end, p, MTok::Open)) return arg();
        if (is({"textstyle", "scriptstyle", "displaystyle"})) return {};
        return arg();
    }
    // The environment's name and options are consumed, and its body is then read as part of the
    // surrounding sequence until the matching "end" is dropped in the same manner.
    if (n == "begin") {
        (void)arg();
        (void)math_opt(t, end, p, depth);
        return {};
    }
    // The argument has to be consumed, or a label's key would appear in the equation.
    if (is({"end", "label", "tag"})) {
        (void)arg();
        return {};
    }
    if (is({"notag", "nonumber", "limits", "nolimits", "!"})) return {};
    // Spacing and line breaks turn into one blank each; runs of them are merged in
    // latex_to_linear.
    if (is({"quad", "qquad", "enspace", "thinspace", "cr", " ", ",", ":", ";", "\\"})) return " ";
    if (is({"#", "$", "%", "&", "_", "{", "}"})) return n;
    // The blank keeps the name apart from its operand: "\sin{x}" gives "sin x" and not "sinx".
    if (is_function(n)) return n + " ";
    if (auto c = math_symbol(n)) return base::utf8::encode(*c);
    // An unknown command stays visible with its backslash. "\not" takes this way, and write() lets
    // it through again.
    return "\\" + n + " ";
}

// Removes the characters that are special to TeX, and control characters, instead of escaping
// them. It serves parts that lie too deep to be converted. A caret right after another one in the
// output is left out, because TeX reads "^^" as a notation of its own.
std::string escape_math_text(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        const std::size_t len = std::max<std::size_t>(d.len, 1);
        const char32_t c = d.cp;
        const bool drop = c == '#' || c == '$' || c == '%' || c == '&' || c == '\\' || c == '{' || c == '}' ||
                          c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c == '^' && !out.empty() && out.back() == '^');
        if (!drop) out.append(s, i, len);
        i += len;
    }
    return out;
}

std::string write_part(std::u32string_view part, unsigned depth);

// Converts linear text to LaTeX in one pass from left to right, with write_part called for what
// stands in parentheses. The pairs are worked out anew for each part, so the indices always belong
// to the slice at hand.
std::string write(std::u32string_view s, unsigned depth) {
    const auto match = closers(s, U'(', U')');
    std::string out;
    bool named = false;  // the last thing written is a command name that a letter would run into
    auto put_name = [&](std::string_view name) {
        out += '\\';
        out += name;
        named = true;
    };
    for (std::size_t i = 0; i < s.size();) {
        const char32_t c = s[i];
        // A letter right after a command name would become part of it: alpha followed by "b" is
        // written "\alpha b", while a digit needs no blank. The range is tested before the cast,
        // since a larger code point cut down to a char could look like a letter.
        if (named && c < 0x80 && base::is_ascii_letter(static_cast<char>(c))) out += ' ';
        named = false;
        if (c == '#' || c == '$' || c == '%' || c == '&' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '~') {
            out += "\\sim ";
            ++i;
            continue;
        }
        // A fraction is recognised only if both sides are in parentheses: "(a)/(b)" becomes
        // "\frac{a}{b}". In that text the first pair closes at 2, the second opens at 4 and closes
        // at 6, and reading goes on at 7. Otherwise the parenthesis is written as a plain
        // character further down, and "a/2" keeps its slash.
        if (c == '(' && match[i]) {
            const std::size_t close = *match[i];
            if (close + 2 < s.size() && s[close + 1] == '/' && s[close + 2] == '(' && match[close + 2]) {
                const std::size_t dclose = *match[close + 2];
                out += "\\frac{" + write_part(s.substr(i + 1, close - i - 1), depth) + "}{" +
                       write_part(s.substr(close + 3, dclose - close - 3), depth) + "}";
                i = dclose + 1;
                continue;
            }
        }
        if (c == '^' || c == '_') {
            // An empty group goes between two carets, so "x^^2" becomes "x^{}^2" and TeX does not
            // meet "^^".
            if (c == '^' && out.ends_with('^')) out += "{}";
            out += static_cast<char>(c);
            // The reverse of wrap_part: the parentheses only marked the extent and turn into
            // braces, so "x^(n+1)" becomes "x^{n+1}".
            if (i + 1 < s.size() && s[i + 1] == '(' && match[i + 1]) {
                const std::size_t close = *match[i + 1];
                out += "{" + write_part(s.substr(i + 2, close - i - 2), depth) + "}";
                i = close + 1;
                continue;
            }
            ++i;
            continue;
        }
        if (c == 0x221A) {
            if (i + 1 < s.size() && s[i + 1] == '(' && match[i + 1]) {
                const std::size_t close = *match[i + 1];
                const std::u32string_view content = s.substr(i + 2, close - i - 2);
                // The first "&" separates index and radicand: "3&x" gives "\sqrt[3]{x}". It is
                // searched for before the parts are converted, as write() would turn it into an
                // escaped "\&".
                const std::size_t amp = content.find(U'&');
                if (amp != std::u32string_view::npos)
                    out += "\\sqrt[" + write_part(content.substr(0, amp), depth) + "]{" +
                           write_part(content.substr(amp + 1), depth) + "}";
                else
                    out += "\\sqrt{" + write_part(content, depth) + "}";
                i = close + 1;
                continue;
            }
            // With no closed parenthesis after it, the extent of the root is unknown, so only the
            // sign is written.
            out += "\\surd ";
            ++i;
            continue;
        }
        if (c == '\\') {
            std::size_t j = i + 1;
            while (j < s.size() && s[j] < 0x80 && base::is_ascii_letter(static_cast<char>(s[j]))) ++j;
            std::string name;
            for (std::size_t k = i + 1; k < j; ++k) name += static_cast<char>(s[k]);
            // The whole name is consumed before it is looked up, so its letters are not written a
            // second time by the loop.
            i = j;
            if (name.empty()) {
                out += "\\backslash ";
                continue;
            }
            // Commands that are in neither symbol table nor the function list but may still pass
            // as commands. Another name is shown literally: "\foo" becomes "\backslash foo", so
            // that the output holds no command that TeX might not know.
            static constexpr std::string_view kKept[] = {
                "not",     "left",     "right",    "quad",      "qquad",      "mathbb",
                "mathbf",  "mathit",   "mathrm",   "mathsf",    "mathtt",     "limits",
                "mathcal", "mathfrak", "nolimits", "textstyle", "boldsymbol", "displaystyle"};
            if (math_symbol(name) || is_function(name) ||
                std::find(std::begin(kKept), std::end(kKept), name) != std::end(kKept))
                put_name(name);
            else
                out += "\\backslash " + name;
            continue;
        }
        const Symbol* sym = nullptr;
        // Stops at the first entry for the character, which settles the name when several entries
        // could fit.
        for (const auto& e : kSymbols)
            if (e.c == c) {
                sym = &e;
                break;
            }
        if (sym) {
            put_name(sym->name);
        } else if (!(c < 0x20 || (c >= 0x7F && c <= 0x9F))) {
            base::utf8::append(out, c);
        }
        ++i;
    }
    return out;
}

// Converts a part one level deeper. At the limit the part becomes flat text, with its parentheses
// left as they are, and the recursion ends. Blanks at the edges are trimmed in both cases, such as
// the one that follows "\sim ".
std::string write_part(std::u32string_view part, unsigned depth) {
    if (depth + 1 >= kMaxMathDepth) {
        std::string text;
        for (char32_t c : part) base::utf8::append(text, c);
        return std::string(base::trim_white_space(escape_math_text(text)));
    }
    return std::string(base::trim_white_space(write(part, depth + 1)));
}

}  // namespace

// The writing table is searched first, then the names that are only read. The result is empty for
// an unknown name, and both directions use that as their test for a known symbol.
std::optional<char32_t> math_symbol(std::string_view name) {
    for (const auto& e : kSymbols)
        if (e.name == name) return e.c;
    for (const auto& e : kReadOnly)
        if (e.name == name) return e.c;
    return std::nullopt;
}

std::string latex_to_linear(std::string_view source) {
    const auto toks = math_tokens(source);
    std::size_t p = 0;
    const std::string out = math_seq(toks, toks.size(), p, 0, false);
    std::string joined;
    // Many commands add a blank of their own, so the words are joined again with single blanks:
    // "\sin x" first gives "sin" with two blanks before "x".
    for (auto w : base::white_space_words(out)) {
        if (!joined.empty()) joined += ' ';
        joined += w;
    }
    return joined;
}

// Decodes to whole characters first, so that the positions from closers() and the slices in
// write() never cut a character in two. `depth` is the nesting the caller has already used; at 32
// or more the text is only stripped of special characters.
std::string linear_to_latex_at(std::string_view linear, unsigned depth) {
    std::u32string chars;
    for (std::size_t i = 0; i < linear.size();) {
        const auto d = base::utf8::decode(linear, i);
        chars.push_back(d.cp);
        i += std::max<std::size_t>(d.len, 1);
    }
    const std::string out = depth >= kMaxMathDepth ? escape_math_text(linear) : write(chars, depth);
    return std::string(base::trim_white_space(out));
}

}  // namespace quirewell::formats::latex
