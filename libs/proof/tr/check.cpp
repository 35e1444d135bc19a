// The Turkish dictionary slot, loaded once on first use, and the Turkish word check: a listed word
// as typed or in Turkish lower case, a proper name before an apostrophe and the parts of a
// hyphenated word.
#include <mutex>
#include <shared_mutex>

#include "base/log.hpp"
#include "base/utf8.hpp"
#include "proof/chars.hpp"
#include "proof/dictionaries.hpp"
#include "proof/hunspell.hpp"
#include "proof/hunspell_internal.hpp"
#include "proof/languages.hpp"
#include "proof/languages_internal.hpp"
#include "proof/tr/turkish.hpp"

namespace quirewell::proof::tr {

namespace {

// The process-wide slot of the loaded dictionary: empty at start and after a reload.
struct DictSlot {
    std::shared_mutex lock;
    std::shared_ptr<const TrDict> dict;
};

DictSlot DICT;

std::shared_ptr<const TrDict> load_turkish() {
    auto pair = hunspell::find(dictionary_tags(ProofLang::Turkish));
    if (!pair) {
        QW_LOG_INFO("quirewell_proof::tr", "Turkish spelling: no Hunspell tr_TR dictionary installed");
        return std::make_shared<const TrDict>();
    }
    auto aff = hunspell::read_file(pair->aff);
    if (!aff || !base::utf8::valid(*aff)) return std::make_shared<const TrDict>();
    auto dic = hunspell::read_file(pair->dic);
    if (!dic || !base::utf8::valid(*dic)) return std::make_shared<const TrDict>();
    return std::make_shared<const TrDict>(TrDict::from_hunspell(*aff, *dic));
}

bool tr_known(const TrDict& dict, std::string_view w) {
    // A word in capitals is compared as typed and in its lower case only: a name listed with a
    // capital is not found when typed in capitals.
    return dict.contains(w) || dict.contains(suggest::turkish_to_lower(w));
}

// The check of a trimmed-or-not word from its trimming on; the parts of a hyphenated word go
// through it again.
bool tr_correct(const TrDict& dict, std::string_view word) {
    const std::string_view w = langs::trim_word(word);
    std::size_t count = 0;
    bool digit = false, letter = false;
    for (std::size_t i = 0; i < w.size(); ++count) {
        const auto d = base::utf8::decode(w, i);
        i += d.len ? d.len : 1;
        digit = digit || (d.cp >= '0' && d.cp <= '9');
        letter = letter || chars::is_alphabetic(d.cp);
    }
    if (count < 2 || digit || !letter) return true;
    if (in_user_dictionary(suggest::turkish_to_lower(w)) || in_user_dictionary(chars::lower(w))) return true;
    if (tr_known(dict, w)) return true;
    // A proper name with its suffix written after an apostrophe (Ankara'da).
    const std::size_t ap = std::min(w.find('\''), w.find("\u2019"));
    if (ap != std::string_view::npos && tr_known(dict, w.substr(0, ap))) return true;
    if (w.find('-') == std::string_view::npos) return false;
    std::string_view rest = w;
    while (true) {
        const std::size_t dash = rest.find('-');
        const std::string_view part = rest.substr(0, dash);
        if (!part.empty() && !tr_correct(dict, part)) return false;
        if (dash == std::string_view::npos) return true;
        rest.remove_prefix(dash + 1);
    }
}

}  // namespace

std::shared_ptr<const TrDict> dictionary() {
    DictSlot& slot = DICT;
    {
        std::shared_lock lock(slot.lock);
        if (slot.dict) return slot.dict;
    }
    auto loaded = load_turkish();
    std::unique_lock lock(slot.lock);
    if (!slot.dict) slot.dict = std::move(loaded);
    return slot.dict;
}

void reload_dictionary() {
    std::unique_lock lock(DICT.lock);
    DICT.dict.reset();
}

bool is_correct_with(const TrDict& dict, std::string_view word) {
    if (dict.empty()) return true;
    return tr_correct(dict, word);
}

}  // namespace quirewell::proof::tr
