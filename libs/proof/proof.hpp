#pragma once
// The proofing core as paragraph layout and the review commands reach it: proofing languages,
// the word tokenizer, the check of a text with its language runs, suggestions, hyphenation
// points of a word and the dictionary generation that layout caches key on.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirewell::proof {

// Grows whenever dictionaries or proofing options change; read with an atomic load.
extern std::atomic<std::uint64_t> DICTIONARY_GENERATION;

// Ordered by value: checks sort languages by it.
// Xlib's headers define `None` as a macro: a file that includes them undefines it before this.
enum class ProofLang : std::uint8_t {
    English,
    Polish,
    Bulgarian,
    Portuguese,
    Italian,
    Croatian,
    Turkish,
    Russian,
    None
};

// The proofing language of a language tag, by its primary subtag of two or three letters (ASCII
// case ignored): English for an absent or blank tag, none for a language without proofing.
ProofLang lang_from_tag(std::optional<std::string_view> tag);
// The two-letter code of a proofing language ("en", "pl", …); empty for none.
std::string_view lang_code(ProofLang lang);
// Whether text of the language is checked at all: English always, the languages of a Hunspell
// dictionary when theirs is installed and can be read, a language without proofing never.
bool can_check(ProofLang lang);
// The English name of a proofing language ("Polish"); empty for English and none.
std::string_view lang_name(ProofLang lang);
// The canonical form of a tag ("en_us" gives "en-US", "zh_hant_tw" gives "zh-Hant-TW"), or none
// when the tag is malformed.
std::optional<std::string> normalize_tag(std::string_view tag);

enum class IssueKind : std::uint8_t { spelling, grammar };

struct Issue {
    std::string message;
    std::vector<std::string> suggestions;  // spelling: filled on demand; grammar: when made
    std::size_t start = 0;
    std::size_t end = 0;
    IssueKind kind = IssueKind::spelling;
    ProofLang lang = ProofLang::English;
    bool operator==(const Issue&) const = default;
};

// A byte range of the checked text and its language; text no run covers is English.
struct LangRun {
    std::size_t start = 0;
    std::size_t end = 0;
    ProofLang lang = ProofLang::English;
};

struct ProofOptions {
    bool ignore_uppercase = false;
    bool ignore_numbers = false;
    bool ignore_internet = false;
    bool operator==(const ProofOptions&) const = default;
};

// ---- word tokens ----

struct Token {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Token&) const = default;
};
// The word tokens of a text: runs of letters, digits and apostrophes joined by hyphen-minus,
// with apostrophes and hyphens trimmed from both ends.
std::vector<Token> words(std::string_view text);
// Whether a word is exempt from spelling checks: fewer than two characters after trimming, no
// letter, a digit (with ignore_numbers) or no lower-case letter (with ignore_uppercase).
bool accepted_by_options(std::string_view word, bool ignore_uppercase, bool ignore_numbers);

// ---- checking ----

// The issues of a text sorted by (start, end): spelling issues for the words their language
// rejects, and grammar issues when `grammar` is set.
std::vector<Issue> check_text_with(std::string_view text, std::span<const LangRun> runs, ProofOptions options,
                                   bool grammar);

struct Span {
    std::size_t start = 0;
    std::size_t end = 0;
    bool address = false;
};
// The white-space-delimited run around a token and whether it looks like a web or mail address.
Span enclosing_token(std::string_view text, std::size_t start, std::size_t end);
std::optional<Issue> spelling_issue(std::string_view text, std::size_t start, std::size_t end, ProofLang lang,
                                    ProofOptions options, bool in_address);
bool is_correct_in_with(std::string_view word, ProofLang lang, ProofOptions options);
std::vector<Issue> check_grammar_in(std::string_view text, ProofLang lang);
// Spelling suggestions for a word, best first, at most `limit`.
std::vector<std::string> suggest_in(std::string_view word, std::size_t limit, ProofLang lang);

// ---- hyphenation ----

struct HyphenLimits {
    std::uint64_t min_zuva = 5;    // letters a word needs to be broken at all (below 2 acts as 2)
    std::uint64_t min_before = 2;  // letters before a break (0 acts as 1)
    std::uint64_t min_after = 2;   // letters after a break (0 acts as 1)
    bool capitalized = true;       // whether words beginning with a capital may break
};

// The character indices of the text at which a hyphen may go (a break before that character),
// ascending, within the limits.
std::vector<std::size_t> hyphen_points_in(std::string_view text, const HyphenLimits& settings, ProofLang lang);
// The language's break positions of every word of the text, before the limits.
std::vector<std::size_t> zuva_breaks_in(std::string_view text, ProofLang lang);

}  // namespace quirewell::proof
