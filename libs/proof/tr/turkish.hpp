#pragma once
// Turkish spelling: the dictionary of listed words and suffix rules read from an installed
// Hunspell tr_TR dictionary, the word check, the suggester, and the casing of the dotted and
// dotless i (İ/i, I/ı) that both need.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quirewell::proof::tr {

struct TrSuffixRule {
    std::string strip;      // what the listed word loses at its end
    std::string add;        // what is attached (continuation flags after a slash stay part of it)
    std::string condition;  // kept as read; matching does not consult it
};

// The listed words with their flags and the suffix rules by flag. A word form is known when it is
// listed, or when one suffix rule of one of a listed word's flags derives it from that word.
class TrDict {
public:
    // Never fails: lines that fit no rule are passed over. Flags are decimal numbers.
    static TrDict from_hunspell(std::string_view aff, std::string_view dic);

    bool contains(std::string_view word) const;
    bool empty() const { return words_.empty(); }
    std::size_t word_count() const { return words_.size(); }
    // The flags of a listed word, in the order listed; empty for a word not listed.
    std::vector<std::uint16_t> flags(std::string_view word) const;
    // The rules read for a flag, in file order.
    std::vector<TrSuffixRule> rules(std::uint16_t flag) const;
    std::size_t max_suffix_chars() const { return max_suffix_chars_; }

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The flag text of a listed word inside the kept word list ("12,34"), parsed at lookup.
    struct FlagText {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    bool has_flag(const FlagText& f, std::uint16_t flag) const;

    // A listed word: its text and its flag text, both inside the kept word list.
    struct Word {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        FlagText flags;
    };
    // The listed word of the text, or none.
    const Word* find_word(std::string_view word) const;
    std::string_view text_of(const Word& w) const { return std::string_view(*text_).substr(w.offset, w.size); }

    std::shared_ptr<const std::string> text_;  // the word list; words_ and the flag texts point into it
    // The listed words in the order first listed, found through an open-addressing table of
    // their places in words_ (all ones: an empty slot), a power of two at least twice as long:
    // a word takes 16 bytes and two to four slots of 4 instead of a hash-table node of its own.
    // The installed list's 371,169 words held as a map of owned words to lists of flags take
    // 42.8 MiB and 118 ms to make; so, with the rules, the whole dictionary takes 20.1 MiB and 29 ms.
    std::vector<Word> words_;
    std::vector<std::uint32_t> word_slots_;
    std::unordered_map<std::uint16_t, std::vector<TrSuffixRule>> rules_;
    std::unordered_map<std::string, std::vector<std::pair<std::uint16_t, std::uint16_t>>, TextHash, std::equal_to<>>
        by_suffix_;
    std::size_t max_suffix_chars_ = 0;
};

// The Turkish dictionary, loaded once from the installed tr_TR files; empty (every word correct)
// when none is installed or its files cannot be read as UTF-8.
std::shared_ptr<const TrDict> dictionary();
void reload_dictionary();
bool is_correct_with(const TrDict& dict, std::string_view word);

}  // namespace quirewell::proof::tr

namespace quirewell::proof::tr::suggest {
// At most `limit` corrections: the usual misspellings, the Turkish letters typed without their
// marks, a particle written apart, single edits and the capitalised form.
std::vector<std::string> suggest_with(const TrDict& dict, std::string_view word, std::size_t limit);
// The lower-case suggestion in the casing of the typed word: typed all in capitals, upper-cased
// by the standard mapping (i gives a plain I); typed with a first capital, capitalised the
// Turkish way.
std::string match_casing(std::string_view suggestion, std::string_view typed);
// I becomes ı and İ becomes i; every other character takes its full lower-case mapping.
std::string turkish_to_lower(std::string_view text);
}  // namespace quirewell::proof::tr::suggest

namespace quirewell::proof::tr::grammar {
// The first character in Turkish upper case (i to İ, ı to I), the rest unchanged.
std::string turkish_capitalize(std::string_view text);
}  // namespace quirewell::proof::tr::grammar
