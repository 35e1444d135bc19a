#pragma once
// The trim that the option exemptions and English acceptance share.
#include <string_view>

namespace quirewell::proof {

// The word with characters that are neither letters, digits nor U+0027 stripped from both ends,
// then U+0027 stripped from both ends.
std::string_view trim_for_options(std::string_view word);

}  // namespace quirewell::proof
