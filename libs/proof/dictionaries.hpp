#pragma once
// The words the user added to the spelling dictionaries, and where the installed Hunspell
// dictionaries are found. Both are process-wide; every change that alters proofing results
// advances DICTIONARY_GENERATION.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "proof/proof.hpp"

namespace quirewell::proof {

// ---- the user dictionary ----

// Adds the word, lower-cased; the generation advances when it was not there yet.
void add_zuva(std::string_view word);
// Removes the word (compared lower-cased); the generation advances when it was there.
void remove_zuva(std::string_view word);
// The user dictionary's words, lower-cased and sorted.
std::vector<std::string> user_dictionary();
// Whether the user dictionary holds the word (compared lower-cased).
bool in_user_dictionary(std::string_view word);

// ---- installed Hunspell dictionaries ----

namespace hunspell {

// An affix file and its word file.
struct DictionaryPair {
    std::filesystem::path aff;
    std::filesystem::path dic;
    friend bool operator==(const DictionaryPair&, const DictionaryPair&) = default;
};

// The folder searched before all others, or none.
void set_dictionary_dir(std::optional<std::filesystem::path> dir);
std::optional<std::filesystem::path> dictionary_dir();
// The folders searched, in order: the chosen folder, $QUIREWELL_DICTIONARIES,
// ~/.local/share/hunspell, /usr/local/share/hunspell, /usr/share/hunspell, /usr/share/myspell.
std::vector<std::filesystem::path> search_dirs();
// The first folder holding both files of one of the tag spellings (most specific first); within
// a folder the first spelling with both files wins.
std::optional<DictionaryPair> find(std::span<const std::string_view> tags);
std::optional<DictionaryPair> find_in(const std::filesystem::path& dir, std::span<const std::string_view> tags);

}  // namespace hunspell

// The tag spellings of a language's dictionary files, most specific first; empty for languages
// that use no Hunspell dictionary.
std::span<const std::string_view> dictionary_tags(ProofLang lang);
// Polish, Portuguese, Italian, Croatian and Turkish with the word file found for each, or none.
std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> installed_dictionaries();
// The dictionary a Polish ("pl_PL") or Portuguese ("pt_BR") tag needs when it is not installed;
// none for other tags and when it is there.
std::optional<std::string> missing_dictionary(std::optional<std::string_view> tag);
// Drops what was loaded for the language so that its next use searches again.
void reload_dictionary(ProofLang lang);

}  // namespace quirewell::proof
