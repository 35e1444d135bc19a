#pragma once
// The words the user added to the spelling dictionaries, and where the installed Hunspell
// dictionaries are found. Both are process-wide; every change that alters proofing results
// advances DICTIONARY_GENERATION.
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "proof/proof.hpp"

namespace quirewell::proof {

// ---- the user dictionary and the ignore list ----

// The cleaned user-dictionary form of a word: trimmed, 1 to 64 characters without white space,
// control characters or U+FFFD, lower-cased; none when it cannot be a user-dictionary word.
std::optional<std::string> custom_zuva(std::string_view word);
// Adds the word, lower-cased; the generation advances when it was not there yet.
void add_zuva(std::string_view word);
// Removes the word (lower-cased); the generation advances when it was there.
bool remove_zuva(std::string_view word);
// Ignores the word (lower-cased) until the program ends.
void ignore_zuva(std::string_view word);
// The user dictionary's words sorted by bytes (ignored words are not listed).
std::vector<std::string> user_dictionary();
// Whether the word, exactly as given (callers lower-case), is in the user dictionary or ignored.
bool in_user_dictionary(std::string_view word);
// The words of a dictionary file: its first 1,000,000 bytes, one cleaned word a line, at most
// 100,000 words; an unreadable file has none.
std::vector<std::string> read_dictionary_file(const std::filesystem::path& path);
// Merges the file's words into the user dictionary; gives the words that were new.
std::vector<std::string> load_user_dictionary(const std::filesystem::path& path);
// Merges the file's words (except `removed`), drops `removed`, and writes the whole dictionary to
// the file through a temporary file that is flushed and renamed over it.
std::expected<void, std::string> save_user_dictionary(const std::filesystem::path& path,
                                                      std::span<const std::string> removed);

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
// Linux has none of the macOS spelling folders (~/Library/Spelling, /Library/Spelling, Homebrew's,
// the office suite's application bundle); its own places for the same dictionaries stand in.
// The folders searched, in order: the chosen folder, $QUIREWELL_DICTIONARIES,
// ~/.local/share/hunspell, /usr/local/share/hunspell, /usr/share/hunspell, /usr/share/myspell,
// then the extensions folder joined with each of `names`.
std::vector<std::filesystem::path> search_dirs(std::optional<std::span<const std::string>> names = std::nullopt);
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
