/*
 * Text is parsed into a table of packed patterns with their digits and a map of exception words
 * with their break positions, and words are then matched against these. parse() hands each token
 * to one of the two insert methods. Inserting a pattern gives each new letter the next free code,
 * so codes follow the order of the text and hold only within one object. values() computes the gap
 * values of a word and points() picks the odd ones as breaks; neither looks at the exceptions, so
 * a caller has to ask exception() itself.
 */
#include "proof/patterns.hpp"

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"
#include "proof/chars.hpp"
#include "proof/dict.hpp"

namespace quirewell::proof {

namespace {
using PatternKey = unsigned __int128;
}  // namespace

std::optional<std::uint8_t> Patterns::code_of(char32_t c) const {
    if (c < 128) {
        if (ascii_codes[c]) return ascii_codes[c];
        return std::nullopt;
    }
    for (const auto& [ch, code] : other_codes)
        if (ch == c) return code;
    return std::nullopt;
}

// A digit overwrites the value of the gap it stands in, so vals stays one longer than codes. As
// the first pattern, "a1b" gives the codes 2, 3 and the values 0, 1, 0.
void Patterns::insert(std::string_view pattern) {
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> vals(1, 0);
    for (std::size_t i = 0; i < pattern.size();) {
        auto d = base::utf8::decode(pattern, i);
        i += d.len ? d.len : 1;
        if (d.cp >= '0' && d.cp <= '9') {
            vals.back() = static_cast<std::uint8_t>(d.cp - '0');
            continue;
        }
        auto code = code_of(d.cp);
        if (!code) {
            // A code must fit in six bits. A pattern needing a letter beyond code 62 is dropped,
            // but letters it has already added keep their codes.
            if (next_code > 62) return;
            code = next_code++;
            if (d.cp < 128)
                ascii_codes[d.cp] = *code;
            else
                other_codes.emplace_back(d.cp, *code);
        }
        codes.push_back(*code);
        vals.push_back(0);
    }
    const std::size_t n = codes.size();
    // Twenty letters of six bits fill the 120 bits below the length; one more would run into it.
    if (n == 0 || n > 20) return;
    PatternKey key = static_cast<PatternKey>(n) << 120;
    // The first letter goes highest, matching the shifts in values(): codes 2, 3 pack to 2 * 64 +
    // 3 = 131.
    for (std::size_t k = 0; k < n; ++k) key |= static_cast<PatternKey>(codes[k]) << (6 * (n - 1 - k));
    if (n > max_len) max_len = n;
    table.insert_or_assign(key, std::move(vals));
}

void Patterns::insert_exception(std::string_view word) {
    std::string key;
    std::vector<std::size_t> positions;
    std::size_t j = 0;
    for (std::size_t i = 0; i < word.size();) {
        auto d = base::utf8::decode(word, i);
        i += d.len ? d.len : 1;
        if (d.cp == U'-') {
            // "ta-ble" gives the key "table" and position 2; a leading or doubled hyphen adds
            // nothing.
            if (j > 0 && (positions.empty() || positions.back() != j)) positions.push_back(j);
            continue;
        }
        doc::unicode::append_lower(key, d.cp);
        ++j;
    }
    std::erase_if(positions, [&](std::size_t p) { return p >= j; });
    if (j == 0) return;
    // A word without inner hyphens is kept with an empty list, meaning that it has no breaks. A
    // repeated word replaces the earlier entry.
    exceptions[key] = std::move(positions);
}

Patterns Patterns::parse(std::string_view text) {
    Patterns p;
    bool in_exceptions = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = base::trim_white_space(line);
        if (line.empty() || line[0] == '#') continue;
        line = line.substr(0, line.find('%'));
        for (std::string_view tok : base::white_space_words(line)) {
            bool flag;
            std::string_view body = tok;
            if (tok[0] == '\\') {
                const std::size_t brace = tok.find('{');
                std::string_view name = tok.substr(1, brace == std::string_view::npos ? tok.npos : brace - 1);
                body = brace == std::string_view::npos ? std::string_view{} : tok.substr(brace + 1);
                flag = name == "hyphenation";
                // The exception list stays open across lines until a token ends in a closing
                // brace.
                in_exceptions = flag && !(!body.empty() && body.back() == '}');
            } else {
                flag = in_exceptions;
                // The flag is taken first, so that the word carrying the closing brace still
                // counts as an exception.
                if (tok.back() == '}') in_exceptions = false;
            }
            while (!body.empty() && body.back() == '}') body.remove_suffix(1);
            if (body.empty()) continue;
            if (flag || body.find('-') != std::string_view::npos)
                p.insert_exception(body);
            else
                p.insert(body);
        }
        if (nl == text.size()) break;
    }
    return p;
}

std::optional<std::vector<std::uint8_t>> Patterns::values(std::u32string_view word) const {
    const std::size_t n = word.size();
    std::vector<std::uint8_t> codes;
    codes.reserve(n + 2);
    // Code 1 at both ends lets patterns with a full stop match only at the word's edges.
    codes.push_back(1);
    for (char32_t c : word) {
        auto code = code_of(c);
        if (!code) return std::nullopt;
        codes.push_back(*code);
    }
    codes.push_back(1);
    std::vector<std::uint8_t> slots(n + 3, 0);
    if (max_len > 0 && !table.empty()) {
        const std::size_t longest = std::min<std::size_t>(max_len, 20);
        for (std::size_t i = 0; i < n + 2; ++i) {
            PatternKey letters = 0;
            for (std::size_t len = 1; len <= longest && i + len <= n + 2; ++len) {
                letters = (letters << 6) | codes[i + len - 1];
                const PatternKey key = (static_cast<PatternKey>(len) << 120) | letters;
                const auto found = table.find(key);
                if (found == table.end()) continue;
                const std::vector<std::uint8_t>& v = found->second;
                // Overlapping patterns compete for a gap and the highest value wins, whatever the
                // order of matching.
                for (std::size_t j = 0; j <= len; ++j)
                    if (v[j] > slots[i + j]) slots[i + j] = v[j];
            }
        }
    }
    // The slots outside the two edge marks are cut off, leaving index k for the gap after k
    // characters.
    return std::vector<std::uint8_t>(slots.begin() + 1, slots.begin() + static_cast<std::ptrdiff_t>(n) + 2);
}

std::vector<std::size_t> Patterns::points(const std::vector<std::uint8_t>& values, std::size_t n) {
    std::vector<std::size_t> out;
    for (std::size_t p = 1; p < n && p < values.size(); ++p)
        if (values[p] % 2 == 1) out.push_back(p);
    return out;
}

const std::vector<std::size_t>* Patterns::exception(std::string_view word) const {
    auto it = exceptions.find(std::string(word));
    return it == exceptions.end() ? nullptr : &it->second;
}

const Patterns& Patterns::it() {
    static const Patterns p = parse(data::patterns_it());
    return p;
}
const Patterns& Patterns::pl() {
    static const Patterns p = parse(data::patterns_pl());
    return p;
}
const Patterns& Patterns::pt() {
    static const Patterns p = parse(data::patterns_pt());
    return p;
}
const Patterns& Patterns::en_us() {
    static const Patterns p = parse(data::patterns_en_us());
    return p;
}

}  // namespace quirewell::proof
