#include "proof/dictionaries.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <system_error>

#include "doc/text/unicode.hpp"

namespace quirewell::proof {

namespace {

std::mutex words_lock;
std::set<std::string>& words() {
    static std::set<std::string> set;
    return set;
}

std::string lower(std::string_view word) { return doc::unicode::to_lower(word); }

std::shared_mutex dir_lock;
std::optional<std::filesystem::path>& extra_dir() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

bool regular(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

void add_zuva(std::string_view word) {
    std::string w = lower(word);
    std::lock_guard lock(words_lock);
    if (words().insert(std::move(w)).second) DICTIONARY_GENERATION.fetch_add(1);
}

void remove_zuva(std::string_view word) {
    std::string w = lower(word);
    std::lock_guard lock(words_lock);
    if (words().erase(w) > 0) DICTIONARY_GENERATION.fetch_add(1);
}

std::vector<std::string> user_dictionary() {
    std::lock_guard lock(words_lock);
    return {words().begin(), words().end()};
}

bool in_user_dictionary(std::string_view word) {
    std::string w = lower(word);
    std::lock_guard lock(words_lock);
    return words().contains(w);
}

namespace hunspell {

void set_dictionary_dir(std::optional<std::filesystem::path> dir) {
    std::unique_lock lock(dir_lock);
    extra_dir() = std::move(dir);
}

std::optional<std::filesystem::path> dictionary_dir() {
    std::shared_lock lock(dir_lock);
    return extra_dir();
}

std::vector<std::filesystem::path> search_dirs() {
    std::vector<std::filesystem::path> dirs;
    if (auto extra = dictionary_dir()) dirs.push_back(std::move(*extra));
    if (auto v = env("QUIREWELL_DICTIONARIES")) dirs.emplace_back(*v);
    if (auto home = env("HOME")) dirs.push_back(std::filesystem::path(*home) / ".local/share/hunspell");
    for (const char* d : {"/usr/local/share/hunspell", "/usr/share/hunspell", "/usr/share/myspell"})
        dirs.emplace_back(d);
    return dirs;
}

std::optional<DictionaryPair> find_in(const std::filesystem::path& dir, std::span<const std::string_view> tags) {
    for (std::string_view tag : tags) {
        DictionaryPair pair{dir / (std::string(tag) + ".aff"), dir / (std::string(tag) + ".dic")};
        if (regular(pair.aff) && regular(pair.dic)) return pair;
    }
    return std::nullopt;
}

std::optional<DictionaryPair> find(std::span<const std::string_view> tags) {
    if (tags.empty()) return std::nullopt;
    for (const auto& dir : search_dirs())
        if (auto pair = find_in(dir, tags)) return pair;
    return std::nullopt;
}

}  // namespace hunspell

std::span<const std::string_view> dictionary_tags(ProofLang lang) {
    static constexpr std::string_view pl[] = {"pl_PL", "pl-PL", "pl"};
    static constexpr std::string_view pt[] = {"pt_BR", "pt-BR", "pt"};
    static constexpr std::string_view it[] = {"it_IT", "it_CH", "it-IT", "it"};
    static constexpr std::string_view hr[] = {"hr_HR", "hr-HR", "hr"};
    static constexpr std::string_view tr[] = {"tr_TR", "tr-TR", "tr"};
    static constexpr std::string_view ru[] = {"ru_RU", "ru-RU", "ru"};
    switch (lang) {
    case ProofLang::polish:
        return pl;
    case ProofLang::portuguese:
        return pt;
    case ProofLang::italian:
        return it;
    case ProofLang::croatian:
        return hr;
    case ProofLang::turkish:
        return tr;
    case ProofLang::russian:
        return ru;
    default:
        return {};
    }
}

std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> installed_dictionaries() {
    std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> out;
    for (ProofLang lang :
         {ProofLang::polish, ProofLang::portuguese, ProofLang::italian, ProofLang::croatian, ProofLang::turkish}) {
        auto pair = hunspell::find(dictionary_tags(lang));
        out.emplace_back(lang, pair ? std::optional(pair->dic) : std::nullopt);
    }
    return out;
}

std::optional<std::string> missing_dictionary(std::optional<std::string_view> tag) {
    const ProofLang lang = lang_from_tag(tag);
    if (lang != ProofLang::polish && lang != ProofLang::portuguese) return std::nullopt;
    if (hunspell::find(dictionary_tags(lang))) return std::nullopt;
    return lang == ProofLang::polish ? "pl_PL" : "pt_BR";
}

// No language keeps a loaded dictionary yet: the next check searches the folders again anyway.
void reload_dictionary(ProofLang) {}

}  // namespace quirewell::proof
