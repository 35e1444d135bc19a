#include "proof/english.hpp"

namespace quirewell::proof::en {

std::vector<Issue> check_grammar(std::string_view) { return {}; }

}  // namespace quirewell::proof::en
