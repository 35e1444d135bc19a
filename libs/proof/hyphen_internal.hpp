#pragma once
// What the syllable rules of the proofing library's languages share.
#include <cstddef>
#include <string_view>
#include <vector>

namespace quirewell::proof {

// The indices of the word's characters that are in `vowels`.
std::vector<std::size_t> vowel_positions(std::u32string_view w, std::u32string_view vowels);

}  // namespace quirewell::proof
