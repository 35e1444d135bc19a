#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dict_testing.hpp"
#include "proof/affix.hpp"
#include "proof/hunspell.hpp"
#include "proof/hunspell_internal.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"

namespace quirewell::proof {
namespace {

AffixDict build(std::string_view aff, std::string_view dic) {
    auto d = AffixDict::from_hunspell(aff, dic, {"test"});
    EXPECT_TRUE(d) << (d ? "" : d.error());
    return d ? std::move(*d) : AffixDict{};
}

std::string load_error(std::string_view aff, std::string_view dic = "") {
    auto d = AffixDict::from_hunspell(aff, dic, {});
    return d ? std::string("(loaded)") : d.error();
}

TEST(AffixDict, SuffixConditions) {
    const AffixDict d = build("SFX A Y 1\nSFX A y ied [^aeiou]y\n", "2\ntry/A\nplay/A\n");
    EXPECT_TRUE(d.contains("try"));
    EXPECT_TRUE(d.contains("tried"));
    EXPECT_FALSE(d.contains("tryied"));
    EXPECT_FALSE(d.contains("plaied"));
    EXPECT_FALSE(d.contains(""));
    EXPECT_FALSE(d.contains(std::string(121, 'a')));
}

TEST(AffixDict, CrossProductsNeedBothHeaders) {
    auto words = [](std::string_view pfx, std::string_view sfx) {
        return build("PFX P " + std::string(pfx) + " 1\nPFX P 0 re .\nSFX S " + std::string(sfx) + " 1\nSFX S 0 s .\n",
                     "do/PS\n");
    };
    EXPECT_TRUE(words("Y", "Y").contains("redos"));
    for (const AffixDict& d : {words("N", "Y"), words("Y", "N")}) {
        EXPECT_FALSE(d.contains("redos"));
        EXPECT_TRUE(d.contains("redo"));
        EXPECT_TRUE(d.contains("dos"));
    }
}

TEST(AffixDict, ChainedSuffixesAndForms) {
    const AffixDict d = build("SFX A Y 1\nSFX A 0 er/B .\nSFX B Y 1\nSFX B 0 s .\n", "work/A\n");
    for (std::string_view w : {"work", "worker", "workers"}) EXPECT_TRUE(d.contains(w)) << w;
    EXPECT_FALSE(d.contains("works"));
    EXPECT_EQ(d.forms("work"), (std::vector<std::string>{"work", "worker", "workers"}));
    EXPECT_TRUE(d.forms("nothing").empty());
}

// Lookups pass over the bases that keep more of the word than any stem begins with; the forms
// whose stem is short, lies past the stems of the word's first two bytes, is reached through a
// strip, an inner suffix or a prefix are still found.
TEST(AffixDict, FormsOfShortAndDistantStems) {
    const AffixDict d = build(
        "PFX P Y 1\nPFX P 0 un .\n"
        "SFX S Y 1\nSFX S 0 s .\n"
        "SFX T Y 1\nSFX T 0 er/S .\n"
        "SFX Y Y 1\nSFX Y y ied y\n",
        "a/S\nab\nabc/TP\ntry/Y\nżółw/S\n");
    struct Case {
        std::string_view word;
        bool known;
    };
    const Case cases[] = {
        {"a", true},       {"as", true},    {"ab", true},    {"abs", false},    {"abc", true},       {"abcer", true},
        {"abcers", true},  {"abcs", false}, {"unabc", true}, {"unabcer", true}, {"unabcers", false}, {"tried", true},
        {"tryied", false}, {"trie", false}, {"żółw", true},  {"żółws", true},   {"żółwer", false},   {"zz", false},
        {"b", false},      {"aa", false},   {"abcd", false}, {"un", false},     {"ż", false},        {"s", false},
    };
    for (const Case& c : cases) EXPECT_EQ(d.contains(c.word), c.known) << c.word;
    EXPECT_FALSE(d.contains(std::string("a\0", 2)));
    EXPECT_FALSE(d.contains(std::string("a\0s", 3)));
}

TEST(AffixDict, ForbiddenAndEmptyClasses) {
    const AffixDict d =
        build("FORBIDDENWORD X\nSFX A Y 1\nSFX A 0 s .\nSFX B Y 1\nSFX B 0 q []\nSFX C Y 1\nSFX C 0 z [^]\n",
              "bad/XA\nok/ABC\n");
    EXPECT_FALSE(d.contains("bad"));
    EXPECT_FALSE(d.contains("bads"));
    EXPECT_TRUE(d.forms("bad").empty());
    EXPECT_TRUE(d.contains("oks"));
    EXPECT_FALSE(d.contains("okq"));
    EXPECT_TRUE(d.contains("okz"));
}

// Each element of a condition as written, whatever it holds, and copies that keep it.
TEST(AffixCondition, ElementsMatchAsWritten) {
    struct Case {
        std::string_view text;
        std::u32string_view accepted;  // a character each element takes, in order
        std::u32string_view refused;   // one each element does not take ('*': takes any)
    } cases[] = {
        {"x.", U"xq", U"y*"},
        {".", U"", U""},  // a lone "." is no condition at all
        {"a", U"a", U"b"},
        {"é", U"é", U"e"},
        {"[]", U"", U"a"},  // an empty class takes nothing: no accepted character to give
        {"[^]", U"a", U"*"},
        {"[aeiou]", U"u", U"y"},
        {"[^aeiou]", U"y", U"a"},
        {"[ąęółżźćńś]", U"ś", U"s"},
        {"[^ёе]", U"ж", U"ё"},
        {"a.[bc][^d]", U"axcz", U"b*ad"},
        {"[abcdefghijklmnopqrstuvwxyz0123456789]", U"9", U"é"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_cond(c.text);
        ASSERT_TRUE(parsed) << c.text;
        const std::vector<Cond> conds = *parsed;  // a copy, the parsed elements let go
        parsed = std::vector<Cond>{};
        ASSERT_EQ(conds.size(), c.refused.size()) << c.text;
        for (std::size_t k = 0; k < conds.size(); ++k) {
            if (k < c.accepted.size()) {
                EXPECT_TRUE(conds[k].matches(c.accepted[k])) << c.text << " element " << k;
            }
            if (c.refused[k] != U'*') {
                EXPECT_FALSE(conds[k].matches(c.refused[k])) << c.text << " element " << k;
            } else {
                EXPECT_TRUE(conds[k].matches(U'\u00a0')) << c.text << " element " << k;
            }
        }
    }
    // The characters of a class in the order written, through copies and assignments.
    Cond kept = (*parse_cond("[^zyx]"))[0];
    EXPECT_EQ(kept.kind, Cond::Kind::cls);
    EXPECT_TRUE(kept.negated);
    EXPECT_EQ(kept.chars(), U"zyx");
    Cond other = (*parse_cond("[ab]"))[0];
    other = kept;
    kept = (*parse_cond("q"))[0];
    EXPECT_EQ(other.chars(), U"zyx");
    EXPECT_TRUE(kept.chars().empty());
    const Cond& same = other;
    other = same;
    EXPECT_EQ(other.chars(), U"zyx");
    EXPECT_FALSE(other.matches(U'y'));
    EXPECT_TRUE(other.matches(U'w'));
    EXPECT_EQ(parse_cond("[ab").error(), "unclosed `[` in condition `[ab`");
    EXPECT_EQ(parse_cond("a]").error(), "stray `]` in condition `a]`");
}

TEST(AffixDict, CaseVariants) {
    const AffixDict lower = build("", "paris\n");
    EXPECT_TRUE(lower.check("Paris"));
    EXPECT_TRUE(lower.check("PARIS"));
    EXPECT_FALSE(lower.check("pARIS"));
    const AffixDict cap = build("", "Paris\n");
    EXPECT_TRUE(cap.check("PARIS"));
    EXPECT_FALSE(cap.check("paris"));
    struct Case {
        std::string_view w;
        std::uint8_t want;
    } cases[] = {{"", 0},    {"123", 0}, {"abc", 0}, {"A", 1},        {"Abc", 1}, {"A1", 1},
                 {"ABC", 2}, {"1A", 2},  {"aBc", 3}, {"McDonald", 3}, {"'Tis", 3}};
    for (const Case& c : cases) EXPECT_EQ(casing(c.w), c.want) << c.w;
    EXPECT_EQ(capitalize("ßa"), "SSa");
    EXPECT_EQ(capitalize(""), "");
}

TEST(AffixDict, WordListEntries) {
    const AffixDict d = build("SFX A Y 1\nSFX A 0 s .\nSFX B Y 1\nSFX B 0 x .\n",
                              "2\n3\ncat/A\ncat/B\ncat\nkm\\/h/A\na\\b/A\ncow/A po:noun\n" + std::string(121, 'z') +
                                  "\n \tdog/A\u00A0st:dog\n\u3000\n");
    EXPECT_TRUE(d.contains("3"));
    EXPECT_TRUE(d.contains("cats"));
    EXPECT_TRUE(d.contains("catx"));
    EXPECT_FALSE(d.contains("km/h"));
    EXPECT_TRUE(d.contains("a\\bs"));
    EXPECT_TRUE(d.contains("cows"));
    // White space of any kind ends the word, and white space before it is no part of it.
    EXPECT_TRUE(d.contains("dogs"));
    EXPECT_EQ(Testing::stem_count(d), 5u);  // 3, a\b, cat, cow, dog
    const auto stems = [&d](std::string_view prefix) {
        std::vector<std::string_view> out;
        for (std::string_view stem : d.stems_with_prefix(prefix)) out.push_back(stem);
        return out;
    };
    EXPECT_EQ(stems("c"), (std::vector<std::string_view>{"cat", "cow"}));
    EXPECT_EQ(stems("co"), (std::vector<std::string_view>{"cow"}));
    EXPECT_EQ(stems(""), (std::vector<std::string_view>{"3", "a\\b", "cat", "cow", "dog"}));
    EXPECT_TRUE(stems("zz").empty());
    EXPECT_TRUE(stems("ca0").empty());
    // The walk owns its prefix: the text it was given may go.
    auto walk = d.stems_with_prefix(std::string("c"));
    EXPECT_EQ(*walk, "cat");
    EXPECT_EQ(*++walk, "cow");
    EXPECT_TRUE(++walk == std::default_sentinel);
}

TEST(AffixDict, RuleLineForms) {
    const AffixDict d = build("PFX A 0 re\nSFX B Y 2\nSFX B Y 1\nSFX C Y 1\nSFX C 0 0/D .\nSFX D Y 1\nSFX D 0 n .\n",
                              "do/A\nbY/B\ngo/C\n");
    EXPECT_TRUE(d.contains("redo"));  // no condition: "."
    EXPECT_TRUE(d.contains("b1"));    // the second header is a rule: strip Y, add 1
    EXPECT_TRUE(d.contains("gon"));   // an empty ending carrying D
}

TEST(AffixFile, RefusesDamagedFilesWithTheirLine) {
    EXPECT_EQ(load_error("SET UTF-8\nPFX\n"), "line 2: flag `` is not one character");
    EXPECT_EQ(load_error("SFX AB Y 1\n"), "line 1: flag `AB` is not one character");
    // With two-character or numeric flags a flag is not one character.
    EXPECT_EQ(load_error("FLAG long\nSFX A Y 1\n"), "line 2: flag `A` is not one flag");
    EXPECT_EQ(load_error("FLAG num\nSFX 1,2 Y 1\n"), "line 2: flag `1,2` is not one flag");
    EXPECT_EQ(load_error("FLAG long\nFORBIDDENWORD ABC\n"), "line 2: FORBIDDENWORD needs one flag");
    EXPECT_EQ(load_error("SFX A 0\n"), "line 1: short affix rule");
    EXPECT_EQ(load_error("\n\nSFX A 0 s [ab\n"), "line 3: unclosed `[` in condition `[ab`");
    EXPECT_EQ(load_error("SFX A 0 s a]b\n"), "line 1: stray `]` in condition `a]b`");
    EXPECT_EQ(load_error("FLAG weird\n"), "line 1: FLAG weird is not supported");
    EXPECT_EQ(load_error("COMPLEXPREFIXES\n"), "line 1: COMPLEXPREFIXES is not supported");
    EXPECT_EQ(load_error("FORBIDDENWORD\n"), "line 1: FORBIDDENWORD needs one flag character");
    EXPECT_EQ(load_error("FORBIDDENWORD XY\n"), "line 1: FORBIDDENWORD needs one flag character");
    EXPECT_EQ(load_error("FLAG UTF-8\nNEEDAFFIX Z\nCOMPOUNDFLAG Y\nICONV 1\n"), "(loaded)");
}

TEST(AffixFile, LongFlagsAliasesAndPassedOverKeywords) {
    const auto root = std::filesystem::path(testing::testdata_dir()) / "proof/dicts";
    auto d = hunspell::load(root / "hr_HR.aff", root / "hr_HR.dic");
    ASSERT_TRUE(d) << d.error();
    for (std::string_view w : {"kuća", "kućaa", "grad", "grada", "gradom", "stol", "stola", "bijeli", "zloa"})
        EXPECT_TRUE(d->contains(w)) << w;
    // A NEEDAFFIX stem is no word by itself, a FORBIDDENWORD never; two-character flags are
    // not read as one-character ones.
    for (std::string_view w : {"zlo", "lošo", "kućaom", "stolom"}) EXPECT_FALSE(d->contains(w)) << w;
}

TEST(AffixFile, NumericFlags) {
    const AffixDict d =
        build("FLAG num\nSFX 10 Y 1\nSFX 10 0 lar .\nSFX 200 Y 1\nSFX 200 0 ım .\n", "2\nkitap/10,200\nev/10\n");
    for (std::string_view w : {"kitap", "kitaplar", "kitapım", "evlar"}) EXPECT_TRUE(d.contains(w)) << w;
    EXPECT_FALSE(d.contains("evım"));
}

// Dictionaries with two-character or numeric flags use far more than 128 distinct flags (the
// installed Croatian one 146, the Turkish one 6,465): the 200th flag of such a file is a flag of
// its own, not the 72nd again, and a forbidden flag past the 128th still forbids.
TEST(AffixFile, MoreThan128Flags) {
    struct Case {
        const char* mode;
        std::string (*name)(int);
    } cases[] = {{"num", [](int i) { return std::to_string(i + 1); }},
                 {"long", [](int i) {
                      return std::string{char('A' + i / 20), char('a' + i % 20)};
                  }}};
    for (const Case& c : cases) {
        std::string aff = std::string("FLAG ") + c.mode + "\n";
        for (int i = 0; i < 200; ++i)
            aff += "SFX " + c.name(i) + " Y 1\nSFX " + c.name(i) + " 0 x" + std::to_string(i) + " .\n";
        aff += "FORBIDDENWORD " + c.name(149) + "\n";
        const std::string sep = std::string(c.mode) == "num" ? "," : "";
        const std::string dic = "4\na/" + c.name(199) + "\nb/" + c.name(71) + "\nc/" + c.name(0) + sep + c.name(149) +
                                "\nd/" + c.name(130) + sep + c.name(5) + "\n";
        const AffixDict d = build(aff, dic);
        for (std::string_view w : {"a", "ax199", "b", "bx71", "dx130", "dx5"})
            EXPECT_TRUE(d.contains(w)) << c.mode << " " << w;
        for (std::string_view w : {"ax71", "bx199", "c", "cx0", "cx149", "dx131"})
            EXPECT_FALSE(d.contains(w)) << c.mode << " " << w;
        EXPECT_EQ(d.forms("a"), (std::vector<std::string>{"a", "ax199"})) << c.mode;
        EXPECT_EQ(d.forms("d"), (std::vector<std::string>{"d", "dx5", "dx130"})) << c.mode;
        EXPECT_TRUE(d.forms("c").empty()) << c.mode;
    }
}

TEST(HunspellFiles, DecodesByTheSetLine) {
    auto latin2 = hunspell::decode("\xEF\xBB\xBFSET ISO8859-2\n", "\xB1\n");
    ASSERT_TRUE(latin2);
    EXPECT_EQ(latin2->second, "\u0105\n");
    auto koi = hunspell::decode("SET KOI8-R\n", "\xC1");
    ASSERT_TRUE(koi);
    EXPECT_EQ(koi->second, "\u0430");
    auto cp = hunspell::decode("SET cp1251\n", "\x98");
    ASSERT_TRUE(cp);
    EXPECT_EQ(cp->second, "\uFFFD");
    EXPECT_EQ(hunspell::decode("SET ISO8859-1\n", "").error(), "unsupported encoding ISO8859-1");
    EXPECT_EQ(hunspell::decode("SET \n", "").error(), "unsupported encoding ");
    EXPECT_TRUE(hunspell::decode("set ISO8859-1\n", "abc"));   // not a SET line: UTF-8
    EXPECT_TRUE(hunspell::decode("SET\tISO8859-1\n", "abc"));  // a tab is not the space
    // The name is compared in capitals: "utf-8" is UTF-8, so a stray byte is refused.
    EXPECT_EQ(hunspell::decode("SET utf-8\n", "\xFF").error().substr(0, 17), ".dic: not UTF-8: ");
    auto bad = hunspell::decode("SET UTF-8\n", "ok\n\xFF");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with(".dic: not UTF-8: ")) << bad.error();
    std::string late(8200, '#');
    EXPECT_TRUE(hunspell::decode(late + "\nSET ISO8859-1\n", "x"));
}

// The single-byte decoder takes its upper half from the table it is given; a byte past the
// table's end is U+FFFD. ISO-8859-2 keeps the C1 controls below 0xA0.
TEST(HunspellFiles, SingleByteDecoding) {
    EXPECT_EQ(hunspell::decode_high("a\x80\x81\xFF", u"\u0430\u0431"), "a\u0430\u0431\uFFFD");
    EXPECT_EQ(hunspell::decode_high("\xC1\x7F", hunspell::kKoi8rHigh), "\u0430\x7F");
    EXPECT_EQ(hunspell::decode_high("\xC0\x98", hunspell::kCp1251High), "\u0410\uFFFD");
    EXPECT_EQ(hunspell::kKoi8rHigh.size(), 128u);
    EXPECT_EQ(hunspell::kCp1251High.size(), 128u);
    EXPECT_EQ(hunspell::decode_latin2("\x85\xA0\xB1\xFF"), "\u0085\u00A0\u0105\u02D9");
}

// The messages show the path as text: a byte of a file's name that is no UTF-8 reads as U+FFFD,
// so the message stays valid text for the log and the status line.
TEST(HunspellFiles, RefusesOversizedFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("qw-proof-big-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "x.aff") << "SET UTF-8\n";
    struct Case {
        std::string dic, absent, dic_shown, absent_shown;
    };
    const Case cases[] = {{"x.dic", "none.aff", "x.dic", "none.aff"},
                          {"b\xE9.dic", "n\xE9.aff", "b\uFFFD.dic", "n\uFFFD.aff"}};
    for (const Case& c : cases) {
        {
            std::ofstream big(dir / c.dic);
            big.seekp(static_cast<std::streamoff>(hunspell::kMaxFileBytes));
            big.put('\n');
        }
        auto d = hunspell::load(dir / "x.aff", dir / c.dic);
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error(), (dir / c.dic_shown).string() + ": too large (67108865 bytes)");
        auto missing = hunspell::load(dir / c.absent, dir / c.dic);
        ASSERT_FALSE(missing);
        EXPECT_TRUE(missing.error().starts_with((dir / c.absent_shown).string() + ": ")) << missing.error();
    }
    std::filesystem::remove_all(dir);
}

// The installed Debian dictionaries, when present: every one loads, and well-known words of each
// are accepted while a made-up word is not.
TEST(InstalledDictionaries, LoadAndAcceptTheirWords) {
    struct Case {
        const char* tag;
        std::vector<std::string_view> good;
    } cases[] = {{"hr_HR", {"kuća", "kuće", "grad", "gradovi", "lijepa"}},
                 {"tr_TR", {"kitap", "kitaplar", "ev", "güzel"}},
                 {"it_IT", {"amico", "amici", "casa", "case"}},
                 {"pl_PL", {"kot", "kota", "dom", "domy"}},
                 {"pt_BR", {"casa", "casas", "computador"}},
                 {"pt_PT", {"casa", "casas", "facto"}},
                 {"ru_RU", {"дом", "дома", "кошка"}}};
    int tried = 0;
    for (const Case& c : cases) {
        const std::filesystem::path dir = "/usr/share/hunspell";
        const auto aff = dir / (std::string(c.tag) + ".aff"), dic = dir / (std::string(c.tag) + ".dic");
        if (!testing::tool_present(std::filesystem::exists(aff) && std::filesystem::exists(dic),
                                   std::string("the Hunspell dictionary ") + c.tag))
            continue;
        ++tried;
        auto d = hunspell::load(aff, dic);
        ASSERT_TRUE(d) << c.tag << ": " << d.error();
        EXPECT_GT(Testing::stem_count(*d), 10000u) << c.tag;
        for (std::string_view w : c.good) EXPECT_TRUE(d->check(w)) << c.tag << " " << w;
        EXPECT_FALSE(d->check("qxzvbnm")) << c.tag;
    }
    if (tried == 0) GTEST_SKIP() << "no Hunspell dictionaries installed";
}

}  // namespace
}  // namespace quirewell::proof
