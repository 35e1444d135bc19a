#pragma once
// An installed Hunspell dictionary in memory and the engine that answers spelling questions
// against it: a word form is valid when it is a stem, or at most one prefix and two suffixes away
// from a stem whose flags allow them. Flags are one character, two characters (FLAG long) or
// decimal numbers (FLAG num), optionally through the AF alias table; compounding, morphology and
// input conversion are not supported (their keywords are passed over).
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirewell::proof {

// One condition element, matched against one character: any character, one character `c`, or
// (with `negated`, any but) the characters of a class. A dictionary holds one for each letter
// position of each rule's condition, hundreds of thousands in a large one, so an element is 16
// bytes and a class keeps its characters in one block of its own, its count first. As a variant
// holding a string (40 bytes or more) Brazilian Portuguese's 110,242 elements would take 2.6 MB
// more, 15 % of the 17.5 MiB the loaded dictionary keeps.
struct Cond {
    enum class Kind : std::uint8_t { any, ch, cls };
    Kind kind = Kind::any;
    bool negated = false;
    char32_t c = 0;

    Cond() = default;
    Cond(const Cond& other) : kind(other.kind), negated(other.negated), c(other.c) { set_chars(other.chars()); }
    Cond(Cond&&) noexcept = default;
    Cond& operator=(const Cond& other) {
        if (this != &other) *this = Cond(other);
        return *this;
    }
    Cond& operator=(Cond&&) noexcept = default;

    // The class's characters, in the order written.
    std::u32string_view chars() const {
        return class_ ? std::u32string_view(class_.get() + 1, class_[0]) : std::u32string_view{};
    }
    bool matches(char32_t x) const;

private:
    friend std::expected<std::vector<Cond>, std::string> parse_cond(std::string_view text);
    void set_chars(std::u32string_view cs);

    std::unique_ptr<char32_t[]> class_;
};
std::expected<std::vector<Cond>, std::string> parse_cond(std::string_view text);

// A flag set: the numbers of its flags (their places in AffixDict's `flags_`), sorted and unique.
// A mask of 128 bits, one a flag, would not hold the installed dictionaries' flags: the Croatian
// one (two-character flags) writes 146 distinct flags and the Turkish one (numbers) 6,465, so the
// words carrying the others would lose their forms.
using FlagSet = std::vector<std::uint16_t>;

struct Rule {
    std::string strip;
    std::string add;
    std::vector<Cond> conds;
    std::string cond_text;
    std::uint16_t flag_bit = 0;  // the rule's flag's number in the flag sets
    FlagSet cont_flags;          // continuation flags
    std::uint32_t flag = 0;      // the rule's flag as written: its character, pair or number
    bool cross = false;
};

// Casing of a word: 0 lower, 1 capitalised, 2 upper, 3 mixed.
std::uint8_t casing(std::string_view word);
// The first character upper-cased by its full mapping.
std::string capitalize(std::string_view word);

class AffixDict;

// The stems of a dictionary that begin with a prefix, in byte order: a forward iterator that owns
// a copy of the prefix and borrows the dictionary, ending at the first stem that does not begin
// with the prefix.
class StemsWithPrefix {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::string_view*;
    using reference = std::string_view;

    StemsWithPrefix() = default;
    StemsWithPrefix(const AffixDict& dict, std::string_view prefix);

    std::string_view operator*() const;
    StemsWithPrefix& operator++();
    StemsWithPrefix operator++(int);
    bool done() const;
    bool operator==(std::default_sentinel_t) const { return done(); }
    bool operator==(const StemsWithPrefix& other) const {
        return done() ? other.done() : !other.done() && index_ == other.index_;
    }
    // A range-for walks the stems from here.
    StemsWithPrefix begin() const { return *this; }
    std::default_sentinel_t end() const { return {}; }

private:
    const AffixDict* dict_ = nullptr;
    std::string prefix_;
    std::size_t index_ = 0;
};

class AffixDict {
public:
    static constexpr std::size_t kMaxWordBytes = 120;

    // Builds the dictionary from the texts of an affix file and its word list; a fault of the
    // affix file is reported with its line number.
    static std::expected<AffixDict, std::string> from_hunspell(std::string_view aff, std::string_view dic,
                                                               std::vector<std::string> sources);

    bool empty() const { return stem_count() == 0; }
    std::string_view stem(std::size_t i) const {
        return std::string_view(stem_text_).substr(stem_offsets_[i], stem_offsets_[i + 1] - stem_offsets_[i]);
    }

    // The word exactly as written is a stem or a valid affixed form.
    bool contains(std::string_view word) const;
    // contains() of the word or of the case variant its casing allows.
    bool check(std::string_view word) const;
    // The stem and every form its flags produce, in generation order.
    std::vector<std::string> forms(std::string_view stem) const;
    // The stems beginning with the prefix, in byte order.
    StemsWithPrefix stems_with_prefix(std::string_view prefix) const { return StemsWithPrefix(*this, prefix); }

    const std::u32string& try_chars() const { return try_chars_; }
    const std::vector<std::u32string>& map_groups() const { return map_groups_; }
    const std::vector<std::pair<std::string, std::string>>& rep_pairs() const { return rep_pairs_; }
    const std::vector<std::string>& sources() const { return sources_; }

private:
    friend struct AffixBuilder;
    friend class StemsWithPrefix;
    friend struct Testing;

    std::size_t stem_count() const { return stem_set_.size(); }
    // The stem's flags when it is a stem not marked forbidden.
    const FlagSet* stem_flags(std::string_view word) const;
    // A stem that stands as a word by itself (not only as the base of affixed forms).
    bool standalone(const FlagSet& flags) const;
    // How many leading bytes of the word some stem begins with: no stem begins with more of it.
    // Suggestions stop trying affixes on bases no stem can reach; without this bound six
    // suggestions took 1.5 to 2.3 times as long (bench_proof SuggestMisspelt: pt_BR 3.9 → 8.1 ms,
    // pl_PL 3.3 → 4.2 ms, hr_HR 0.07 → 0.14 ms).
    std::size_t stem_reach(std::string_view word) const;
    // Whether the word is a stem or singly suffixed form carrying the flag; `reach` is a bound as
    // stem_reach() gives, no stem beginning with more of the word (the word's size: no bound).
    bool form_has_flag(std::string_view word, std::uint16_t flag, std::size_t reach) const;
    // The suffix rules of any of the flags, in file order.
    std::vector<std::uint32_t> suffixes_with(const FlagSet& flags) const;
    bool suffixed(std::string_view word, std::optional<std::uint16_t> required, std::size_t reach) const;
    // Calls f(base, cut, group) for each ending some rule adds, the base being the word's first
    // `cut` bytes and the group's strip, for the cuts up to max_head and past it (when
    // past_continued) for the groups holding a rule whose flag some rule continues with; stops at
    // the first true.
    template <class F>
    bool each_ending(std::string_view word, std::size_t max_head, bool past_continued, F&& f) const;
    // The node of the ending trie reached from `node` by one more byte before the ending.
    std::uint32_t ending_child(std::uint32_t node, unsigned char byte) const;

    static constexpr std::uint32_t kNoNode = 0xffffffffu;
    struct SfxGroup {
        std::string strip;
        std::vector<std::uint32_t> rules;
        bool continued = false;  // some rule's flag is among some rule's continuation flags
    };
    // The texts the suffix rules add, as a trie read from the last byte backwards: walking a word
    // from its end passes every ending some rule adds, shortest first, and stops where no added
    // text goes on. A node's edges are end_edges_[first_edge, end_edge), sorted by byte. Looking
    // each ending up in a hash map by its text instead made suggestions 3 to 97 % slower
    // (bench_proof: SuggestItalian 0.38 → 0.74 ms, SuggestMisspelt pt_BR 4.1 → 6.4 ms, it_IT
    // 1.15 → 1.52 ms, pl_PL 3.47 → 3.59 ms); checking took the same time either way.
    struct EndNode {
        std::uint32_t first_edge = 0, end_edge = 0;
        std::uint32_t groups = kNoNode;  // index in end_groups_: the rules adding exactly this text
    };
    struct EndEdge {
        unsigned char byte = 0;
        std::uint32_t node = 0;
    };
    std::vector<EndNode> end_nodes_;
    std::vector<EndEdge> end_edges_;
    std::vector<std::vector<SfxGroup>> end_groups_;  // by added text: its rules grouped by strip
    // By first byte: the prefix rules that may add it. Trying every prefix rule on every word
    // instead made suggestions several times slower (bench_proof SuggestMisspelt: it_IT 1.1 →
    // 4.7 ms, pt_BR 3.9 → 7.5 ms; SuggestItalian 0.37 → 3.95 ms).
    std::array<std::vector<std::uint32_t>, 256> pfx_by_head_;
    // By flag: its suffix rules in file order. Picking a stem's suffix rules out of all of them
    // instead took suggestions 14 to 63 % longer (SuggestMisspelt: it_IT 1.13 → 1.29 ms, pt_BR
    // 3.94 → 6.41 ms).
    std::vector<std::vector<std::uint32_t>> sfx_by_flag_;
    std::vector<bool> continues_;           // by flag: whether some rule lists it among its continuation flags
    FlagSet forbidden_;                     // the FORBIDDENWORD flag; empty when there is none or nothing uses it
    std::vector<std::uint16_t> not_alone_;  // NEEDAFFIX and ONLYINCOMPOUND flags
    std::size_t max_sfx_chars_ = 0;
    std::string stem_text_;
    std::vector<std::uint32_t> stem_offsets_{0};
    std::vector<std::uint16_t> stem_set_;
    // The stems' first two bytes (a missing second byte as 0) as a number; in byte order the
    // stems' numbers do not decrease, and stem_heads_[h] is the first stem whose number is h or more.
    static constexpr std::size_t kHeads = 0x10000;
    static std::size_t head_key(std::string_view s) {
        if (s.empty()) return 0;
        return std::size_t{static_cast<unsigned char>(s[0])} << 8 |
               (s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0);
    }
    std::vector<std::uint32_t> stem_heads_;
    std::vector<FlagSet> flag_sets_;
    std::vector<std::uint32_t> stem_slots_{0xffffffffu, 0xffffffffu};
    std::vector<std::uint32_t> flags_;  // the distinct flags as written, ascending; a flag's number is its place
    // Two bits set for each stem's hash (empty: no filter). It costs about 0.5 MiB a dictionary and
    // answers most strings that are no stem without the table: without it six suggestions took
    // 5 to 9 % longer (bench_proof SuggestMisspelt: it_IT 1.11 → 1.17 ms, pt_BR 3.87 → 4.17 ms).
    std::vector<std::uint64_t> stem_filter_;
    std::vector<Rule> prefixes_;
    std::vector<Rule> suffixes_;
    std::u32string try_chars_;
    std::vector<std::u32string> map_groups_;
    std::vector<std::pair<std::string, std::string>> rep_pairs_;
    std::vector<std::string> sources_;
};

}  // namespace quirewell::proof
