// The HTML tokenizer: text with character references decoded, start tags with attributes,
// end tags; comments, declarations and processing instructions are dropped.
#include <algorithm>

#include "base/ascii.hpp"
#include "formats/html/entities.hpp"
#include "formats/html/reader.hpp"

namespace quirewell::formats::html {
namespace {

// Turns HTML source into tokens, one for each call of next(), with pos as the cursor into src.
// Each call looks at the character under pos, picks text, a dropped construct, an end tag or a
// start tag, and moves pos past what it took. Text runs and attribute values go through unescape,
// which leaves unknown references as written. Input that breaks off inside a construct is consumed
// to its end.
constexpr std::size_t kMaxAttrs = 64;
// Bytes examined after an ampersand. The semicolon counts among them, so a reference name may have
// up to 32 bytes.
constexpr std::size_t kRefWindow = 33;

bool ws(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool name_char(char c) { return base::is_ascii_alnum(c) || c == '-' || c == ':'; }

// The tag name at the start of the text after "<" or "</": its letters, digits, colons and hyphens.
std::string tag_name_prefix(std::string_view rest) {
    std::size_t n = 0;
    while (n < rest.size() && name_char(rest[n])) ++n;
    return std::string(rest.substr(0, n));
}

}  // namespace

std::string unescape(std::string_view text) {
    if (text.find('&') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        // The window ends on a character boundary: when the cut would fall before a UTF-8
        // continuation byte, it moves back.
        std::size_t end = std::min(text.size(), i + 1 + kRefWindow);
        while (end > i + 1 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        const std::string_view w = text.substr(i + 1, end - i - 1);
        const std::size_t semi = w.find(';');
        if (semi != std::string_view::npos)
            if (auto d = decode_entity(w.substr(0, semi))) {
                out += *d;
                // Steps over the ampersand, the name and the semicolon: for "&amp;" semi is 3, so
                // i moves by 5.
                i += semi + 2;
                continue;
            }
        // Only the ampersand is written and the scan resumes right behind it, so a later reference
        // in the same window still decodes: "&x&amp;" gives "&x&".
        out += '&';
        ++i;
    }
    return out;
}

// The first of several attributes of the same name wins. The comparison is exact, so `name` has to
// be lower case to match what next() stores.
std::optional<std::string> attr(const Attrs& attrs, std::string_view name) {
    for (const auto& [n, v] : attrs)
        if (n == name) return v;
    return std::nullopt;
}

void Lexer::skip_past(std::string_view text) {
    if (text.empty()) {
        pos = src.size();
        return;
    }
    const std::string want = base::ascii_lower(text);
    if (std::none_of(want.begin(), want.end(), [](char c) { return base::is_ascii_letter(c); })) {
        const std::size_t at = src.find(want, pos);
        pos = at == std::string_view::npos ? src.size() : at + want.size();
        return;
    }
    // Reached only when the wanted text has letters, which match in either case. pos stays put
    // until a full match is found.
    for (std::size_t i = pos; i + want.size() <= src.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; k < want.size() && match; ++k)
            match = static_cast<char>(std::tolower(static_cast<unsigned char>(src[i + k]))) == want[k];
        if (match) {
            pos = i + want.size();
            return;
        }
    }
    pos = src.size();
}

// Each path moves pos forward by at least one byte, so calling until nothing comes back ends.
std::optional<Tok> Lexer::next() {
    if (pos >= src.size()) return std::nullopt;
    const std::string_view rest = src.substr(pos);
    if (rest.front() != '<') {
        const std::size_t lt = rest.find('<');
        const std::string_view text = rest.substr(0, lt);
        pos += text.size();
        return Tok(Text{unescape(text)});
    }
    const char second = rest.size() > 1 ? rest[1] : '\0';
    if (second == '!' && rest.starts_with("<!--")) {
        const std::size_t close = rest.find("-->", 4);
        pos = close == std::string_view::npos ? src.size() : pos + close + 3;
        // An empty text stands for the dropped comment, because returning nothing would tell the
        // caller that the input has ended.
        return Tok(Text{});
    }
    if (second == '!' || second == '?') {
        const std::size_t gt = rest.find('>', 1);
        pos = gt == std::string_view::npos ? src.size() : pos + gt + 1;
        return Tok(Text{});
    }
    if (second == '/') {
        const std::string prefix = tag_name_prefix(rest.substr(2));
        if (prefix.empty()) {
            pos += 2;
            return Tok(Text{"</"});
        }
        std::string name = base::ascii_lower(prefix);
        skip_past(">");
        return Tok(EndTag{std::move(name)});
    }
    // A "<" that opens no tag is text by itself: "a < b" comes out as "a ", "<" and " b".
    if (rest.size() == 1 || !base::is_ascii_letter(rest[1])) {
        pos += 1;
        return Tok(Text{"<"});
    }
    StartTag tag;
    const std::string prefix = tag_name_prefix(rest.substr(1));
    std::size_t i = 1 + prefix.size();
    tag.name = base::ascii_lower(prefix);
    for (;;) {
        if (i >= rest.size()) {
            pos = src.size();
            return Tok(std::move(tag));
        }
        const char c = rest[i];
        if (ws(c)) {
            ++i;
            continue;
        }
        if (c == '/' && i + 1 < rest.size() && rest[i + 1] == '>') {
            tag.self_closing = true;
            pos += i + 2;
            return Tok(std::move(tag));
        }
        if (c == '/') {
            ++i;
            continue;
        }
        if (c == '>') {
            pos += i + 1;
            return Tok(std::move(tag));
        }
        std::size_t e = i;
        while (e < rest.size() && !ws(rest[e]) && rest[e] != '/' && rest[e] != '=' && rest[e] != '>') ++e;
        if (e == i) {  // an "=" with no name before it
            ++i;
            continue;
        }
        std::string name = base::ascii_lower(rest.substr(i, e - i));
        i = e;
        while (i < rest.size() && ws(rest[i])) ++i;
        std::string value;
        if (i < rest.size() && rest[i] == '=') {
            ++i;
            while (i < rest.size() && ws(rest[i])) ++i;
            if (i < rest.size() && (rest[i] == '"' || rest[i] == '\'')) {
                const char q = rest[i];
                const std::size_t close = rest.find(q, i + 1);
                // Without a closing quote the value takes all remaining input, and the check at
                // the top of the loop then returns the tag.
                const std::size_t stop = close == std::string_view::npos ? rest.size() : close;
                value = unescape(rest.substr(i + 1, stop - i - 1));
                i = close == std::string_view::npos ? rest.size() : close + 1;
            } else {
                // An unquoted value stops only at white space or ">", so in `<a href=x/>` the
                // value is "x/" and the tag is not self-closing.
                const std::size_t start = i;
                while (i < rest.size() && !ws(rest[i]) && rest[i] != '>') ++i;
                value = unescape(rest.substr(start, i - start));
            }
        }
        // Attributes past the limit are still parsed, since only that finds the real end of the
        // tag; they are just not stored.
        if (tag.attrs.size() < kMaxAttrs) tag.attrs.emplace_back(std::move(name), std::move(value));
    }
}

}  // namespace quirewell::formats::html
