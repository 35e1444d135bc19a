// English word acceptance: the built-in list, the supplement list, the common words, the user's
// words and a few inflection and prefix rules that reduce a word to a listed base form.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/white_space.hpp"
#include "proof/chars.hpp"
#include "proof/dict.hpp"
#include "proof/dictionaries.hpp"
#include "proof/english.hpp"
#include "proof/tokens_internal.hpp"

namespace quirewell::proof::en {

namespace {

constexpr std::string_view kCommonWords =
    "a an the and or but if of to in on at by for with from as is am are was were be been being it its we us our you your he him his she her they them their i me my mine this that these those there here what which who whom whose when where why how all any both each few more most other some such no nor not only own same so than too very can will just should now do does did done has have had having may might must shall would could up down out over under again further then once off into onto upon about above below between through during before after until while because per via vs etc ok yes yeah oh ah hi hey bye one two three four five six seven eight nine ten first last next new old get got go goes went gone see saw seen say said make made take took come came give gave know knew think thought look want need use used find found tell told ask asked feel felt try left keep let put mean set run show turn move live play pay hear hold bring begin seem help talk start might";

struct SuffixRule {
    std::string_view suffix;
    std::string_view endings[2];
    std::size_t count;
    bool doubled;
};
constexpr SuffixRule kSuffixRules[] = {
    {"'s", {""}, 1, false},     {"s", {""}, 1, false},      {"es", {"", "e"}, 2, false}, {"ies", {"y"}, 1, false},
    {"ed", {"", "e"}, 2, true}, {"ied", {"y"}, 1, false},   {"ing", {"", "e"}, 2, true}, {"ly", {"", "le"}, 2, false},
    {"ily", {"y"}, 1, false},   {"er", {"", "e"}, 2, true}, {"est", {"", "e"}, 2, true}, {"ness", {""}, 1, false}};
constexpr std::string_view kPrefixes[] = {"un", "re", "non", "pre", "over", "under", "co", "mis"};

// Looked up for every word the word list lacks, misspellings and foreign words included: a set
// made once, as a walk along the list cost a tenth of laying out a page of such words.
bool common_word(std::string_view w) {
    static const std::unordered_set<std::string_view> words = [] {
        std::unordered_set<std::string_view> set;
        for (std::string_view rest = kCommonWords; !rest.empty();) {
            const std::size_t sp = rest.find(' ');
            set.insert(rest.substr(0, sp));
            if (sp == std::string_view::npos) break;
            rest.remove_prefix(sp + 1);
        }
        return set;
    }();
    return words.contains(w);
}

}  // namespace

const std::unordered_set<std::string_view>& extra_words() {
    static const std::unordered_set<std::string_view> set = [] {
        std::unordered_set<std::string_view> s;
        std::string_view text = data::en_supplement();
        while (!text.empty()) {
            std::size_t nl = text.find('\n');
            std::string_view line = text.substr(0, nl);
            text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
            if (line.ends_with('\r')) line.remove_suffix(1);
            line = base::trim_white_space(line);
            if (line.empty() || line[0] == '#') continue;
            s.insert(line);
        }
        return s;
    }();
    return set;
}

bool base_known(const Dictionary& dictionary, std::string_view w) {
    return dictionary.get(w).has_value() || extra_words().contains(w);
}

bool known_core(std::string_view w) {
    const Dictionary& dictionary = Dictionary::en_us();
    if (dictionary.get(w)) return true;
    if (extra_words().contains(w)) return true;
    if (common_word(w)) return true;
    if (in_user_dictionary(w)) return true;
    for (const SuffixRule& r : kSuffixRules) {
        if (!w.ends_with(r.suffix) || w.size() - r.suffix.size() < 2) continue;
        const std::string_view stem = w.substr(0, w.size() - r.suffix.size());
        for (std::size_t k = 0; k < r.count; ++k)
            if (base_known(dictionary, std::string(stem) + std::string(r.endings[k]))) return true;
        if (r.doubled && stem.size() >= 3 && stem[stem.size() - 1] == stem[stem.size() - 2] &&
            base_known(dictionary, stem.substr(0, stem.size() - 1)))
            return true;
    }
    if (w.size() < 2) return false;
    for (std::string_view p : kPrefixes)
        if (w.starts_with(p) && w.size() - p.size() >= 3 && base_known(dictionary, w.substr(p.size()))) return true;
    return false;
}

namespace {

bool check_word(std::string_view word, ProofOptions options);

// A document's words come again and again, and a word the list lacks tries every inflection and
// prefix rule before it fails: each thread keeps the answers it gave while the user's words stay
// the same (a generation the user dictionary advances), at most 4,096 at a time. The answers are
// those of the rules themselves; without them a 1,000-word paragraph took 0.28 ms instead of
// 0.16 ms to check, and one of words the list lacks 0.40 ms instead of 0.20 ms.
struct Answers {
    std::uint64_t generation = ~std::uint64_t{0};
    std::unordered_map<std::string, bool> known;
};

}  // namespace

bool is_correct_with(std::string_view word, ProofOptions options) {
    thread_local Answers answers;
    const std::uint64_t generation = DICTIONARY_GENERATION.load();
    if (answers.generation != generation) {
        answers.known.clear();
        answers.generation = generation;
    }
    std::string key;
    key.reserve(word.size() + 1);
    key.push_back(static_cast<char>('0' + (options.ignore_uppercase ? 1 : 0) + (options.ignore_numbers ? 2 : 0) +
                                    (options.ignore_internet ? 4 : 0)));
    key.append(word);
    if (const auto it = answers.known.find(key); it != answers.known.end()) return it->second;
    const bool correct = check_word(word, options);
    if (answers.known.size() >= 4096) answers.known.clear();
    answers.known.emplace(std::move(key), correct);
    return correct;
}

namespace {

bool check_word(std::string_view word, ProofOptions options) {
    const std::string_view trimmed = trim_for_options(word);
    if (accepted_by_options(trimmed, options.ignore_uppercase, options.ignore_numbers)) return true;
    bool non_ascii = false, ascii_letter = false;
    for (unsigned char c : trimmed) {
        if (c >= 0x80) non_ascii = true;
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ascii_letter = true;
    }
    if (non_ascii && !ascii_letter) return true;
    std::string w = chars::lower(trimmed);
    for (std::size_t p; (p = w.find("\u2019")) != std::string::npos;) w.replace(p, 3, "'");
    if (known_core(w)) return true;
    if (w.find('-') != std::string::npos) {
        std::string_view rest = w;
        while (true) {
            const std::size_t dash = rest.find('-');
            const std::string_view piece = rest.substr(0, dash);
            if (!piece.empty() && !known_core(piece)) return false;
            if (dash == std::string_view::npos) break;
            rest.remove_prefix(dash + 1);
        }
        return true;
    }
    return false;
}

}  // namespace

}  // namespace quirewell::proof::en
