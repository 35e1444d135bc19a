// Portuguese word acceptance over the Portuguese Hunspell dictionary, loaded once on first use.
#include "proof/languages.hpp"

namespace quirewell::proof::pt {

std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::portuguese); }

void reload_dictionary() { langs::reload(ProofLang::portuguese); }

bool is_correct_with(const AffixDict& dict, std::string_view word) {
    return langs::latin_is_correct(ProofLang::portuguese, dict, word);
}

bool known(const AffixDict& dict, std::string_view word) { return langs::known(ProofLang::portuguese, dict, word); }

}  // namespace quirewell::proof::pt
