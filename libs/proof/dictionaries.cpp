/*
 * Holds the user's added and ignored words in two process-wide sets, each behind its own lock, and
 * finds installed Hunspell file pairs on disk. Words come from direct calls or from a file whose
 * lines pass custom_zuva; a change to either set advances DICTIONARY_GENERATION, which tells the
 * English checker to drop its cached answers. Saving reads the file, merges it into memory and
 * only then writes, while ignored words stay in memory. For the installed files, a language gives
 * its tag spellings, these are tried in each search folder in turn, and the first complete pair
 * wins.
 */
#include "proof/dictionaries.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <system_error>
#include <unordered_set>

#include "base/file_write.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"

#include "doc/text/unicode.hpp"
#include "proof/languages.hpp"
#include "proof/languages_internal.hpp"

namespace quirewell::proof {

namespace {

// Limits both the words taken from one file and the set size at which merging a file stops.
constexpr std::size_t kMaxUserWords = 100000;
constexpr std::size_t kMaxFileBytes = 1000000;

// Hashes a word as a view, so that a lookup takes the caller's text without copying it.
struct WordHash {
    using is_transparent = void;
    // The set accepts a string_view in contains only because this hash and std::equal_to<> are
    // both transparent; dropping either breaks in_user_dictionary.
    std::size_t operator()(std::string_view w) const noexcept { return std::hash<std::string_view>{}(w); }
};

// Every access to `words` holds `lock`: shared for lookups and copies, exclusive for inserts and
// erases.
struct WordSet {
    std::shared_mutex lock;
    std::unordered_set<std::string, WordHash, std::equal_to<>> words;
};
WordSet& user_words() {
    static WordSet set;
    return set;
}
WordSet& ignored_words() {
    static WordSet set;
    return set;
}

std::string lower(std::string_view word) { return doc::unicode::to_lower(word); }

// Guards the value behind extra_dir(); dictionary_dir copies it out under the lock, so no
// reference to it outlives the lock.
std::shared_mutex dir_lock;
std::optional<std::filesystem::path>& extra_dir() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

// An empty variable counts as unset. Otherwise an empty HOME would turn the search folder into the
// relative path ".local/share/hunspell".
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// The error_code overload makes a missing or unreadable path plain false instead of an exception,
// so a search simply moves on to the next folder.
bool regular(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

}  // namespace

std::optional<std::string> custom_zuva(std::string_view word) {
    const std::string_view t = base::trim_white_space(word);
    if (t.empty()) return std::nullopt;
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size();) {
        auto d = base::utf8::decode(t, i);
        // A decode length of 0 still advances one byte, so the loop ends on every input.
        i += d.len ? d.len : 1;
        // Counts characters, not bytes: 64 two-byte letters (128 bytes) pass, a 65th character
        // gives none.
        if (++n > 64) return std::nullopt;
        if (base::is_white_space(d.cp) || d.cp < 0x20 || (d.cp >= 0x7F && d.cp <= 0x9F) || d.cp == 0xFFFD)
            return std::nullopt;
    }
    return lower(t);
}

// Only lower-cases the word; trimming and the character checks are custom_zuva's part.
void add_zuva(std::string_view word) {
    std::string w = lower(word);
    bool added;
    {
        std::unique_lock lock(user_words().lock);
        added = user_words().words.insert(std::move(w)).second;
    }
    // Advanced after the insert. The other way round, a checker could see the new generation,
    // still read the old set and keep that outdated answer. A word already present changes
    // nothing, so cached answers stay.
    if (added) DICTIONARY_GENERATION.fetch_add(1);
}

bool remove_zuva(std::string_view word) {
    const std::string w = lower(word);
    bool removed;
    {
        std::unique_lock lock(user_words().lock);
        removed = user_words().words.erase(w) > 0;
    }
    if (removed) DICTIONARY_GENERATION.fetch_add(1);
    return removed;
}

void ignore_zuva(std::string_view word) {
    std::string w = lower(word);
    bool added;
    {
        std::unique_lock lock(ignored_words().lock);
        added = ignored_words().words.insert(std::move(w)).second;
    }
    if (added) DICTIONARY_GENERATION.fetch_add(1);
}

std::vector<std::string> user_dictionary() {
    std::vector<std::string> out;
    {
        std::shared_lock lock(user_words().lock);
        out.assign(user_words().words.begin(), user_words().words.end());
    }
    // The set has no order of its own; sorting makes the list, and the file saved from it, the
    // same for the same words. It runs on the copy, after the lock is released.
    std::sort(out.begin(), out.end());
    return out;
}

bool in_user_dictionary(std::string_view word) {
    {
        // The inner block releases this lock before the ignore list's lock is taken, so the two
        // are never held together here.
        std::shared_lock lock(user_words().lock);
        if (user_words().words.contains(word)) return true;
    }
    std::shared_lock lock(ignored_words().lock);
    return ignored_words().words.contains(word);
}

std::vector<std::string> read_dictionary_file(const std::filesystem::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    if (!in) return out;
    std::string bytes(kMaxFileBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case, so only
    // badbit counts as failure; gcount then tells how much was read.
    if (in.bad()) return out;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const std::string text = base::utf8::sanitize(bytes);
    // `rest` and `line` are views into `text`, which must stay unchanged until the loop ends.
    std::string_view rest = text;
    while (!rest.empty() && out.size() < kMaxUserWords) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        // Without a newline `nl` is npos: the line above took all that was left, and this empties
        // `rest`, so a last line with no newline is still read.
        rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (auto w = custom_zuva(line)) out.push_back(std::move(*w));
    }
    return out;
}

std::vector<std::string> load_user_dictionary(const std::filesystem::path& path) {
    // Read before locking, so that spell checks do not wait for the disk.
    const std::vector<std::string> file = read_dictionary_file(path);
    std::vector<std::string> added;
    std::unique_lock lock(user_words().lock);
    for (const auto& w : file) {
        if (user_words().words.size() >= kMaxUserWords) break;
        // A word repeated in the file is reported once, as its second insert fails.
        if (user_words().words.insert(w).second) added.push_back(w);
    }
    // One advance covers the whole batch.
    if (!added.empty()) DICTIONARY_GENERATION.fetch_add(1);
    return added;
}

std::expected<void, std::string> save_user_dictionary(const std::filesystem::path& path,
                                                      std::span<const std::string> removed) {
    // The file may still hold the removed words; without this set the merge below would bring them
    // back.
    std::unordered_set<std::string> gone;
    for (const auto& w : removed) gone.insert(lower(w));
    const std::vector<std::string> file = read_dictionary_file(path);
    {
        std::unique_lock lock(user_words().lock);
        bool changed = false;
        for (const auto& w : file) {
            if (user_words().words.size() >= kMaxUserWords) break;
            if (gone.contains(w)) continue;
            // The insert stands left of || so that it always runs; with `changed` first, nothing
            // more would be inserted after the first new word.
            changed = user_words().words.insert(w).second || changed;
        }
        for (const auto& w : gone) changed = user_words().words.erase(w) > 0 || changed;
        if (changed) DICTIONARY_GENERATION.fetch_add(1);
    }
    std::string text;
    // user_dictionary takes the same lock, and std::shared_mutex is not recursive, so the block
    // above must have ended by now.
    for (const auto& w : user_dictionary()) {
        text += w;
        text += '\n';
    }
    // A bare file name such as "words.txt" has an empty parent, and no folder is made for it.
    if (path.has_parent_path() && !path.parent_path().empty()) {
        if (auto made = base::create_dirs(path.parent_path()); !made) return std::unexpected(made.error().message());
    }
    // The temporary file gets a random name and is made exclusively: a link planted at a name
    // fixed by the process id would redirect the write into the file it leads to. File and folder
    // are flushed before and after the rename: unflushed, a crash just after it can leave an empty
    // dictionary and the user's words lost. A new file gets the usual bits less the umask.
    if (auto wrote = base::write_file_atomic(path, text); !wrote) return std::unexpected(wrote.error().message());
    return {};
}

namespace hunspell {

void set_dictionary_dir(std::optional<std::filesystem::path> dir) {
    std::unique_lock lock(dir_lock);
    extra_dir() = std::move(dir);
}

namespace {

// Where an office suite installed on Linux keeps its bundled dictionary extensions.
constexpr std::string_view kOfficeExtensions = "/usr/lib/libreoffice/share/extensions";

std::optional<std::filesystem::path> dictionary_dir() {
    std::shared_lock lock(dir_lock);
    return extra_dir();
}

}  // namespace

// Lists folders without testing whether they exist; find_in passes over those that lack the files.
// The environment variable names one folder and is not split at colons.
std::vector<std::filesystem::path> search_dirs(std::optional<std::span<const std::string>> names) {
    std::vector<std::filesystem::path> dirs;
    if (auto extra = dictionary_dir()) dirs.push_back(std::move(*extra));
    if (auto v = env("QUIREWELL_DICTIONARIES")) dirs.emplace_back(*v);
    if (auto home = env("HOME")) dirs.push_back(std::filesystem::path(*home) / ".local/share/hunspell");
    for (const char* d : {"/usr/local/share/hunspell", "/usr/share/hunspell", "/usr/share/myspell"})
        dirs.emplace_back(d);
    if (names)
        for (const std::string& name : *names) dirs.push_back(std::filesystem::path(kOfficeExtensions) / name);
    return dirs;
}

std::optional<DictionaryPair> find_in(const std::filesystem::path& dir, std::span<const std::string_view> tags) {
    for (std::string_view tag : tags) {
        DictionaryPair pair{dir / (std::string(tag) + ".aff"), dir / (std::string(tag) + ".dic")};
        // Both files must share folder and spelling: "pl_PL.aff" beside "pl.dic" makes no pair.
        if (regular(pair.aff) && regular(pair.dic)) return pair;
    }
    return std::nullopt;
}

namespace detail {

// The extension folder names of a tag spelling: "dict-" and its language part (before the first
// "_" or "-"), then "dict-" and the spelling with "-" for "_" when that differs. Declared by its
// test alone: the extensions folder it names is the system's, where no test may put files.
std::vector<std::string> extension_names(std::string_view tag);

std::vector<std::string> extension_names(std::string_view tag) {
    // Without a separator find_first_of gives npos and the whole tag is the language. "pt_BR"
    // gives "dict-pt" and "dict-pt-BR"; "pl" gives "dict-pl" alone.
    const std::string language(tag.substr(0, tag.find_first_of("_-")));
    std::string dashed(tag);
    std::replace(dashed.begin(), dashed.end(), '_', '-');
    std::vector<std::string> names{"dict-" + language};
    if (dashed != language) names.push_back("dict-" + dashed);
    return names;
}

}  // namespace detail

// Folders are the outer loop, so "pl" in an earlier folder beats "pl_PL" in a later one. The
// extension names come from the first spelling only, which is why empty tags return before front()
// is called.
std::optional<DictionaryPair> find(std::span<const std::string_view> tags) {
    if (tags.empty()) return std::nullopt;
    const std::vector<std::string> names = detail::extension_names(tags.front());
    for (const auto& dir : search_dirs(std::span<const std::string>(names)))
        if (auto pair = find_in(dir, tags)) return pair;
    return std::nullopt;
}

}  // namespace hunspell

std::span<const std::string_view> dictionary_tags(ProofLang lang) {
    // Static arrays, because the returned span only points at them and is used after the function
    // returns.
    static constexpr std::string_view pl[] = {"pl_PL", "pl-PL", "pl"};
    static constexpr std::string_view pt[] = {"pt_BR", "pt-BR", "pt"};
    static constexpr std::string_view it[] = {"it_IT", "it_CH", "it-IT", "it"};
    static constexpr std::string_view hr[] = {"hr_HR", "hr-HR", "hr"};
    static constexpr std::string_view tr[] = {"tr_TR", "tr-TR", "tr"};
    static constexpr std::string_view ru[] = {"ru_RU", "ru-RU", "ru"};
    switch (lang) {
    case ProofLang::Polish:
        return pl;
    case ProofLang::Portuguese:
        return pt;
    case ProofLang::Italian:
        return it;
    case ProofLang::Croatian:
        return hr;
    case ProofLang::Turkish:
        return tr;
    case ProofLang::Russian:
        return ru;
    default:
        return {};
    }
}

// Searches the disk anew on each call; a language without a pair stays in the list with no path.
std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> installed_dictionaries() {
    std::vector<std::pair<ProofLang, std::optional<std::filesystem::path>>> out;
    for (ProofLang lang :
         {ProofLang::Polish, ProofLang::Portuguese, ProofLang::Italian, ProofLang::Croatian, ProofLang::Turkish}) {
        auto pair = hunspell::find(dictionary_tags(lang));
        out.emplace_back(lang, pair ? std::optional(pair->dic) : std::nullopt);
    }
    return out;
}

std::optional<std::string> missing_dictionary(std::optional<std::string_view> tag) {
    const ProofLang lang = lang_from_tag(tag);
    // Only these two languages can be reported missing; any other tag returns here.
    if (lang != ProofLang::Polish && lang != ProofLang::Portuguese) return std::nullopt;
    if (langs::has_words(lang)) return std::nullopt;
    return lang == ProofLang::Polish ? "pl_PL" : "pt_BR";
}

void reload_dictionary(ProofLang lang) {
    switch (lang) {
    case ProofLang::Polish:
        return pl::reload_dictionary();
    case ProofLang::Portuguese:
        return pt::reload_dictionary();
    case ProofLang::Italian:
        return it::reload_dictionary();
    case ProofLang::Croatian:
        return hr::reload_dictionary();
    default:
        return langs::reload(lang);
    }
}

}  // namespace quirewell::proof
