// Polish word acceptance over the Polish Hunspell dictionary, loaded once on first use. A capitalised name with a Polish case ending after an
// apostrophe (Kennedy'ego) is known without its stem.
#include "proof/languages.hpp"

namespace quirewell::proof::pl {

std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::polish); }

void reload_dictionary() { langs::reload(ProofLang::polish); }

bool is_correct_with(const AffixDict& dict, std::string_view word) {
    return langs::latin_is_correct(ProofLang::polish, dict, word);
}

bool known(const AffixDict& dict, std::string_view word) { return langs::known(ProofLang::polish, dict, word); }

}  // namespace quirewell::proof::pl
