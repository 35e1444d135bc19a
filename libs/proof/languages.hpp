#pragma once
// The proofing of the languages other than English as the check interface reaches it: word
// acceptance, suggestions and grammar findings of Polish, Portuguese, Italian, Croatian, Turkish
// and Russian over their installed Hunspell dictionaries.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "proof/proof.hpp"

namespace quirewell::proof::langs {

// Whether the word is acceptable; every word is when the language has no dictionary.
bool is_correct(ProofLang lang, std::string_view word);
std::vector<std::string> suggest(ProofLang lang, std::string_view word, std::size_t limit);
std::vector<Issue> grammar(ProofLang lang, std::string_view text);
// Whether the language's dictionary holds words (loading it on first use).
bool has_words(ProofLang lang);

}  // namespace quirewell::proof::langs
