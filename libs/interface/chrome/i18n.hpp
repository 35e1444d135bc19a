#pragma once
// Interface languages, their translation catalogues and message lookup. The English interface
// text is the key of every translation; a missing translation shows the English text.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quirewell::interface::i18n {

namespace catalog {
// A language's parsed catalogue: translations by English source (the plain map) and by context
// and source (the context map).
struct Catalog {
    std::unordered_map<std::string, std::string> plain_map;
    std::map<std::pair<std::string, std::string>, std::string> context_map;

    // The translation in `context`, else the plain translation, else none.
    static std::optional<std::string_view> in_context(const Catalog& catalog, std::string_view context,
                                                      std::string_view source);
    static std::optional<std::string_view> plain(const Catalog& catalog, std::string_view source);
};
// The sorted placeholder names of a text ("{name}" gives name).
std::vector<std::string> placeholders(std::string_view text);
// A catalogue field with its escapes (\\, \n, \t) resolved, or what is wrong with it.
std::expected<std::string, std::string> unescape(std::string_view field);
}  // namespace catalog

struct LangInfo;

// A language's catalogue, parsed from its text on first use, at most once even when several
// threads ask at the same time.
class ParsedOnce {
public:
    constexpr ParsedOnce() = default;
    ParsedOnce(const ParsedOnce&) = delete;
    ParsedOnce& operator=(const ParsedOnce&) = delete;
    // The catalogue of `row`, whose member this is.
    const catalog::Catalog& get(const LangInfo& row) const;

private:
    mutable std::once_flag once_;
    mutable std::unique_ptr<catalog::Catalog> parsed_;
};

struct LangInfo {
    std::string_view code;
    std::string_view native_name;  // the language's own name
    // The compiled-in catalogue in the catalogue format; empty for English, whose texts are the keys.
    std::string_view catalog_text;
    // The editing language while this interface language is active; none for most languages.
    std::optional<std::string_view> editing_tag;
    ParsedOnce catalog;  // built from `catalog_text`
    bool chinese = false;
};

// The twenty interface languages, English first.
extern const std::span<const LangInfo> LANGUAGES;
const LangInfo& english();

// The texts against which the need for a system East Asian face is judged: the catalogues of the
// interface languages whose own name is East Asian and whose Chinese flag is the one asked for,
// and the own names of all the languages joined by single spaces.
struct CjkFontText {
    std::vector<std::string_view> catalogues;  // compiled-in texts, in table order
    std::string names;
};

// A handle naming one row of the language table, giving every field of it; two handles are the
// same language when they name the same row.
class Lang {
public:
    constexpr Lang(const LangInfo& row) : row_(&row) {}  // NOLINT: a row is its handle
    const LangInfo& operator*() const { return *row_; }
    const LangInfo* operator->() const { return row_; }
    operator const LangInfo&() const { return *row_; }  // NOLINT
    friend bool operator==(Lang a, Lang b) { return a.row_ == b.row_; }

    // The row whose code equals `code` ignoring the case of ASCII letters; none for any other.
    static std::optional<Lang> from_code(std::string_view code);
    // Built afresh on each call.
    static CjkFontText cjk_font_text(bool chinese);

private:
    const LangInfo* row_;
};
// The codes a locale tag is tried as, longest first: "zh_TW.UTF-8" gives zh-tw, zh-hant, zh.
std::vector<std::string> candidates(std::string_view tag);
// The row of a locale or language tag (pt_BR.UTF-8, zh-Hant-TW, sr-Latn-RS, C), or none.
const LangInfo* lang_from_tag(std::string_view tag);
// The system language: QUIREWELL_LANGUAGE, then the first of the preferred languages (at most
// 16: the colon-separated entries of LANGUAGE, then LC_ALL, LC_MESSAGES and LANG) that names an
// interface language; English when none does.
const LangInfo& detect_system_lang();
// The system language as detected on first need, kept for the run (`*system_lang::SYSTEM`).
namespace system_lang {
struct System {
    Lang get() const;
    const LangInfo& operator*() const { return *get(); }
    const LangInfo* operator->() const { return &*get(); }
};
inline constexpr System SYSTEM{};
}  // namespace system_lang
// "auto" or a known code in the table's form; none for anything else.
std::optional<std::string> normalize_pref(std::string_view value);

// The language in force on this thread, English until set; the interface thread sets it at the
// start of every frame and every translation reads it. Another thread that translates gets English.
extern constinit thread_local Lang CURRENT;

// Translation in the language in force; the text itself when there is none.
const std::string& t(const std::string& text);
std::string t(std::string_view text);
inline std::string t(const char* text) { return t(std::string_view(text)); }
// The template with each {name} whose name has a value replaced by it.
std::string fmt(std::string_view templ, std::initializer_list<std::pair<std::string_view, std::string_view>> values);
// A " › " path with each step translated.
std::string location(std::string_view path);
// The text in lower case by the rules of the language in force: in Turkish the capital I becomes
// the dotless small letter and the dotted capital the small i; elsewhere the full Unicode mapping.
std::string lowercase(std::string_view text);
// "Undo {action}" style labels.
std::string prefixed(std::string_view prefix, std::string_view action);
// How a built-in style's name reads: its own translation when the catalogue has one, else the
// numbered patterns "Heading {n}", "TOC {n}" and "Index {n}" translated with the number kept,
// else the name as it is.
std::string builtin_style_name(std::string_view name);

}  // namespace quirewell::interface::i18n
