// Hyphenation pattern texts: parsing drops what it cannot use, and the values of any word have
// one entry per gap.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "proof/chars.hpp"
#include "proof/patterns.hpp"

namespace fuzz_hyph_patterns {

using namespace quirewell::proof;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const Patterns p = Patterns::parse(in);
    if (p.max_len > 20 || p.next_code - 1 > 62) __builtin_trap();
    for (std::u32string_view w : {std::u32string_view(U"hyphenation"), std::u32string_view(U"a"),
                                  std::u32string_view(U"przyjaciel"), std::u32string_view(U"")}) {
        auto v = p.values(w);
        if (v && v->size() != w.size() + 1) __builtin_trap();
        if (v)
            for (std::size_t q : Patterns::points(*v, w.size()))
                if (q == 0 || q >= w.size()) __builtin_trap();
    }
    const std::u32string head = chars::decode(in.substr(0, 24));
    (void)p.values(head);
    return 0;
}

}  // namespace fuzz_hyph_patterns
