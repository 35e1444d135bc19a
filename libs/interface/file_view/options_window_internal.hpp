#pragma once
// Steps of the Options page that only the page and its tests use: the dictionaries found for
// the proofing languages and the word the custom dictionary's add row would add.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/file_view/options_window.hpp"

namespace quirewell::interface::options::detail {

// One line per proofing language that uses a Hunspell dictionary: its name and the dictionary
// file found, if any. The folders are searched again only when the proofing dictionaries change.
struct FoundDictionaries {
    uint64_t generation = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> lines;
};
FoundDictionaries found_dictionaries();

// The word the custom dictionary's add row would add for the typed text: the text without the
// white space around it, when that is one word (not empty, no white space inside).
std::optional<std::string> dictionary_candidate(std::string_view typed);

}  // namespace quirewell::interface::options::detail
