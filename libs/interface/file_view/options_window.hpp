#pragma once
// The File view's Options page: the pane list on the left and the chosen pane's settings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/chrome/theme.hpp"
#include "interface/forward.hpp"

namespace quirewell::interface {

namespace options {

// The English title of a pane key; "General" for any other text.
std::string_view pane_label(std::string_view key);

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

// The File view's Options page, drawn into the rest of the current area.
void page(file_view::FileViewContext& ctx);

}  // namespace options
}  // namespace quirewell::interface
