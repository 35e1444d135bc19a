/*
 * Works out the text a field shows on a given page, and hashes the values such text depends on.
 * `field_text_on` takes the field's name and number format from its instruction, then computes the
 * text from the context or falls back on the stored result. The key functions each reduce one
 * group of inputs to a number, so that a change in them can be noticed without comparing the
 * texts. `note_mark` gives the number text of a note.
 */
#include "layout/fields.hpp"
#include "layout/fields_internal.hpp"

#include "base/ascii.hpp"
#include "base/siphash.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/model/paragraph.hpp"

#include <unicode/uchar.h>

#include <cctype>
#include <optional>
#include <vector>

namespace quirewell::layout {
namespace {

std::vector<std::string_view> words_of(std::string_view s) { return base::white_space_words(s); }

// Whether the character at the start of `s` is a letter or a digit (Unicode alphabetic or numeric).
bool alphanumeric_at(std::string_view s) {
    // Reads a character without a test for emptiness, so callers pass at least one byte.
    const auto d = base::utf8::decode(s, 0);
    const auto c = static_cast<UChar32>(d.cp);
    // Any numeric type counts, so characters such as a superscript two or a fraction are included
    // along with the plain digits.
    return u_isUAlphabetic(c) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

}  // namespace

namespace {

// The bookmark a reference field (PAGEREF, REF, NOTEREF) names: its second word, without quotes
// and without a switch written against it; empty when it names none.
std::string_view bookmark_of(std::string_view instr) {
    auto words = words_of(instr);
    if (words.size() < 2) return {};
    std::string_view mark = words[1];
    // The switch is cut off before the quotes are stripped, otherwise the closing quote would not
    // be last: `"_Toc1"\h` becomes `"_Toc1"` and then `_Toc1`. If the second word is itself a
    // switch, nothing is left and the field names no bookmark.
    mark = mark.substr(0, mark.find('\\'));
    while (!mark.empty() && mark.front() == '"') mark.remove_prefix(1);
    while (!mark.empty() && mark.back() == '"') mark.remove_suffix(1);
    return mark;
}

}  // namespace

// Upper case makes the name comparisons independent of how the instruction is written. Leading
// equals signs are dropped, so `=sum(above)` gives `SUM(ABOVE)`, and a lone `=` gives an empty
// name.
std::string field_name(std::string_view instr) {
    const auto words = words_of(instr);
    if (words.empty()) return {};
    std::string_view w = words.front();
    while (!w.empty() && w.front() == '=') w.remove_prefix(1);
    return base::ascii_upper(w);
}

std::string field_code_text(std::string_view instr) { return "{ " + std::string(base::trim_white_space(instr)) + " }"; }

// The first known format wins, and it must be a word of its own after the switch. In `PAGE \*
// MERGEFORMAT \* roman` the first candidate is unknown, so the search goes on and finds lower-case
// Roman.
std::optional<NumFormat> format_switch(std::string_view instr) {
    auto words = words_of(instr);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] != "\\*") continue;
        std::string_view c = words[i + 1];
        // These are compared with their case, because case chooses the format: `ROMAN` gives
        // upper-case numerals and `roman` lower-case ones.
        static constexpr std::pair<std::string_view, NumFormat::Value> exact[] = {
            {"arabic", NumFormat::decimal},         {"Arabic", NumFormat::decimal},
            {"ROMAN", NumFormat::upperRoman},       {"Roman", NumFormat::upperRoman},
            {"roman", NumFormat::lowerRoman},       {"ALPHABETIC", NumFormat::upperLetter},
            {"Alphabetic", NumFormat::upperLetter}, {"alphabetic", NumFormat::lowerLetter},
            {"ordinal", NumFormat::ordinal},        {"Ordinal", NumFormat::ordinal},
            {"cardtext", NumFormat::cardinalText},  {"CardText", NumFormat::cardinalText},
            {"ordtext", NumFormat::ordinalText},    {"OrdText", NumFormat::ordinalText},
        };
        for (const auto& [w, f] : exact)
            if (c == w) return NumFormat(f);
        std::string lower = base::ascii_lower(c);
        if (lower == "chinesenum1") return NumFormat(NumFormat::chineseCountingThousand);
        if (lower == "chinesenum2") return NumFormat(NumFormat::chineseLegalSimplified);
        if (lower == "chinesenum3") return NumFormat(NumFormat::ideographDigital);
        ++i;  // an unknown candidate is passed over, never read as a switch itself
    }
    return std::nullopt;
}

// The flag is true when the text was worked out from page, counts, bookmarks or styles, and false
// for the stored result and the document properties.
std::pair<std::string, bool> field_text_on(std::string_view instr, std::string_view result, const FieldCtx& ctx,
                                           std::uint32_t page) {
    std::string name = field_name(instr);
    auto f = format_switch(instr);
    NumFormat dec(NumFormat::decimal);
    // Without a format switch the page number takes the context's page format; the section and the
    // counts below use plain decimal.
    if (name == "PAGE") return {f.value_or(ctx.page_format).format(page), true};
    if (name == "SECTION") return {f.value_or(dec).format(ctx.section), true};
    if (name == "NUMPAGES") return {f.value_or(dec).format(ctx.page_count), true};
    if (name == "SECTIONPAGES") return {f.value_or(dec).format(ctx.section_pages), true};
    if (name == "PAGEREF") {
        const std::string_view mark = bookmark_of(instr);
        if (mark.empty()) return {std::string(result), false};
        // A `\p` switch keeps the stored result. The letter must stand alone: `\p` at the end or
        // before a space counts, `\page` does not.
        for (std::size_t at = instr.find('\\'); at != std::string_view::npos; at = instr.find('\\', at + 1)) {
            std::string_view piece = instr.substr(at + 1);
            if (!piece.empty() && (piece[0] == 'p' || piece[0] == 'P') &&
                (piece.size() == 1 || !alphanumeric_at(piece.substr(1))))
                return {std::string(result), false};
        }
        auto it = ctx.bookmarks->find(std::string(mark));
        if (it == ctx.bookmarks->end()) return {std::string(result), false};
        // Without a switch the number takes the format stored with the bookmark, not that of the
        // page the field is on.
        return {f.value_or(it->second.second).format(it->second.first), true};
    }
    if (name == "STYLEREF" && ctx.styleref && ctx.styleref->first)
        return {ctx.styleref->first->eval(instr, ctx.styleref->second), true};
    // The three properties only fill in for an empty result; a stored text is kept.
    if (name == "TITLE" && result.empty()) return {*ctx.title, false};
    if (name == "AUTHOR" && result.empty()) return {*ctx.author, false};
    if (name == "FILENAME" && result.empty()) return {*ctx.file_name, false};
    return {std::string(result), false};
}

// 0 is reserved for a context without style references. Otherwise the texts that the paragraph's
// STYLEREF fields would show are hashed in order.
std::uint64_t FieldCtx::styleref_key(const doc::para::Paragraph& p) const {
    if (!styleref) return 0;
    base::SipHasher13 h;
    for (const auto& o : p.objects) {
        const auto* f = o.as<doc::para::obj::Field>();
        if (!f || field_name(f->instr) != "STYLEREF") continue;
        h.write(styleref->first ? styleref->first->eval(f->instr, styleref->second) : std::string(kNoStyleParagraph));
        // The byte 0xFF never occurs in UTF-8, so it marks where a text ends: "ab", "c" and "a",
        // "bc" get different input.
        const char ff = char(0xFF);
        h.write(std::string_view(&ff, 1));
    }
    std::uint64_t v = h.finish();
    // A hash that happens to be 0 becomes 1, to stay apart from the reserved value.
    return v == 0 ? 1 : v;
}

std::uint64_t FieldCtx::props_key() const {
    base::SipHasher13 h;
    for (const std::string* s : {&*title, &*author, &*file_name}) {
        h.write(*s);
        const char ff = char(0xFF);
        h.write(std::string_view(&ff, 1));
    }
    return h.finish();
}

std::uint64_t marks_key(const BookmarkPages& bookmarks) {
    base::SipHasher13 h;
    auto put = [&](std::uint64_t v, int bytes) {
        unsigned char b[8];
        // Bytes are written lowest first, whatever the machine's own order: 0x0102 in 4 bytes
        // gives 02 01 00 00.
        for (int i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
        h.write(b, std::size_t(bytes));
    };
    put(bookmarks.size(), 8);
    for (const auto& [name, v] : bookmarks) {
        h.write(name);
        put(0xFF, 1);
        put(v.first, 4);
        put(std::uint64_t(v.second.value), 8);
    }
    return h.finish();
}

// A known note uses its own number and format; `fmt` serves only an unknown id, which is shown as
// number 1.
std::string FieldCtx::note_mark(std::uint32_t id, doc::NumFormat fmt) const {
    auto it = notes->find(id);
    if (it == notes->end()) return fmt.format(1);
    return it->second.format.format(it->second.number);
}

}  // namespace quirewell::layout
