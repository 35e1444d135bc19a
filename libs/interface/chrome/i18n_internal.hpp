#pragma once
// Steps of the translations that the interface's own files use beside the lookups everyone
// uses: messages with counts, messages translated piece by piece, the language a stored setting
// gives, the East Asian test of a language's name; and, for the translations module and its
// tests, the plural category of a count and reading a catalogue's rows.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interface/chrome/i18n.hpp"

namespace quirewell::interface::i18n {

// Whether a name has a character of the CJK blocks from the radicals to the ideographs (U+2E80 to
// U+9FFF) or a Hangul syllable (U+AC00 to U+D7AF).
bool has_cjk_name(std::string_view name);
// The language a stored setting gives: its row, else the system language.
const LangInfo& effective(std::string_view setting);
// A message translated whole when the catalogue has it, else piece by piece between its ": "
// separators, each piece the catalogue lacks (a system's error text) kept as it is.
std::string t_pieces(std::string_view text);
// A message with a count: `one` and `other` are its English forms, `other` also the key of its
// translations, which the catalogue keeps per plural category of the language ("plural:one",
// "plural:few", … rows; with one text for every count, a translated count of one would read as
// a plural, "1 words"), or as one text for every count (a plain row). The form is chosen by the
// language's plural rules for `count`, and {count} is replaced by the number; other placeholders
// are left for the caller to fill.
std::string plural(std::string_view one, std::string_view other, std::uint64_t count);

}  // namespace quirewell::interface::i18n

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
