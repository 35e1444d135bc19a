#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <expected>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "doc/model/document.hpp"
#include "engine/command.hpp"
#include "engine/math_gallery.hpp"
#include "engine/recovery/messages.hpp"
#include "engine/session.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/chrome/theme.hpp"
#include "interface/chrome/theme_internal.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"

namespace quirewell::interface::confirm::detail {
// A kind of content that a notice counts (what opening a file or saving a copy left out): its
// English text for one and for more, the latter also the key of its plural forms in the
// catalogues.
struct KindForms {
    std::string_view kind, one, other;
};
// Every kind the notices count by number.
std::span<const KindForms> kind_forms();
}  // namespace quirewell::interface::confirm::detail
namespace quirewell::interface::confirm {
using detail::kind_forms;
using detail::KindForms;
}  // namespace quirewell::interface::confirm

namespace quirewell::interface {
namespace {

const char* const kInterfaceTexts[] = {
#include "interface_texts.inc"
#include "token_sets.hpp"
};

TEST(Catalogs, EveryLanguageParsesCleanlyAndTranslatesEveryInterfaceText) {
    ASSERT_EQ(i18n::LANGUAGES.size(), 20u);
    for (const auto& lang : i18n::LANGUAGES) {
        if (lang.code == "en") continue;
        std::string_view text = lang.catalog_text;
        ASSERT_FALSE(text.empty()) << lang.code;
        auto parsed = i18n::detail::parse_catalog(text);
        EXPECT_TRUE(parsed.problems.empty()) << lang.code << ": " << parsed.problems.front();
        std::set<std::string> sources;
        for (const auto& [s, t] : parsed.plain) sources.insert(s);
        for (const char* key : kInterfaceTexts) EXPECT_TRUE(sources.count(key)) << lang.code << " lacks " << key;
    }
}

// Command titles show in the ribbon, the command search, the customisation dialogs and the undo
// list, so every catalogue carries each title of the full registry.
TEST(Catalogs, EveryLanguageTranslatesEveryCommandTitle) {
    engine::Session session{doc::Document{}};
    std::set<std::string> titles;
    for (const auto& record : session.registry->records()) titles.insert(std::string(record.title));
    ASSERT_GT(titles.size(), 500u);
    for (const auto& lang : i18n::LANGUAGES) {
        if (lang.code == "en") continue;
        std::set<std::string> sources;
        for (const auto& [s, t] : i18n::detail::parse_catalog(lang.catalog_text).plain) sources.insert(s);
        std::vector<std::string> missing;
        for (const auto& title : titles)
            if (!sources.count(title)) missing.push_back(title);
        EXPECT_TRUE(missing.empty()) << lang.code << " lacks " << missing.size() << " titles, first \""
                                     << (missing.empty() ? "" : missing.front()) << "\"";
    }
}

// The equation galleries show each structure's name as its tile's hover text, and each section
// name above its tiles, so every catalogue carries them all.
TEST(Catalogs, EveryLanguageTranslatesEveryEquationStructureAndSection) {
    namespace eq = engine::math_gallery;
    std::set<std::string> texts;
    for (const eq::Gallery& gallery : eq::GALLERIES)
        for (const eq::Section& section : gallery.sections) {
            texts.insert(std::string(section.heading));
            for (const eq::Template& t : section.templates) texts.insert(std::string(t.label));
        }
    ASSERT_GT(texts.size(), 250u);
    for (const auto& lang : i18n::LANGUAGES) {
        if (lang.code == "en") continue;
        std::vector<std::string> missing;
        for (const auto& text : texts)
            if (!i18n::catalog::Catalog::plain(lang.catalog.get(lang), text)) missing.push_back(text);
        EXPECT_TRUE(missing.empty()) << lang.code << " lacks " << missing.size() << " names, first \""
                                     << (missing.empty() ? "" : missing.front()) << "\"";
    }
}

// A text that one catalogue translates is shown somewhere, and a catalogue without it shows that
// text in English; so every catalogue carries the same keys, previews included.
TEST(Catalogs, EveryLanguageTranslatesWhatAnyOtherLanguageTranslates) {
    using Key = std::pair<std::string, std::string>;
    std::map<std::string, std::set<Key>> keys;
    std::set<Key> all;
    for (const auto& lang : i18n::LANGUAGES) {
        if (lang.code == "en") continue;
        auto parsed = i18n::detail::parse_catalog(lang.catalog_text);
        auto& own = keys[std::string(lang.code)];
        for (const auto& [s, t] : parsed.plain) own.emplace("", s);
        for (const auto& [s, t] : parsed.preview) own.emplace("preview", s);
        all.insert(own.begin(), own.end());
    }
    for (const auto& [code, own] : keys) {
        std::vector<Key> missing;
        std::set_difference(all.begin(), all.end(), own.begin(), own.end(), std::back_inserter(missing));
        EXPECT_TRUE(missing.empty()) << code << " lacks " << missing.size() << " texts other catalogues have, first \""
                                     << (missing.empty() ? "" : missing.front().second) << "\"";
    }
}

// A message with a count has its plural forms in every catalogue, one row for each category
// the language's plural rules give a count.
TEST(Catalogs, EveryLanguageHasEachPluralFormItsRulesNeed) {
    std::set<std::string> sources;
    for (const auto& lang : i18n::LANGUAGES)
        for (const auto& row : i18n::detail::parse_catalog(lang.catalog_text).plural) sources.insert(row[1]);
    ASSERT_TRUE(sources.count("All done. We made {count} replacements."));
    ASSERT_TRUE(sources.count("We made {count} replacements. More matches are left: run Replace All again to go on."));
    for (const auto& lang : i18n::LANGUAGES) {
        if (lang.code == "en") continue;
        std::set<std::pair<std::string, std::string>> forms;
        for (const auto& row : i18n::detail::parse_catalog(lang.catalog_text).plural) forms.emplace(row[1], row[0]);
        for (const std::string& source : sources)
            for (std::uint64_t n : {0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 1000, 1000000}) {
                const std::string category = i18n::detail::plural_category(lang, n);
                EXPECT_TRUE(forms.count({source, category}))
                    << lang.code << " lacks the " << category << " form (" << n << ") of " << source;
            }
    }
    EXPECT_EQ(i18n::detail::plural_category(*i18n::Lang::from_code("ru"), 21), "one");
    EXPECT_EQ(i18n::detail::plural_category(*i18n::Lang::from_code("ru"), 12), "many");
    EXPECT_EQ(i18n::detail::plural_category(*i18n::Lang::from_code("pt-br"), 0), "one");
    EXPECT_EQ(i18n::detail::plural_category(*i18n::Lang::from_code("zh-hant"), 1), "other");

    auto parsed = i18n::detail::parse_catalog(
        "plural:few\t{count} things\t{count} вещи\nplural:one\t{count} things\t{count} вещь");
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_EQ(parsed.plural.size(), 2u);
    EXPECT_EQ(parsed.plural[0], (std::array<std::string, 3>{"few", "{count} things", "{count} вещи"}));
    EXPECT_TRUE(parsed.plain.empty());
    parsed = i18n::detail::parse_catalog(
        "plural:several\t{count} things\t{count} Dinge\nplural:one\t{count} things\tein Ding");
    ASSERT_EQ(parsed.problems.size(), 2u);
    EXPECT_EQ(parsed.problems[0],
              "line 1: unknown plural category \"several\"; use zero, one, two, few, many or other");
    EXPECT_EQ(parsed.problems[1], "line 2: placeholders differ from the English source");
}

// The notices of what opening a file left out count each kind by number: every
// kind has the plural forms its count needs in every language, so none of them shows in English.
TEST(Catalogs, EveryKindTheNoticesCountHasItsPluralFormsInEveryLanguage) {
    ASSERT_GE(confirm::kind_forms().size(), 12u);
    for (const auto& lang : i18n::LANGUAGES) {
        if (lang.code == "en") continue;
        std::set<std::pair<std::string, std::string>> forms;
        for (const auto& row : i18n::detail::parse_catalog(lang.catalog_text).plural) forms.emplace(row[1], row[0]);
        for (const confirm::KindForms& kind : confirm::kind_forms())
            for (std::uint64_t n : {0, 1, 2, 3, 5, 11, 21, 22, 25, 101, 111, 1000, 1000000}) {
                const std::string category = i18n::detail::plural_category(lang, n);
                EXPECT_TRUE(forms.count({std::string(kind.other), category}))
                    << lang.code << " lacks the " << category << " form (" << n << ") of " << kind.other;
            }
    }
    // The form follows the count by the language's rules, the number in its place.
    i18n::CURRENT = *i18n::Lang::from_code("ru");
    const auto forms = confirm::kind_forms();
    const auto drawing =
        std::find_if(forms.begin(), forms.end(), [](const confirm::KindForms& f) { return f.kind == "drawing"; });
    ASSERT_NE(drawing, forms.end());
    EXPECT_EQ(i18n::plural(drawing->one, drawing->other, 1), "1 графический объект");
    EXPECT_EQ(i18n::plural(drawing->one, drawing->other, 3), "3 графических объекта");
    EXPECT_EQ(i18n::plural(drawing->one, drawing->other, 12), "12 графических объектов");
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(i18n::plural(drawing->one, drawing->other, 2), "2 Zeichnungen");
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(i18n::plural(drawing->one, drawing->other, 1), "1 drawing");
}

// The language in force is the thread's own: English on a thread that never set it, whatever
// another thread set.
TEST(Catalogs, AnotherThreadTranslatesInEnglish) {
    i18n::CURRENT = *i18n::Lang::from_code("de");
    const std::string here = i18n::t(std::string("Reply"));
    std::string there, there_code;
    std::thread([&] {
        there = i18n::t(std::string("Reply"));
        there_code = std::string(i18n::CURRENT->code);
    }).join();
    EXPECT_EQ(i18n::CURRENT->code, "de");
    i18n::CURRENT = i18n::english();
    EXPECT_NE(here, "Reply");
    EXPECT_EQ(there, "Reply");
    EXPECT_EQ(there_code, "en");
}

TEST(Catalogs, ParserReportsEachBadLine) {
    struct Case {
        const char* text;
        const char* problem;  // empty: accepted
    };
    const Case cases[] = {
        {"\tTitle\tBaşlık", ""},
        {"preview\tTitle\tÖrnek", ""},
        {"\tUndo {action}\tGeri Al: {action}", ""},
        {"\tAddress\\nBlock\tAdressblock", ""},
        {"  # not a comment", "line 1: expected `context<TAB>source<TAB>translation`"},
        {"\ta\tb\tc", "line 1: expected `context<TAB>source<TAB>translation`"},
        {"\tCurrent style: {style}\tAktuelle Formatvorlage", "line 1: placeholders differ from the English source"},
        {"\tCurrent style: {style}\t{style} {style}", "line 1: placeholders differ from the English source"},
        {"\tTabs\u2026\tSekmeler", "line 1: trailing ellipsis differs from the English source"},
        {"\ta\\\tb", "line 1: trailing backslash; use \\\\ for a literal backslash"},
        {"\ta\\q\tb", "line 1: unknown escape \\q; use \\n, \\t or \\\\"},
        {"\ta\t", "line 1: source and translation must be nonempty"},
        {"menu\ta\tb", "line 1: unknown context \"menu\"; use one of [\"preview\"] or leave the first column empty"},
        {"\ta\tb\r\n\ta\tc", "line 2: duplicate key \"\" / \"a\""},
    };
    for (const auto& c : cases) {
        auto parsed = i18n::detail::parse_catalog(c.text);
        if (*c.problem == '\0') {
            EXPECT_TRUE(parsed.problems.empty()) << c.text;
            EXPECT_EQ(parsed.plain.size() + parsed.preview.size(), 1u) << c.text;
        } else {
            ASSERT_EQ(parsed.problems.size(), 1u) << c.text;
            EXPECT_EQ(parsed.problems[0], c.problem);
        }
    }
    EXPECT_EQ(i18n::detail::parse_catalog("\tx\ta\\\\b").plain[0].second, "a\\b");
    // A field's escapes on their own.
    struct Field {
        const char* field;
        std::expected<std::string, std::string> result;
    };
    const Field fields[] = {
        {"a\\\\b", "a\\b"},
        {"\\n\\t", "\n\t"},
        {"", ""},
        {"a\\", std::unexpected("trailing backslash; use \\\\ for a literal backslash")},
        {"\\r", std::unexpected("unknown escape \\r; use \\n, \\t or \\\\")},
    };
    for (const Field& f : fields) EXPECT_EQ(i18n::catalog::unescape(f.field), f.result) << f.field;
    // A carriage return ends a line only before a line feed: on the last line it is text.
    const auto last = i18n::detail::parse_catalog("\ta\tb\r\n\tc\td\r");
    ASSERT_EQ(last.plain.size(), 2u);
    EXPECT_EQ(last.plain[0].second, "b");
    EXPECT_EQ(last.plain[1].second, "d\r");
    // A line of white space of any kind is skipped like an empty one, and still counted.
    const auto spaced = i18n::detail::parse_catalog("\u3000\u00A0\u2003\n\tTitle\tBa\u015Fl\u0131k\n \t \n\ta\t");
    EXPECT_EQ(spaced.plain.size(), 1u);
    ASSERT_EQ(spaced.problems.size(), 1u);
    EXPECT_EQ(spaced.problems[0], "line 4: source and translation must be nonempty");
}

TEST(Languages, TagsAndCodes) {
    struct Case {
        const char* tag;
        const char* code;  // empty: none
    };
    const Case cases[] = {{"pt_BR.UTF-8", "pt-br"},
                          {"zh-Hant-TW", "zh-hant"},
                          {"zh_TW", "zh-hant"},
                          {"zh-CN", "zh-hans"},
                          {"zh", "zh-hans"},
                          {"sr-Latn-RS", "sr-latn"},
                          {"sr_RS@latin", "sr"},
                          {"en_US", "en"},
                          {"C", "en"},
                          {"fr-CA", "fr"},
                          {"pt-PT", ""},
                          {"de_DE.UTF-8", "de"},
                          {"posix.UTF-8", "en"},
                          {"c", "en"},
                          {"zh-Hant", "zh-hant"},
                          {"zh-HK", "zh-hant"},
                          {"zh-SG", "zh-hans"},
                          {"", ""},
                          {"-_-", ""}};
    for (const auto& c : cases) {
        const auto* l = i18n::lang_from_tag(c.tag);
        if (*c.code == '\0')
            EXPECT_EQ(l, nullptr) << c.tag;
        else {
            ASSERT_NE(l, nullptr) << c.tag;
            EXPECT_EQ(l->code, c.code) << c.tag;
        }
    }
    using V = std::vector<std::string>;
    EXPECT_EQ(i18n::candidates("zh-Hant-TW"), (V{"zh-hant-tw", "zh-hant", "zh"}));
    EXPECT_EQ(i18n::candidates("zh_TW"), (V{"zh-tw", "zh-hant", "zh"}));
    EXPECT_EQ(i18n::candidates("zh-CN.UTF-8"), (V{"zh-cn", "zh-hans", "zh"}));
    EXPECT_EQ(i18n::candidates("zh"), (V{"zh-hans", "zh"}));
    EXPECT_EQ(i18n::candidates("sr_RS@latin"), (V{"sr-rs", "sr"}));
    EXPECT_EQ(i18n::candidates("pt__PT"), (V{"pt-pt", "pt"}));
    EXPECT_EQ(i18n::candidates("-_-"), V{});
    EXPECT_EQ(i18n::normalize_pref("PT-BR"), std::optional<std::string>("pt-br"));
    EXPECT_EQ(i18n::normalize_pref("AUTO"), std::optional<std::string>("auto"));
    EXPECT_EQ(i18n::normalize_pref("xx"), std::nullopt);
    EXPECT_EQ((*i18n::Lang::from_code("DE"))->code, "de");
}

// A language is a handle on its row: found by its code in any ASCII case, the same handle
// whatever the case, and its code reads back in the table's form.
TEST(Languages, ALanguageIsAHandleOnItsRow) {
    struct Case {
        const char* code;
        const char* row;  // none when null
    };
    for (const Case& c : {Case{"pt-br", "pt-br"}, Case{"pt-BR", "pt-br"}, Case{"PT-BR", "pt-br"},
                          Case{"zh-Hant", "zh-hant"}, Case{"zh-Hans", "zh-hans"}, Case{"pt_BR", nullptr},
                          Case{"english", nullptr}, Case{"", nullptr}, Case{"zh", nullptr}}) {
        const std::optional<i18n::Lang> lang = i18n::Lang::from_code(c.code);
        ASSERT_EQ(lang.has_value(), c.row != nullptr) << c.code;
        if (lang) {
            EXPECT_EQ((*lang)->code, std::string_view(c.row)) << c.code;
        }
    }
    EXPECT_TRUE(*i18n::Lang::from_code("PT-br") == *i18n::Lang::from_code("pt-BR"));
    EXPECT_FALSE(*i18n::Lang::from_code("sr") == *i18n::Lang::from_code("sr-latn"));
    EXPECT_EQ(&**i18n::Lang::from_code("zh-hant"), &i18n::LANGUAGES[2]) << "the third row";
    // Every row but English carries its catalogue text, parsed once on first use.
    for (const i18n::LangInfo& lang : i18n::LANGUAGES) {
        EXPECT_EQ(lang.catalog_text.empty(), lang.code == "en") << lang.code;
        const i18n::catalog::Catalog* first = &lang.catalog.get(lang);
        EXPECT_EQ(&lang.catalog.get(lang), first) << lang.code;
    }
}

// Detection reads the environment each time it is asked; the system language is what it gave on
// first need and stays for the run.
TEST(Languages, SystemLanguageDetectedFromTheEnvironmentAndKept) {
    const char* saved = std::getenv("QUIREWELL_LANGUAGE");
    const std::optional<std::string> before = saved ? std::optional<std::string>(saved) : std::nullopt;
    const i18n::Lang kept = i18n::system_lang::SYSTEM.get();
    ::setenv("QUIREWELL_LANGUAGE", "de_DE.UTF-8", 1);
    EXPECT_EQ(i18n::detect_system_lang().code, "de");
    ::setenv("QUIREWELL_LANGUAGE", "fr-CA", 1);
    EXPECT_EQ(i18n::detect_system_lang().code, "fr");
    ::setenv("QUIREWELL_LANGUAGE", "pt-PT", 1);  // no row: the other sources decide
    EXPECT_NE(i18n::detect_system_lang().code, "pt-br");
    EXPECT_TRUE(i18n::system_lang::SYSTEM.get() == kept) << "detected once for the run";
    if (before)
        ::setenv("QUIREWELL_LANGUAGE", before->c_str(), 1);
    else
        ::unsetenv("QUIREWELL_LANGUAGE");
}

// Without QUIREWELL_LANGUAGE the system's preferred languages decide: the entries of LANGUAGE,
// then LC_ALL, LC_MESSAGES and LANG, at most 16 in all; the first that names an interface
// language wins, one that names none is passed over.
TEST(Languages, SystemLanguageIsTheFirstPreferredLanguageWithARow) {
    const char* const names[] = {"QUIREWELL_LANGUAGE", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names)
        saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
    std::string fifteen, sixteen;
    for (int i = 0; i < 15; ++i) fifteen += "pt_PT:";
    sixteen = fifteen + "pt_PT";
    struct Case {
        const char *language, *lc_all, *lc_messages, *lang, *want;
    };
    const Case cases[] = {
        {nullptr, "pt_PT.UTF-8", nullptr, "de_DE.UTF-8", "de"},  // LC_ALL names no row: LANG decides
        {"pt_PT:fr_CA", "de_DE.UTF-8", nullptr, nullptr, "fr"},
        {"", "", "it_IT.UTF-8", "de_DE.UTF-8", "it"},
        {nullptr, nullptr, nullptr, "C.UTF-8", "en"},
        {"pt_PT", "C", nullptr, "de_DE.UTF-8", "en"},  // C is English
        {nullptr, nullptr, nullptr, nullptr, "en"},
        {fifteen.c_str(), nullptr, nullptr, "de_DE.UTF-8", "de"},  // LANG is the 16th
        {sixteen.c_str(), nullptr, nullptr, "de_DE.UTF-8", "en"},  // LANG would be the 17th
    };
    ::unsetenv("QUIREWELL_LANGUAGE");
    for (const Case& c : cases) {
        const char* values[] = {c.language, c.lc_all, c.lc_messages, c.lang};
        for (int i = 0; i < 4; ++i)
            if (values[i])
                ::setenv(names[i + 1], values[i], 1);
            else
                ::unsetenv(names[i + 1]);
        EXPECT_EQ(i18n::detect_system_lang().code, c.want)
            << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-") << " "
            << (c.lc_messages ? c.lc_messages : "-") << " " << (c.lang ? c.lang : "-");
    }
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i])
            ::setenv(names[i], saved[i]->c_str(), 1);
        else
            ::unsetenv(names[i]);
}

TEST(Messages, LookupFillsAndFallsBack) {
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(i18n::t("Save"), "Speichern");
    EXPECT_EQ(i18n::t("No such text"), "No such text");
    EXPECT_EQ(i18n::fmt(i18n::t("Page {page} of {pages}"), {{"page", "2"}, {"pages", "5"}}), "Seite 2 von 5");
    EXPECT_EQ(i18n::location("Options \u203A General"), "Optionen \u203A Allgemein");
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(i18n::fmt("AutoSave failed: {error}.", {}), "AutoSave failed: {error}.");
    EXPECT_EQ(i18n::fmt("tail {open", {{"open", "x"}}), "tail {open");
    EXPECT_EQ(i18n::prefixed("Undo", ""), "Undo");
}

// A text with a context has its own translation there and the plain one everywhere else; a
// context without an entry falls back to the plain translation.
TEST(Messages, ATextInAContextHasItsOwnTranslation) {
    const i18n::LangInfo& turkish = **i18n::Lang::from_code("tr");
    const auto& catalog = turkish.catalog.get(turkish);
    using i18n::catalog::Catalog;
    EXPECT_EQ(Catalog::plain(catalog, "Title"), "Başlık");
    EXPECT_EQ(Catalog::in_context(catalog, "preview", "Title"), "Örnek");
    EXPECT_EQ(Catalog::in_context(catalog, "preview", "Tabs…"), "Sekmeler…");
    EXPECT_EQ(Catalog::in_context(catalog, "preview", "No such text"), std::nullopt);
    i18n::CURRENT = turkish;
    EXPECT_EQ(i18n::t("Title"), "Başlık");
    i18n::CURRENT = i18n::english();
}

// Crash recovery reports its failures on the status line, one fixed text or several joined by
// ": " with a system's error text; each fixed text is in every catalogue.
TEST(Messages, RecoveryTextsAreTranslatedPieceByPiece) {
    for (const auto& lang : i18n::LANGUAGES) {
        if (lang.code == "en") continue;
        for (std::string_view text : engine::recovery::messages::kAll)
            EXPECT_TRUE(i18n::catalog::Catalog::plain(lang.catalog.get(lang), text)) << lang.code << " lacks " << text;
    }
    namespace m = engine::recovery::messages;
    i18n::CURRENT = *i18n::Lang::from_code("de");
    EXPECT_EQ(i18n::t_pieces(m::kCancelled),
              "Wiederherstellung abgebrochen: Das Dokument wurde ge\u00e4ndert, w\u00e4hrend die Kopie geladen wurde.")
        << "a whole text is never cut at its own colon";
    EXPECT_EQ(
        i18n::t_pieces(std::string(m::kLocked) + ": " + std::string(m::kLockWouldBlock)),
        "Wiederherstellungskopie wird verwendet oder kann nicht gesperrt werden: Sperren fehlgeschlagen, weil der "
        "Vorgang blockieren w\u00fcrde");
    EXPECT_EQ(i18n::t_pieces(std::string(m::kFolderFull) + ": No space left on device (os error 28)"),
              "Wiederherstellungsordner ist voll; verwerfen Sie eine \u00e4ltere Kopie: No space left on device (os "
              "error 28)");
    EXPECT_EQ(i18n::t_pieces(""), "");
    EXPECT_EQ(i18n::t_pieces("a: "), "a: ");
    i18n::CURRENT = i18n::english();
    EXPECT_EQ(i18n::t_pieces(m::kUnreadable), m::kUnreadable);
}

TEST(Theme, TokenSets) {
    const theme::Tokens l = light_tokens();
    const theme::Tokens d = dark_tokens();
    EXPECT_EQ(l.title_bar, l.chrome);
    EXPECT_EQ(l.title_bar, l.status_bar);
    EXPECT_EQ(d.title_bar, (theme::Rgba{0x1F, 0x1F, 0x1F, 255}));
    EXPECT_EQ(l.crop_handle, d.crop_handle);
    EXPECT_EQ(l.ruler_tick, (theme::Rgba{0x70, 0x70, 0x70, 255}));
    EXPECT_EQ(d.ruler_tick, (theme::Rgba{0xB4, 0xB4, 0xB4, 255}));
    EXPECT_EQ(l.green, (theme::Rgba{0x2E, 0x8B, 0x57, 255}));
    EXPECT_EQ(d.green, (theme::Rgba{0x5B, 0xC0, 0x8A, 255}));
    EXPECT_EQ(l.overlay, d.overlay);
    // The selection is the accent premultiplied at alpha 72 (light) and 85 (dark).
    auto pre = [](theme::Rgba c, int a) {
        auto m = [&](int v) { return static_cast<uint8_t>((v * a + 127) / 255); };
        return theme::Rgba{m(c.r), m(c.g), m(c.b), static_cast<uint8_t>(a)};
    };
    EXPECT_EQ(l.selection, pre(l.accent, 0x48));
    EXPECT_EQ(d.selection, pre(d.accent, 0x55));
    // 37 four-byte colours and the flag.
    EXPECT_EQ(sizeof(theme::Tokens), 37 * sizeof(theme::Rgba) + 1);
    EXPECT_EQ(l.workspace, (theme::Rgba{0xE6, 0xE6, 0xE6, 255}));
    EXPECT_EQ(d.orange, (theme::Rgba{0xF0, 0xA0, 0x50, 255}));
    EXPECT_FALSE(l.dark);
    EXPECT_TRUE(d.dark);
    EXPECT_EQ(theme::appearance_from_code(" DARK "), Appearance::dark);
    EXPECT_EQ(theme::appearance_from_code("lightx"), std::nullopt);
    EXPECT_EQ(theme::animations_from_code("Off"), Animations::off);
    // Any white space around the code, not only ASCII's.
    EXPECT_EQ(theme::appearance_from_code("\u00A0Dark\u3000"), Appearance::dark);
    EXPECT_EQ(theme::animations_from_code("\u2003on\u0085"), Animations::on);
    EXPECT_EQ(theme::appearance_from_code("\u00A0"), std::nullopt);
    EXPECT_EQ(theme::detail::resolve(Appearance::system, std::nullopt), Appearance::system);
    EXPECT_EQ(theme::detail::resolve(Appearance::system, true), Appearance::dark);
    // Straight colours for the toolkit: a half-transparent grey stays grey.
    EXPECT_EQ((theme::Rgba{64, 64, 64, 128}).packed(), 0x80808080u);
}

}  // namespace
}  // namespace quirewell::interface
