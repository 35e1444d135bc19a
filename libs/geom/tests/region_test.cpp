#include "geom/region.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

using namespace quirewell::geom;

namespace quirewell::geom::detail {
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
using LocaleSource = std::function<std::optional<std::string>()>;
Region from_locale_vars(const EnvLookup& env, const LocaleSource& system_locale);
}  // namespace quirewell::geom::detail

namespace {

TEST(Region, FromTagFindsLanguageAndTerritory) {
    struct Case {
        std::string_view tag;
        std::string_view language;
        std::string_view territory;
    } cases[] = {
        {"de_DE.UTF-8", "de", "DE"},
        {"en", "en", "US"},
        {"fr", "fr", ""},
        {"zh-Hans-CN", "zh", "CN"},
        {"es-419", "es", "419"},
        {"sr-Latn", "sr", ""},
        {"sr_RS@latin", "sr", "RS"},
        {"x", "en", "US"},
        {"", "en", "US"},
        {"  ", "en", "US"},
        {"POSIX", "en", "US"},
        {"c", "en", "US"},
        {"C.UTF-8", "en", "US"},
        {"de-a-CH", "de", ""},  // a one-letter part ends the search
        {"en-GB", "en", "GB"},
        {"EN_gb", "en", "GB"},
        {"en-001", "en", "001"},  // three digits are an area code
        {"ast-ES", "ast", "ES"},
        {"de1-DE", "en", "US"},
        {"deutsch-DE", "en", "US"},
        {" pt_BR ", "pt", "BR"},
        {"pt-12-BR", "pt", "BR"},  // two digits are not a territory
        {"en--GB", "en", "GB"},
    };
    for (const auto& c : cases) {
        const Region r = Region::from_tag(c.tag);
        EXPECT_EQ(r.language, c.language) << c.tag;
        EXPECT_EQ(r.territory, c.territory) << c.tag;
        EXPECT_FALSE(r.paper.has_value()) << c.tag;
        EXPECT_FALSE(r.measurement.has_value()) << c.tag;
    }
}

TEST(Region, FromTagReadsAtMostSixtyFourCharacters) {
    // The territory lies past the 64th character and is not seen.
    const std::string tag = "fr-" + std::string(61, 'x') + "-CA";
    EXPECT_EQ(Region::from_tag(tag).territory, "");
    EXPECT_EQ(Region::from_tag("fr-" + std::string(58, 'x') + "-CA").territory, "CA");
}

TEST(Region, PaperFollowsTheTerritoryUnlessSet) {
    struct Case {
        std::string_view tag;
        std::string_view paper;
    } cases[] = {
        {"fr-CA", "Letter"}, {"de-DE", "A4"}, {"es-MX", "Letter"}, {"en-GB", "A4"},
        {"en", "Letter"},    {"fr", "A4"},    {"tl-PH", "Letter"}, {"es-VE", "Letter"},
    };
    for (const auto& c : cases) EXPECT_EQ(Region::from_tag(c.tag).paper_size().name, c.paper) << c.tag;
    EXPECT_EQ(Region::from_tag("en-US").paper_size(), (PaperSize{"Letter", 612, 792}));
    EXPECT_EQ(Region::from_tag("de").paper_size(), (PaperSize{"A4", 595.28f, 841.89f}));

    Region r = Region::from_tag("en-US");
    r.paper = Paper::A4;
    EXPECT_EQ(r.paper_size().name, "A4");
}

TEST(Region, PaperAndMeasurementTags) {
    const Region de = Region::from_tag("de-DE");
    Region r = de.with_paper_and_measurement("en_US.UTF-8", "en_GB.UTF-8");
    EXPECT_EQ(r.paper, Paper::Letter);
    EXPECT_EQ(r.measurement, Measurement::metric);
    EXPECT_EQ(r.language, "de");
    EXPECT_EQ(r.territory, "DE");

    r = de.with_paper_and_measurement("fr_FR", "my_MM");
    EXPECT_EQ(r.paper, Paper::A4);
    EXPECT_EQ(r.measurement, Measurement::usCustomary);

    r = r.with_paper_and_measurement(std::nullopt, std::nullopt);
    EXPECT_EQ(r.paper, Paper::A4);
    EXPECT_EQ(r.measurement, Measurement::usCustomary);

    // A tag without territory other than English: not a Letter territory, metric.
    r = de.with_paper_and_measurement("fr", "en");
    EXPECT_EQ(r.paper, Paper::A4);
    EXPECT_EQ(r.measurement, Measurement::usCustomary);  // en alone means en-US

    EXPECT_EQ(de.with_paper_and_measurement(std::nullopt, "en-LR").measurement, Measurement::usCustomary);
    EXPECT_EQ(de.with_paper_and_measurement(std::nullopt, "en-CA").measurement, Measurement::metric);
}

TEST(Region, DecimalSeparator) {
    struct Case {
        std::string_view tag;
        char decimal;
    } cases[] = {
        {"de-CH", '.'}, {"de-LI", '.'}, {"de-AT", ','}, {"de", ','},    {"it-CH", '.'},  {"it-IT", ','},
        {"en-ZA", ','}, {"en-GB", '.'}, {"en", '.'},    {"es-ES", ','}, {"es-419", '.'}, {"es-MX", '.'},
        {"es-US", '.'}, {"es-AR", ','}, {"pt-BR", ','}, {"ja-JP", '.'}, {"mn-MN", '.'},  {"fr-CA", ','},
        {"ru", ','},    {"vi", ','},    {"zh-CN", '.'}, {"en-DE", ','}, {"fr-CH", ','},
    };
    for (const auto& c : cases) EXPECT_EQ(Region::from_tag(c.tag).decimal(), c.decimal) << c.tag;
}

TEST(Region, UsableLocale) {
    struct Case {
        std::string_view value;
        bool usable;
    } cases[] = {
        {"C.UTF-8", false}, {"c.UTF-8", true}, {" posix ", false}, {"PoSiX", false},      {"C", false},
        {"c", false},       {"", false},       {"   ", false},     {"en_US.UTF-8", true}, {"Ca", true},
    };
    for (const auto& c : cases) EXPECT_EQ(region::usable_locale(c.value), c.usable) << c.value;
}

struct Env {
    std::map<std::string, std::string> vars;
    std::optional<std::string> operator()(const char* name) const {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    }
};

TEST(Region, LocaleVariablesInOrder) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::string_view system;
        Region expected;
    } cases[] = {
        // The program's own variable wins and nothing else is read.
        {{{"QUIREWELL_REGION", "fr-CA"}, {"LC_ALL", "de_DE"}, {"LC_PAPER", "en_US"}}, "", {"fr", "CA", {}, {}}},
        // LC_ALL wins over the rest; LC_PAPER is not consulted.
        {{{"QUIREWELL_REGION", "C"}, {"LC_ALL", "de_DE.UTF-8"}, {"LC_PAPER", "en_US"}, {"LANG", "ja_JP"}},
         "",
         {"de", "DE", {}, {}}},
        // LC_NUMERIC before LANG, paper and measurement from their own variables.
        {{{"LC_ALL", ""},
          {"LC_NUMERIC", "de_CH.UTF-8"},
          {"LANG", "en_US"},
          {"LC_PAPER", "en_US"},
          {"LC_MEASUREMENT", "en_US"}},
         "",
         {"de", "CH", Paper::Letter, Measurement::usCustomary}},
        {{{"LC_NUMERIC", "POSIX"}, {"LANG", "pt_BR.UTF-8"}, {"LC_PAPER", "C.UTF-8"}}, "", {"pt", "BR", {}, {}}},
        // Nothing usable in the environment: the system locale.
        {{{"LANG", "C.UTF-8"}}, "sv_SE.UTF-8", {"sv", "SE", {}, {}}},
        {{}, "", {"en", "US", {}, {}}},
        {{{"LC_MEASUREMENT", "en_GB"}}, "", {"en", "US", {}, Measurement::metric}},
        // A value that is not UTF-8 is passed over like an unset one.
        {{{"QUIREWELL_REGION", "de_DE\xFF"}, {"LC_ALL", "fr_FR\xC3"}, {"LANG", "it_IT"}, {"LC_PAPER", "en_US\x80"}},
         "",
         {"it", "IT", {}, {}}},
    };
    for (const auto& c : cases) {
        const Region got = detail::from_locale_vars(Env{c.vars}, [&]() -> std::optional<std::string> {
            if (c.system.empty()) return std::nullopt;
            return std::string(c.system);
        });
        EXPECT_EQ(got, c.expected) << got.language << "-" << got.territory;
    }
}

// The variables are read in a fixed order, and the system locale is asked only when neither
// LC_NUMERIC nor LANG names a usable locale; it is taken as it comes.
TEST(Region, ReadsTheVariablesAndTheSystemLocaleInOrder) {
    struct Case {
        std::map<std::string, std::string> vars;
        std::vector<std::string> read;
        Region expected;
    } cases[] = {
        {{{"QUIREWELL_REGION", "de_DE"}, {"LC_PAPER", "en_US"}}, {"QUIREWELL_REGION"}, {"de", "DE", {}, {}}},
        {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}},
         {"QUIREWELL_REGION", "LC_ALL", "LC_NUMERIC", "LANG", "LC_PAPER", "LC_MEASUREMENT"},
         {"fr", "FR", {}, {}}},
        {{{"LC_ALL", "POSIX"}, {"LC_NUMERIC", " "}},
         {"QUIREWELL_REGION", "LC_ALL", "LC_NUMERIC", "LANG", "system", "LC_PAPER", "LC_MEASUREMENT"},
         {"ja", "JP", {}, {}}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> read;
        const Env env{c.vars};
        const Region got = detail::from_locale_vars(
            [&](const char* name) {
                read.emplace_back(name);
                return env(name);
            },
            [&]() -> std::optional<std::string> {
                read.emplace_back("system");
                return "ja_JP.UTF-8";
            });
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(got, c.expected) << got.language << "-" << got.territory;
    }
}

TEST(Region, ReadsTheProcessEnvironment) {
    ::setenv("QUIREWELL_REGION", "nb_NO.UTF-8", 1);
    const Region r = Region::from_locale_vars();
    ::unsetenv("QUIREWELL_REGION");
    EXPECT_EQ(r.language, "nb");
    EXPECT_EQ(r.territory, "NO");
    EXPECT_EQ(r.decimal(), ',');
}

TEST(Region, SystemLocaleOfTheCLocaleIsNone) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(region::system_locale_tag(), "");
}

}  // namespace
