#pragma once
// What the proofing library's own files share of the languages other than English: the dispatch
// of the check interface to each language, the dictionary slots, and the word check the
// Latin-script languages run over their dictionary.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "proof/affix.hpp"
#include "proof/proof.hpp"

namespace quirewell::proof::langs {

// Whether the word is acceptable; every word is when the language has no dictionary, and in a
// language without a word check.
bool is_correct(ProofLang lang, std::string_view word);
// Whether the language is one of the six above.
bool covers(ProofLang lang);
std::vector<std::string> suggest(ProofLang lang, std::string_view word, std::size_t limit);
std::vector<Issue> grammar(ProofLang lang, std::string_view text);
// Whether the language's dictionary holds words (loading it on first use).
bool has_words(ProofLang lang);
// Drops the language's loaded dictionary so that its next use searches the folders again.
void reload(ProofLang lang);

// A language's dictionary, loaded once from the installed files that the tag spellings find;
// empty (every word accepted) when none is installed or it cannot be read.
std::shared_ptr<const AffixDict> dictionary(ProofLang lang);
// The word check of the Latin-script languages over their dictionary.
bool latin_is_correct(ProofLang lang, const AffixDict& dict, std::string_view word);
bool known(ProofLang lang, const AffixDict& dict, std::string_view word);
// The word without the characters at its ends that are neither letters, digits nor apostrophes,
// and then without the apostrophes at its ends.
std::string_view trim_word(std::string_view word);

}  // namespace quirewell::proof::langs
