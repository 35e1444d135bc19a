#include "fonts/word.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ascii.hpp"
#include "base/utf8.hpp"
#include "fonts/fontdb.hpp"
#include "fonts/sfnt.hpp"

namespace quirewell::fonts::word {

using base::ascii_lower;

// Removes at most one qualifier and returns a view into the given name, so the caller's string
// must outlive it. "Courier New  CE" loses " ce", leaving "Courier New " with one space, which the
// second trim removes.
std::string_view charset_base_family(std::string_view name) {
    // Trailing Unicode white space off.
    size_t end = name.size();
    // Steps back by whole UTF-8 characters, so a multi-byte space is removed entirely or not at
    // all.
    while (end > 0) {
        size_t p = base::utf8::prev_boundary(name, end);
        if (!u_isUWhiteSpace(UChar32(base::utf8::decode(name, p).cp))) break;
        end = p;
    }
    std::string_view t = name.substr(0, end);
    if (t.empty()) return name;
    std::string lower = ascii_lower(t);
    static constexpr std::string_view qualifiers[] = {" cyr",    " ce",       " greek",    " tur",
                                                      " baltic", " (arabic)", " (hebrew)", " (vietnamese)"};
    for (auto q : qualifiers) {
        // The strict size test keeps a name that is nothing but a qualifier: " cyr" is four bytes,
        // the same as the qualifier, and stays as it is.
        if (t.size() > q.size() && std::string_view(lower).ends_with(q)) {
            std::string_view cut = t.substr(0, t.size() - q.size());
            size_t e = cut.size();
            while (e > 0) {
                size_t p = base::utf8::prev_boundary(cut, e);
                if (!u_isUWhiteSpace(UChar32(base::utf8::decode(cut, p).cp))) break;
                e = p;
            }
            return cut.substr(0, e);
        }
    }
    // Returns the untrimmed name. "Arial " keeps its space and therefore does not turn into the
    // family Arial.
    return name;
}

namespace {

struct ListNames {
    static constexpr std::string_view serif[] = {"Caladea",    "Times New Roman", "Liberation Serif", "Georgia",
                                                 "Noto Serif", "DejaVu Serif",    "Source Serif 4"};
    static constexpr std::string_view sans[] = {"Carlito",   "Helvetica Neue", "Arial",        "Liberation Sans",
                                                "Noto Sans", "DejaVu Sans",    "Source Sans 3"};
    static constexpr std::string_view mono[] = {"Courier New", "Liberation Mono",  "Menlo",
                                                "Consolas",    "DejaVu Sans Mono", "JetBrains Mono"};
    static constexpr std::string_view symbol[] = {"Apple Symbols",     "Segoe UI Symbol",     "DejaVu Sans",
                                                  "Noto Sans Symbols", "Noto Sans Symbols 2", "Source Sans 3"};
    static constexpr std::string_view times[] = {"Liberation Serif", "Times", "Tinos", "Source Serif 4"};
    static constexpr std::string_view arial[] = {"Liberation Sans", "Helvetica", "Helvetica Neue", "Arimo",
                                                 "Source Sans 3"};
    static constexpr std::string_view palatino[] = {
        "Palatino Linotype", "Palatino",   "Book Antiqua", "TeX Gyre Pagella", "P052",
        "URW Palladio L",    "Palladio",   "Caladea",      "Times New Roman",  "Liberation Serif",
        "Georgia",           "Noto Serif", "DejaVu Serif", "Source Serif 4"};
    static constexpr std::string_view persian[] = {
        "Vazirmatn",         "Sahel",       "Shabnam",      "Samim", "Noto Sans Arabic",
        "Noto Naskh Arabic", "DejaVu Sans", "Source Sans 3"};
    static constexpr std::string_view naskh[] = {
        "Noto Naskh Arabic", "XB Zar",           "XB Niloofar", "Amiri",
        "Vazirmatn",         "Noto Sans Arabic", "DejaVu Sans", "Source Serif 4"};
    static constexpr std::string_view hebrew[] = {"Helvetica", "Noto Sans Hebrew", "Arial",        "Tahoma",
                                                  "Geeza Pro", "DejaVu Sans",      "Source Sans 3"};
};

// The tests run from particular to general and the first match wins, so moving one can change the
// answer. "Calibri Hebrew" must meet the Hebrew tests before anything else, and a name no rule
// knows ends at the sans list. The returned list is never empty.
std::span<const std::string_view> class_list(std::string_view base) {
    std::string b = ascii_lower(base);
    auto eq_any = [&](std::initializer_list<std::string_view> l) {
        for (auto x : l)
            if (b == x) return true;
        return false;
    };
    if (eq_any({"david", "miriam", "arial hebrew", "calibri hebrew", "noto sans hebrew"})) return ListNames::hebrew;
    if (b.find("hebrew") != std::string::npos) return ListNames::hebrew;
    // These keys are compared with the name after its qualifier is cut. "Times New Roman (Arabic)
    // CYR" loses only " cyr" and matches the last key here, whereas plain "Times New Roman
    // (Arabic)" has already become "Times New Roman" and takes the times list.
    static constexpr std::string_view naskh_keys[] = {"b nazanin",
                                                      "b lotus",
                                                      "b zar",
                                                      "b mitra",
                                                      "b badr",
                                                      "b yagut",
                                                      "b roya",
                                                      "b compset",
                                                      "b nazanin bold",
                                                      "b lotus bold",
                                                      "nazanin",
                                                      "lotus",
                                                      "zar",
                                                      "mitra",
                                                      "badr",
                                                      "yagut",
                                                      "roya",
                                                      "ir nazanin",
                                                      "ir lotus",
                                                      "ir zar",
                                                      "ir mitra",
                                                      "ir badr",
                                                      "irnazanin",
                                                      "irlotus",
                                                      "irzar",
                                                      "irmitra",
                                                      "irbadr",
                                                      "traditional arabic",
                                                      "simplified arabic",
                                                      "arabic typesetting",
                                                      "sakkal majalla",
                                                      "adobe arabic",
                                                      "andalus",
                                                      "times new roman (arabic)"};
    for (auto k : naskh_keys)
        if (b == k) return ListNames::naskh;
    static constexpr std::string_view persian_keys[] = {"b yekan",
                                                        "b titr",
                                                        "b homa",
                                                        "b koodak",
                                                        "b traffic",
                                                        "b jadid",
                                                        "b elham",
                                                        "b kamran",
                                                        "b davat",
                                                        "b ferdosi",
                                                        "yekan",
                                                        "titr",
                                                        "homa",
                                                        "koodak",
                                                        "traffic",
                                                        "ir titr",
                                                        "ir homa",
                                                        "irtitr",
                                                        "irhoma",
                                                        "iransans",
                                                        "iransansweb",
                                                        "iran sans",
                                                        "iranyekan",
                                                        "iran yekan",
                                                        "iranyekanweb",
                                                        "dana",
                                                        "estedad",
                                                        "dubai",
                                                        "aldhabi",
                                                        "urdu typesetting",
                                                        "arabic transparent"};
    for (auto k : persian_keys)
        if (b == k) return ListNames::persian;
    // Prefixes catch the variants the table does not spell out, such as "IRANSansX".
    if (b.starts_with("iransans") || b.starts_with("iranyekan")) return ListNames::persian;
    // The older names of the metric-compatible faces stand for the faces they match: shown in the
    // general lists (or as Cambria when a document declares them roman), their text runs to
    // other line and page breaks than in the programs that wrote them (compdocfileformat.odt, in
    // Thorndale, takes 27 pages instead of the office suite's 25).
    if (eq_any({"arial", "arial nova", "helvetica", "albany", "albany amt"})) return ListNames::arial;
    if (eq_any({"times", "times new roman", "thorndale", "thorndale amt"})) return ListNames::times;
    if (eq_any({"palatino", "palatino linotype", "book antiqua"})) return ListNames::palatino;
    if (eq_any({"consolas", "courier", "courier new", "cascadia code", "cascadia mono", "lucida console", "cumberland",
                "cumberland amt"}))
        return ListNames::mono;
    if (eq_any({"symbol", "webdings", "wingdings", "wingdings 2", "wingdings 3", "segoe ui symbol"}))
        return ListNames::symbol;
    // Apart from "aptos serif", none of these names contains "serif", so without this row they
    // would end at the sans list.
    if (eq_any({"garamond", "sitka", "sitka text", "cambria", "cambria math", "georgia", "century",
                "century schoolbook", "constantia", "aptos serif", "bookman old style", "baskerville old face"}))
        return ListNames::serif;
    // Plain substring tests: any name holding "mono" or "code" takes the monospaced list.
    if (b.find("mono") != std::string::npos || b.find("code") != std::string::npos) return ListNames::mono;
    // "Sans" outweighs "serif" when both occur: "Microsoft Sans Serif" takes the sans list, "Noto
    // Serif Fancy" the serif one.
    if (b.find("serif") != std::string::npos)
        return b.find("sans") != std::string::npos ? std::span<const std::string_view>(ListNames::sans)
                                                   : std::span<const std::string_view>(ListNames::serif);
    return ListNames::sans;
}

// The name is kept exactly as given, neither lowered nor trimmed, so spellings that differ only in
// case hold separate entries.
struct Key {
    std::string name;
    bool bold, italic;
    friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
    size_t operator()(const Key& k) const noexcept {
        // The two constants only have to keep the styles apart: for one name the four combinations
        // mix in 0, 0x9E37, 0x7F4A and 0xE17D.
        return std::hash<std::string>()(k.name) ^ (k.bold ? 0x9E37 : 0) ^ (k.italic ? 0x7F4A : 0);
    }
};

// All entries belong to the one database generation recorded here; mu guards both the number and
// the map.
struct Cache {
    std::mutex mu;
    uint64_t generation = 0;
    std::unordered_map<Key, Resolved, KeyHash> map;
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

bool has_class_stand_in(std::string_view name) {
    std::string_view base = charset_base_family(name);
    FontDb& db = FontDb::global();
    // Families whose metric-compatible twin heads the list resolve() picks from.
    static constexpr std::pair<std::string_view, std::string_view> twins[] = {{"calibri", "Carlito"}};
    for (const auto& [family, twin] : twins)
        if (ascii_lower(base) == family && db.has_family(twin)) return true;
    auto list = class_list(base);
    // Compares the address of the list, not its contents, so class_list() must go on returning
    // this very array for the general case.
    if (list.data() == std::data(ListNames::sans)) return false;
    return std::any_of(list.begin(), list.end(), [&](std::string_view c) { return db.has_family(c); });
}

// Using the base family does not count as substitution: "Liberation Serif CYR" set in Liberation
// Serif leaves substituted false. Only a family from the class list, or the last resort after it,
// sets the flag.
Resolved resolve(std::string_view name, bool bold, bool italic) {
    FontDb& db = FontDb::global();
    Cache& c = cache();
    // The generation is read before any family is looked up, so a database change during the work
    // can be noticed when the result is stored.
    uint64_t g = db.generation();
    Key key{std::string(name), bold, italic};
    {
        std::lock_guard lock(c.mu);
        // A changed generation empties the whole map, since an added or removed font can alter the
        // answer for any name.
        if (c.generation != g) {
            c.map.clear();
            c.generation = g;
        } else if (auto it = c.map.find(key); it != c.map.end()) {
            return it->second;
        }
    }
    std::string_view base = charset_base_family(name);
    std::string family;
    Resolved r;
    if (db.has_family(name)) {
        family = std::string(name);
    } else if (base != name && db.has_family(base)) {
        family = std::string(base);
    } else {
        // Stays in force when the database has none of the listed candidates.
        family = "Source Sans 3";
        for (auto candidate : class_list(base))
            if (db.has_family(candidate)) {
                family = std::string(candidate);
                break;
            }
        r.substituted = true;
    }
    const char* style = bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    FacePtr face = db.face(family, style);
    // Judged by the face that came back, not the style asked for, because a family may lack that
    // style. A weight of 400 gets synthetic bold when bold is wanted; 600 already counts as bold
    // and does not.
    r.synthetic_bold = bold && face->weight < 600;
    r.synthetic_italic = italic && !face->italic;
    r.face = FaceRef::of(face);
    // The lock was released during the lookup, so the generation is compared again. If it has
    // moved on, the result still goes to the caller but is not stored among entries of a newer
    // state.
    std::lock_guard lock(c.mu);
    if (c.generation == g) c.map[std::move(key)] = r;
    return r;
}

// Tries the named face, then faces already loaded, then a system fallback, and last the East Asian
// choice. If none of them helps, the named face is returned even though it lacks some characters.
FaceRef resolve_covering(std::string_view name, std::string_view text) {
    FaceRef face = resolve(name, false, false).face;
    if (!face) return face;
    std::vector<char32_t> chars;
    for (std::size_t i = 0; i < text.size();) {
        auto d = base::utf8::decode(text, i);
        chars.push_back(d.cp);
        i += std::max<std::size_t>(d.len, 1);
    }
    // Space and the control characters below it never force a change of face. An empty text has
    // nothing uncovered, so it keeps the named face too.
    if (std::none_of(chars.begin(), chars.end(), [&](char32_t c) { return c > U' ' && !face->covers(c); })) return face;
    auto& db = FontDb::global();
    auto other = db.loaded_covering(chars, face->id);
    // Only the success of the call is used here, and the first one ends the loop. The face itself
    // is picked on the next line, which looks at the whole text and not at one character.
    if (!other)
        for (char32_t c : chars)
            if (!face->covers(c) && db.system_fallback(c)) break;
    if (!other) other = db.fallback_for_east_asian(chars, face->id, false, false);
    return other ? FaceRef::of(other) : face;
}

// Gives ascent and descent in font units, both as distances from the baseline. The hhea values
// come first, then those in OS/2, then the ones stored on the face; a table is believed only if
// its ascent is above zero and the total is at most two ems.
std::pair<double, double> line_metrics(const FontFace& face) {
    static std::mutex mu;
    static std::unordered_map<uint32_t, std::pair<double, double>> cache;
    {
        // Two threads may miss on the same face and both compute it; they read the same tables, so
        // the second store changes nothing.
        std::lock_guard lock(mu);
        if (auto it = cache.find(face.id); it != cache.end()) return it->second;
    }
    // NaN needs its own test, because std::max with NaN as first argument returns NaN.
    double a0 = std::isnan(face.ascent) ? 1.0 : std::max(face.ascent, 1.0);
    double d0 = std::abs(face.descent);
    std::pair<double, double> result{a0, d0};
    double upem = std::max(face.units_per_em, 1.0);
    auto font = sfnt::Font::open(face.data.bytes(), face.index);
    if (font) {
        bool done = false;
        if (auto hhea = font->table(sfnt::tag("hhea")); hhea && hhea->size() >= 36) {
            double asc = sfnt::i16(*hhea, 4), desc = sfnt::i16(*hhea, 6), gap = sfnt::i16(*hhea, 8);
            // A positive line gap is added to the ascent and a negative one ignored: 800 with gap
            // 90 gives 890, with gap -50 it stays 800.
            double a = gap > 0 ? asc + gap : asc;
            double d = std::abs(desc);
            // At 1000 units per em, 1500 + 500 is exactly the limit and passes, while 1900 + 300 =
            // 2200 fails and leads on to OS/2.
            if (a > 0 && 2 * upem >= a + d) {
                result = {a, d};
                done = true;
            }
        }
        if (!done) {
            // The second value is two bytes at offset 76, so the table must reach 78. Both are
            // unsigned, so the descent needs no change of sign.
            if (auto os2 = font->table(sfnt::tag("OS/2")); os2 && os2->size() >= 78) {
                double wa = sfnt::u16(*os2, 74), wd = sfnt::u16(*os2, 76);
                if (wa > 0 && 2 * upem >= wa + wd) result = {wa, wd};
            }
        }
    }
    std::lock_guard lock(mu);
    // Stored even when the font did not open, so the fallback values are not worked out again for
    // this face.
    cache[face.id] = result;
    return result;
}

}  // namespace quirewell::fonts::word
