// Hunspell dictionaries: the input up to its first zero byte is the affix file, the rest the word
// list. Reading either refuses a damaged file with a message or builds a dictionary whose queries
// stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "proof/affix.hpp"
#include "proof/hunspell.hpp"

using namespace quirewell::proof;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\0');
    const std::string_view aff = in.substr(0, cut);
    const std::string_view dic = cut == std::string_view::npos ? std::string_view{} : in.substr(cut + 1);
    auto texts = hunspell::decode(aff, dic);
    if (!texts) return 0;
    auto d = AffixDict::from_hunspell(texts->first, texts->second, {"fuzz"});
    if (!d) {
        if (d.error().empty()) __builtin_trap();
        return 0;
    }
    for (std::size_t k = 0; k < d->stem_count() && k < 8; ++k) {
        const std::string w(d->stem(k));
        for (const std::string& f : d->forms(w)) (void)d->check(f);
        (void)d->check(w + "s");
        (void)d->contains("re" + w);
    }
    for (std::string_view w : {"a", "abc", "Abc", "ABC", "tried", "redos"}) (void)d->check(w);
    (void)d->stems_with_prefix("a", 16);
    return 0;
}
