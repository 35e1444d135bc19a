// Croatian word acceptance over the Croatian Hunspell dictionary, loaded once on first use.
#include "proof/languages.hpp"

namespace quirewell::proof::hr {

std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::croatian); }

void reload_dictionary() { langs::reload(ProofLang::croatian); }

bool is_correct_with(const AffixDict& dict, std::string_view word) {
    return langs::latin_is_correct(ProofLang::croatian, dict, word);
}

bool known(const AffixDict& dict, std::string_view word) { return langs::known(ProofLang::croatian, dict, word); }

}  // namespace quirewell::proof::hr
