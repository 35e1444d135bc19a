#include "proof/english.hpp"

namespace quirewell::proof::en {

std::vector<std::string> suggest(std::string_view, std::size_t) { return {}; }

}  // namespace quirewell::proof::en
