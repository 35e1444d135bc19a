// The ranked suggestion generator of the affix-dictionary languages on small dictionaries: what
// it refuses, how it restores the word's case, which sources rank before which, and the letter
// groups and short-word tables of each language.
#include <gtest/gtest.h>

#include <algorithm>

#include "proof/affix.hpp"
#include "proof/chars.hpp"
#include "proof/suggest.hpp"
#include "suggest_data.hpp"

namespace quirewell::proof {
namespace {

using V = std::vector<std::string>;

AffixDict words(std::string_view dic, std::string_view aff = "SET UTF-8\n") {
    auto d = AffixDict::from_hunspell(aff, dic, {"test"});
    EXPECT_TRUE(d) << (d ? "" : d.error());
    return d ? std::move(*d) : AffixDict{};
}

bool has(const V& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

V it6(const AffixDict& d, std::string_view w) { return it::suggest::suggest_in(d, w, 6); }

TEST(Suggest, RefusedInputs) {
    const std::string stem = "abcdefghijklmnopqrstuvwxyzabcdefghijklm";  // 39 letters
    const AffixDict d = words("3\ngatto\ngatti\n" + stem + "\n");
    EXPECT_TRUE(it::suggest::suggest_in(d, "gattx", 0).empty());
    for (std::string_view w : {"", " \t ", "ga tx", "gat\ttx"}) EXPECT_TRUE(it6(d, w).empty()) << w;
    // 40 characters are processed, 41 are not.
    EXPECT_EQ(it6(d, stem + "x"), V{stem});
    EXPECT_TRUE(it6(d, stem + "xx").empty());
    EXPECT_EQ(it6(d, "  gattx\n"), (V{"gatti", "gatto"}));  // i before o in the alphabet
    EXPECT_TRUE(it6(AffixDict{}, "gattx").empty());
}

TEST(Suggest, CaseOfTheWordIsRestored) {
    const AffixDict d = words("5\nRoma\ncasa\ngatto\nGatto\nè\n");
    // A name typed in lower case, and a word typed in needless capitals, come first.
    EXPECT_EQ(it6(d, "roma").front(), "Roma");
    EXPECT_EQ(it6(d, "cAsa").front(), "casa");
    EXPECT_EQ(it6(d, "CASX").front(), "CASA");
    // One capital letter counts as a capitalised word.
    EXPECT_TRUE(has(it6(d, "E"), "È"));
    EXPECT_FALSE(has(it6(d, "E"), "è"));
    EXPECT_EQ(it6(d, "Gattx").front(), "Gatto");
    // The stem found capitalised and the word found by an edit are one suggestion in capitals.
    const V upper = it6(d, "GATTX");
    EXPECT_EQ(std::count(upper.begin(), upper.end(), "GATTO"), 1);
    // A suggestion that becomes the typed word is dropped.
    const AffixDict lower = words("1\nroma\n");
    EXPECT_FALSE(has(it6(lower, "Roma"), "Roma"));
}

TEST(Suggest, TwoWordsNeedBothWordsKnown) {
    const AffixDict d = words("4\ncasa\nRoma\nbella\ndi\n");
    EXPECT_EQ(it6(d, "casabella").front(), "casa bella");
    EXPECT_EQ(it6(d, "casaroma").front(), "casa Roma");
    EXPECT_TRUE(it6(d, "casaxyz").empty());
    EXPECT_EQ(it6(d, "dicasa").front(), "di casa");
}

TEST(Suggest, LetterVariantsComeFromTheMapGroups) {
    const std::string dic = "2\ncaffè\ncaffo\n";
    // Without MAP lines both come from substitutions (o before è in the Italian alphabet).
    EXPECT_EQ(it6(words(dic), "caffe").front(), "caffo");
    // An ASCII letter replaced by its accented variant is the cheapest change.
    EXPECT_EQ(it6(words(dic, "MAP 1\nMAP eèé\n"), "caffe").front(), "caffè");
    // Croatian falls back to its own groups.
    const AffixDict hr = words("2\nkuća\nkuna\n");
    EXPECT_EQ(hr::suggest::suggest_in(hr, "kuca", 6).front(), "kuća");
}

TEST(Suggest, PolishFinalConsonantRanksFirst) {
    const AffixDict d = words("2\nbag\nbat\n");
    EXPECT_EQ(pl::suggest::suggest_in(d, "bak", 6), (V{"bag", "bat"}));
    EXPECT_EQ(it6(d, "bak"), (V{"bat", "bag"}));
}

TEST(Suggest, RussianPrepositionSplits) {
    const auto ru = [](const AffixDict& d, std::string_view w) { return ru::suggest::suggest_in(d, w, 6); };
    // A one-letter preposition split (17) ranks after a deletion (15), a three-letter one (12)
    // before it.
    EXPECT_EQ(ru(words("2\nв\nдом\n"), "вдом"), (V{"дом", "в дом"}));
    EXPECT_EQ(ru(words("3\nнад\nдом\nнадом\n"), "наддом"), (V{"над дом", "надом"}));
    // A preposition does not stand before an infinitive.
    EXPECT_FALSE(has(ru(words("2\nпо\nходить\n"), "походить"), "по ходить"));
    // The spelling-rule pair жы → жи (9) ranks before a deletion (15).
    EXPECT_EQ(ru(words("2\nжизнь\nжызн\n"), "жызнь"), (V{"жизнь", "жызн"}));
}

TEST(Suggest, StemScanFindsFormsTwoEditsAway) {
    const AffixDict d = words("1\ngatto/S\n", "SFX S Y 1\nSFX S o oni o\n");
    EXPECT_TRUE(has(it6(d, "gatone"), "gattoni"));
    // Forms more than two letters longer are not suggested.
    EXPECT_FALSE(has(it6(d, "gat"), "gattoni"));
}

TEST(Suggest, FoldAndAlternatives) {
    const std::vector<std::u32string> none;
    const std::vector<std::u32string> s = {U"sš", U"cčć"};
    EXPECT_EQ(suggest::fold(U'Č', none), U'č');
    EXPECT_EQ(suggest::fold(U'Š', s), U's');
    EXPECT_EQ(suggest::fold(U'Q', s), U'q');
    EXPECT_EQ(suggest::alternatives(U'c', s), U"čć");
    EXPECT_EQ(suggest::alternatives(U'x', s), U"");
    // A letter in two groups brings the members of both, in group order, without sorting and with
    // their repeats.
    const std::vector<std::u32string> twice = {U"eèé", U"ëe", U"eè"};
    EXPECT_EQ(suggest::alternatives(U'e', twice), U"èéëè");
    EXPECT_EQ(ru::suggest::fold(U'Ё'), U'е');
    EXPECT_EQ(ru::suggest::fold(U'A'), U'a');
    EXPECT_EQ(ru::suggest::fold(U'ы'), U'ы');
    EXPECT_EQ(ru::suggest::fold(U'я'), U'е');
    EXPECT_EQ(ru::suggest::alternatives(U'о'), U"а");
    EXPECT_EQ(ru::suggest::alternatives(U'й'), U"");
    EXPECT_EQ(ru::suggest::alternatives(U'е'), U"иэяё");
    EXPECT_EQ(ru::suggest::alternatives(U'и'), U"еыя");
}

TEST(Suggest, WeightedDistanceInHalfEdits) {
    const std::vector<std::u32string> e = {U"eè"};
    struct Case {
        std::u32string_view a, b;
        std::uint32_t d;
    };
    for (const Case& c :
         {Case{U"gatto", U"gatto", 0}, Case{U"gatto", U"gatti", 2}, Case{U"caffè", U"caffe", 1}, Case{U"ab", U"ba", 2},
          Case{U"gattoni", U"gatone", 4}, Case{U"abcdefgh", U"zzzzzzzz", 5}, Case{U"", U"ab", 4}})
        EXPECT_EQ(suggest::weighted_distance(c.a, c.b, e), c.d) << chars::encode(c.a) << " / " << chars::encode(c.b);
}

TEST(Suggest, LanguageTables) {
    struct Sizes {
        const suggest::LangData& data;
        std::size_t alphabet, lead, tail;
    };
    for (const Sizes& s :
         {Sizes{hr::suggest::detail::data(), 27, 36, 22}, Sizes{it::suggest::detail::data(), 28, 87, 23},
          Sizes{pt::suggest::detail::data(), 36, 70, 27}, Sizes{pl::suggest::detail::data(), 35, 44, 18},
          Sizes{ru::suggest::detail::data(), 33, 43, 6}}) {
        EXPECT_EQ(s.data.alphabet.size(), s.alphabet);
        EXPECT_EQ(s.data.lead.size(), s.lead);
        EXPECT_EQ(s.data.tail.size(), s.tail);
    }
    EXPECT_EQ(ru::suggest::detail::data().pairs.size(), 38u);
    EXPECT_EQ(ru::suggest::detail::data().prepositions.size(), 24u);
    EXPECT_EQ(ru::suggest::detail::data().builtin_groups.size(), 12u);
    EXPECT_EQ(hr::suggest::detail::data().builtin_groups.size(), 4u);
}

}  // namespace
}  // namespace quirewell::proof
