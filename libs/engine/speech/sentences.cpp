// The sentences read aloud: each paragraph's spoken text with a map back to its bytes, cut at
// sentence ends (abbreviations, closing marks and a length bound aside) and cleaned.
#include <algorithm>
#include <array>
#include <string>

#include <unicode/uchar.h>

#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/document.hpp"
#include "doc/model/fields.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/text/unicode.hpp"
#include "engine/cmd/position_json.hpp"
#include "engine/speech/read_aloud.hpp"
#include "engine/speech/read_aloud_internal.hpp"

namespace quirewell::engine::speech {

namespace {

// Counted in code points from the sentence's start, not in bytes. The cut waits for the next white
// space at or past this length, so an unbroken run may grow longer: with spaces at 599 and 605,
// the piece ends at 605.
constexpr std::size_t kCutLength = 600;
// Bounds one call over all its paragraphs; the list simply ends there, with no sign to the caller
// that text remains.
constexpr std::size_t kMaxUtterances = 20000;

// Entries are lower case, keep inner stops and omit the last one, because `is_abbreviation` looks
// up the lower-cased word in front of the stop.
constexpr std::array<std::string_view, 47> kAbbreviations = {
    "al", "e.g", "i.e", "eg",  "ie",   "cf",   "vs",     "etc",  "fig",  "figs", "eq",  "eqs",
    "no", "nos", "p",   "pp",  "vol",  "vols", "ch",     "chap", "sec",  "tab",  "ref", "refs",
    "dr", "mr",  "mrs", "ms",  "prof", "st",   "approx", "ca",   "resp", "ed",   "eds", "suppl",
    "jr", "sr",  "inc", "ltd", "co",   "dept", "est",    "min",  "max",  "viz",  "ibid"};

// Such a mark only proposes an end: `cut` also wants white space or the end of the text after it
// and its closing marks.
bool terminal(char32_t c) {
    return c == '.' || c == '!' || c == '?' || c == 0x2026 || c == 0x3002 || c == 0xFF01 || c == 0xFF1F;
}

// Marks that stay with the sentence they follow. Having '.', '!' and '?' here too lets `cut` take
// "?!" or "..." as one ending.
bool closing(char32_t c) {
    return c == '!' || c == '"' || c == '\'' || c == ')' || c == '.' || c == '?' || c == ']' || c == 0xBB ||
           c == 0x2019 || c == 0x201D;
}

bool space(char32_t c) { return base::is_white_space(c); }

// ASCII is answered without asking ICU. Beyond it, anything with a numeric type counts as well, so
// ½ is readable text.
bool letter_or_digit(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
           u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Advancing by at least one byte keeps the loop moving even if a decode reports length 0.
std::u32string decode_all(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto d = base::utf8::decode(s, i);
        out.push_back(d.cp);
        i += std::max<std::size_t>(d.len, 1);
    }
    return out;
}

std::string encode_all(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) base::utf8::append(out, c);
    return out;
}

// The full stop at `i` ends an abbreviation: the word before it (letters, digits and stops,
// not before `start`), in full lower case, is a single letter (an initial, or a letter-number
// such as Ⅻ) or one of the list.
bool is_abbreviation(const std::u32string& chars, std::size_t start, std::size_t i) {
    // In "(e.g." the walk back from the last stop halts at the bracket and yields "e.g". A stop
    // straight after a space yields an empty word, which is no abbreviation.
    std::size_t b = i;
    while (b > start && (letter_or_digit(chars[b - 1]) || chars[b - 1] == '.')) --b;
    const std::string lower = doc::unicode::to_lower(encode_all(chars.substr(b, i - b)));
    // Counted in code points because a single letter such as É takes several bytes. A lone digit
    // returns false, so "in 5." can end a sentence.
    if (const std::u32string word = decode_all(lower); word.size() == 1)
        return u_hasBinaryProperty(static_cast<UChar32>(word[0]), UCHAR_ALPHABETIC);
    return std::find(kAbbreviations.begin(), kAbbreviations.end(), lower) != kAbbreviations.end();
}

// Ranges are half-open. One holding only white space is dropped, so every range that `cut` returns
// has at least one character.
void push_trimmed(const std::u32string& chars, std::size_t s, std::size_t e,
                  std::vector<std::pair<std::size_t, std::size_t>>& out) {
    e = std::min(e, chars.size());
    while (s < e && space(chars[s])) ++s;
    while (e > s && space(chars[e - 1])) --e;
    if (s < e) out.emplace_back(s, e);
}

// `s` is the start of the open sentence and `i` the scan position. "Hi. See Fig. 2." gives [0, 3)
// and [4, 15): the stop at 11 follows "fig" and leaves the sentence open, while the one at 14 ends
// it.
std::vector<std::pair<std::size_t, std::size_t>> cut(const std::u32string& chars) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    std::size_t s = 0, i = 0;
    const std::size_t n = chars.size();
    while (i < n) {
        if (i - s >= kCutLength && space(chars[i])) {
            push_trimmed(chars, s, i, out);
            s = i;
        }
        if (!terminal(chars[i])) {
            ++i;
            continue;
        }
        std::size_t t = i + 1;
        while (t < n && closing(chars[t])) ++t;
        // The stop in "3.14" is followed by a digit, so it is no boundary and the sentence runs
        // on.
        const bool boundary = t >= n || space(chars[t]);
        if (boundary && !(chars[i] == '.' && is_abbreviation(chars, s, i))) {
            push_trimmed(chars, s, t, out);
            s = t;
        }
        // Resumes after the whole run of closing marks, cut or not, so the later marks of "?!" are
        // not tried as endings of their own.
        i = t;
    }
    // Text without a final mark, such as a heading, is still spoken.
    push_trimmed(chars, s, n, out);
    return out;
}

// Only the spoken text is changed here; positions are taken from the range before cleaning.
std::u32string clean(std::u32string_view raw) {
    // Split at white space and join with single spaces.
    std::u32string text;
    bool gap = false;
    for (char32_t c : raw) {
        if (space(c)) {
            // A gap is written only once another character follows, so leading and trailing white
            // space never reaches `text`.
            gap = !text.empty();
            continue;
        }
        if (gap) text.push_back(' ');
        gap = false;
        text.push_back(c);
    }
    // Tidies what skipped citations leave behind: "shown ." becomes "shown.".
    static const std::pair<std::u32string_view, std::u32string_view> kPairs[] = {
        {U"()", U""},  {U"[]", U""},  {U"( )", U""}, {U"[ ]", U""}, {U" .", U"."},
        {U" ,", U","}, {U" ;", U";"}, {U" :", U":"}, {U"  ", U" "}};
    // One replacement can form a pattern that an earlier pair has already searched for, so passes
    // repeat until one leaves the length unchanged. The starting value only forces the first pass.
    for (std::size_t before = text.size() + 1; before != text.size();) {
        before = text.size();
        for (const auto& [from, to] : kPairs)
            for (std::size_t at = text.find(from); at != std::u32string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
    }
    std::size_t a = 0, b = text.size();
    while (a < b && space(text[a])) ++a;
    while (b > a && space(text[b - 1])) --b;
    return text.substr(a, b - a);
}

}  // namespace

bool is_citation_code(std::string_view instr) {
    const std::string_view rest = base::trim_white_space_start(instr);
    std::size_t end = 0;
    while (end < rest.size() && !space(base::utf8::decode(rest, end).cp)) end += base::utf8::decode(rest, end).len;
    if (end == 0) return false;
    const std::string word = upper_ascii(rest.substr(0, end));
    if (word == "CITATION" || word == "BIBLIOGRAPHY") return true;
    if (word != "ADDIN") return false;
    // 5 is the length of "ADDIN", which the test above has just matched. Only the beginning of the
    // remainder is compared, so any data after the identifier doesn't matter.
    const std::string after = upper_ascii(base::trim_white_space_start(rest.substr(5)));
    for (std::string_view p :
         {"ZOTERO_ITEM", "ZOTERO_BIBL", "CSL_CITATION", "CSL_BIBLIOGRAPHY", "MENDELEY", "EN.CITE", "EN.REFLIST"})
        if (after.starts_with(p)) return true;
    return false;
}

namespace detail {

// The citation fields among the field ranges, as (start mark, end mark): the stretches reading
// aloud skips.
std::vector<std::pair<doc::Pos, doc::Pos>> citation_ranges(std::vector<doc::fields::FieldRange> fields) {
    // The end stays on the end mark itself because `in_citation` includes both bounds;
    // `past_citations` instead gives the position after the mark.
    std::vector<std::pair<doc::Pos, doc::Pos>> out;
    for (auto& f : fields)
        if (is_citation_code(f.instr)) out.emplace_back(std::move(f.start), std::move(f.end));
    return out;
}

}  // namespace detail

std::vector<std::pair<doc::Pos, doc::Pos>> past_citations(std::vector<doc::fields::FieldRange> fields,
                                                          doc::StoryRef story) {
    std::vector<std::pair<doc::Pos, doc::Pos>> out;
    for (auto& f : fields)
        if (is_citation_code(f.instr))
            out.emplace_back(std::move(f.start), doc::Pos{story, std::move(f.end.path), f.end.off + 3});
    return out;
}

std::vector<Utterance> sentences(const doc::Document& doc, const doc::Pos& from, const std::optional<doc::Pos>& to,
                                 bool skip_citations) {
    std::vector<Utterance> out;
    const std::vector<std::pair<doc::Pos, doc::Pos>> citations =
        skip_citations ? detail::citation_ranges(doc.field_ranges(from.story))
                       : std::vector<std::pair<doc::Pos, doc::Pos>>{};
    const auto in_citation = [&](const doc::Pos& p) {
        return std::any_of(citations.begin(), citations.end(),
                           [&](const auto& r) { return r.first <= p && p <= r.second; });
    };
    for (const doc::Path& path : doc.para_paths(from.story)) {
        // Skipping before `from` and breaking after `to` rely on the paths arriving in ascending
        // order.
        if (path < from.path) continue;
        if (to && to->path < path) break;
        const auto* para = doc.para(from.story, path);
        if (!para) continue;
        std::u32string spoken;
        // Parallel to `spoken`: entry k is the byte range in the paragraph that character k came
        // from. Both must grow together, or the reported positions drift.
        std::vector<std::pair<std::size_t, std::size_t>> source;
        std::size_t object = 0;
        const std::string& text = para->text;
        for (std::size_t i = 0; i < text.size();) {
            const auto d = base::utf8::decode(text, i);
            const std::size_t len = std::max<std::size_t>(d.len, 1), at = i;
            i += len;
            const bool placeholder = d.cp == 0xFFFC;
            const doc::para::InlineObject* obj =
                placeholder && object < para->objects.size() ? &para->objects[object] : nullptr;
            // Counted before any of the skips below, since the nth placeholder belongs to the nth
            // object even when it isn't read.
            if (placeholder) ++object;
            if (path == from.path && at < from.off) continue;
            if (to && path == to->path && at >= to->off) continue;
            if (!citations.empty() && in_citation(doc::Pos{from.story, path, at})) continue;
            if (placeholder) {
                if (!obj) continue;
                const auto* field = obj->as<doc::para::obj::Field>();
                // Covers a citation held as a single inline object, in addition to the ranges
                // tested above.
                if (field && skip_citations && is_citation_code(field->instr)) continue;
                for (char32_t c : decode_all(obj->plain_text())) {
                    spoken.push_back(c);
                    // Every character of an object's text maps to its whole placeholder: "12" from
                    // an object at byte 10 adds (10, 13) twice, so a sentence never starts or ends
                    // inside an object.
                    source.emplace_back(at, at + len);
                }
                continue;
            }
            // Made plain spaces so that words on either side stay apart, whatever `space` says of
            // these control characters.
            const bool blank = d.cp == 0x09 || d.cp == 0x0A || d.cp == 0x0C || d.cp == 0x0E;
            spoken.push_back(blank ? U' ' : d.cp);
            source.emplace_back(at, at + len);
        }
        for (const auto& [a, b] : cut(spoken)) {
            if (out.size() >= kMaxUtterances) return out;
            const std::u32string cleaned = clean(std::u32string_view(spoken).substr(a, b - a));
            // Pieces without a letter or digit, such as "***", would give the speech program
            // nothing to read.
            if (std::none_of(cleaned.begin(), cleaned.end(), letter_or_digit)) continue;
            // `b - 1` is valid because ranges are never empty. For "Été." the range [0, 4) maps to
            // bytes 0 to 6, as each accented letter takes two.
            out.push_back({encode_all(cleaned), doc::Pos{from.story, path, source[a].first},
                           doc::Pos{from.story, path, source[b - 1].second}});
        }
    }
    return out;
}

nlohmann::json Utterance::to_json() const {
    return nlohmann::json{{"text", text}, {"start", cmd::pos_json(start)}, {"end", cmd::pos_json(end)}};
}

}  // namespace quirewell::engine::speech
