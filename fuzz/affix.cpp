// Hunspell dictionaries: the input up to its first zero byte is the affix file, the rest the word
// list. Reading either refuses a damaged file with a message or builds a dictionary whose queries
// and suggestions stay within their bounds; the Turkish model reads the same bytes as they are.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "proof/affix.hpp"
#include "proof/hunspell.hpp"
#include "proof/suggest.hpp"
#include "proof/tr/turkish.hpp"

namespace fuzz_affix {

using namespace quirewell::proof;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\0');
    const std::string_view aff = in.substr(0, cut);
    const std::string_view dic = cut == std::string_view::npos ? std::string_view{} : in.substr(cut + 1);
    const tr::TrDict t = tr::TrDict::from_hunspell(aff, dic);
    for (std::string_view w : {"a", "abc", "kitaplar", "\xC4\xB0stanbul", "\xFF\xFE"}) (void)t.contains(w);
    (void)tr::suggest::suggest_with(t, "kitapl", 6);
    (void)tr::is_correct_with(t, "Ankara'da");
    auto texts = hunspell::decode(aff, dic);
    if (!texts) return 0;
    auto d = AffixDict::from_hunspell(texts->first, texts->second, {"fuzz"});
    if (!d) {
        if (d.error().empty()) __builtin_trap();
        return 0;
    }
    std::size_t k = 0;
    for (auto it = d->stems_with_prefix(""); it != std::default_sentinel && k < 8; ++it, ++k) {
        const std::string w(*it);
        for (const std::string& f : d->forms(w)) (void)d->check(f);
        (void)d->check(w + "s");
        (void)d->contains("re" + w);
    }
    for (std::string_view w : {"a", "abc", "Abc", "ABC", "tried", "redos"}) (void)d->check(w);
    std::size_t walked = 0;
    for (auto it = d->stems_with_prefix("a"); it != std::default_sentinel && walked < 16; ++it, ++walked) (void)*it;
    // The suggester reads the TRY, MAP and REP lines of the file.
    const auto first = d->stems_with_prefix("");
    const std::string near = first != std::default_sentinel ? std::string(*first).substr(0, 10) + "x" : "abcx";
    (void)hr::suggest::suggest_in(*d, near, 6);
    (void)ru::suggest::suggest_in(*d, "abcx", 6);
    return 0;
}

}  // namespace fuzz_affix
