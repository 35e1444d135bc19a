// The Russian supplement: newer words with their declension class; every inflected form is
// generated once and looked up by its lower-cased spelling (names only when written with a capital).
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "proof/chars.hpp"
#include "proof/dict.hpp"
#include "proof/languages.hpp"

namespace quirewell::proof::ru::extra {

namespace {

char32_t last_char(std::string_view s) {
    return s.empty() ? 0 : base::utf8::decode(s, base::utf8::prev_boundary(s, s.size())).cp;
}

bool hushing(char32_t c) { return c == U'ж' || c == U'ч' || c == U'ш' || c == U'щ'; }

// After г, к, х and the hushing consonants the plural takes и, otherwise ы: "книг" gives "и",
// "карт" gives "ы". An empty stem also gives ы.
std::string plural_vowel(std::string_view stem) {
    const char32_t c = last_char(stem);
    return (c == U'г' || c == U'ж' || c == U'к' || c == U'х' || c == U'ч' || c == U'ш' || c == U'щ') ? "и" : "ы";
}

std::vector<std::string> with_endings(std::string_view stem, std::initializer_list<std::string_view> endings) {
    std::vector<std::string> out;
    for (std::string_view e : endings) out.push_back(std::string(stem) + std::string(e));
    return out;
}

std::vector<std::string> adjective(std::string_view base) {
    if (base.ends_with("ый") || base.ends_with("ой")) {
        // Both endings take the same four bytes, so one cut serves "ый" and "ой". The base is
        // added back because its "ый" is not in the list; for an "ой" base this makes a duplicate,
        // which the sets in extra() absorb.
        const std::string_view stem = base.substr(0, base.size() - std::string_view("ый").size());
        auto out = with_endings(stem, {"ого", "ому", "ым", "ом", "ая", "ой", "ую", "ое", "ые", "ых", "ыми"});
        out.emplace_back(base);
        return out;
    }
    if (base.ends_with("ий")) {
        const std::string_view stem = base.substr(0, base.size() - std::string_view("ий").size());
        // The last consonant of the stem picks the pattern: "русский" gives "русского", "хороший"
        // gives "хорошего" and "хорошая", "синий" gives "синего" and "синяя".
        const char32_t c = last_char(stem);
        if (c == U'г' || c == U'к' || c == U'х')
            return with_endings(stem, {"ий", "ого", "ому", "им", "ом", "ая", "ой", "ую", "ое", "ие", "их", "ими"});
        if (hushing(c))
            return with_endings(stem, {"ий", "его", "ему", "им", "ем", "ая", "ей", "ую", "ее", "ие", "их", "ими"});
        return with_endings(stem, {"ий", "его", "ему", "им", "ем", "яя", "ей", "юю", "ее", "ие", "их", "ими"});
    }
    return {std::string(base)};
}

}  // namespace

// Reads the supplement once, on first use, into two sets. Each line holds a base form, a tab and a
// class; blank lines and lines starting with # are skipped. A line without a tab has an empty
// class, so forms() returns its base form alone.
const Extra& extra() {
    static const Extra e = [] {
        Extra x;
        std::string_view text = data::ru_supplement();
        while (!text.empty()) {
            const std::size_t nl = text.find('\n');
            std::string_view line = base::trim_white_space(text.substr(0, nl));
            text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
            if (line.empty() || line[0] == '#') continue;
            const std::size_t tab = line.find('\t');
            const std::string_view base_form = base::trim_white_space(line.substr(0, tab));
            const std::string_view cls =
                tab == std::string_view::npos ? std::string_view{} : base::trim_white_space(line.substr(tab + 1));
            const char32_t first = base_form.empty() ? 0 : base::utf8::decode(base_form, 0).cp;
            // The first letter of the base form decides the set here, because the forms are
            // lower-cased on insertion and no longer show a capital.
            auto& set = chars::is_upper(first) ? x.name_forms : x.common_forms;
            for (const std::string& f : forms(base_form, cls)) set.insert(chars::lower(f));
        }
        return x;
    }();
    return e;
}

// Builds the inflected forms for a class. A class starting with "=" lists them outright, parted by
// white space. An unknown class, or a base form without the ending its class asks for, falls
// through to the last line and comes back uninflected.
std::vector<std::string> forms(std::string_view base, std::string_view cls) {
    if (cls.starts_with("=")) {
        std::vector<std::string> out;
        for (std::string_view w : base::white_space_words(cls.substr(1))) out.emplace_back(w);
        out.emplace_back(base);
        return out;
    }
    // Cuts by length without looking, so the caller must have checked that the base form has this
    // ending.
    auto cut = [&](std::string_view ending) { return base.substr(0, base.size() - ending.size()); };
    if (cls == "m") {
        const std::string p = plural_vowel(base);
        const char32_t c = last_char(base);
        // A hushing stem takes "ей" instead of "ов". It also gets "ем" beside "ом" below, since
        // the choice depends on stress, which the class does not record: "ключом" but "плачем".
        const std::string g = hushing(c) ? "ей" : "ов";
        auto out = with_endings(base, {"", "а", "у", "ом", "е", p, g, "ам", "ами", "ах"});
        if (hushing(c) || c == U'ц') out.push_back(std::string(base) + "ем");
        return out;
    }
    if (cls == "f" && base.ends_with("а")) {
        const std::string_view stem = cut("а");
        // The empty ending is the genitive plural: "карта" gives "карт". The temporary string from
        // plural_vowel lives until the call returns, by which time with_endings has copied it.
        auto out = with_endings(stem, {"а", plural_vowel(stem), "е", "у", "ой", "ою", "", "ам", "ами", "ах"});
        const char32_t c = last_char(stem);
        if (hushing(c) || c == U'ц') {
            out.push_back(std::string(stem) + "ей");
            out.push_back(std::string(stem) + "ею");
        }
        return out;
    }
    if (cls == "fs" && base.ends_with("ь")) return with_endings(cut("ь"), {"ь", "и", "ью", "ей", "ям", "ями", "ях"});
    if (cls == "fia" && base.ends_with("ия"))
        return with_endings(cut("ия"), {"ия", "ии", "ию", "ией", "иею", "ий", "иям", "иями", "иях"});
    if (cls == "nie" && base.ends_with("ие"))
        return with_endings(cut("ие"), {"ие", "ия", "ию", "ием", "ии", "ий", "иям", "иями", "иях"});
    if (cls == "no" && base.ends_with("о"))
        return with_endings(cut("о"), {"о", "а", "у", "ом", "е", "", "ам", "ами", "ах"});
    if (cls == "adj" && (base.ends_with("ый") || base.ends_with("ой") || base.ends_with("ий"))) return adjective(base);
    if (cls == "ovat" && base.ends_with("овать")) {
        const std::string_view stem = cut("овать");
        auto out = with_endings(
            stem, {"овать", "ую",     "уешь",   "ует",     "уем",     "уете",    "уют",     "овал", "овала",
                   "овало", "овали",  "уя",     "уй",      "уйте",    "уется",   "уются",   "уюсь", "уешься",
                   "уемся", "уетесь", "овался", "овалась", "овалось", "овались", "оваться", "овав", "овавшись"});
        // Participles decline as adjectives, yet "ся" stays at the very end. So "тестирующийся" is
        // cut to "тестирующий", declined, and "тестирующего" becomes "тестирующегося".
        for (std::string_view suffix : {"уемый", "ованный", "ующий", "овавший", "ующийся", "овавшийся"}) {
            const std::string p = std::string(stem) + std::string(suffix);
            if (p.ends_with("ся")) {
                for (const std::string& f :
                     adjective(std::string_view(p).substr(0, p.size() - std::string("ся").size())))
                    out.push_back(f + "ся");
            } else {
                for (std::string& f : adjective(p)) out.push_back(std::move(f));
            }
        }
        for (std::string_view e : {"ован", "ована", "овано", "ованы"})
            out.push_back(std::string(stem) + std::string(e));
        return out;
    }
    return {std::string(base)};
}

// Common words match in any case. A form from the names matches when the word begins with a
// capital; an empty word has no first letter and fails that test.
bool contains(std::string_view word) {
    const Extra& e = extra();
    const std::string low = chars::lower(word);
    if (e.common_forms.contains(low)) return true;
    const char32_t first = word.empty() ? 0 : base::utf8::decode(word, 0).cp;
    return chars::is_upper(first) && e.name_forms.contains(low);
}

}  // namespace quirewell::proof::ru::extra
