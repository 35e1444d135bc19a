// Turkish suggestions and casing. Candidates come, in this order, from a table of the usual
// misspellings, from restoring the marks of ç, ğ, ı, ö, ş and ü (and their partners), from a
// particle written apart, from single edits over the Turkish alphabet and from the capitalised
// form; each is offered once, and the list ends at the limit.
#include <unordered_set>

#include <algorithm>
#include "base/utf8.hpp"

#include "proof/chars.hpp"
#include "proof/tr/turkish.hpp"

namespace quirewell::proof::tr {

namespace {

// Compared with the whole word after turkish_to_lower, so the left side has to be stored in lower
// case. The right side is offered exactly as written here, without the casing of the typed word.
constexpr std::pair<std::string_view, std::string_view> kTrMisspellings[] = {{"yalnış", "yanlış"},
                                                                             {"yanlız", "yalnız"},
                                                                             {"herşey", "her şey"},
                                                                             {"herkez", "herkes"},
                                                                             {"bir kaç", "birkaç"},
                                                                             {"birşey", "bir şey"},
                                                                             {"tabiki", "tabii ki"},
                                                                             {"orjinal", "orijinal"},
                                                                             {"kiprik", "kirpik"},
                                                                             {"şöför", "şoför"},
                                                                             {"sarmısak", "sarımsak"},
                                                                             {"makina", "makine"},
                                                                             {"ünvan", "unvan"},
                                                                             {"rastlantı", "rastlantı"},
                                                                             {"labaratuvar", "laboratuvar"},
                                                                             {"laboratuar", "laboratuvar"},
                                                                             {"kravat", "kravat"},
                                                                             {"gardolap", "gardırop"},
                                                                             {"egzoz", "egzoz"},
                                                                             {"egzozt", "egzoz"},
                                                                             {"egsoz", "egzoz"},
                                                                             {"gelcen", "geleceksin"},
                                                                             {"gelecen", "geleceksin"},
                                                                             {"gitcen", "gideceksin"},
                                                                             {"gidecen", "gideceksin"},
                                                                             {"yapcan", "yapacaksın"},
                                                                             {"yapacan", "yapacaksın"},
                                                                             {"edecen", "edeceksin"},
                                                                             {"deyil", "değil"}};
constexpr std::string_view kTrParticles[] = {"de", "da", "te", "ta", "mi", "mı", "mu", "mü"};
// The 29 letters that single edits put in, held as code points so that ç or ş is one step and not
// two bytes. A five-letter word takes up to 4 swaps, 5 deletions, 140 replacements and 174
// insertions, each with a dictionary lookup.
constexpr std::u32string_view kTrAlphabet = U"abcçdefgğhıijklmnoöprsştuüvyz";
// Ten doublings reach this bound (2^10 = 1024). From the eleventh letter with a partner on,
// letters stay as typed, which bounds the memory and lookups a long word can cost.
constexpr std::size_t kMaxMarkVariants = 1024;

// The letter's counterpart with or without its mark, or 0 for a letter that has none. It knows
// lower-case letters alone, so callers lower the word first.
char32_t tr_partner(char32_t c) {
    switch (c) {
    case U'c':
        return U'ç';
    case U'ç':
        return U'c';
    case U'g':
        return U'ğ';
    case U'ğ':
        return U'g';
    case U'i':
        return U'ı';
    case U'ı':
        return U'i';
    case U'o':
        return U'ö';
    case U'ö':
        return U'o';
    case U's':
        return U'ş';
    case U'ş':
        return U's';
    case U'u':
        return U'ü';
    case U'ü':
        return U'u';
    default:
        return 0;
    }
}

// Collects the suggestions in the order offered. Texts are compared before casing is applied, so
// the earliest source that yields a text decides its place. The typed word is held as a view and
// must outlive the object.
class TrOffers {
public:
    TrOffers(std::string_view typed, std::size_t limit) : typed_(typed), limit_(limit) {}
    bool full() const { return out_.size() >= limit_; }
    // Offers a lower-case text once; `cased` puts it into the typed word's casing.
    void offer(const std::string& text, bool cased) {
        // The limit is tested before the insertion, so a text refused for lack of room is not
        // recorded as seen.
        if (full() || !seen_.insert(text).second) return;
        out_.push_back(cased ? suggest::match_casing(text, typed_) : text);
    }
    // Moves the list out, so it has to be the last call on the object.
    std::vector<std::string> take() { return std::move(out_); }

private:
    std::string_view typed_;
    std::size_t limit_;
    std::unordered_set<std::string> seen_;
    std::vector<std::string> out_;
};

}  // namespace

namespace suggest {

std::string turkish_to_lower(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        // A length of 0 is taken as one byte, so the loop moves forward on malformed input too.
        const std::size_t len = d.len ? d.len : 1;
        if (d.cp == U'I')
            out += "ı";
        else if (d.cp == U'İ')
            out += "i";
        else
            out += chars::lower(text.substr(i, len));
        i += len;
    }
    return out;
}

std::string match_casing(std::string_view suggestion, std::string_view typed) {
    // The all-capitals test comes before the first-letter test, since a word in capitals passes
    // both. A typed word of one capital letter therefore upper-cases the whole suggestion.
    const std::u32string t = chars::decode(typed);
    if (t.empty()) return std::string(suggestion);
    // All capitals take the standard upper case, in which i and ı both give I.
    if (std::all_of(t.begin(), t.end(), [](char32_t c) { return chars::is_upper(c); })) return chars::upper(suggestion);
    if (chars::is_upper(t[0])) return grammar::turkish_capitalize(suggestion);
    return std::string(suggestion);
}

// Sources run from the most to the least specific, and the limit cuts off the later ones. With an
// empty dictionary the mark variants and single edits are skipped, while the table, the split
// particle and the capitalised form are offered without a lookup.
std::vector<std::string> suggest_with(const TrDict& dict, std::string_view word, std::size_t limit) {
    if (word.empty() || limit == 0) return {};
    TrOffers offers(word, limit);
    const std::string lower = turkish_to_lower(word);
    const bool has_words = !dict.empty();

    for (const auto& [wrong, right] : kTrMisspellings)
        if (wrong == lower) offers.offer(std::string(right), false);

    const std::u32string L = chars::decode(lower);
    if (has_words && !offers.full()) {
        // Starts from one empty text and extends every text by each letter; a letter with a
        // partner doubles the set. "dus" gives dus, dùs is not among them, but duş, düs and düş
        // are.
        std::vector<std::u32string> variants{U""};
        for (char32_t c : L) {
            const char32_t p = tr_partner(c);
            if (p == 0 || variants.size() * 2 > kMaxMarkVariants) {
                for (auto& v : variants) v.push_back(c);
                continue;
            }
            std::vector<std::u32string> next;
            next.reserve(variants.size() * 2);
            for (const auto& v : variants) {
                next.push_back(v + c);
                next.push_back(v + p);
            }
            variants = std::move(next);
        }
        for (const auto& v : variants) {
            if (offers.full()) break;
            const std::string s = chars::encode(v);
            // The first variant is the word as typed, which is no correction and is left out.
            if (s != lower && dict.contains(s)) offers.offer(s, true);
        }
    }

    for (std::string_view particle : kTrParticles) {
        // At least two bytes must remain before the particle; sizes count bytes, not letters.
        // "evde" leaves "ev" and becomes "ev de" if the dictionary has "ev".
        if (!lower.ends_with(particle) || lower.size() < particle.size() + 2) continue;
        const std::string head = lower.substr(0, lower.size() - particle.size());
        if (has_words && !dict.contains(head)) continue;
        offers.offer(head + " " + std::string(particle), true);
    }

    if (has_words) {
        const std::size_t n = L.size();
        std::u32string c;
        // Looks up whatever the loops below have left in c, so each of them resets c to the typed
        // letters before its change.
        auto edit = [&] {
            const std::string s = chars::encode(c);
            if (dict.contains(s)) offers.offer(s, true);
        };
        // Neighbours are swapped first: "kitpa" gives "kitap". Equal neighbours are skipped, as
        // swapping them gives the typed word back. Writing i + 1 < n instead of i < n - 1 avoids
        // wrapping round when n is 0.
        for (std::size_t i = 0; i + 1 < n && !offers.full(); ++i) {
            if (L[i] == L[i + 1]) continue;
            c = L;
            std::swap(c[i], c[i + 1]);
            edit();
        }
        for (std::size_t i = 0; i < n && !offers.full(); ++i) {
            c = L;
            c.erase(i, 1);
            edit();
        }
        for (std::size_t i = 0; i < n && !offers.full(); ++i)
            for (char32_t a : kTrAlphabet) {
                if (a == L[i]) continue;
                c = L;
                c[i] = a;
                edit();
            }
        // Runs to n inclusive, so that a letter can also be added after the last one.
        for (std::size_t i = 0; i <= n && !offers.full(); ++i)
            for (char32_t a : kTrAlphabet) {
                c = L;
                c.insert(c.begin() + static_cast<std::ptrdiff_t>(i), a);
                edit();
            }
    }

    // Offered without casing, since the capital is the correction itself: "ankara" and "ANKARA"
    // both lead to "Ankara". A word already typed that way is left out by the comparison.
    const std::string cap = grammar::turkish_capitalize(lower);
    if (cap != word && (!has_words || dict.contains(cap))) offers.offer(cap, false);
    return offers.take();
}

}  // namespace suggest

namespace grammar {

std::string turkish_capitalize(std::string_view text) {
    if (text.empty()) return {};
    const auto d = base::utf8::decode(text, 0);
    const std::size_t len = d.len ? d.len : 1;
    const std::string_view rest = text.substr(len);
    if (d.cp == U'i') return "İ" + std::string(rest);
    if (d.cp == U'ı') return "I" + std::string(rest);
    const std::string up = chars::upper(text.substr(0, len));
    std::string out;
    base::utf8::append(out, up.empty() ? d.cp : base::utf8::decode(up, 0).cp);
    return out + std::string(rest);
}

}  // namespace grammar

}  // namespace quirewell::proof::tr
