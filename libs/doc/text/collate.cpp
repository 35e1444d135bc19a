/*
 * Turns words into sort keys and index headings for a language. A text is first lower-cased and
 * its letter-plus-mark pairs composed; next_elem then cuts elements from the front of that form,
 * and sort_key and heading_letter both build on what it returns. The tables hold lower-case,
 * composed text, so whatever is passed to next_elem has to be in that form to match them. The
 * tables are constant and no state is kept here between calls.
 */
#include "doc/text/collate.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "doc/text/unicode.hpp"

namespace quirewell::doc::collate {

namespace utf8 = base::utf8;

namespace {

// Accent classes (secondary weights) of accented letters.
enum Accent : uint16_t {
    // Numbering starts at 1 because a secondary weight of 0 stands for no accent. The tailoring
    // tables repeat some of these values as bare numbers (14 for ő in Hungarian, 16 for æ in
    // Swedish), so renumbering a class means changing those rows too. Values must also stay below
    // 32, the smallest weight next_elem gives to a loose combining mark.
    acute = 1,
    grave = 2,
    circumflex = 3,
    diaeresis = 4,
    tilde = 5,
    ring = 6,
    caron = 7,
    cedilla = 8,
    ogonek = 9,
    dot_above = 10,
    stroke = 11,
    breve = 12,
    macron = 13,
    double_acute = 14,
    comma_below = 15,
    ligature = 16,
    dotless = 17,
    eth = 18,
};

// The base is the letter or letters this one sorts as, two of them for æ or ß. next_elem reads it
// byte by byte, so it has to be ASCII.
struct Accented {
    char32_t letter;
    std::string_view base;
    uint16_t accent;
};

// Accented lower-case letters: they sort with their base letters, the accent deciding only
// between otherwise equal texts.
constexpr Accented accented[] = {
    {U'à', "a", grave},       {U'á', "a", acute},        {U'â', "a", circumflex},   {U'ã', "a", tilde},
    {U'ä', "a", diaeresis},   {U'å', "a", ring},         {U'ā', "a", macron},       {U'ă', "a", breve},
    {U'ą', "a", ogonek},      {U'æ', "ae", ligature},    {U'ç', "c", cedilla},      {U'ć', "c", acute},
    {U'ĉ', "c", circumflex},  {U'ċ', "c", dot_above},    {U'č', "c", caron},        {U'ď', "d", caron},
    {U'đ', "d", stroke},      {U'ð', "d", eth},          {U'è', "e", grave},        {U'é', "e", acute},
    {U'ê', "e", circumflex},  {U'ë', "e", diaeresis},    {U'ē', "e", macron},       {U'ĕ', "e", breve},
    {U'ė', "e", dot_above},   {U'ę', "e", ogonek},       {U'ě', "e", caron},        {U'ĝ', "g", circumflex},
    {U'ğ', "g", breve},       {U'ġ', "g", dot_above},    {U'ģ', "g", cedilla},      {U'ĥ', "h", circumflex},
    {U'ħ', "h", stroke},      {U'ì', "i", grave},        {U'í', "i", acute},        {U'î', "i", circumflex},
    {U'ï', "i", diaeresis},   {U'ĩ', "i", tilde},        {U'ī', "i", macron},       {U'ĭ', "i", breve},
    {U'į', "i", ogonek},      {U'ı', "i", dotless},      {U'ĳ', "ij", ligature},    {U'ĵ', "j", circumflex},
    {U'ķ', "k", cedilla},     {U'ĺ', "l", acute},        {U'ļ', "l", cedilla},      {U'ľ', "l", caron},
    {U'ŀ', "l", dot_above},   {U'ł', "l", stroke},       {U'ñ', "n", tilde},        {U'ń', "n", acute},
    {U'ņ', "n", cedilla},     {U'ň', "n", caron},        {U'ò', "o", grave},        {U'ó', "o", acute},
    {U'ô', "o", circumflex},  {U'õ', "o", tilde},        {U'ö', "o", diaeresis},    {U'ø', "o", stroke},
    {U'ō', "o", macron},      {U'ŏ', "o", breve},        {U'ő', "o", double_acute}, {U'œ', "oe", ligature},
    {U'ŕ', "r", acute},       {U'ŗ', "r", cedilla},      {U'ř', "r", caron},        {U'ś', "s", acute},
    {U'ŝ', "s", circumflex},  {U'ş', "s", cedilla},      {U'š', "s", caron},        {U'ș', "s", comma_below},
    {U'ß', "ss", ligature},   {U'ţ', "t", cedilla},      {U'ť', "t", caron},        {U'ŧ', "t", stroke},
    {U'ț', "t", comma_below}, {U'ù', "u", grave},        {U'ú', "u", acute},        {U'û', "u", circumflex},
    {U'ü', "u", diaeresis},   {U'ũ', "u", tilde},        {U'ū', "u", macron},       {U'ŭ', "u", breve},
    {U'ů', "u", ring},        {U'ű', "u", double_acute}, {U'ų', "u", ogonek},       {U'ŵ', "w", circumflex},
    {U'ý', "y", acute},       {U'ÿ', "y", diaeresis},    {U'ŷ', "y", circumflex},   {U'ź', "z", acute},
    {U'ż', "z", dot_above},   {U'ž', "z", caron},
};
static_assert(std::size(accented) == 94);

struct Composition {
    char32_t base;
    char32_t mark;
    char32_t composed;
};

// Basic Latin letter + combining mark pairs and their canonical compositions.
constexpr Composition compositions[] = {
    // grave
    {U'a', 0x0300, U'à'},
    {U'e', 0x0300, U'è'},
    {U'i', 0x0300, U'ì'},
    {U'n', 0x0300, U'ǹ'},
    {U'o', 0x0300, U'ò'},
    {U'u', 0x0300, U'ù'},
    {U'w', 0x0300, U'ẁ'},
    {U'y', 0x0300, U'ỳ'},
    // acute
    {U'a', 0x0301, U'á'},
    {U'c', 0x0301, U'ć'},
    {U'e', 0x0301, U'é'},
    {U'g', 0x0301, U'ǵ'},
    {U'i', 0x0301, U'í'},
    {U'k', 0x0301, U'ḱ'},
    {U'l', 0x0301, U'ĺ'},
    {U'm', 0x0301, U'ḿ'},
    {U'n', 0x0301, U'ń'},
    {U'o', 0x0301, U'ó'},
    {U'p', 0x0301, U'ṕ'},
    {U'r', 0x0301, U'ŕ'},
    {U's', 0x0301, U'ś'},
    {U'u', 0x0301, U'ú'},
    {U'w', 0x0301, U'ẃ'},
    {U'y', 0x0301, U'ý'},
    {U'z', 0x0301, U'ź'},
    // circumflex
    {U'a', 0x0302, U'â'},
    {U'c', 0x0302, U'ĉ'},
    {U'e', 0x0302, U'ê'},
    {U'g', 0x0302, U'ĝ'},
    {U'h', 0x0302, U'ĥ'},
    {U'i', 0x0302, U'î'},
    {U'j', 0x0302, U'ĵ'},
    {U'o', 0x0302, U'ô'},
    {U's', 0x0302, U'ŝ'},
    {U'u', 0x0302, U'û'},
    {U'w', 0x0302, U'ŵ'},
    {U'y', 0x0302, U'ŷ'},
    {U'z', 0x0302, U'ẑ'},
    // tilde
    {U'a', 0x0303, U'ã'},
    {U'e', 0x0303, U'ẽ'},
    {U'i', 0x0303, U'ĩ'},
    {U'n', 0x0303, U'ñ'},
    {U'o', 0x0303, U'õ'},
    {U'u', 0x0303, U'ũ'},
    {U'v', 0x0303, U'ṽ'},
    {U'y', 0x0303, U'ỹ'},
    // macron
    {U'a', 0x0304, U'ā'},
    {U'e', 0x0304, U'ē'},
    {U'g', 0x0304, U'ḡ'},
    {U'i', 0x0304, U'ī'},
    {U'o', 0x0304, U'ō'},
    {U'u', 0x0304, U'ū'},
    {U'y', 0x0304, U'ȳ'},
    // breve
    {U'a', 0x0306, U'ă'},
    {U'e', 0x0306, U'ĕ'},
    {U'g', 0x0306, U'ğ'},
    {U'i', 0x0306, U'ĭ'},
    {U'o', 0x0306, U'ŏ'},
    {U'u', 0x0306, U'ŭ'},
    // dot above
    {U'a', 0x0307, U'ȧ'},
    {U'b', 0x0307, U'ḃ'},
    {U'c', 0x0307, U'ċ'},
    {U'd', 0x0307, U'ḋ'},
    {U'e', 0x0307, U'ė'},
    {U'f', 0x0307, U'ḟ'},
    {U'g', 0x0307, U'ġ'},
    {U'h', 0x0307, U'ḣ'},
    {U'm', 0x0307, U'ṁ'},
    {U'n', 0x0307, U'ṅ'},
    {U'o', 0x0307, U'ȯ'},
    {U'p', 0x0307, U'ṗ'},
    {U'r', 0x0307, U'ṙ'},
    {U's', 0x0307, U'ṡ'},
    {U't', 0x0307, U'ṫ'},
    {U'w', 0x0307, U'ẇ'},
    {U'x', 0x0307, U'ẋ'},
    {U'y', 0x0307, U'ẏ'},
    {U'z', 0x0307, U'ż'},
    // diaeresis
    {U'a', 0x0308, U'ä'},
    {U'e', 0x0308, U'ë'},
    {U'h', 0x0308, U'ḧ'},
    {U'i', 0x0308, U'ï'},
    {U'o', 0x0308, U'ö'},
    {U't', 0x0308, U'ẗ'},
    {U'u', 0x0308, U'ü'},
    {U'w', 0x0308, U'ẅ'},
    {U'x', 0x0308, U'ẍ'},
    {U'y', 0x0308, U'ÿ'},
    // ring above
    {U'a', 0x030A, U'å'},
    {U'u', 0x030A, U'ů'},
    {U'w', 0x030A, U'ẘ'},
    {U'y', 0x030A, U'ẙ'},
    // double acute
    {U'o', 0x030B, U'ő'},
    {U'u', 0x030B, U'ű'},
    // caron
    {U'a', 0x030C, U'ǎ'},
    {U'c', 0x030C, U'č'},
    {U'd', 0x030C, U'ď'},
    {U'e', 0x030C, U'ě'},
    {U'g', 0x030C, U'ǧ'},
    {U'h', 0x030C, U'ȟ'},
    {U'i', 0x030C, U'ǐ'},
    {U'j', 0x030C, U'ǰ'},
    {U'k', 0x030C, U'ǩ'},
    {U'l', 0x030C, U'ľ'},
    {U'n', 0x030C, U'ň'},
    {U'o', 0x030C, U'ǒ'},
    {U'r', 0x030C, U'ř'},
    {U's', 0x030C, U'š'},
    {U't', 0x030C, U'ť'},
    {U'u', 0x030C, U'ǔ'},
    {U'z', 0x030C, U'ž'},
    // comma below
    {U's', 0x0326, U'ș'},
    {U't', 0x0326, U'ț'},
    // cedilla
    {U'c', 0x0327, U'ç'},
    {U'd', 0x0327, U'ḑ'},
    {U'e', 0x0327, U'ȩ'},
    {U'g', 0x0327, U'ģ'},
    {U'h', 0x0327, U'ḩ'},
    {U'k', 0x0327, U'ķ'},
    {U'l', 0x0327, U'ļ'},
    {U'n', 0x0327, U'ņ'},
    {U'r', 0x0327, U'ŗ'},
    {U's', 0x0327, U'ş'},
    {U't', 0x0327, U'ţ'},
    // ogonek
    {U'a', 0x0328, U'ą'},
    {U'e', 0x0328, U'ę'},
    {U'i', 0x0328, U'į'},
    {U'o', 0x0328, U'ǫ'},
    {U'u', 0x0328, U'ų'},
};
static_assert(std::size(compositions) == 129);

// Tailorings: rows of (text, step, after, secondary).
constexpr TailorEntry polish[] = {
    {"ą", 1, U'a', 0}, {"ć", 1, U'c', 0}, {"ę", 1, U'e', 0}, {"ł", 1, U'l', 0}, {"ń", 1, U'n', 0},
    {"ó", 1, U'o', 0}, {"ś", 1, U's', 0}, {"ź", 1, U'z', 0}, {"ż", 2, U'z', 0},
};
// ch counts as one letter after h: its weight is 104 × 16 + 1 = 1665, between h at 1664 and i at
// 1680. A c before another letter matches no row and keeps its plain weight.
constexpr TailorEntry czech[] = {
    {"č", 1, U'c', 0}, {"ch", 1, U'h', 0}, {"ř", 1, U'r', 0}, {"š", 1, U's', 0}, {"ž", 1, U'z', 0},
};
constexpr TailorEntry slovak[] = {
    {"ä", 1, U'a', 0}, {"č", 1, U'c', 0}, {"ch", 1, U'h', 0}, {"ô", 1, U'o', 0}, {"š", 1, U's', 0}, {"ž", 1, U'z', 0},
};
// ö and ő share the primary weight 111 × 16 + 1 = 1777; the secondary 14 puts ő behind ö only when
// the primary weights of the whole texts are equal. dz and dzs may stand in either order, since
// next_elem takes the longer match.
constexpr TailorEntry hungarian[] = {
    {"cs", 1, U'c', 0}, {"dz", 1, U'd', 0}, {"dzs", 2, U'd', 0}, {"gy", 1, U'g', 0}, {"ly", 1, U'l', 0},
    {"ny", 1, U'n', 0}, {"ö", 1, U'o', 0},  {"ő", 1, U'o', 14},  {"sz", 1, U's', 0}, {"ty", 1, U't', 0},
    {"ü", 1, U'u', 0},  {"ű", 1, U'u', 14}, {"zs", 1, U'z', 0},
};
// After z at 1952 come å at 1953, ä and æ at 1954, and ö and ø at 1955, below the next code
// point's plain weight of 1968. æ differs from ä, and ø from ö, in the secondary weight alone.
constexpr TailorEntry swedish[] = {
    {"å", 1, U'z', 0}, {"ä", 2, U'z', 0}, {"æ", 2, U'z', 16}, {"ö", 3, U'z', 0}, {"ø", 3, U'z', 11},
};
constexpr TailorEntry danish[] = {
    {"æ", 1, U'z', 0}, {"ä", 1, U'z', 4}, {"ø", 2, U'z', 0}, {"ö", 2, U'z', 4}, {"å", 3, U'z', 0},
};
constexpr TailorEntry spanish[] = {
    {"ñ", 1, U'n', 0},
};
constexpr TailorEntry turkish[] = {
    {"ç", 1, U'c', 0}, {"ğ", 1, U'g', 0}, {"ı", 1, U'h', 0}, {"ö", 1, U'o', 0}, {"ş", 1, U's', 0}, {"ü", 1, U'u', 0},
};
constexpr TailorEntry croatian[] = {
    {"č", 1, U'c', 0},  {"ć", 2, U'c', 0},  {"dž", 1, U'd', 0}, {"đ", 2, U'd', 0},
    {"lj", 1, U'l', 0}, {"nj", 1, U'n', 0}, {"š", 1, U's', 0},  {"ž", 1, U'z', 0},
};
constexpr TailorEntry romanian[] = {
    {"ă", 1, U'a', 0}, {"â", 2, U'a', 0}, {"î", 1, U'i', 0}, {"ș", 1, U's', 0},
    {"ş", 1, U's', 8}, {"ț", 1, U't', 0}, {"ţ", 1, U't', 8},
};
// z itself is tailored here: it moves to 115 × 16 + 2 = 1842, between š at 1841 and ž at 1843, and
// so sorts before t at 1856.
constexpr TailorEntry estonian[] = {
    {"š", 1, U's', 0}, {"z", 2, U's', 0}, {"ž", 3, U's', 0}, {"õ", 1, U'w', 0},
    {"ä", 2, U'w', 0}, {"ö", 3, U'w', 0}, {"ü", 4, U'w', 0},
};
constexpr TailorEntry lithuanian[] = {
    {"č", 1, U'c', 0},
    {"š", 1, U's', 0},
    {"ž", 1, U'z', 0},
};
constexpr TailorEntry latvian[] = {
    {"č", 1, U'c', 0}, {"ģ", 1, U'g', 0}, {"ķ", 1, U'k', 0}, {"ļ", 1, U'l', 0},
    {"ņ", 1, U'n', 0}, {"š", 1, U's', 0}, {"ž", 1, U'z', 0},
};
constexpr TailorEntry icelandic[] = {
    {"á", 1, U'a', 0}, {"ð", 1, U'd', 0}, {"é", 1, U'e', 0}, {"í", 1, U'i', 0}, {"ó", 1, U'o', 0},
    {"ú", 1, U'u', 0}, {"ý", 1, U'y', 0}, {"þ", 1, U'z', 0}, {"æ", 2, U'z', 0}, {"ö", 3, U'z', 0},
};

struct Tailoring {
    std::string_view language;
    std::span<const TailorEntry> entries;
};

// Languages may share a table, as sv and fi do. Keys must be two lower-case ASCII letters, because
// tailoring() turns away other lengths and compares with the lower-cased tag.
constexpr Tailoring tailorings[] = {
    {"pl", polish},   {"cs", czech},      {"sk", slovak},     {"hu", hungarian}, {"sv", swedish},   {"fi", swedish},
    {"da", danish},   {"nb", danish},     {"nn", danish},     {"no", danish},    {"es", spanish},   {"gl", spanish},
    {"tr", turkish},  {"az", turkish},    {"hr", croatian},   {"bs", croatian},  {"sr", croatian},  {"ro", romanian},
    {"et", estonian}, {"lt", lithuanian}, {"sl", lithuanian}, {"lv", latvian},   {"is", icelandic},
};

const Accented* find_accented(char32_t c) {
    for (const Accented& a : accented)
        if (a.letter == c) return &a;
    return nullptr;
}

std::optional<char32_t> compose(char32_t base, char32_t mark) {
    for (const Composition& c : compositions)
        if (c.base == base && c.mark == mark) return c.composed;
    return std::nullopt;
}

bool is_combining_mark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// The factor 16 leaves 15 free weights after each code point for tailored letters. Even 0x10FFFF
// gives only 0x10FFFF0, well within 32 bits.
uint32_t plain_weight(char32_t c) { return static_cast<uint32_t>(c) * 16; }

// Computed in 64 bits and clamped, since a large `after` times 16 could overflow 32. Steps must
// stay below 16, or the letter would reach the plain weight of the next code point.
uint32_t tailored_weight(const TailorEntry& e) {
    const uint64_t w = static_cast<uint64_t>(e.after) * 16 + e.step;
    return static_cast<uint32_t>(std::min<uint64_t>(w, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

std::string language(std::optional<std::string_view> tag) {
    if (!tag) return {};
    std::string_view s = *tag;
    // Cutting before trimming also removes white space that stood in front of the separator.
    // "PL_pl" and "pl-PL" both come out as "pl".
    s = s.substr(0, s.find_first_of("-_"));
    s = base::trim_white_space(s);
    return base::ascii_lower(s);
}

std::span<const TailorEntry> tailoring(std::optional<std::string_view> tag) {
    const std::string lang = language(tag);
    if (lang.size() != 2) return {};
    for (const Tailoring& t : tailorings)
        if (t.language == lang) return t.entries;
    return {};
}

// Copies the lower-cased text and swaps a letter for its composed form when a fitting mark
// follows, so that e with U+0301 and a ready-made é give the same bytes and the same key.
std::string lower_composed(std::string_view text) {
    const std::string lower = unicode::to_lower(text);
    std::string out;
    out.reserve(lower.size());
    // The last character appended, while it can still take a mark (a basic Latin letter).
    std::optional<char32_t> base;
    std::size_t base_at = 0;
    for (std::size_t i = 0; i < lower.size();) {
        const auto d = utf8::decode(lower, i);
        i += d.len;
        if (base) {
            if (const auto composed = compose(*base, d.cp)) {
                // base_at is where the waiting letter was written, so this cut drops just that
                // letter before the composed one takes its place. The base is then cleared, so a
                // second mark stays separate: a, U+0301, U+0302 becomes á followed by U+0302.
                out.resize(base_at);
                utf8::append(out, *composed);
                base.reset();
                continue;
            }
        }
        base_at = out.size();
        utf8::append(out, d.cp);
        if (d.cp >= U'a' && d.cp <= U'z') {
            base = d.cp;
        } else {
            base.reset();
        }
    }
    return out;
}

// Tries the tailoring first, then the accent table, then a combining mark, then the bare code
// point. The order matters: ö has an accent row as well, which would sort it under o even in
// Swedish. `source` is a view into `text`, so the element must not outlive that buffer.
std::optional<CollationElem> next_elem(std::string_view text, std::span<const TailorEntry> tailoring) {
    if (text.empty()) return std::nullopt;
    const TailorEntry* match = nullptr;
    for (const TailorEntry& e : tailoring) {
        // The scan goes through the whole table and the longest match wins: at "dzsungel" in
        // Hungarian both dz and dzs match, and dzs is kept.
        if (text.starts_with(e.text) && (match == nullptr || e.text.size() >= match->text.size())) match = &e;
    }
    CollationElem elem;
    if (match != nullptr) {
        elem.weights = {tailored_weight(*match)};
        elem.secondary = match->secondary;
        elem.tailored = true;
        elem.source = text.substr(0, match->text.size());
        elem.len = match->text.size();
        return elem;
    }
    const auto d = utf8::decode(text, 0);
    elem.source = text.substr(0, d.len);
    elem.len = d.len;
    if (const Accented* a = find_accented(d.cp)) {
        // A two-letter base gives two primary weights: æ yields 1552 and 1616, those of a and e,
        // and so ties with "ae" at the primary level.
        for (char b : a->base) elem.weights.push_back(plain_weight(static_cast<char32_t>(b)));
        elem.secondary = a->accent;
    } else if (is_combining_mark(d.cp)) {
        // Marks map to 32 (U+0300) up to 143 (U+036F), above the accent classes. The weights stay
        // empty, which tells sort_key to add the mark to the letter before it.
        elem.secondary = static_cast<uint16_t>(d.cp - 0x2E0);
    } else {
        elem.weights = {plain_weight(d.cp)};
    }
    return elem;
}

// Accents count only once the primary lists tie: élan and elan have equal primaries, and the
// secondaries 1, 0, 0, 0 against 0, 0, 0, 0 put élan second.
SortKey sort_key(std::string_view text, std::optional<std::string_view> tag) {
    SortKey key;
    key.text = lower_composed(text);
    const auto t = tailoring(tag);
    std::string_view rest = key.text;
    while (!rest.empty()) {
        const auto e = next_elem(rest, t);
        if (!e->weights.empty()) {
            key.primary.push_back(e->weights[0]);
            key.secondary.push_back(e->secondary);
            // The accent went with the first weight; the zeros keep the secondary list as long as
            // the primary one.
            for (std::size_t i = 1; i < e->weights.size(); ++i) {
                key.primary.push_back(e->weights[i]);
                key.secondary.push_back(0);
            }
        } else if (!key.secondary.empty()) {
            // A loose mark adds to the secondary of the letter before it, so q with U+0301 gets
            // 33. The sum is clamped so that a long run of marks cannot wrap round to a small
            // value. A mark with no letter before it shows only in key.text.
            const uint32_t sum = uint32_t{key.secondary.back()} + e->secondary;
            key.secondary.back() = static_cast<uint16_t>(std::min<uint32_t>(sum, 65535));
        }
        // Moves on by at least one byte, so the loop ends even if an element reports length 0.
        rest.remove_prefix(std::max<std::size_t>(e->len, 1));
    }
    return key;
}

// Headings come from the same first element that sorting uses. A tailored letter keeps its whole
// source, while an accented one without a row of its own falls back to the first letter of its
// base: ö gives "Ö" in Swedish but "O" in Polish.
std::optional<std::string> heading_letter(std::string_view text, std::optional<std::string_view> tag) {
    const std::string s = lower_composed(base::trim_white_space_start(text));
    const auto e = next_elem(s, tailoring(tag));
    if (!e) return std::nullopt;
    // This views either s or the constant accent table, and its bytes are copied into out before s
    // goes away.
    std::string_view heading = e->source;
    if (!e->tailored && e->secondary != 0) {
        if (const Accented* a = find_accented(utf8::decode(e->source, 0).cp)) heading = a->base.substr(0, 1);
    }
    if (heading.empty()) return std::nullopt;
    const auto first = utf8::decode(heading, 0);
    std::string out;
    unicode::append_upper(out, first.cp);
    out.append(heading.substr(first.len));
    return out;
}

}  // namespace quirewell::doc::collate
