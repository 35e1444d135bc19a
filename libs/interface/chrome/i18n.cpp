/*
 * Finds the text to show for an English interface message in the language in force on the calling
 * thread. A language code, locale tag or environment setting is resolved to a row of one static
 * table, and CURRENT points at such a row. The first lookup in a row parses its compiled-in
 * catalogue into maps, which stay unchanged from then on, so references into them remain valid.
 * The lookups read those maps and fall back to the English source, and placeholders are filled in
 * after translation. Plural forms sit in a table beside the rows and are filled by the same parse,
 * so a row must be parsed before its forms are read.
 */
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <expected>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include "base/ascii.hpp"
#include "base/log.hpp"
#include "base/utf8.hpp"
#include "base/white_space.hpp"
#include "engine/text/unicode.hpp"
#include "interface/error.hpp"

#include "interface/catalog_texts.inc"

namespace quirewell::interface::i18n {

using detail::parse_catalog;
using detail::ParsedCatalog;
using detail::plural_category;

std::optional<std::string_view> catalog::Catalog::in_context(const Catalog& catalog, std::string_view context,
                                                             std::string_view source) {
    // The map is keyed by an owning pair, so both views are copied into strings for the search.
    if (auto it = catalog.context_map.find(std::pair<std::string, std::string>(context, source));
        it != catalog.context_map.end())
        return it->second;
    return plain(catalog, source);
}

std::optional<std::string_view> catalog::Catalog::plain(const Catalog& catalog, std::string_view source) {
    if (auto it = catalog.plain_map.find(std::string(source)); it != catalog.plain_map.end()) return it->second;
    return std::nullopt;
}

namespace {

// The table of the interface languages, English first; only each row's parsed catalogue is
// filled in, once, on first use.
constinit std::array<LangInfo, 20> kLanguages = {{
    {"en", "English", {}, std::nullopt, {}, false},
    {"zh-hans", "简体中文", catalog_zh_hans, std::nullopt, {}, true},
    {"zh-hant", "繁體中文", catalog_zh_hant, std::nullopt, {}, true},
    {"ja", "日本語", catalog_ja, std::nullopt, {}, false},
    {"uk", "Українська", catalog_uk, std::nullopt, {}, false},
    {"es", "Español", catalog_es, std::nullopt, {}, false},
    {"pt-br", "Português (Brasil)", catalog_pt_br, "pt-BR", {}, false},
    {"sr", "Српски", catalog_sr, std::nullopt, {}, false},
    {"sr-latn", "Srpski (latinica)", catalog_sr_latn, std::nullopt, {}, false},
    {"pl", "Polski", catalog_pl, "pl-PL", {}, false},
    {"cs", "Čeština", catalog_cs, std::nullopt, {}, false},
    {"et", "Eesti", catalog_et, std::nullopt, {}, false},
    {"de", "Deutsch", catalog_de, std::nullopt, {}, false},
    {"ru", "Русский", catalog_ru, std::nullopt, {}, false},
    {"tr", "Türkçe", catalog_tr, "tr-TR", {}, false},
    {"it", "Italiano", catalog_it, "it-IT", {}, false},
    {"hu", "Magyar", catalog_hu, std::nullopt, {}, false},
    {"fr", "Français", catalog_fr, std::nullopt, {}, false},
    {"bg", "Български", catalog_bg, std::nullopt, {}, false},
    {"vi", "Tiếng Việt", catalog_vi, std::nullopt, {}, false},
}};

}  // namespace

namespace {

// The message forms of each row's catalogue by source, then by plural category; filled when the
// row's catalogue is parsed.
using PluralForms = std::unordered_map<std::string, std::unordered_map<std::string, std::string>>;
// Each row has its own element, so two threads parsing different languages write to different
// maps. Writes happen only inside the row's call_once.
std::array<PluralForms, kLanguages.size()>& plural_forms() {
    static std::array<PluralForms, kLanguages.size()> forms;
    return forms;
}
// The forms of a row of the table; none for any other.
PluralForms* plural_forms_of(const LangInfo& row) {
    // The position in the table is the index of the forms, so a LangInfo that lies outside the
    // table gets null, and its plural rows are dropped when it is parsed.
    if (&row < kLanguages.data() || &row >= kLanguages.data() + kLanguages.size()) return nullptr;
    return &plural_forms()[static_cast<size_t>(&row - kLanguages.data())];
}

}  // namespace

// The first caller parses while others wait, and later calls only return the stored result. The
// catalogue is filled in a local object and moved to parsed_ last, so an exception on the way
// leaves parsed_ empty and lets the next call try again.
const catalog::Catalog& ParsedOnce::get(const LangInfo& row) const {
    std::call_once(once_, [&] {
        auto out = std::make_unique<catalog::Catalog>();
        ParsedCatalog c = parse_catalog(row.catalog_text);
        // A rejected entry costs only itself: it is logged once, at the parse, and the rest of the
        // catalogue still loads.
        for (const auto& p : c.problems)
            QW_LOG_WARN("quirewell_ui::i18n", "{} interface catalog: {}; that entry shows in English", row.code, p);
        for (auto& [s, t] : c.plain) out->plain_map.emplace(std::move(s), std::move(t));
        for (auto& [s, t] : c.preview)
            out->context_map.emplace(std::pair<std::string, std::string>("preview", std::move(s)), std::move(t));
        // Keyed first by the English "other" text and then by category, which is the order in
        // which plural() looks a form up.
        if (PluralForms* forms = plural_forms_of(row))
            for (auto& [category, s, t] : c.plural) (*forms)[std::move(s)].emplace(std::move(category), std::move(t));
        parsed_ = std::move(out);
    });
    return *parsed_;
}

namespace {

// Requires a reference to an element of kLanguages itself. A copy of a row would give a
// meaningless index, and there is no range check here as there is in plural_forms_of.
size_t index_of(const LangInfo& lang) { return static_cast<size_t>(&lang - kLanguages.data()); }

const catalog::Catalog& parsed(const LangInfo& lang) { return lang.catalog.get(lang); }

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Only the single character U+2026 counts; three full stops do not.
bool ends_with_ellipsis(std::string_view s) { return s.ends_with("\u2026"); }

}  // namespace

constinit const std::span<const LangInfo> LANGUAGES = kLanguages;
// English must stay at index 0: the translation functions recognise it by comparing addresses with
// that row and then skip the catalogue.
const LangInfo& english() { return kLanguages[0]; }

std::optional<Lang> Lang::from_code(std::string_view code) {
    if (code.empty()) return std::nullopt;
    // Only the argument is lowered, so codes in the table have to be written in lower case. The
    // match is on the whole code: "PT-BR" finds pt-br, while "pt" finds nothing.
    std::string c = base::ascii_lower(code);
    for (const auto& l : kLanguages)
        if (l.code == c) return Lang(l);
    return std::nullopt;
}

bool has_cjk_name(std::string_view name) {
    for (size_t i = 0; i < name.size();) {
        const auto d = base::utf8::decode(name, i);
        // Advances by at least one byte, so the loop ends even if a decode reports a length of
        // zero.
        i += std::max<size_t>(d.len, 1);
        if ((d.cp >= 0x2E80 && d.cp <= 0x9FFF) || (d.cp >= 0xAC00 && d.cp <= 0xD7AF)) return true;
    }
    return false;
}

// With `chinese` true the catalogues are those of zh-hans and zh-hant, with false only that of ja,
// since no other name in the table has East Asian characters. The names cover all rows in both
// cases.
CjkFontText Lang::cjk_font_text(bool chinese) {
    CjkFontText out;
    for (const auto& l : kLanguages) {
        if (!out.names.empty()) out.names += ' ';
        out.names += l.native_name;
        if (l.chinese == chinese && has_cjk_name(l.native_name)) out.catalogues.push_back(l.catalog_text);
    }
    return out;
}

std::vector<std::string> candidates(std::string_view tag) {
    // Drops the encoding and modifier, so "pt_BR.UTF-8" goes on as "pt_BR".
    size_t cut = tag.find_first_of("@.");
    if (cut != std::string_view::npos) tag = tag.substr(0, cut);
    std::string t = base::ascii_lower(tag);
    std::replace(t.begin(), t.end(), '_', '-');
    std::vector<std::string> subtags;
    size_t start = 0;
    while (start <= t.size()) {
        size_t dash = t.find('-', start);
        if (dash == std::string::npos) dash = t.size();
        // Empty subtags are skipped, so "pt__BR" yields the same pieces as "pt_BR", and a tag of
        // separators alone yields no candidates.
        if (dash > start) subtags.push_back(t.substr(start, dash - start));
        start = dash + 1;
    }
    std::vector<std::string> out;
    if (subtags.empty()) return out;
    // Each round drops the last subtag: "sr-latn-rs" gives sr-latn-rs, sr-latn, sr. The more
    // specific row is thus tried before the general one.
    for (size_t n = subtags.size(); n >= 1; --n) {
        std::string c;
        for (size_t i = 0; i < n; ++i) c += (i ? "-" : "") + subtags[i];
        out.push_back(c);
    }
    // The table has no plain "zh" row, so without an added script a tag such as "zh" or "zh-tw"
    // would match nothing. A tag that names its script already yields zh-hans or zh-hant by
    // shortening.
    if (subtags[0] == "zh" &&
        std::none_of(subtags.begin(), subtags.end(), [](const std::string& s) { return s == "hans" || s == "hant"; })) {
        bool traditional = std::any_of(subtags.begin(), subtags.end(),
                                       [](const std::string& s) { return s == "tw" || s == "hk" || s == "mo"; });
        // Goes in just before the final "zh". A bare "zh" becomes zh-hans, zh; "zh-hk" becomes
        // zh-hk, zh-hant, zh.
        out.insert(out.end() - 1, traditional ? "zh-hant" : "zh-hans");
    }
    return out;
}

const LangInfo* lang_from_tag(std::string_view tag) {
    const std::vector<std::string> candidates = i18n::candidates(tag);
    if (candidates.empty()) return nullptr;
    // "C.UTF-8" and "POSIX" name a locale without a language. They count as a request for English,
    // which ends the search in detect_system_lang instead of passing on to the next preference.
    if (candidates.front() == "c" || candidates.front() == "posix") return &english();
    // The pointer is to the static table row, not to the local handle, so it stays valid after the
    // return.
    for (const auto& c : candidates)
        if (const std::optional<Lang> l = Lang::from_code(c)) return &**l;
    return nullptr;
}

namespace {

// The system's preferred languages, in order and at most 16: the colon-separated entries of
// LANGUAGE, then LC_ALL, LC_MESSAGES and LANG, those set.
std::vector<std::string_view> preferred_languages() {
    constexpr std::size_t kMost = 16;
    std::vector<std::string_view> out;
    // Unset, empty and badly encoded variables are ignored alike. The views returned point into
    // the environment's strings, so they must be used before the environment is changed.
    const auto usable = [](const char* v) { return v && *v && base::utf8::valid(v); };
    if (const char* v = std::getenv("LANGUAGE"); usable(v)) {
        std::string_view list(v);
        while (out.size() < kMost) {
            const size_t colon = list.find(':');
            // Empty entries are skipped and do not count towards the limit: "uk::ru" gives uk and
            // ru.
            if (const std::string_view entry = list.substr(0, colon); !entry.empty()) out.push_back(entry);
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); usable(v) && out.size() < kMost) out.push_back(v);
    return out;
}

}  // namespace

const LangInfo& detect_system_lang() {
    const auto usable = [](const char* v) { return v && *v && base::utf8::valid(v); };
    // A value here that names no interface language does not force English; detection carries on
    // with the system's preferences.
    if (const char* v = std::getenv("QUIREWELL_LANGUAGE"); usable(v))
        if (const LangInfo* l = lang_from_tag(v)) return *l;
    for (const std::string_view tag : preferred_languages())
        if (const LangInfo* l = lang_from_tag(tag)) return *l;
    return english();
}

Lang system_lang::System::get() const {
    // Initialised once, with other threads waiting, so later changes to the environment have no
    // effect on the run.
    static const Lang detected(detect_system_lang());
    return detected;
}

// Accepts codes only, not locale tags: "PT-br" becomes "pt-br", but "pt_BR" gives none.
std::optional<std::string> normalize_pref(std::string_view value) {
    if (base::ascii_lower(value) == "auto") return std::string("auto");
    if (const std::optional<Lang> l = Lang::from_code(value)) return std::string((*l)->code);
    return std::nullopt;
}

// "auto", an empty setting and an unknown code all miss in from_code and so follow the system
// language.
const LangInfo& effective(std::string_view setting) {
    const std::optional<Lang> l = Lang::from_code(setting);
    return l ? **l : *system_lang::SYSTEM;
}

constinit thread_local Lang CURRENT = kLanguages[0];

// Returns a reference either into the catalogue or to the argument itself, so the argument must
// outlive the use of the result. Callers can tell that nothing was found by the result being equal
// to the source.
const std::string& t(const std::string& text) {
    if (&*CURRENT == &kLanguages[0]) return text;
    const catalog::Catalog& p = parsed(*CURRENT);
    auto it = p.plain_map.find(text);
    return it == p.plain_map.end() ? text : it->second;
}

std::string t(std::string_view text) {
    std::string s(text);
    // A std::string argument selects the reference overload, so this does not call itself. The
    // result is copied out before `s` is destroyed.
    return t(s);
}

std::string t_pieces(std::string_view text) {
    if (&*CURRENT == &kLanguages[0]) return std::string(text);
    const catalog::Catalog& p = parsed(*CURRENT);
    // The whole text is tried first, so a message that itself contains ": " can have a translation
    // of its own.
    if (auto it = p.plain_map.find(std::string(text)); it != p.plain_map.end()) return it->second;
    std::string out;
    // The bound includes text.size() so that a trailing ": " survives: for "A: " the second round
    // starts at 3, adds the separator and an empty piece, and then `at` is 5 and the loop ends.
    for (size_t at = 0; at <= text.size();) {
        size_t sep = text.find(": ", at);
        if (sep == std::string_view::npos) sep = text.size();
        if (at > 0) out += ": ";
        out += t(text.substr(at, sep - at));
        at = sep + 2;
    }
    return out;
}

// Works in one pass from left to right, and inserted values are not scanned again, so braces
// inside a value stay as they are. An unknown name keeps its braces: "{a} of {b}" with only a = 3
// gives "3 of {b}". An opening brace without a closing one is copied with the rest.
std::string fmt(std::string_view templ, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    while (true) {
        size_t open = templ.find('{');
        if (open == std::string_view::npos) {
            out += templ;
            return out;
        }
        size_t close = templ.find('}', open + 1);
        if (close == std::string_view::npos) {
            out += templ;
            return out;
        }
        out += templ.substr(0, open);
        std::string_view name = templ.substr(open + 1, close - open - 1);
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
        if (it != values.end())
            out += it->second;
        else
            out += templ.substr(open, close - open + 1);
        templ.remove_prefix(close + 1);
    }
}

std::string detail::plural_category(const LangInfo& lang, std::uint64_t count) {
    // One slot per table row, indexed by index_of. Adding a language means enlarging both arrays
    // as well.
    static std::array<std::once_flag, 20> once;
    static std::array<std::unique_ptr<icu::PluralRules>, 20> rules;
    const size_t i = index_of(lang);
    std::call_once(once[i], [&] {
        UErrorCode status = U_ZERO_ERROR;
        const std::string tag(lang.code);
        std::unique_ptr<icu::PluralRules> r(
            icu::PluralRules::forLocale(icu::Locale::forLanguageTag(tag, status), status));
        // On failure the slot stays null for the run, and the category falls back to "one" for 1
        // and "other" for the rest.
        if (U_SUCCESS(status)) rules[i] = std::move(r);
    });
    if (!rules[i]) return count == 1 ? "one" : "other";
    std::string out;
    rules[i]->select(static_cast<double>(count)).toUTF8String(out);
    return out;
}

std::string plural(std::string_view one, std::string_view other, std::uint64_t count) {
    const std::string number = std::to_string(count);
    const LangInfo& lang = *CURRENT;
    if (&lang != &kLanguages[0]) {
        (void)parsed(lang);
        // The forms exist only once the row's catalogue is parsed, hence the call to parsed() just
        // before, whose result is not needed.
        const PluralForms* forms = plural_forms_of(lang);
        // The English "other" text is the key for every category; `one` is not looked up in the
        // catalogue. In Polish a count of 3 asks for "few", then for "other" if that form is
        // absent.
        if (auto it = forms ? forms->find(std::string(other)) : PluralForms::const_iterator{};
            forms && it != forms->end()) {
            auto form = it->second.find(plural_category(lang, count));
            if (form == it->second.end()) form = it->second.find("other");
            if (form != it->second.end()) return fmt(form->second, {{"count", number}});
        }
        // A catalogue that keeps the message as one text has that text for every count.
        const std::string key(other);
        // A translation identical to the English text counts as missing here, and the English
        // forms below are used.
        if (const std::string& whole = t(key); whole != key) return fmt(whole, {{"count", number}});
    }
    return fmt(plural_category(english(), count) == "one" ? one : other, {{"count", number}});
}

std::string location(std::string_view path) {
    static constexpr std::string_view kSep = " \u203A ";
    std::string out;
    while (true) {
        size_t at = path.find(kSep);
        // Without a separator `at` is npos and substr takes all that is left, so the last step is
        // translated before the return.
        out += t(path.substr(0, at));
        if (at == std::string_view::npos) return out;
        out += kSep;
        path.remove_prefix(at + kSep.size());
    }
}

std::string lowercase(std::string_view text) {
    if (CURRENT->code != "tr") return engine::unicode::to_lower(text);
    // Turkish: the capital I loses its dot and the dotted capital keeps it.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        const std::string_view one = text.substr(i, d.len);
        // For example "DİKKATLİ ISI" becomes "dikkatli ısı". Other ASCII capitals are shifted
        // directly, and characters below U+00C0 that are not capitals are copied, as that range
        // has no further capital letters.
        if (d.cp == 'I')
            out += "\u0131";
        else if (d.cp == 0x130)
            out += 'i';
        else if (d.cp >= 'A' && d.cp <= 'Z')
            out += static_cast<char>(d.cp - 'A' + 'a');
        else if (d.cp >= 0xC0)
            out += engine::unicode::to_lower(one);
        else
            out += one;
        i += d.len;
    }
    return out;
}

std::string prefixed(std::string_view prefix, std::string_view action) {
    if (action.empty()) return t(prefix);
    // The pattern is looked up as a whole, "Undo {action}" for the prefix "Undo", so a translation
    // can put the action before the verb or change the words around it.
    std::string key = std::string(prefix) + " {action}";
    return fmt(t(key), {{"action", t(action)}});
}

std::string builtin_style_name(std::string_view name) {
    std::string own(name);
    if (const std::string& translated = t(own); translated != own) return translated;
    for (std::string_view stem : {"Heading", "TOC", "Index"}) {
        // Demands at least one character after the stem and its space, which also keeps the index
        // in range. Without it "Heading " would pass the digit test, because all_of is true for an
        // empty range.
        if (name.size() <= stem.size() + 1 || name.substr(0, stem.size()) != stem || name[stem.size()] != ' ') continue;
        const std::string_view digits = name.substr(stem.size() + 1);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        // t returns a reference to the temporary key when there is no translation; the temporary
        // lives until fmt has built its own string, so the two calls must stay in one expression.
        return fmt(t(std::string(stem) + " {n}"), {{"n", digits}});
    }
    return own;
}

std::vector<std::string> catalog::placeholders(std::string_view text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (true) {
        size_t open = text.find('{', at);
        if (open == std::string_view::npos) break;
        size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    // Sorting lets a translation reorder its placeholders. Repeats are kept, so "{n} {n}" does not
    // match a text with a single "{n}".
    std::sort(names.begin(), names.end());
    return names;
}

std::expected<std::string, std::string> catalog::unescape(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= field.size())
            return std::unexpected(std::string("trailing backslash; use \\\\ for a literal backslash"));
        // Steps over the escaped character too, so two backslashes followed by n give one
        // backslash and the letter n, not a line break.
        char n = field[++i];
        if (n == '\\')
            out += '\\';
        else if (n == 'n')
            out += '\n';
        else if (n == 't')
            out += '\t';
        else
            return std::unexpected(std::string("unknown escape \\") + n + "; use \\n, \\t or \\\\");
    }
    return out;
}

// Reads one entry per line and checks it in stages; the first failing stage records a problem with
// the line number and skips the line. An entry is stored only after passing them all.
ParsedCatalog detail::parse_catalog(std::string_view text) {
    ParsedCatalog out;
    std::vector<std::pair<std::string, std::string>> seen;
    size_t line_no = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++line_no;
        // A carriage return belongs to the line break only before a line feed.
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The blank test comes first because front() must not be called on an empty line. A "#"
        // marks a comment only as the very first character.
        if (base::is_blank(line) || line.front() == '#') continue;
        auto problem = [&](std::string what) {
            out.problems.push_back("line " + std::to_string(line_no) + ": " + what);
        };
        std::vector<std::string_view> fields;
        size_t start = 0;
        while (true) {
            size_t tab = line.find('\t', start);
            // Empty columns are kept, so a line starting with a tab has the empty context of a
            // plain translation.
            fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        // A tab inside a text has to be written as an escape; a raw one would make a fourth column
        // and the line would be refused.
        if (fields.size() != 3) {
            problem("expected `context<TAB>source<TAB>translation`");
            continue;
        }
        auto context = catalog::unescape(fields[0]);
        // Each step passes on the error of the one before, so one test of `translation` covers all
        // three fields, and the message is that of the leftmost bad one.
        auto source = context ? catalog::unescape(fields[1]) : std::unexpected(context.error());
        auto translation = source ? catalog::unescape(fields[2]) : std::unexpected(source.error());
        if (!translation) {
            problem(translation.error());
            continue;
        }
        if (source->empty() || translation->empty()) {
            problem("source and translation must be nonempty");
            continue;
        }
        static constexpr std::string_view kPlural = "plural:";
        const bool plural_row = context->starts_with(kPlural);
        if (plural_row) {
            static constexpr std::string_view kCategories[] = {"zero", "one", "two", "few", "many", "other"};
            // "plural:few" leaves "few". A bare "plural:" leaves an empty category, which is
            // refused like any unknown one.
            const std::string_view category = std::string_view(*context).substr(kPlural.size());
            if (std::find(std::begin(kCategories), std::end(kCategories), category) == std::end(kCategories)) {
                problem("unknown plural category " + i18n::quoted(category) +
                        "; use zero, one, two, few, many or other");
                continue;
            }
        } else if (!context->empty() && *context != "preview") {
            problem("unknown context " + i18n::quoted(*context) +
                    "; use one of [\"preview\"] or leave the first column empty");
            continue;
        }
        // Applies to plural rows too: since their source is the "other" text, even a "one" form
        // must keep {count} when the source has it.
        if (catalog::placeholders(*source) != catalog::placeholders(*translation)) {
            problem("placeholders differ from the English source");
            continue;
        }
        if (ends_with_ellipsis(*source) != ends_with_ellipsis(*translation)) {
            problem("trailing ellipsis differs from the English source");
            continue;
        }
        // Copied before the strings are moved out below. The context is part of the key, so one
        // source may appear as a plain entry, as a preview entry and once in each plural category.
        std::pair<std::string, std::string> key{*context, *source};
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            problem("duplicate key " + i18n::quoted(*context) + " / " + i18n::quoted(*source));
            continue;
        }
        // Only accepted rows are remembered, so a valid row after a rejected one with the same key
        // is still taken.
        seen.push_back(key);
        // The category is stored without its prefix, in the form plural_category returns.
        if (plural_row)
            out.plural.push_back({context->substr(kPlural.size()), std::move(*source), std::move(*translation)});
        else
            (context->empty() ? out.plain : out.preview).emplace_back(std::move(*source), std::move(*translation));
    }
    return out;
}

}  // namespace quirewell::interface::i18n
