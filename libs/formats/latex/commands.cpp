// The LaTeX reader's commands: text symbols, accents, sizes, lengths, colours, sectioning,
// formatting of arguments, declarations, structure, links and the commands read and ignored.
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "formats/latex/reader.hpp"

namespace quirewell::formats::latex {

namespace {

using FmtEdit = std::function<void(model::Fmt&)>;

// Copies the trimmed view into a string of its own, so the result doesn't depend on the buffer `s`
// points into.
std::string trimmed(std::string_view s) { return std::string(base::trim_white_space(s)); }

// Reads a whole string as a number or gives nothing. from_chars must stop exactly at the end, so
// "12pt" and "1,5" are refused, while " +0.5 " gives 0.5. It also accepts "inf" and "nan", which
// is why callers that need a finite number test for one themselves.
std::optional<double> decimal(std::string_view s) {
    s = base::trim_white_space(s);
    // from_chars takes a leading minus but no leading plus, so the plus is removed first.
    if (s.starts_with('+')) s.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc{} || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Scales 0 to 1 onto 0 to 255, rounding to the nearest: 0.5 becomes 127.5 and then 128. The clamp
// doesn't catch a NaN, so callers pass finite values only.
std::uint8_t unit_byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// The numbers of a colour value's comma-separated components, those that do not read left out;
// with `finite_only`, those that are not finite too.
std::vector<double> components(std::string_view written, bool finite_only) {
    std::vector<double> out;
    std::size_t start = 0;
    // The test is `<=` so that the piece after a last comma is visited too. That piece ends at
    // written.size(), which sets start one past the size and ends the loop. An empty string gives
    // one empty piece, which decimal refuses.
    while (start <= written.size()) {
        std::size_t comma = written.find(',', start);
        if (comma == std::string_view::npos) comma = written.size();
        // A piece that doesn't read is skipped, not replaced by zero, so "1,x,0" gives two numbers
        // and parse_color then refuses the colour for not having three.
        if (auto v = decimal(written.substr(start, comma - start)); v && (!finite_only || std::isfinite(*v)))
            out.push_back(*v);
        start = comma + 1;
    }
    return out;
}

// The bytes of an "RGB" colour value: each component held to 0 to 255 and cut to a whole number.
std::vector<std::uint8_t> rgb_components(std::string_view written) {
    std::vector<std::uint8_t> out;
    // The clamp brings infinities to 0 or 255 but lets a NaN through, and converting a NaN to an
    // integer is undefined, so it is made 0 first. Fractions are cut here, not rounded: 127.9
    // gives 127.
    for (double x : components(written, false))
        out.push_back(std::isnan(x) ? std::uint8_t{0} : static_cast<std::uint8_t>(std::clamp(x, 0.0, 255.0)));
    return out;
}

// The bytes of an "rgb" colour value: each component held to 0 to 1 and scaled to a byte.
std::vector<std::uint8_t> rgb_unit_components(std::string_view written) {
    std::vector<std::uint8_t> out;
    // Non-finite numbers are left out before unit_byte sees them, which leaves the list short of
    // three components.
    for (double x : components(written, true)) out.push_back(unit_byte(x));
    return out;
}

// The precomposed form of a base letter and a combining mark, for the pairs the reader composes.
std::optional<std::string> composed(char32_t base, char32_t mark) {
    // Keyed by the combining mark, with the letters it may join as the value. A pair not listed
    // here is refused even where Unicode has a precomposed character for it, and accent then
    // writes the letter and the mark separately.
    static const std::unordered_map<char32_t, std::u32string_view> bases = {
        {0x0301, U"aei\u0131ouycnszAEIOUY"},
        {0x0300, U"aei\u0131ouAEIOU"},
        {0x0302, U"aei\u0131ouAEIOU"},
        {0x0308, U"aei\u0131ouyAEIOU"},
        {0x0303, U"anoANO"},
        {0x0327, U"cCsS"},
        {0x030A, U"aAu"},
        {0x030C, U"cdenrstzCDENRSTZ"},
        {0x0306, U"gG"},
        {0x030B, U"ouOU"},
        {0x0328, U"aeAE"},
        {0x0307, U"zZ"},
        {0x0304, U"aeiou"},
    };
    const auto it = bases.find(mark);
    if (it == bases.end() || it->second.find(base) == std::u32string_view::npos) return std::nullopt;
    // The dotless i has no precomposed accented forms, so it is composed as a plain i: U+0131 with
    // U+0301 gives U+00ED, the same as an ordinary i with an acute. This must come after the table
    // lookup, which lists U+0131 in its own right.
    if (base == 0x0131) base = 'i';
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    const UChar32 c = nfc->composePair(static_cast<UChar32>(base), static_cast<UChar32>(mark));
    // composePair returns a negative value when the two don't combine into one character.
    if (c < 0) return std::nullopt;
    return base::utf8::encode(static_cast<char32_t>(c));
}

// Maps the name of an accent command to its combining mark. Names such as "c", "d" and "b" are
// matched whole, so "cite" isn't taken for a cedilla. The marks for "d" (U+0323) and "b" (U+0331)
// have no entry in composed, so those two always come out as letter plus combining mark.
std::optional<char32_t> accent_mark(std::string_view name) {
    static const std::unordered_map<std::string_view, char32_t> marks = {
        {"`", 0x0300}, {"'", 0x0301}, {"^", 0x0302},  {"~", 0x0303}, {"=", 0x0304},
        {"u", 0x0306}, {".", 0x0307}, {"\"", 0x0308}, {"r", 0x030A}, {"H", 0x030B},
        {"v", 0x030C}, {"d", 0x0323}, {"c", 0x0327},  {"k", 0x0328}, {"b", 0x0331},
    };
    const auto it = marks.find(name);
    if (it == marks.end()) return std::nullopt;
    return it->second;
}

// The first character of `s` and the rest.
std::pair<std::string, std::string> first_char(std::string_view s) {
    // decode needs at least one byte to read, so an empty string returns two empty ones, which
    // accent takes as having no base letter.
    if (s.empty()) return {};
    const auto d = base::utf8::decode(s, 0);
    // The split is by the byte length of the decoded character, so a multi-byte letter is never
    // cut in two.
    return {std::string(s.substr(0, d.len)), std::string(s.substr(d.len))};
}

}  // namespace

// Three outcomes matter to command: no value means the name isn't a symbol and the search goes on,
// an empty view means the command is known but writes nothing, and other views are the text to
// write. The views point at string literals, so they stay valid after the call. "item",
// "centering", "raggedleft" and "raggedright" must stay in the table, because command handles them
// only inside its symbol branch.
std::optional<std::string_view> text_symbol(std::string_view name) {
    static const std::unordered_map<std::string_view, std::string_view> symbols = {
        {" ", " "},
        {",", " "},
        {":", " "},
        {";", " "},
        {"enspace", " "},
        {"thinspace", " "},
        {"quad", "\u2003"},
        {"qquad", "\u2003\u2003"},
        {"!", ""},
        {"-", ""},
        {"/", ""},
        {"@", ""},
        {"relax", ""},
        {"fussy", ""},
        {"sloppy", ""},
        {"indent", ""},
        {"noindent", ""},
        {"protect", ""},
        {"nobreak", ""},
        {"selectfont", ""},
        {"normalfont", ""},
        {"item", ""},
        {"centering", ""},
        {"raggedleft", ""},
        {"raggedright", ""},
        {"#", "#"},
        {"$", "$"},
        {"%", "%"},
        {"&", "&"},
        {"_", "_"},
        {"textunderscore", "_"},
        {"{", "{"},
        {"textbraceleft", "{"},
        {"}", "}"},
        {"textbraceright", "}"},
        {"backslash", "\\"},
        {"textbackslash", "\\"},
        {"textless", "<"},
        {"textgreater", ">"},
        {"textbar", "|"},
        {"textasciitilde", "~"},
        {"textasciicircum", "^"},
        {"textasciigrave", "`"},
        {"textquotesingle", "'"},
        {"textquotedbl", "\""},
        {"L", "\u0141"},
        {"l", "\u0142"},
        {"O", "\u00D8"},
        {"o", "\u00F8"},
        {"i", "\u0131"},
        {"j", "\u0237"},
        {"ss", "\u00DF"},
        {"SS", "SS"},
        {"ae", "\u00E6"},
        {"AE", "\u00C6"},
        {"oe", "\u0153"},
        {"OE", "\u0152"},
        {"aa", "\u00E5"},
        {"AA", "\u00C5"},
        {"TeX", "TeX"},
        {"LaTeX", "LaTeX"},
        {"XeTeX", "XeTeX"},
        {"LuaTeX", "LuaTeX"},
        {"BibTeX", "BibTeX"},
        {"LaTeXe", "LaTeX2\u03B5"},
        {"dots", "\u2026"},
        {"ldots", "\u2026"},
        {"textellipsis", "\u2026"},
        {"textendash", "\u2013"},
        {"textemdash", "\u2014"},
        {"textbullet", "\u2022"},
        {"textperiodcentered", "\u00B7"},
        {"dag", "\u2020"},
        {"textdagger", "\u2020"},
        {"ddag", "\u2021"},
        {"textdaggerdbl", "\u2021"},
        {"P", "\u00B6"},
        {"textparagraph", "\u00B6"},
        {"S", "\u00A7"},
        {"textsection", "\u00A7"},
        {"copyright", "\u00A9"},
        {"textcopyright", "\u00A9"},
        {"textregistered", "\u00AE"},
        {"texttrademark", "\u2122"},
        {"textquoteleft", "\u2018"},
        {"textquoteright", "\u2019"},
        {"textquotedblleft", "\u201C"},
        {"textquotedblright", "\u201D"},
        {"guillemotleft", "\u00AB"},
        {"guillemetleft", "\u00AB"},
        {"guillemotright", "\u00BB"},
        {"guillemetright", "\u00BB"},
        {"textexclamdown", "\u00A1"},
        {"textquestiondown", "\u00BF"},
        {"euro", "\u20AC"},
        {"texteuro", "\u20AC"},
        {"pounds", "\u00A3"},
        {"textsterling", "\u00A3"},
        {"textyen", "\u00A5"},
        {"textcent", "\u00A2"},
        {"degree", "\u00B0"},
        {"textdegree", "\u00B0"},
        {"textmu", "\u00B5"},
        {"textpm", "\u00B1"},
        {"texttimes", "\u00D7"},
        {"textdiv", "\u00F7"},
        {"textonequarter", "\u00BC"},
        {"textonehalf", "\u00BD"},
        {"textthreequarters", "\u00BE"},
    };
    const auto it = symbols.find(name);
    if (it == symbols.end()) return std::nullopt;
    return it->second;
}

// Point sizes of the size commands. The 0 for "normalsize" isn't a size: command turns it into no
// size at all, so the text falls back to whatever applies without one.
std::optional<float> size_of(std::string_view name) {
    static const std::unordered_map<std::string_view, float> sizes = {
        {"tiny", 5.0f},   {"scriptsize", 7.0f}, {"footnotesize", 8.0f}, {"small", 9.0f},  {"normalsize", 0.0f},
        {"large", 12.0f}, {"Large", 14.4f},     {"LARGE", 17.28f},      {"huge", 20.74f}, {"Huge", 24.88f},
    };
    const auto it = sizes.find(name);
    if (it == sizes.end()) return std::nullopt;
    return it->second;
}

// Splits a length into a number and a unit and converts it to points: "2cm" is 2 × 28.45 = 56.9,
// and "0.5\textwidth" is 0.5 × 345 = 172.5. The line and column widths count as a fixed 345 pt,
// whatever the page is.
std::optional<float> length_pt(std::string_view text) {
    text = base::trim_white_space(text);
    std::size_t n = 0;
    while (n < text.size() && (text[n] == '-' || text[n] == '.' || (text[n] >= '0' && text[n] <= '9'))) ++n;
    // With no number in front, the unit counts once, so "\linewidth" alone is 345 pt.
    double number = 1;
    if (n > 0) {
        auto v = decimal(text.substr(0, n));
        // The scan above accepts any run of digits, dots and minus signs, so something like
        // "1.2.3" gets this far and is refused here.
        if (!v) return std::nullopt;
        number = *v;
    }
    const std::string_view unit = base::trim_white_space(text.substr(n));
    static const std::unordered_map<std::string_view, double> factors = {
        {"pt", 1},        {"bp", 1.00375},      {"in", 72.27},        {"cm", 28.45},
        {"mm", 2.845},    {"em", 10},           {"ex", 4.3},          {"pc", 12},
        {"\\hsize", 345}, {"\\linewidth", 345}, {"\\textwidth", 345}, {"\\columnwidth", 345},
    };
    const auto it = factors.find(unit);
    // A bare number has an empty unit and is refused as well. The fontsize command relies on this
    // and then tries decimal on the same text.
    if (it == factors.end()) return std::nullopt;
    const double v = number * it->second;
    // Only lengths above 0 and below 10000 pt are given back, so callers never get a zero,
    // negative or endless length.
    if (!std::isfinite(v) || v <= 0 || v >= 10000) return std::nullopt;
    return static_cast<float>(v);
}

// The model decides how `written` is read: "rgb" as fractions, "RGB" as 0 to 255, "HTML" as hex
// digits, "gray" as one fraction. With no model, or one not listed, `written` is looked up as a
// colour name. Model names are case-sensitive, and "rgb" and "RGB" differ only in that.
std::optional<model::Rgb> parse_color(std::optional<std::string_view> model, std::string_view written) {
    written = base::trim_white_space(written);
    const std::string_view m = model ? base::trim_white_space(*model) : std::string_view{};
    if (model && (m == "rgb" || m == "RGB")) {
        const auto v = m == "rgb" ? rgb_unit_components(written) : rgb_components(written);
        // Components that didn't read were dropped earlier, so this refuses both too many numbers
        // and bad ones, and makes the indexing below valid.
        if (v.size() != 3) return std::nullopt;
        return model::Rgb{v[0], v[1], v[2]};
    }
    // The parameter `model` doesn't get in the way of the namespace here, since a name before `::`
    // is looked up among namespaces and types only. The qualified call reaches the one-argument
    // parser, not this function.
    if (model && m == "HTML") return model::parse_color("#" + std::string(written));
    if (model && m == "gray") {
        const auto v = decimal(written);
        // decimal lets "nan" and "inf" through, and unit_byte must not be given a NaN.
        if (!v || !std::isfinite(*v)) return std::nullopt;
        const std::uint8_t g = unit_byte(*v);
        return model::Rgb{g, g, g};
    }
    // A mix such as "red!50" is read as its first colour, here plain red. Without a "!", find
    // returns npos and substr keeps the whole string.
    const std::string_view name = base::trim_white_space(written.substr(0, written.find('!')));
    static const std::unordered_map<std::string_view, model::Rgb> names = {
        {"black", {0, 0, 0}},       {"white", {255, 255, 255}},     {"red", {255, 0, 0}},
        {"green", {0, 255, 0}},     {"blue", {0, 0, 255}},          {"cyan", {0, 255, 255}},
        {"magenta", {255, 0, 255}}, {"yellow", {255, 255, 0}},      {"gray", {128, 128, 128}},
        {"darkgray", {64, 64, 64}}, {"lightgray", {191, 191, 191}}, {"lime", {191, 255, 0}},
        {"pink", {255, 191, 191}},  {"teal", {0, 128, 128}},        {"brown", {191, 128, 64}},
        {"olive", {128, 128, 0}},   {"orange", {255, 128, 0}},      {"purple", {191, 0, 64}},
        {"violet", {128, 0, 128}},
    };
    const auto it = names.find(name);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// Names whose arguments are dropped along with them. command asks this last, after its own
// branches, so adding a name it already handles has no effect. Starred forms are separate names
// and need their own entries.
bool is_ignored_command(std::string_view name) {
    static const std::unordered_set<std::string_view> names = {
        "documentclass",
        "usepackage",
        "RequirePackage",
        "newcommand",
        "renewcommand",
        "providecommand",
        "newcommand*",
        "renewcommand*",
        "providecommand*",
        "newenvironment",
        "renewenvironment",
        "DeclareMathOperator",
        "DeclareMathOperator*",
        "def",
        "let",
        "setlength",
        "addtolength",
        "setcounter",
        "addtocounter",
        "stepcounter",
        "refstepcounter",
        "vspace",
        "vspace*",
        "hspace",
        "hspace*",
        "vskip",
        "hskip",
        "pagestyle",
        "thispagestyle",
        "pagenumbering",
        "bibliographystyle",
        "bibliography",
        "addbibresource",
        "printbibliography",
        "input",
        "include",
        "includeonly",
        "graphicspath",
        "hypersetup",
        "definecolor",
        "geometry",
        "numberwithin",
        "newtheorem",
        "newtheorem*",
        "theoremstyle",
        "phantom",
        "hphantom",
        "vphantom",
        "index",
        "nocite",
        "addcontentsline",
        "markboth",
        "markright",
        "linespread",
        "setstretch",
        "fancyhf",
        "fancyhead",
        "fancyfoot",
        "lstset",
        "captionsetup",
        "setmainfont",
        "setsansfont",
        "setmonofont",
        "newfontfamily",
        "date",
        "thanks",
        "maketitle*",
        "tableofcontents",
        "listoffigures",
        "listoftables",
        "appendix",
        "frontmatter",
        "mainmatter",
        "backmatter",
        "cline",
        "hline",
        "toprule",
        "midrule",
        "bottomrule",
        "cmidrule",
        "addlinespace",
        "endhead",
        "endfirsthead",
        "endfoot",
        "endlastfoot",
        "rowcolor",
        "arraystretch",
        "smallskip",
        "medskip",
        "bigskip",
        "today",
        "and",
    };
    return names.contains(name);
}

// Takes the next argument from the tokens and runs it with `edit` applied. Commands with several
// arguments must read the earlier ones first, since this takes whichever comes next. Callers pass
// nullptr when the content is wanted without a change of format.
void Parser::with_arg(const FmtEdit& edit) { inline_with(arg_tokens(), edit); }

void Parser::inline_with(Toks inner, const FmtEdit& edit) {
    // Arguments can nest inside arguments, so the depth is bounded. From depth 32 on, the tokens
    // are written as raw text: the words are kept, but the commands among them are no longer run.
    if (depth < 32)
        run_nested(inner, edit);
    else
        text(raw_text(inner));
}

// Reads the heading's argument first, then ends the open paragraph, fills a fresh one of kind
// Heading and ends that too, so text after the command starts a new paragraph. The optional short
// title is read and dropped.
void Parser::heading(unsigned level) {
    opt_arg();
    const Toks inner = arg_tokens();
    flush();
    para = model::Para{};
    para.kind = model::ParaKind::Heading;
    // The shift added by command can push a level past the last one: a shift of 2 with
    // "subparagraph" (5) asks for 7 and gets 6.
    para.level = static_cast<std::uint8_t>(std::clamp(level, 1u, 6u));
    inline_with(inner, nullptr);
    flush();
}

// The accented letter comes either from the text token that follows or from an argument. In both
// cases only the first character takes the mark.
void Parser::accent(char32_t mark) {
    skip_blank();
    std::string base, rest;
    if (pos < toks.size() && toks[pos].kind == Tok::Text) {
        // For an accent before "etude" in one token, "e" becomes the base and "tude" goes to
        // `pending`, so the rest of the word isn't lost when the token is consumed here.
        auto [b, r] = first_char(toks[pos++].text);
        base = std::move(b);
        if (!r.empty()) pending = std::move(r);
    } else {
        // In the braced form the characters after the first stay in `rest` and are written
        // straight after the accented letter.
        std::tie(base, rest) = first_char(raw_text(arg_tokens()));
    }
    // With nothing to accent, the combining mark is written alone, and the decode below is never
    // given an empty string.
    if (base.empty()) {
        text(base::utf8::encode(mark));
        return;
    }
    const auto c = composed(base::utf8::decode(base, 0).cp, mark);
    // When no composed form is available, the letter is followed by the combining mark, the order
    // Unicode requires. The local string `base` doesn't hide the namespace before `::`.
    text((c ? *c : base + base::utf8::encode(mark)) + rest);
}

// Tries the groups in a fixed order: symbols, accents, sizes, sectioning, then the named branches,
// then the ignored list. The first match wins and returns. Each branch must read its arguments in
// the order they are written, because reading is what moves the parser past them.
void Parser::command(std::string_view name) {
    if (auto sym = text_symbol(name)) {
        if (name == "item") {
            // Ends the previous item before `para` is replaced; otherwise its text would be lost.
            flush();
            para = model::Para{};
            // List levels count from 0, so an item in the third nested list gets level 2, and
            // depths beyond nine lists stay at level 8. Outside a list the item becomes a plain
            // paragraph.
            if (!list_stack.empty())
                para.list = model::ListMark{list_stack.back() == ListKind::Numbered,
                                            static_cast<std::uint8_t>(std::min<std::size_t>(list_stack.size() - 1, 8))};
            if (auto label = opt_arg()) {
                // The bold is set on a copy, so it covers the label alone and the item's text
                // keeps the current format.
                model::Fmt f = fmt;
                f.bold = true;
                para.push_text(trimmed(*label) + " ", f);
            }
        } else if (name == "centering") {
            // This sets the parser's own alignment, not that of the current paragraph, which is
            // what the caption branch sets.
            para_align = doc::props::Align::center;
        } else if (name == "raggedright") {
            para_align = doc::props::Align::left;
        } else if (name == "raggedleft") {
            para_align = doc::props::Align::right;
        } else {
            text(*sym);
        }
        return;
    }
    if (auto mark = accent_mark(name)) return accent(*mark);
    if (auto size = size_of(name)) {
        // The 0 that stands for "normalsize" clears the size instead of storing it.
        fmt.size = *size > 0 ? std::optional<float>(*size) : std::nullopt;
        return;
    }

    // Sectioning.
    static const std::unordered_map<std::string_view, int> sections = {
        {"part", -1},     {"part*", -1},     {"chapter", 0},      {"chapter*", 0},      {"section", 1},
        {"section*", 1},  {"subsection", 2}, {"subsection*", 2},  {"subsubsection", 3}, {"subsubsection*", 3},
        {"paragraph", 4}, {"paragraph*", 4}, {"subparagraph", 5}, {"subparagraph*", 5},
    };
    if (auto it = sections.find(name); it != sections.end()) {
        const int s = it->second;
        // With a heading_shift of 0, part, chapter and section all come out at level 1. With 1,
        // chapter stays at 1, section becomes 2 and subsubsection 4. The max keeps a chapter from
        // falling to level 0.
        return heading(s < 0 ? 1u : s == 0 ? std::max(heading_shift, 1u) : heading_shift + static_cast<unsigned>(s));
    }

    // Formatting of an argument.
    static const std::unordered_map<std::string_view, FmtEdit> edits = {
        {"textbf", [](model::Fmt& f) { f.bold = true; }},
        {"textit", [](model::Fmt& f) { f.italic = true; }},
        {"textsl", [](model::Fmt& f) { f.italic = true; }},
        {"emph", [](model::Fmt& f) { f.italic = !f.italic; }},
        {"underline", [](model::Fmt& f) { f.underline = true; }},
        {"uline", [](model::Fmt& f) { f.underline = true; }},
        {"uuline", [](model::Fmt& f) { f.underline = true; }},
        {"ul", [](model::Fmt& f) { f.underline = true; }},
        {"sout", [](model::Fmt& f) { f.strike = true; }},
        {"xout", [](model::Fmt& f) { f.strike = true; }},
        {"st", [](model::Fmt& f) { f.strike = true; }},
        {"cancel", [](model::Fmt& f) { f.strike = true; }},
        {"texttt", [](model::Fmt& f) { f.code = true; }},
        {"code", [](model::Fmt& f) { f.code = true; }},
        {"path", [](model::Fmt& f) { f.code = true; }},
        {"textsuperscript", [](model::Fmt& f) { f.superscript = true; }},
        {"textsubscript", [](model::Fmt& f) { f.subscript = true; }},
        {"textmd", [](model::Fmt& f) { f.bold = false; }},
        {"textup", [](model::Fmt& f) { f.italic = false; }},
        {"textnormal",
         [](model::Fmt& f) {
             // Resets all formatting but keeps the link, which must be moved out before the
             // assignment wipes it; otherwise this command inside a link would cut the link short.
             auto link = std::move(f.link);
             f = model::Fmt{};
             f.link = std::move(link);
         }},
    };
    // Most edits set a flag outright, but "emph" flips the italic it finds, so emphasis within
    // italic text comes out upright.
    if (auto it = edits.find(name); it != edits.end()) return with_arg(it->second);
    // These keep their content but add no formatting, so small caps, frames and changes of case
    // leave the text as written.
    for (std::string_view n : {"textrm", "textsf", "textsc", "textls", "text", "mbox", "fbox", "hbox", "MakeUppercase",
                               "MakeLowercase", "uppercase", "lowercase"})
        if (name == n) return with_arg(nullptr);
    if (name == "framebox" || name == "makebox") {
        // Both optional arguments, width and position, are read away so that they don't appear as
        // text in brackets.
        opt_arg();
        opt_arg();
        return with_arg(nullptr);
    }
    if (name == "foreignlanguage") {
        // The first argument is the language name, which must be consumed so that with_arg takes
        // the text itself.
        arg_tokens();
        return with_arg(nullptr);
    }
    if (name == "enquote") {
        text("\u201C");
        with_arg(nullptr);
        return text("\u201D");
    }
    if (name == "footnote" || name == "footnotetext" || name == "marginpar") {
        // Notes are written in place, in parentheses: "word" with a note "x" reads "word (x)". An
        // optional number is dropped.
        opt_arg();
        text(" (");
        with_arg(nullptr);
        return text(")");
    }
    if (name == "multicolumn" || name == "multirow") {
        // One sequence serves both commands: count, an optional argument, then the column format
        // or the width. The last argument is the cell's content.
        arg_tokens();
        opt_arg();
        arg_tokens();
        return with_arg(nullptr);
    }
    if (name == "hypertarget") {
        anchor(arg_raw());
        return with_arg(nullptr);
    }
    if (name == "href" || name == "hyperlink") {
        // The target is the first argument and has to be read before with_arg takes the visible
        // text. A hyperlink names a place in the document, so it gets the "#" that links from
        // "ref" also carry.
        const std::string target = (name == "hyperlink" ? "#" : "") + arg_raw();
        return with_arg([&](model::Fmt& f) { f.link = target; });
    }
    if (name == "textcolor" || name == "colorbox") {
        const auto m = opt_arg();
        const auto c = parse_color(m, arg_raw());
        const bool text_colour = name == "textcolor";
        return with_arg([&](model::Fmt& f) {
            // A colour that can't be read leaves the format unchanged, so the text is still
            // written in the surrounding colour.
            if (c) (text_colour ? f.color : f.background) = c;
        });
    }
    if (name == "highlight" || name == "hl") {
        const auto m = opt_arg();
        const auto c = parse_color(m, "yellow");
        return with_arg([&](model::Fmt& f) {
            if (c) f.background = c;
        });
    }
    if (name == "caption" || name == "caption*") {
        opt_arg();
        const Toks inner = arg_tokens();
        // The text before the caption is flushed first, so that the centring set next falls on the
        // caption's paragraph and not on that text.
        flush();
        para.align = doc::props::Align::center;
        inline_with(inner, [](model::Fmt& f) { f.italic = true; });
        return flush();
    }

    // Declarations.
    if (name == "bf" || name == "bfseries") {
        // Declarations change `fmt` itself and so stay in force after this call, unlike the
        // commands above, whose edit goes with one argument only.
        fmt.bold = true;
        return;
    }
    if (name == "mdseries") {
        fmt.bold = false;
        return;
    }
    if (name == "it" || name == "sl" || name == "em" || name == "itshape" || name == "slshape") {
        fmt.italic = true;
        return;
    }
    if (name == "upshape") {
        fmt.italic = false;
        return;
    }
    if (name == "tt" || name == "ttfamily") {
        fmt.code = true;
        return;
    }
    // Returning here matters although nothing changes: further down, the fallback would read a
    // bracketed text after the command as an optional argument and drop it.
    for (std::string_view n : {"rm", "sf", "sc", "rmfamily", "sffamily", "scshape", "normalfont*"})
        if (name == n) return;
    if (name == "fontsize") {
        const std::string src = arg_source();
        // The second argument, the line spacing, is read so that it doesn't end up in the text.
        arg_tokens();
        std::optional<double> v = length_pt(src);
        // "12pt" is read by length_pt; a bare "12" has no unit, fails there and is read as 12
        // points here.
        if (!v) v = decimal(src);
        // Sizes outside 1 to 1638 pt clear the size instead of being held to the nearest limit.
        fmt.size = v && *v >= 1 && *v <= 1638 ? std::optional<float>(static_cast<float>(*v)) : std::nullopt;
        return;
    }
    if (name == "color") {
        const auto m = opt_arg();
        fmt.color = parse_color(m, arg_raw());
        return;
    }
    if (name == "cellcolor") {
        // The cell colour isn't kept, but its arguments must be consumed or the colour's name
        // would appear in the cell.
        opt_arg();
        arg_tokens();
        return;
    }

    // Structure.
    if (name == "par") return flush();
    if (name == "\\" || name == "newline" || name == "linebreak" || name == "break") {
        // Drops extra spacing such as "[2pt]" after a line break. The break itself is a newline
        // within the paragraph, so no new paragraph starts.
        opt_arg();
        return text("\n");
    }
    if (name == "newpage" || name == "clearpage" || name == "cleardoublepage" || name == "pagebreak" ||
        name == "eject") {
        opt_arg();
        // The flush comes before the flag is set, so the break belongs to what follows and not to
        // the paragraph just ended.
        flush();
        page_break = true;
        return;
    }
    if (name == "rule" || name == "hrule" || name == "hrulefill") {
        opt_arg();
        if (name == "rule") {
            const std::string width = arg_source();
            arg_tokens();
            // Only a rule whose width is given in terms of the line, text or column width becomes
            // a horizontal rule. One such as "2cm" draws nothing and leaves the paragraph open,
            // since the return comes before the flush.
            if (width.find("linewidth") == std::string::npos && width.find("textwidth") == std::string::npos &&
                width.find("columnwidth") == std::string::npos)
                return;
        }
        flush();
        model::Para rule;
        rule.kind = model::ParaKind::Rule;
        // The rule is handed to keep as a paragraph of its own, so `para` isn't used for it.
        keep(std::move(rule));
        return;
    }
    if (name == "bibitem") {
        const auto label = opt_arg();
        const std::string key = arg_raw();
        flush();
        // The entry starts with its label if one is given, otherwise with its key: an entry with
        // key "k1" and no label begins "[k1] ".
        return text("[" + (label ? *label : key) + "] ");
    }
    // Writes the title and author stored so far, so "title" and "author" take effect only if they
    // come before this command. Either one is left out when empty, and both start from a default
    // format, untouched by the current one.
    if (name == "maketitle") {
        flush();
        if (!meta.title.empty()) {
            model::Para t;
            t.kind = model::ParaKind::Title;
            t.push_text(meta.title, model::Fmt{});
            keep(std::move(t));
        }
        if (!meta.author.empty()) {
            model::Para a;
            a.align = doc::props::Align::center;
            a.push_text(meta.author, model::Fmt{});
            keep(std::move(a));
        }
        return;
    }
    if (name == "title") {
        // Only stores the text; it reaches the page when "maketitle" runs.
        meta.title = arg_text();
        return;
    }
    if (name == "author") {
        meta.author = arg_text();
        return;
    }
    // These have no effect here, and returning keeps the fallback at the end from taking a bracket
    // that follows.
    if (name == "begin" || name == "end") return;

    // Links, references and citations.
    if (name == "url" || name == "nolinkurl") {
        const std::string s = arg_raw();
        model::Fmt f = fmt;
        // The address is both the shown text and the link; "nolinkurl" shows the same text without
        // linking it.
        if (name == "url") f.link = s;
        return para.push_text(s, f);
    }
    if (name == "label") return anchor(arg_raw());
    for (std::string_view n : {"ref", "eqref", "cref", "Cref", "pageref", "autoref", "nameref"})
        if (name == n) {
            const std::string l = arg_raw();
            model::Fmt f = fmt;
            // The link is "#" plus the same string that "label" passes to anchor. The label's name
            // is shown as the text, since no numbers are worked out here.
            f.link = "#" + l;
            return para.push_text(l, f);
        }
    for (std::string_view n : {"cite", "citep", "citet", "textcite", "autocite", "parencite"})
        if (name == n) {
            // Up to two optional notes can come before the keys; both are dropped.
            opt_arg();
            opt_arg();
            const std::string keys = arg_raw();
            std::string joined;
            std::size_t start = 0;
            // Splits the keys at commas, trims them and skips empty ones, so "a,b,,c" is written
            // "[a, b, c]". As in components, `<=` lets the piece after the last comma be read.
            while (start <= keys.size()) {
                std::size_t comma = keys.find(',', start);
                if (comma == std::string::npos) comma = keys.size();
                const std::string k = trimmed(std::string_view(keys).substr(start, comma - start));
                if (!k.empty()) joined += (joined.empty() ? "" : ", ") + k;
                start = comma + 1;
            }
            return text("[" + joined + "]");
        }
    if (name == "includegraphics") {
        opt_arg();
        const std::string path = trimmed(arg_raw());
        model::Fmt f = fmt;
        f.italic = true;
        // The picture itself isn't loaded here; an italic note with its path, such as "[Picture:
        // fig.png]", takes its place.
        return para.push_text("[Picture: " + path + "]", f);
    }

    if (is_ignored_command(name)) return drop_args(name);
    // An unknown command loses its name and one optional argument, while its braced arguments are
    // left unread, so their content can still come through as ordinary text.
    opt_arg();
}

}  // namespace quirewell::formats::latex
