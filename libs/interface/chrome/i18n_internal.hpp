#pragma once
// Steps of the translations that only the translations module and its tests use: the plural
// category of a count, and reading a catalogue's rows.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/chrome/i18n.hpp"

namespace quirewell::interface::i18n::detail {

// The plural category ("zero", "one", "two", "few", "many" or "other") of a count in a language.
std::string plural_category(const LangInfo& lang, std::uint64_t count);

// A catalogue's rows by kind.
struct ParsedCatalog {
    std::vector<std::pair<std::string, std::string>> plain;    // source, translation
    std::vector<std::pair<std::string, std::string>> preview;  // source, translation in previews
    // (category, source, translation): the plural forms of messages with counts
    std::vector<std::array<std::string, 3>> plural;
    std::vector<std::string> problems;  // "line N: …"
};
ParsedCatalog parse_catalog(std::string_view text);

}  // namespace quirewell::interface::i18n::detail
