/*
 * Turns a font's own tables into the list of faces it offers, with their family, style, legacy and
 * localised names. enumerate_faces opens the members of a collection and passes them to
 * font_faces, which reads the name records once, picks names from them and emits one entry per
 * distinctly named fvar instance, or a single entry if there is none. The helpers at the top
 * normalise style text, derive weight and slant from it and compare language tags. Tags are
 * lower-cased when read because later checks compare them byte by byte. The only mutable shared
 * state is the mutex-guarded cache of Windows language ids.
 */
#include "fonts/names.hpp"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <hb.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "fonts/name_table.hpp"

namespace quirewell::fonts {

using base::ascii_iequal;
using base::ascii_lower;

namespace {

bool is_norm_char(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    int8_t t = u_charType(c);
    return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

// Lower-cases by ICU's root locale (the empty name), so the result does not depend on the system
// language. If ICU fails, the character is appended unchanged.
void append_lower(std::string& out, UChar32 c) {
    UChar src[2];
    int32_t n = 0;
    U16_APPEND_UNSAFE(src, n, c);
    UChar dst[8];
    UErrorCode err = U_ZERO_ERROR;
    int32_t len = u_strToLower(dst, 8, src, n, "", &err);
    if (U_FAILURE(err)) {
        base::utf8::append(out, char32_t(c));
        return;
    }
    // One character can become several: U+0130 turns into i followed by U+0307, so the whole
    // result is walked and not just its first code point.
    for (int32_t i = 0; i < len;) {
        UChar32 d;
        U16_NEXT(dst, i, len, d);
        base::utf8::append(out, char32_t(d));
    }
}

// Cuts after n characters rather than n bytes, so a multi-byte sequence is not split. The step of
// at least 1 keeps the loop moving whatever length decode reports.
std::string first_chars(std::string_view s, size_t n) {
    size_t off = 0, count = 0;
    while (off < s.size() && count < n) {
        off += std::max<size_t>(1, base::utf8::decode(s, off).len);
        ++count;
    }
    return std::string(s.substr(0, off));
}

}  // namespace

// Keeps letters and numbers and drops spaces, hyphens and other punctuation, so that spellings
// compare equal: "Semi-Bold Italic" and "SemiBold italic" both give "semibolditalic". Characters
// are filtered before they are lower-cased.
std::string norm(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        i += std::max<size_t>(1, d.len);
        if (is_norm_char(UChar32(d.cp))) append_lower(out, UChar32(d.cp));
    }
    return out;
}

float style_weight(std::string_view style) {
    std::string n = norm(style);
    struct Row {
        std::array<std::string_view, 2> words;
        float weight;
    };
    // The order of rows matters because the first word found anywhere in the text wins. "Semi
    // Bold" becomes "semibold" and must meet the 600 row before the plain "bold" row, which would
    // give 700; "extralight" and "light" are in the same position.
    static constexpr Row rows[] = {
        {{"extralight", "ultralight"}, 200},
        {{"semibold", "demibold"}, 600},
        {{"extrabold", "ultrabold"}, 800},
        {{"hairline", "thin"}, 100},
        {{"light", ""}, 300},
        {{"medium", ""}, 500},
        {{"bold", ""}, 700},
        {{"black", ""}, 900},
        {{"heavy", ""}, 900},
    };
    for (const Row& r : rows)
        for (std::string_view w : r.words)
            if (!w.empty() && n.find(w) != std::string::npos) return r.weight;
    return 400;
}

bool style_italic(std::string_view style) {
    std::string n = norm(style);
    // "it" counts only as the whole style, because as a substring it would also match words such
    // as "white".
    return n.find("italic") != std::string::npos || n.find("oblique") != std::string::npos || n == "it";
}

// Builds the family name used where a family holds just regular, bold, italic and bold italic:
// those words leave the style and the rest joins the family. "Example Sans" with "SemiBold Italic"
// gives "Example Sans SemiBold"; with "Bold Italic" it stays "Example Sans".
std::string legacy_family(std::string_view family, std::string_view style) {
    // Style text from the first '{' on is ignored. Without a brace, find returns npos and min
    // picks the full length.
    std::string_view s = style.substr(0, std::min(style.find('{'), style.size()));
    std::string words;
    for (std::string_view w : base::white_space_words(s)) {
        if (ascii_iequal(w, "bold") || ascii_iequal(w, "italic") || ascii_iequal(w, "normal") ||
            ascii_iequal(w, "oblique") || ascii_iequal(w, "regular"))
            continue;
        if (!words.empty()) words += ' ';
        words += w;
    }
    if (words.empty()) return std::string(family);
    return std::string(family) + " " + words;
}

// Compares the primary language only, so "en-GB" accepts "en-us", except for Chinese, where the
// script decides. The test is not symmetric: a plain wanted "zh" means simplified and accepts
// "zh-cn", while a font tag of plain "zh" matches no Chinese request.
bool name_language_matches(std::string_view wanted, std::string_view tag) {
    auto split = [](std::string_view t) {
        std::vector<std::string> parts;
        size_t b = 0;
        // Running i up to and including t.size() flushes the last part. An empty text therefore
        // yields one empty part, which the w[0].empty() test below rejects.
        for (size_t i = 0; i <= t.size(); ++i)
            if (i == t.size() || t[i] == '-' || t[i] == '_') {
                parts.push_back(ascii_lower(t.substr(b, i - b)));
                b = i + 1;
            }
        return parts;
    };
    auto w = split(wanted), g = split(tag);
    if (w.empty() || g.empty() || w[0].empty() || w[0] != g[0]) return false;
    auto has_any = [](const std::vector<std::string>& p, std::initializer_list<std::string_view> set) {
        for (const auto& x : p)
            for (auto y : set)
                if (x == y) return true;
        return false;
    };
    if (w[0] == "zh") {
        if (has_any(w, {"tw", "hk", "mo", "hant"})) return has_any(g, {"tw", "hk", "mo", "hant"});
        return has_any(g, {"cn", "sg", "hans"});
    }
    return true;
}

uint32_t make_tag(std::string_view four) {
    uint32_t t = 0;
    // Short tags are padded with spaces on the right ("cff" gives 0x63666620) and characters past
    // the fourth are ignored. The uint8_t cast keeps bytes of 0x80 and above from being
    // sign-extended over the earlier ones.
    for (size_t i = 0; i < 4; ++i) t = (t << 8) | (i < four.size() ? uint8_t(four[i]) : uint8_t(' '));
    return t;
}

std::string tag_text(uint32_t tag) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = char((tag >> (24 - 8 * i)) & 0xFF);
    return s;
}

uint32_t face_count(const FontBytes& data) { return sfnt::face_count(data.bytes()); }

std::vector<Found> enumerate_faces(const FontBytes& data, uint32_t count) {
    // At most 257 faces: the members of a collection may all point at one table directory, so a
    // small file of many members over a font of thousands of named instances would otherwise
    // multiply into millions of faces.
    std::vector<Found> out;
    for (uint32_t i = 0; i < count && out.size() <= 256; ++i) {
        auto font = sfnt::Font::open(data.bytes(), i);
        // A member that cannot be opened is skipped without renumbering the rest: the faces of
        // later members still carry their own collection index i.
        if (!font) continue;
        for (auto& f : detail::font_faces(*font, i)) {
            if (out.size() > 256) break;
            out.push_back(std::move(f));
        }
    }
    return out;
}

namespace detail {

namespace {

// Macintosh language ids of the OpenType name table, as BCP 47 tags.
std::optional<std::string> mac_language(uint16_t id) {
    // The position in the array is the language id, so entries must not be added or removed in the
    // middle: id 11 is "ja" and id 33 "zh-hans". The second array starts at id 128, which makes
    // 129 "eu"; ids between the two arrays have no language.
    static constexpr std::string_view low[] = {
        "en",      "fr",      "de",      "it", "nl", "sv",    "es", "da",      "pt", "no",      "he",      "ja",
        "ar",      "fi",      "el",      "is", "mt", "tr",    "hr", "zh-hant", "ur", "hi",      "th",      "ko",
        "lt",      "pl",      "hu",      "et", "lv", "se",    "fo", "fa",      "ru", "zh-hans", "nl-be",   "ga",
        "sq",      "ro",      "cs",      "sk", "sl", "yi",    "sr", "mk",      "bg", "uk",      "be",      "uz",
        "kk",      "az-cyrl", "az-arab", "hy", "ka", "ro-md", "ky", "tg",      "tk", "mn-mong", "mn-cyrl", "ps",
        "ku",      "ks",      "sd",      "bo", "ne", "sa",    "mr", "bn",      "as", "gu",      "pa",      "or",
        "ml",      "kn",      "ta",      "te", "si", "my",    "km", "lo",      "vi", "id",      "tl",      "ms",
        "ms-arab", "am",      "ti",      "om", "so", "sw",    "rw", "rn",      "ny", "mg",      "eo"};
    static constexpr std::string_view high[] = {"cy", "eu", "ca", "la", "qu",         "gn", "ay",     "tt",
                                                "ug", "dz", "jv", "su", "gl",         "af", "br",     "iu",
                                                "gd", "gv", "ga", "to", "el-polyton", "kl", "az-latn"};
    if (id < std::size(low)) return std::string(low[id]);
    if (id >= 128 && id - 128u < std::size(high)) return std::string(high[id - 128]);
    return std::nullopt;
}

// Goes from the Windows id to an ICU locale name and from there to a BCP 47 tag: 0x0409 becomes
// "en_US" and then "en-us".
std::optional<std::string> windows_language_of(uint16_t lcid) {
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = uloc_getLocaleForLCID(lcid, locale, sizeof locale, &err);
    if (U_FAILURE(err) || n <= 0) return std::nullopt;
    char tag[ULOC_FULLNAME_CAPACITY] = {};
    err = U_ZERO_ERROR;
    n = uloc_toLanguageTag(locale, tag, sizeof tag, false, &err);
    if (U_FAILURE(err) || n <= 0) return std::nullopt;
    return ascii_lower(std::string_view(tag, size_t(n)));
}

// Fonts repeat a few dozen Windows language ids over thousands of records, and ICU's locale
// look-up is slow: each id is looked up once per process.
std::optional<std::string> windows_language(uint16_t lcid) {
    static std::mutex mu;
    static std::unordered_map<uint16_t, std::optional<std::string>> known;
    {
        std::lock_guard lock(mu);
        if (auto it = known.find(lcid); it != known.end()) return it->second;
    }
    auto tag = windows_language_of(lcid);
    std::lock_guard lock(mu);
    // Ids without a language are remembered as well. If two threads looked up the same id, emplace
    // keeps the first entry, and both hold the same answer.
    known.emplace(lcid, tag);
    return tag;
}

// An odd number of bytes is no valid UTF-16 and gives nothing; empty input gives an empty string,
// which callers must tell apart from nothing.
std::optional<std::string> utf16be(sfnt::Bytes b) {
    if (b.size() % 2 != 0) return std::nullopt;
    std::string out;
    out.reserve(b.size() / 2);
    for (size_t i = 0; i < b.size(); i += 2) {
        char32_t c = char32_t(sfnt::u16(b, i));
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < b.size()) {
            char32_t lo = sfnt::u16(b, i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A
                // surrogate without its partner is passed to append as it stands.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        base::utf8::append(out, c);
    }
    return out;
}

std::optional<std::string> mac_roman(sfnt::Bytes b) {
    UErrorCode err = U_ZERO_ERROR;
    // A Mac Roman byte takes at most 3 bytes in UTF-8, so the buffer holds any result with room
    // for the terminator; the resize below trims it to the converted length.
    std::string out(b.size() * 3 + 4, '\0');
    int32_t n = ucnv_convert("UTF-8", "macintosh", out.data(), int32_t(out.size()),
                             reinterpret_cast<const char*>(b.data()), int32_t(b.size()), &err);
    if (U_FAILURE(err)) return std::nullopt;
    out.resize(size_t(n));
    return out;
}

}  // namespace

std::vector<NameRecord> name_records(const sfnt::Font& font) {
    std::vector<NameRecord> out;
    auto t = font.table(sfnt::tag("name"));
    if (!t) return out;
    sfnt::Bytes b = *t;
    uint16_t format = sfnt::u16(b, 0);
    uint16_t count = sfnt::u16(b, 2);
    uint16_t storage = sfnt::u16(b, 4);
    // Language-tag records of a format 1 table.
    std::vector<std::optional<std::string>> lang_tags;
    if (format == 1) {
        // The language tags follow the 6-byte header and the 12-byte name records: with 3 records
        // their count is at 42 and the first tag record at 44.
        size_t lt = 6 + size_t(count) * 12;
        uint16_t lt_count = sfnt::u16(b, lt);
        for (uint16_t i = 0; i < lt_count && sfnt::fits(b, lt + 2 + size_t(i) * 4, 4); ++i) {
            uint16_t len = sfnt::u16(b, lt + 2 + size_t(i) * 4);
            uint16_t off = sfnt::u16(b, lt + 4 + size_t(i) * 4);
            auto s = sfnt::fits(b, size_t(storage) + off, len) ? utf16be(b.subspan(size_t(storage) + off, len))
                                                               : std::nullopt;
            // A tag that cannot be read is the empty tag.
            lang_tags.push_back(s ? ascii_lower(*s) : std::string());
        }
    }
    for (uint16_t i = 0; i < count; ++i) {
        size_t r = 6 + size_t(i) * 12;
        if (!sfnt::fits(b, r, 12)) break;
        uint16_t platform = sfnt::u16(b, r), encoding = sfnt::u16(b, r + 2), lang = sfnt::u16(b, r + 4);
        NameRecord rec;
        rec.name_id = sfnt::u16(b, r + 6);
        uint16_t len = sfnt::u16(b, r + 8), off = sfnt::u16(b, r + 10);
        sfnt::Bytes str = sfnt::sub(b, size_t(storage) + off, len);
        bool in = sfnt::fits(b, size_t(storage) + off, len);
        // Platform 0 is Unicode and platform 3 Windows, whose encodings 0, 1 and 10 all store
        // UTF-16BE. Besides these only Mac Roman is decoded; a record in another encoding is kept
        // without text but does not count as unreadable.
        const bool utf16 = platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10));
        rec.unreadable = !in || (utf16 && len % 2 != 0);
        if (in) {
            if (utf16)
                rec.text = utf16be(str);
            else if (platform == 1 && encoding == 0)
                rec.text = mac_roman(str);
        }
        // Ids from 0x8000 up point into the font's own tag list, so 0x8002 is the third tag. An id
        // past the end of the list leaves the language undetermined, as does a lower id on
        // platform 0.
        if (lang >= 0x8000 && (platform == 0 || platform == 3)) {
            size_t k = lang - 0x8000u;
            if (k < lang_tags.size()) rec.language = lang_tags[k];
        } else if (platform == 3) {
            rec.language = windows_language(lang);
        } else if (platform == 1) {
            rec.language = mac_language(lang);
        }
        out.push_back(std::move(rec));
    }
    return out;
}

namespace {
bool english(const std::optional<std::string>& lang) { return lang && (*lang == "en" || lang->starts_with("en-")); }
}  // namespace

// The order of ids is the order of preference. Within one id the first English record wins,
// otherwise the first one with text. If the record picked is empty, the search moves on to the
// next id without trying the others of the same id.
std::optional<std::string> name(const std::vector<NameRecord>& records, std::initializer_list<uint16_t> ids) {
    for (uint16_t id : ids) {
        const NameRecord* pick = nullptr;
        for (const auto& r : records) {
            if (r.name_id != id || !r.text) continue;
            if (english(r.language)) {
                pick = &r;
                break;
            }
            if (!pick) pick = &r;
        }
        if (pick && !pick->text->empty()) return *pick->text;
    }
    return std::nullopt;
}

namespace {
std::optional<FaceNames> face_names_of(const std::vector<NameRecord>& recs) {
    // Ids 16 and 17 are the typographic family and style, 1 and 2 the older ones limited to four
    // styles. A font without any family name has no names at all, while a missing style becomes
    // "Regular".
    auto family = name(recs, {16, 1});
    if (!family) return std::nullopt;
    FaceNames f;
    f.family = *family;
    f.style = name(recs, {17, 2}).value_or("Regular");
    f.legacy = name(recs, {1});
    return f;
}
}  // namespace

std::optional<FaceNames> face_names(const sfnt::Font& font) { return face_names_of(name_records(font)); }

bool east_asian_font(const sfnt::Font& font) {
    if (auto os2 = font.table(sfnt::tag("OS/2")); os2 && os2->size() >= 82 && sfnt::u16(*os2, 0) != 0) {
        // The code page bits exist from OS/2 version 1 on, hence the version and size tests above.
        // Bits 17 to 21 stand for Japanese, simplified Chinese, Korean Wansung, traditional
        // Chinese and Korean Johab; one of them is enough.
        uint32_t cp = sfnt::u32(*os2, 78);
        if (cp != 0) return (cp & (0x1Fu << 17)) != 0;
    }
    // Reached when the code page field is absent or zero. The font then counts as East Asian only
    // if it maps all three common ideographs; the size test covers the empty list returned on
    // failure.
    auto g = cmap_glyphs(font, {U'\u4E2D', U'\u56FD', U'\u65E5'});
    return g.size() == 3 && g[0] && g[1] && g[2];
}

std::optional<Fvar> read_fvar(const sfnt::Font& font) {
    auto t = font.table(sfnt::tag("fvar"));
    if (!t || t->size() < 16) return std::nullopt;
    sfnt::Bytes b = *t;
    Fvar f;
    uint16_t axes_off = sfnt::u16(b, 4), axis_count = sfnt::u16(b, 8), axis_size = sfnt::u16(b, 10);
    uint16_t inst_count = sfnt::u16(b, 12), inst_size = sfnt::u16(b, 14);
    // Values are signed 16.16 fixed point: 0x01900000 reads as 400.0.
    auto fixed = [&](size_t off) { return float(int32_t(sfnt::u32(b, off))) / 65536.0f; };
    if (axis_size < 20) return f;
    for (uint16_t i = 0; i < axis_count; ++i) {
        size_t a = axes_off + size_t(i) * axis_size;
        // A cut axis list discards everything, since the instances lie behind it and their
        // coordinates pair with axes by position. A cut instance list, in contrast, keeps the
        // instances already read.
        if (!sfnt::fits(b, a, 20)) return Fvar{};
        f.axes.push_back({sfnt::u32(b, a), fixed(a + 4), fixed(a + 8), fixed(a + 12)});
    }
    size_t inst0 = axes_off + size_t(axis_count) * axis_size;
    // An instance holds a name id, flags and one 4-byte coordinate per axis, so 2 axes need at
    // least 12 bytes. Smaller records leave the axes usable but give no instances.
    if (inst_size < 4 + 4 * size_t(axis_count)) return f;
    for (uint16_t i = 0; i < inst_count; ++i) {
        size_t p = inst0 + size_t(i) * inst_size;
        if (!sfnt::fits(b, p, 4 + 4 * size_t(axis_count))) break;
        Instance in;
        in.subfamily_id = sfnt::u16(b, p);
        for (uint16_t k = 0; k < axis_count; ++k) in.coords.push_back(fixed(p + 4 + 4 * size_t(k)));
        f.instances.push_back(std::move(in));
    }
    return f;
}

std::vector<Found> font_faces(const sfnt::Font& font, uint32_t index) {
    std::vector<Found> out;
    auto recs = name_records(font);
    auto names = face_names_of(recs);
    if (!names) return out;
    bool has_typo = false;
    for (const auto& r : recs)
        if (r.name_id == 16 && r.text && !r.text->empty()) has_typo = true;

    std::vector<LocalName> locals;
    bool full = false;
    // Collects the non-English family names stored under one id and links them to target, the
    // family they translate. Names equal to the target are left out. Returning early ends just
    // this pass, unless full is set, which also stops the next one.
    auto pass = [&](uint16_t id, const std::string& target) {
        for (const auto& r : recs) {
            if (full) return;
            if (r.name_id != id) continue;
            // A string that cannot be read ends the pass; one in an encoding that is not decoded
            // here is passed over like a record of no language.
            if (r.unreadable) return;
            if (!r.text || !r.language) continue;
            const std::string& lang = *r.language;
            if (lang == "en" || lang.starts_with("en-")) continue;
            std::string text = std::string(base::trim_white_space(first_chars(*r.text, 128)));
            if (text.empty() || ascii_iequal(text, target)) continue;
            bool dup = false;
            for (const auto& l : locals)
                if (l.language == lang && l.name == text) dup = true;
            if (dup) continue;
            if (locals.size() >= 64) {
                full = true;
                return;
            }
            locals.push_back({lang, std::move(text), target});
        }
    };
    // Id 16 goes first so that its names link to the typographic family. When the font has such a
    // family, the names under id 1 translate the legacy family instead and get that as their
    // target.
    pass(16, names->family);
    if (!has_typo)
        pass(1, names->family);
    else if (names->legacy)
        pass(1, *names->legacy);

    bool ea = east_asian_font(font);
    if (auto fvar = read_fvar(font)) {
        std::vector<std::string> seen;
        for (const auto& inst : fvar->instances) {
            auto style = name(recs, {inst.subfamily_id});
            // An instance without a readable name is dropped, as is one whose style repeats an
            // earlier one except for ASCII case, so a style appears once per font.
            if (!style ||
                std::any_of(seen.begin(), seen.end(), [&](const std::string& s) { return ascii_iequal(s, *style); }))
                continue;
            seen.push_back(*style);
            Found f;
            f.family = names->family;
            f.style = *style;
            f.legacy = legacy_family(f.family, f.style);
            for (const auto& l : locals)
                if (ascii_iequal(l.family, names->family)) f.local_names.push_back(l);
            for (size_t k = 0; k < fvar->axes.size() && k < inst.coords.size(); ++k)
                f.variations.push_back({fvar->axes[k].tag, inst.coords[k]});
            f.index = index;
            f.east_asian = ea;
            out.push_back(std::move(f));
        }
    }
    // No instance produced an entry, so the font stands as one face under its default style. This
    // is also why locals can be moved from below: nothing reads it afterwards.
    if (out.empty()) {
        Found f;
        f.family = names->family;
        f.style = names->style;
        // The stored legacy name is used only if it differs from the family; otherwise it is
        // derived from the style.
        f.legacy = (names->legacy && !ascii_iequal(*names->legacy, names->family))
                       ? *names->legacy
                       : legacy_family(names->family, names->style);
        f.local_names = std::move(locals);
        f.index = index;
        f.east_asian = ea;
        out.push_back(std::move(f));
    }
    return out;
}

// On success the result has one entry per requested character, in the same order, so callers can
// tell failure by its size.
std::vector<uint32_t> cmap_glyphs(const sfnt::Font& font, const std::vector<char32_t>& chars) {
    std::vector<uint32_t> out;
    auto cmap = font.table(sfnt::tag("cmap"));
    if (!cmap || cmap->size() < 4) return out;
    sfnt::Bytes file = font.file();
    // The blob refers to the font's bytes without copying them, so they must stay valid until the
    // destroy calls below. It covers the whole file because the face is selected by its collection
    // index.
    hb_blob_t* blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(file.data()), unsigned(file.size()),
                                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    if (!blob) return out;
    hb_face_t* face = hb_face_create(blob, font.index());
    hb_font_t* f = hb_font_create(face);
    for (char32_t c : chars) {
        hb_codepoint_t g = 0;
        out.push_back(hb_font_get_nominal_glyph(f, hb_codepoint_t(c), &g) ? g : 0);
    }
    hb_font_destroy(f);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

}  // namespace detail

}  // namespace quirewell::fonts
