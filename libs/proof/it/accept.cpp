// Italian word acceptance over the Italian Hunspell dictionary, loaded once on first use. Elided articles and prepositions (l'amico) are looked up
// without their elided word.
#include "proof/languages.hpp"

namespace quirewell::proof::it {

std::shared_ptr<const AffixDict> dictionary() { return langs::dictionary(ProofLang::italian); }

void reload_dictionary() { langs::reload(ProofLang::italian); }

bool is_correct_with(const AffixDict& dict, std::string_view word) {
    return langs::latin_is_correct(ProofLang::italian, dict, word);
}

bool known(const AffixDict& dict, std::string_view word) { return langs::known(ProofLang::italian, dict, word); }

// Spellings the grammar check reports ("pò", "qual'è"), which the word check leaves alone; the
// word comes lower-cased.
bool left_to_grammar(std::string_view word) { return word == "pò" || grammar::qual_elided(word).has_value(); }

}  // namespace quirewell::proof::it
