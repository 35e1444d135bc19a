#pragma once
// The AutoCorrect settings, kept as the member "autocorrect" of the editing preferences: fifteen
// switches, the user's own entries and exceptions, and the built-in items the user deleted.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/forward.hpp"

namespace quirewell::engine::cmd::tools {

struct AutoCorrectPrefs {
    bool enabled = true;
    bool replaceText = true;
    bool twoInitialCaps = true;
    bool capSentences = true;
    bool capCells = true;
    bool capDays = true;
    bool capsLock = true;
    bool smartQuotes = true;
    bool fractions = true;
    bool ordinals = true;
    bool dashes = true;
    bool links = true;
    bool bullets = true;
    bool numbering = true;
    bool borderLines = true;
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> removed;
    std::vector<std::string> exceptions;
    std::vector<std::string> exceptionsRemoved;
    std::vector<std::string> initialCapsExceptions;

    OrderedJson to_json() const;
    // Without invalid and repeated items, each list cut to 10,000.
    AutoCorrectPrefs cleaned() const;
    // The replacement of a typed word: the user's entries exactly, then the built-in rows in
    // order, also in a capitalised form. Built-in rows of letters apply only with `whole_words`
    // (English text).
    std::optional<std::string> replacement_in(std::string_view word, bool whole_words) const;
    // The replacement list as the options show it: (from, to, built in), by the lower-cased "from".
    std::vector<std::tuple<std::string, std::string, bool>> list() const;
    // The capitalisation exceptions in force, sorted, no duplicates.
    std::vector<std::string> exception_list() const;
    friend bool operator==(const AutoCorrectPrefs&, const AutoCorrectPrefs&) = default;
};

// The switches by their names in the settings file and the options command, in record order.
inline constexpr std::array<std::pair<std::string_view, bool AutoCorrectPrefs::*>, 15> kAutoCorrectSwitches{{
    {"enabled", &AutoCorrectPrefs::enabled},
    {"replaceText", &AutoCorrectPrefs::replaceText},
    {"twoInitialCaps", &AutoCorrectPrefs::twoInitialCaps},
    {"capSentences", &AutoCorrectPrefs::capSentences},
    {"capCells", &AutoCorrectPrefs::capCells},
    {"capDays", &AutoCorrectPrefs::capDays},
    {"capsLock", &AutoCorrectPrefs::capsLock},
    {"smartQuotes", &AutoCorrectPrefs::smartQuotes},
    {"fractions", &AutoCorrectPrefs::fractions},
    {"ordinals", &AutoCorrectPrefs::ordinals},
    {"dashes", &AutoCorrectPrefs::dashes},
    {"links", &AutoCorrectPrefs::links},
    {"bullets", &AutoCorrectPrefs::bullets},
    {"numbering", &AutoCorrectPrefs::numbering},
    {"borderLines", &AutoCorrectPrefs::borderLines},
}};

// The switch of that name, or none.
bool* autocorrect_switch(AutoCorrectPrefs& ac, std::string_view name);
const bool* autocorrect_switch(const AutoCorrectPrefs& ac, std::string_view name);

// The AutoCorrect settings of a stored value; never fails: a value that does not read gives the
// default record, one that reads is cleaned.
AutoCorrectPrefs lenient_autocorrect(const Json& v);

}  // namespace quirewell::engine::cmd::tools
