#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "proof/dictionaries.hpp"
#include "proof/english.hpp"
#include "proof/languages.hpp"
#include "proof/languages_internal.hpp"
#include "proof/proof.hpp"
#include "testing/log_capture.hpp"
#include "testing/testdata.hpp"

namespace quirewell::proof {
namespace hunspell::detail {
std::vector<std::string> extension_names(std::string_view tag);
}
namespace {

const ProofOptions kNone{};

// The fixture folder of tiny dictionaries stands in for the installed ones: it is searched first.
class FixtureDictionaries : public ::testing::Test {
protected:
    void SetUp() override {
        hunspell::set_dictionary_dir(std::filesystem::path(testing::testdata_dir()) / "proof/dicts");
        for (ProofLang l : kLangs) reload_dictionary(l);
    }
    void TearDown() override {
        hunspell::set_dictionary_dir(std::nullopt);
        for (ProofLang l : kLangs) reload_dictionary(l);
    }
    static constexpr ProofLang kLangs[] = {ProofLang::Italian, ProofLang::Croatian, ProofLang::Polish,
                                           ProofLang::Portuguese, ProofLang::Turkish};
};

std::vector<std::string> flagged(std::string_view text, std::span<const LangRun> runs, ProofOptions o = kNone,
                                 bool grammar = false) {
    std::vector<std::string> out;
    for (const Issue& is : check_text_with(text, runs, o, grammar))
        out.emplace_back(text.substr(is.start, is.end - is.start));
    return out;
}

using V = std::vector<std::string>;

TEST(EnglishAcceptance, Sources) {
    for (std::string_view w :
         {"The",        "THE",           "the",      "we",        "if",        "ok",          "desktops",
          "emails",     "blogs",         "googling", "blogging",  "blogged",   "walked",      "makes",
          "boxes",      "reupload",      "unfollow", "overthink", "coworking", "John\u2019s", "Don\u2019t",
          "well-known", "mother-in-law", "Привет",   "ёлка",      "---",       "honour",      "quirewell"})
        EXPECT_TRUE(en::is_correct_with(w, kNone)) << w;
    // Rules do not combine: a prefix is not taken off a word whose suffix is also taken off.
    for (std::string_view w : {"rehashtagged", "well-qwzx", "qwzx", "ly"})
        EXPECT_FALSE(en::is_correct_with(w, kNone)) << w;
    // A prefix takes any listed word after it, even where the whole is a listed word mistyped.
    for (std::string_view w : {"resluts", "nonbinary", "underreport"}) EXPECT_TRUE(en::is_correct_with(w, kNone)) << w;
    for (std::string_view w : {"results", "retie", "untie", "unite"}) EXPECT_TRUE(en::is_correct_with(w, kNone)) << w;
}

TEST(EnglishAcceptance, UserWordsAreAcceptedInAnyCaseButNotInflected) {
    EXPECT_FALSE(en::is_correct_with("Zorblat", kNone));
    add_zuva("Zorblat");
    EXPECT_TRUE(en::is_correct_with("zorblat", kNone));
    EXPECT_TRUE(en::is_correct_with("ZORBLAT", kNone));
    EXPECT_FALSE(en::is_correct_with("zorblats", kNone));
    remove_zuva("zorblat");
    EXPECT_FALSE(en::is_correct_with("Zorblat", kNone));
}

TEST(CheckText, FindsMisspeltWordsInOrder) {
    EXPECT_TRUE(check_text_with("", {}, kNone, true).empty());
    EXPECT_TRUE(check_text_with(" ... ", {}, kNone, true).empty());
    auto issues = check_text_with("The qwzx cat sat on the mvat.", {}, kNone, false);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].start, 4u);
    EXPECT_EQ(issues[0].end, 8u);
    EXPECT_EQ(issues[0].message, "Possible spelling mistake");
    EXPECT_EQ(issues[0].kind, IssueKind::spelling);
    EXPECT_EQ(issues[1].start, 24u);
}

TEST(CheckText, LanguagesWithoutRulesAreNotChecked) {
    const std::string text = "qwzx qwzx";
    const LangRun bg[] = {{0, 4, ProofLang::Bulgarian}, {5, 9, ProofLang::None}};
    EXPECT_TRUE(flagged(text, bg).empty());
    // Runs need not be sorted; empty runs are ignored; a gap falls back to English.
    const LangRun gap[] = {{5, 9, ProofLang::Bulgarian}, {3, 3, ProofLang::Bulgarian}};
    EXPECT_EQ(flagged(text, gap), V{"qwzx"});
}

TEST(CheckText, AddressesWithIgnoreInternet) {
    const std::string text = "see www.qwzx.com or mail qwzx@qwzx.org and xwww.qwzx";
    ProofOptions o;
    o.ignore_internet = true;
    EXPECT_EQ(flagged(text, {}, o), (V{"xwww", "qwzx"}));
    const V all = flagged(text, {});
    EXPECT_EQ(std::count(all.begin(), all.end(), "qwzx"), 4);
}

TEST(CheckText, NoDictionaryAcceptsEveryWord) {
    hunspell::set_dictionary_dir(std::filesystem::temp_directory_path() / "qw-proof-no-dicts");
    ::setenv("QUIREWELL_DICTIONARIES", "/nonexistent", 1);
    const std::string home = ::getenv("HOME") ? ::getenv("HOME") : "";
    ::setenv("HOME", "/nonexistent", 1);
    // The system folders may hold real dictionaries: only a language none of them has is tested
    // through the check; the slot of every language still answers without a dictionary.
    reload_dictionary(ProofLang::Croatian);
    if (!hunspell::find(dictionary_tags(ProofLang::Croatian))) {
        const LangRun hr[] = {{0, 5, ProofLang::Croatian}};
        EXPECT_TRUE(flagged("xyzzy", hr).empty());
        EXPECT_FALSE(langs::has_words(ProofLang::Croatian));
    }
    AffixDict empty;
    EXPECT_TRUE(langs::latin_is_correct(ProofLang::Polish, empty, "qwzxqwzx"));
    ::unsetenv("QUIREWELL_DICTIONARIES");
    ::setenv("HOME", home.c_str(), 1);
    hunspell::set_dictionary_dir(std::nullopt);
    reload_dictionary(ProofLang::Croatian);
}

TEST_F(FixtureDictionaries, ItalianWithElisionAndSuggestions) {
    const std::string text = "l'amico dell\u2019anno quest'ultimo gatti rigatto gattx po qual'è";
    const LangRun it[] = {{0, text.size(), ProofLang::Italian}};
    auto issues = check_text_with(text, it, kNone, false);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(text.substr(issues[0].start, issues[0].end - issues[0].start), "gattx");
    EXPECT_EQ(issues[0].message, "Possibile errore di ortografia");
    EXPECT_EQ(issues[0].lang, ProofLang::Italian);
    const auto s = suggest_in("gattx", 6, ProofLang::Italian);
    EXPECT_NE(std::find(s.begin(), s.end(), "gatto"), s.end());
    EXPECT_LE(suggest_in("gattx", 1, ProofLang::Italian).size(), 1u);
    EXPECT_TRUE(suggest_in("gattx", 6, ProofLang::Bulgarian).empty());
}

// Each language module keeps its dictionary, loaded once and shared until it is reloaded, and
// applies its own rules to words with apostrophes.
TEST_F(FixtureDictionaries, EachLanguageModuleOwnsItsDictionaryAndRules) {
    const auto italian = it::dictionary();
    ASSERT_FALSE(italian->empty());
    EXPECT_EQ(it::dictionary(), italian) << "one dictionary shared by every caller";
    it::reload_dictionary();
    const auto again = it::dictionary();
    EXPECT_NE(again.get(), italian.get()) << "loaded anew after the reload";
    EXPECT_FALSE(italian->empty()) << "the caller's reference still holds the old one";

    EXPECT_TRUE(it::is_correct_with(*again, "l'amico"));
    EXPECT_TRUE(it::is_correct_with(*again, "dell\u2019anno"));
    EXPECT_FALSE(it::is_correct_with(*again, "xyz'amico")) << "looked up whole";
    EXPECT_TRUE(it::is_correct_with(*again, "Qual\u2019era"));
    EXPECT_TRUE(it::left_to_grammar("p\u00F2"));
    EXPECT_TRUE(it::left_to_grammar("qual'\u00E8"));
    EXPECT_FALSE(it::left_to_grammar("quale"));

    AffixDict empty;
    EXPECT_TRUE(pl::known(empty, "Kennedy'ego"));
    for (const char* no : {"kennedy'ego", "K'ego", "Kennedy'xyz", "'Kennedy"}) EXPECT_FALSE(pl::known(empty, no)) << no;
    EXPECT_TRUE(pl::is_correct_with(*again, "Kennedy\u2019ego")) << "the inner apostrophe is made straight";
    EXPECT_FALSE(hr::is_correct_with(*again, "Kennedy\u2019ego")) << "Croatian looks the word up whole";
    EXPECT_FALSE(pt::known(empty, "Kennedy'ego"));
    EXPECT_TRUE(hr::is_correct_with(empty, "xyzzy")) << "no stems: every word passes";
}

TEST_F(FixtureDictionaries, CroatianWordsAndHyphenatedWords) {
    const std::string text = "kuća (kuća), -kuća- crno-bijeli crno-qwzx NATO xyzzy";
    const LangRun hr[] = {{0, text.size(), ProofLang::Croatian}};
    EXPECT_EQ(flagged(text, hr), (V{"crno-qwzx", "xyzzy"}));
    const LangRun cyr[] = {{0, 12, ProofLang::Croatian}};
    EXPECT_TRUE(flagged("Привет мир", cyr).empty());
}

TEST_F(FixtureDictionaries, MissingDictionaryNamesPolishAndPortuguese) {
    // The fixture folder has neither; the system folders might.
    if (!hunspell::find(dictionary_tags(ProofLang::Polish))) {
        EXPECT_EQ(missing_dictionary("pl-PL"), "pl_PL");
    }
    if (!hunspell::find(dictionary_tags(ProofLang::Portuguese))) {
        EXPECT_EQ(missing_dictionary("pt-PT"), "pt_BR");
        EXPECT_EQ(missing_dictionary("por"), "pt_BR");
    }
    EXPECT_EQ(missing_dictionary("it"), std::nullopt);
    EXPECT_EQ(missing_dictionary(""), std::nullopt);
    EXPECT_EQ(installed_dictionaries().size(), 5u);
    EXPECT_EQ(installed_dictionaries()[0].first, ProofLang::Polish);
}

// A language of a Hunspell dictionary can be checked while its dictionary is installed and the
// affix engine reads it; English always; a language without proofing (German, French) never,
// and its text is not marked.
TEST_F(FixtureDictionaries, WhichLanguagesCanBeChecked) {
    EXPECT_TRUE(can_check(ProofLang::English));
    EXPECT_TRUE(can_check(ProofLang::Italian));
    EXPECT_FALSE(can_check(ProofLang::None));
    EXPECT_FALSE(can_check(lang_from_tag("de-DE")));
    EXPECT_FALSE(can_check(lang_from_tag("fr-FR")));
    const std::string text = "Haus Kinder und Hasu Kindre";
    const LangRun de[] = {{0, text.size(), lang_from_tag("de-DE")}};
    EXPECT_TRUE(flagged(text, de).empty());
    EXPECT_EQ(lang_name(ProofLang::Italian), "Italian");
    EXPECT_EQ(lang_name(ProofLang::None), "");
}

// A dictionary that asks for what the affix engine does not do (CHECKSHARPS, compound words) is
// not used: the text of its language is not marked, and the check knows it can't check it.
TEST(CheckText, ADictionaryTheEngineCannotReadLeavesItsLanguageUnchecked) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qw-proof-it-unreadable";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "it_IT.aff") << "SET UTF-8\nCHECKSHARPS\n";
        std::ofstream(dir / "it_IT.dic") << "1\ncasa\n";
    }
    hunspell::set_dictionary_dir(dir);
    reload_dictionary(ProofLang::Italian);
    const LangRun it[] = {{0, 9, ProofLang::Italian}};
    EXPECT_TRUE(flagged("csaa casa", it).empty());
    EXPECT_FALSE(can_check(ProofLang::Italian));
    hunspell::set_dictionary_dir(std::nullopt);
    reload_dictionary(ProofLang::Italian);
    std::filesystem::remove_all(dir);
}

// A dictionary that cannot be read is reported once per load attempt, behind its language's name:
// the failed load is kept until the dictionaries folder changes, and the next use after that
// tries (and reports) again.
TEST(CheckText, AnUnreadableDictionaryIsReportedOncePerLoad) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qw-proof-pl-unreadable";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "pl_PL.aff") << "SET UTF-8\nCHECKSHARPS\n";
        std::ofstream(dir / "pl_PL.dic") << "1\nkot\n";
    }
    hunspell::set_dictionary_dir(dir);
    reload_dictionary(ProofLang::Polish);
    testing::watch_warnings();
    auto polish = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("quirewell_proof::pl Polish spelling: ") && l.size() > 37;
        });
    };
    EXPECT_TRUE(pl::dictionary()->empty());
    EXPECT_TRUE(pl::is_correct_with(*pl::dictionary(), "qwzxqwzx"));
    EXPECT_EQ(polish(testing::warnings()), 1);
    pl::reload_dictionary();
    EXPECT_TRUE(pl::dictionary()->empty());
    EXPECT_EQ(polish(testing::warnings()), 1);
    hunspell::set_dictionary_dir(std::nullopt);
    reload_dictionary(ProofLang::Polish);
    std::filesystem::remove_all(dir);
}

TEST_F(FixtureDictionaries, TurkishCaseKnowsTheDotlessI) {
    const std::string text = "IRMAK Irmak ırmaklar İSTANBUL İstanbul kitaplar ISTANBUL";
    const LangRun tr[] = {{0, text.size(), ProofLang::Turkish}};
    // ISTANBUL lowers to ıstanbul in Turkish, which is no word.
    EXPECT_EQ(flagged(text, tr), V{"ISTANBUL"});
}

// Russian keeps the dictionary of its first use for the whole run: neither a reload nor another
// dictionaries folder makes it search again.
TEST_F(FixtureDictionaries, RussianKeepsItsFirstDictionary) {
    const auto first = ru::dictionary();
    EXPECT_EQ(ru::dictionary(), first) << "one dictionary shared by every caller";
    reload_dictionary(ProofLang::Russian);
    hunspell::set_dictionary_dir(std::filesystem::temp_directory_path() / "qw-proof-no-dicts");
    EXPECT_EQ(ru::dictionary(), first);
    EXPECT_EQ(can_check(ProofLang::Russian), !first->empty());
}

// The environment variable names one more folder of dictionaries, searched after the chosen one.
TEST(CheckText, DictionariesFromTheEnvironment) {
    const std::string dir = std::string(testing::testdata_dir()) + "/proof/dicts";
    ::setenv("QUIREWELL_DICTIONARIES", dir.c_str(), 1);
    reload_dictionary(ProofLang::Italian);
    auto pair = hunspell::find(dictionary_tags(ProofLang::Italian));
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->dic, std::filesystem::path(dir) / "it_IT.dic");
    const LangRun it[] = {{0, 11, ProofLang::Italian}};
    EXPECT_EQ(flagged("gatto gattx", it), V{"gattx"});
    ::setenv("QUIREWELL_DICTIONARIES", "", 1);
    EXPECT_NE(hunspell::search_dirs().size(), 0u);
    for (const auto& d : hunspell::search_dirs()) EXPECT_NE(d, std::filesystem::path(""));
    ::unsetenv("QUIREWELL_DICTIONARIES");
    reload_dictionary(ProofLang::Italian);
}

// The dictionary extensions of an installed office suite are searched last, one folder per
// extension name; the names come from the first tag spelling alone.
TEST(CheckText, DictionaryExtensionFolders) {
    const std::vector<std::string> names{"dict-pl", "dict-pl-PL"};
    const auto plain = hunspell::search_dirs();
    const auto with = hunspell::search_dirs(std::span<const std::string>(names));
    ASSERT_EQ(with.size(), plain.size() + 2);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), with.begin()));
    // The office suite's extensions folder, one folder per name below it.
    const std::filesystem::path office = with[plain.size()].parent_path();
    EXPECT_EQ(office.filename(), "extensions");
    EXPECT_EQ(office.parent_path().filename(), "share");
    EXPECT_EQ(with[plain.size()], office / "dict-pl");
    EXPECT_EQ(with[plain.size() + 1], office / "dict-pl-PL");
    for (const auto& d : plain) EXPECT_NE(d.parent_path(), office);

    using Names = std::vector<std::string>;
    const std::pair<std::string_view, Names> cases[] = {{"pl_PL", {"dict-pl", "dict-pl-PL"}},
                                                        {"it_IT", {"dict-it", "dict-it-IT"}},
                                                        {"pt-BR", {"dict-pt", "dict-pt-BR"}},
                                                        {"pl", {"dict-pl"}},
                                                        {"sr_Latn_RS", {"dict-sr", "dict-sr-Latn-RS"}}};
    for (const auto& [tag, expected] : cases) EXPECT_EQ(hunspell::detail::extension_names(tag), expected) << tag;
}

TEST(CheckText, SpellingBeforeGrammarAtEqualRanges) {
    // With no runs English grammar runs once; results stay sorted by position.
    auto issues = check_text_with("qwzx qwzx", {}, kNone, true);
    for (std::size_t k = 1; k < issues.size(); ++k) EXPECT_LE(issues[k - 1].start, issues[k].start);
    EXPECT_TRUE(suggest_in("qwzx", 0, ProofLang::English).empty());
    EXPECT_TRUE(suggest_in("qwzx", 5, ProofLang::None).empty());
}

}  // namespace
}  // namespace quirewell::proof
