#pragma once
// English proofing: word acceptance, grammar checks and suggestions.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "proof/proof.hpp"

namespace quirewell::proof {

class Dictionary;

namespace en {

bool is_correct_with(std::string_view word, ProofOptions options);
// `word` lower-case with U+2019 replaced by U+0027.
bool known_core(std::string_view word);
// `word` is in the built-in list `dictionary` or in the supplement list.
bool base_known(const Dictionary& dictionary, std::string_view word);
const std::unordered_set<std::string_view>& extra_words();
std::vector<Issue> check_grammar(std::string_view text);
std::vector<std::string> suggest(std::string_view word, std::size_t limit);

}  // namespace en

}  // namespace quirewell::proof
