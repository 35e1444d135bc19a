/*
 * Turns pasted HTML or RTF into either plain text or a whole document, along two separate paths.
 * The functions in `detail` scan the markup themselves in one forward pass and append UTF-8 to a
 * string, the RTF one with a stack of group states. The import functions hand the markup to the
 * format readers and pass any failure through `read_failure`, which rewords size limits for a
 * paste. Nothing is kept between calls. Plain text from HTML cannot fail, while RTF must begin
 * with its signature on both paths.
 */
#include "engine/cmd/edit/markup_text.hpp"

#include "engine/cmd_error_internal.hpp"
#include "formats/html/reader.hpp"
#include "formats/rtf/rtf.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/ascii.hpp"
#include "base/try.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/limits.hpp"

namespace quirewell::engine::cmd::paste {
namespace {

using base::ascii_lower;

// The value of a digit in base 10 or 16, or -1.
// A character reference ("&amp;", "&#233;", "&#xE9;") at the start of `s`: its text and length.
std::optional<std::pair<std::string, std::size_t>> char_ref(std::string_view s) {
    // The caller passes text that starts with `&`. With no semicolon within the next 12 characters
    // there is no reference, and the caller then copies the `&` as it stands.
    const std::size_t semi = s.find(';');
    if (semi == std::string_view::npos || semi > 12) return std::nullopt;
    const std::string_view name = s.substr(1, semi - 1);
    static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
        {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},      {"apos", '\''},
        {"nbsp", 0xA0},    {"ndash", 0x2013}, {"mdash", 0x2014}, {"hellip", 0x2026}, {"copy", 0xA9},
        {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"shy", 0xAD}};
    // Names match by exact case. The length counts the `&` and the semicolon: for `&amp;` `semi`
    // is 4 and 5 characters are consumed.
    for (const auto& [n, cp] : kNamed)
        if (name == n) return std::pair{base::utf8::encode(cp), semi + 1};
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    uint32_t cp = 0;
    for (char c : digits) {
        const int d = hex ? base::hex_digit(c) : base::is_ascii_digit(c) ? c - '0' : -1;
        // Testing `cp` before it grows keeps the next step within 32 bits, since 0x10FFFF * 16 +
        // 15 still fits. `&#xE9;` runs 14, then 14 * 16 + 9 = 233.
        if (d < 0 || cp > 0x10FFFF) return std::nullopt;
        cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
    }
    // Zero, surrogate halves and values past U+10FFFF are no characters that UTF-8 text can carry
    // here, so they become the replacement character.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    return std::pair{base::utf8::encode(cp), semi + 1};
}

}  // namespace

namespace detail {

// The text of HTML without its markup: block ends as line ends, cells separated by tabs,
// character references decoded, style, script and head content left out.
std::string html_plain_text(std::string_view html) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            // A `<` that is never closed ends the text; what follows it is dropped.
            if (close == std::string_view::npos) break;
            const std::string tag = ascii_lower(html.substr(i + 1, close - i - 1));
            static constexpr std::string_view kLineEnds[] = {"/p", "br", "/div", "/li", "/h", "/tr"};
            // Tags match by prefix, so `/h` covers `/h1` to `/h6` and `br` covers `br/`. The
            // `break` keeps it to one line end per tag.
            for (std::string_view end : kLineEnds)
                if (tag.starts_with(end)) {
                    out += '\n';
                    break;
                }
            if (tag.starts_with("/td") || tag.starts_with("/th")) out += '\t';
            i = close + 1;
            if (tag.starts_with("style") || tag.starts_with("script") || tag.starts_with("head")) {
                // Only the tag's name goes into the end tag: `style type="text/css"` looks for
                // `</style>`. Without an end tag the rest of the input is skipped.
                const std::string end = "</" + tag.substr(0, tag.find_first_of(" \t\r\n>/")) + ">";
                const std::size_t e = ascii_lower(html.substr(i)).find(end);
                i = e == std::string::npos ? html.size() : i + e + end.size();
            }
            continue;
        }
        if (html[i] == '&')
            if (auto ref = char_ref(html.substr(i))) {
                out += ref->first;
                i += ref->second;
                continue;
            }
        const char c = html[i++];
        // Line breaks in the source are only white space in HTML; line ends in the result come
        // from tags or character references.
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    // Trailing line ends and spaces are gone, so `<p>a</p>` gives `a`, but a trailing tab from a
    // cell stays.
    return out;
}

// The text of RTF: paragraph and line ends as line ends, tabs, special characters and Unicode
// escapes decoded; font, colour and style tables, pictures, fields' instructions and the other
// skipped destinations left out. Fails when the text is not RTF or nests too deep.
std::expected<std::string, CmdError> rtf_plain_text(std::string_view rtf) {
    const std::string_view body = base::trim_white_space_start(rtf);
    if (!body.starts_with("{\\rtf")) return fail("the text does not begin with `{\\rtf`");
    // Groups whose content is no text of the document.
    static constexpr std::string_view kSkipped[] = {
        "fonttbl",      "colortbl",  "stylesheet", "info",       "pict",      "header",
        "headerl",      "headerr",   "headerf",    "footer",     "footerl",   "footerr",
        "footerf",      "footnote",  "fldinst",    "object",     "listtable", "listoverridetable",
        "revtbl",       "rsidtbl",   "generator",  "xmlnstbl",   "themedata", "colorschememapping",
        "latentstyles", "datastore", "filetbl",    "annotation", "atnid",     "atnauthor",
        "bkmkstart",    "bkmkend",   "shppict",    "nonshppict"};
    // Single-word symbols.
    static constexpr std::pair<std::string_view, char32_t> kSymbols[] = {
        {"par", '\n'},       {"line", '\n'},      {"tab", '\t'},         {"cell", '\t'},
        {"row", '\n'},       {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},
        {"lquote", 0x2018},  {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
        {"emspace", 0x2003}, {"enspace", 0x2002}, {"page", '\n'},        {"sect", '\n'}};
    // State that RTF scopes to a group: a nested group starts with a copy of its parent's, and
    // popping it brings the parent's back.
    struct Group {
        bool skip = false;
        int uc = 1;  // characters that stand in for each \u escape
    };
    constexpr std::size_t kMaxDepth = limits::kRtfGroupDepth;
    std::vector<Group> groups;
    std::string out;
    std::size_t pending_skip = 0;  // fallback characters still to drop after a \u escape
    char32_t high = 0;             // the first half of a surrogate pair, or 0
    bool destination = false;      // a \* was just read: the group is skipped unless known
    // Skipped groups are still scanned in full, with only their output dropped here, because their
    // braces must be counted to find where they end.
    auto emit = [&](char32_t cp) {
        if (!groups.empty() && groups.back().skip) return;
        base::utf8::append(out, cp);
    };
    for (std::size_t i = body.find('{'); i < body.size();) {
        const char c = body[i];
        if (c == '{') {
            if (groups.size() >= kMaxDepth)
                return fail("groups nest deeper than " + std::to_string(kMaxDepth) + " levels");
            groups.push_back(groups.empty() ? Group{} : groups.back());
            ++i;
            continue;
        }
        if (c == '}') {
            if (groups.empty()) break;
            groups.pop_back();
            // The outermost group has closed, so anything after it is ignored. Input that stops
            // before this point yields the text read so far.
            if (groups.empty()) break;
            ++i;
            continue;
        }
        // Raw line breaks only lay out the RTF source; `\par` and `\line` make the real ones.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (pending_skip) {
                --pending_skip;
            } else {
                const auto d = base::utf8::decode(body, i);
                emit(d.cp);
                // Together with the `++i` below this steps over the whole UTF-8 sequence.
                i += d.len - 1;
            }
            ++i;
            continue;
        }
        // A control word or symbol.
        if (i + 1 >= body.size()) break;
        const char n = body[i + 1];
        if (!base::is_ascii_letter(n)) {
            i += 2;
            if (n == '\'') {
                if (i + 2 <= body.size()) {
                    const int hi = base::hex_digit(body[i]), lo = base::hex_digit(body[i + 1]);
                    i += 2;
                    if (pending_skip) {
                        --pending_skip;
                    } else if (hi >= 0 && lo >= 0) {
                        emit(static_cast<char32_t>(hi * 16 + lo));  // read as Latin-1
                    }
                }
            } else if (n == '*') {
                // Applies to the next control word, which marks its group as skipped whether or
                // not it is in `kSkipped`.
                destination = true;
            } else if (n == '~') {
                emit(0xA0);
            } else if (n == '_') {
                emit(0x2011);
            } else if (n == '\\' || n == '{' || n == '}') {
                emit(static_cast<char32_t>(n));
            } else if (n == '\r' || n == '\n') {
                // A backslash before a line break is a paragraph end. With CR LF the LF is then
                // dropped as a raw break, so one line end results.
                emit('\n');
            }
            continue;
        }
        std::size_t j = i + 1;
        while (j < body.size() && base::is_ascii_letter(body[j])) ++j;
        const std::string_view word = body.substr(i + 1, j - i - 1);
        std::optional<long> param;
        {
            std::size_t k = j;
            const bool neg = k < body.size() && body[k] == '-';
            if (neg) ++k;
            long v = 0;
            std::size_t digits = 0;
            while (k < body.size() && base::is_ascii_digit(body[k]) && digits < 10) {
                v = v * 10 + (body[k] - '0');
                ++k;
                ++digits;
            }
            // `j` moves only when digits were found, so in `\tab-x` the minus stays in the text.
            if (digits) {
                param = neg ? -v : v;
                j = k;
            }
        }
        // One space ends a control word and belongs to it; further spaces are text.
        if (j < body.size() && body[j] == ' ') ++j;
        i = j;
        if (groups.empty()) continue;
        Group& g = groups.back();
        bool skipped = destination;
        for (std::string_view s : kSkipped)
            if (word == s) skipped = true;
        destination = false;
        if (skipped) {
            // Holds until the group's closing brace and passes to groups opened inside it.
            g.skip = true;
            continue;
        }
        if (word == "uc") {
            g.uc = param ? static_cast<int>(std::max(0L, std::min(*param, 16L))) : 1;
        } else if (word == "u" && param) {
            // RTF writes the unit as a signed 16-bit number: -3913 + 65536 = 61623, which is
            // U+F0B7.
            const auto unit = static_cast<char16_t>(static_cast<uint16_t>(*param < 0 ? *param + 65536 : *param));
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                high = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                if (high) emit(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                high = 0;
            } else {
                emit(unit);
                high = 0;
            }
            pending_skip = static_cast<std::size_t>(g.uc);
        } else {
            // Whole words are compared, so `\pard` is not taken for `\par`; words not in the table
            // add no text.
            for (const auto& [name, cp] : kSymbols)
                if (word == name) emit(cp);
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace detail

namespace {

constexpr std::string_view kTooLargeToOpen = "too large to open: ", kTooLargeToPaste = "too large to paste: ";

// A reader's failure, a limit of the reading budget worded for a paste.
std::unexpected<CmdError> read_failure(std::string_view error) {
    // Anything before the phrase is dropped and the detail after it is kept. Other errors pass
    // through unchanged.
    if (const std::size_t at = error.find(kTooLargeToOpen); at != std::string_view::npos)
        return fail(std::string(kTooLargeToPaste) + std::string(error.substr(at + kTooLargeToOpen.size())));
    return fail(std::string(error));
}

}  // namespace

std::expected<doc::Document, CmdError> import_html(std::string_view html) {
    auto d = formats::html::read(html);
    if (!d) return read_failure(d.error());
    // The reader's error type differs from CmdError, so the document is moved out of `d` rather
    // than `d` returned itself.
    return std::move(*d);
}

std::expected<doc::Document, CmdError> import_rtf(std::string_view rtf) {
    // Checked before the reader runs, so text that is not RTF gets the same message here as from
    // `rtf_plain_text`.
    if (!base::trim_white_space_start(rtf).starts_with("{\\rtf")) return fail("the text does not begin with `{\\rtf`");
    auto d = formats::rtf::import(rtf);
    if (!d) return read_failure(d.error());
    return std::move(*d);
}

}  // namespace quirewell::engine::cmd::paste
