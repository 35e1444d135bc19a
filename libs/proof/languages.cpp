#include "proof/languages.hpp"

namespace quirewell::proof::langs {

bool is_correct(ProofLang, std::string_view) { return true; }
std::vector<std::string> suggest(ProofLang, std::string_view, std::size_t) { return {}; }
std::vector<Issue> grammar(ProofLang, std::string_view) { return {}; }
bool has_words(ProofLang) { return false; }

}  // namespace quirewell::proof::langs
