#pragma once
// The proofing core as paragraph layout and the review commands reach it: proofing languages,
// the check of a text with its language runs, hyphenation points of a word and the dictionary
// generation that layout caches key on.
//
// No dictionary is wired in yet: checks find nothing and automatic hyphenation gives no points,
// so layout hyphenates only where the text carries soft hyphens.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quirewell::proof {

// Grows whenever dictionaries or proofing options change; read with an atomic load.
extern std::atomic<std::uint64_t> DICTIONARY_GENERATION;

enum class ProofLang : std::uint8_t {
    english,
    polish,
    bulgarian,
    portuguese,
    italian,
    croatian,
    turkish,
    russian,
    none
};

// The proofing language of a language tag, by its primary subtag (ASCII case ignored); none
// for an absent tag or a language without proofing.
ProofLang lang_from_tag(std::optional<std::string_view> tag);
// The two-letter code of a proofing language ("en", "pl", …); empty for none.
std::string_view lang_code(ProofLang lang);

enum class IssueKind : std::uint8_t { spelling, grammar };

struct Issue {
    std::string message;
    std::vector<std::string> suggestions;  // filled on demand
    std::size_t start = 0;
    std::size_t end = 0;
    IssueKind kind = IssueKind::spelling;
    ProofLang lang = ProofLang::english;
    bool operator==(const Issue&) const = default;
};

struct LangRun {
    std::size_t start = 0;
    std::size_t end = 0;
    ProofLang lang = ProofLang::english;
};

struct CheckOptions {
    bool ignore_upper = false;
    bool ignore_numbers = false;
    bool ignore_internet = false;
    bool operator==(const CheckOptions&) const = default;
};

// The issues of a text sorted by position: spelling issues for the words their language
// rejects, and grammar issues when `grammar` is set.
std::vector<Issue> check_text_with(std::string_view text, std::span<const LangRun> runs, CheckOptions options,
                                   bool grammar);

struct HyphenSettings {
    std::uint32_t min_word = 5;
    std::uint32_t min_before = 2;
    std::uint32_t min_after = 2;
    bool enabled = true;
};

// The character indices of the word at which it may be hyphenated, ascending.
std::vector<std::size_t> hyphen_points_in(std::string_view word, const HyphenSettings& settings, ProofLang lang);

}  // namespace quirewell::proof
