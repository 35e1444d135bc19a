// Turkish spelling: the dictionary of listed words and one suffix rule, the word check, the
// suggester and the casing of the dotted and dotless i.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "proof/dictionaries.hpp"
#include "proof/proof.hpp"
#include "proof/tr/turkish.hpp"
#include "testing/testdata.hpp"

namespace quirewell::proof {
namespace {

using V = std::vector<std::string>;
using tr::TrDict;

bool same_rule(const tr::TrSuffixRule& r, std::string_view strip, std::string_view add, std::string_view cond) {
    return r.strip == strip && r.add == add && r.condition == cond;
}

TEST(TrDict, AffixLines) {
    struct Case {
        std::string_view line;
        std::uint16_t flag;
        std::size_t rules;  // rules read for the flag
        std::string_view strip, add, cond;
    };
    for (const Case& c : {
             Case{"SFX 12 Y 3", 12, 0, "", "", ""},
             Case{"SFX 12 0 lar .", 12, 1, "", "lar", "."},
             Case{"SFX 12 0 lar", 12, 1, "", "lar", "."},
             Case{"SFX 12 k ğı [^a] extra", 12, 1, "k", "ğı", "[^a]"},
             Case{"SFX 12 Y abc", 12, 1, "Y", "abc", "."},    // four fields but no count: a rule
             Case{"SFX 12 Y 3 # one", 12, 1, "Y", "3", "#"},  // a header with a comment: a rule too
             Case{"SFX +7 0 ler .\r", 7, 1, "", "ler", "."},
             Case{"SFX x 0 lar .", 0, 0, "", "", ""},
             Case{"SFX 70000 0 lar .", 4464, 0, "", "", ""},
             Case{"PFX 3 0 yeni .", 3, 0, "", "", ""},
             Case{"SFX 5 0", 5, 0, "", "", ""},
         }) {
        const TrDict d = TrDict::from_hunspell(std::string(c.line) + "\n", "x\n");
        const auto rules = d.rules(c.flag);
        ASSERT_EQ(rules.size(), c.rules) << c.line;
        if (c.rules) {
            EXPECT_TRUE(same_rule(rules[0], c.strip, c.add, c.cond)) << c.line;
        }
    }
    const TrDict d = TrDict::from_hunspell("SFX 1 0 larla .\nSFX 1 0 ğı .\n", "x\n");
    EXPECT_EQ(d.max_suffix_chars(), 5u);
}

TEST(TrDict, ListedWordsAndOneSuffix) {
    const std::string aff = "SFX 12 N 1\nSFX 12 0 lar .\nSFX 7 k ğı .\nSFX 9 0 lar/5 .\nSFX 3 0 ler [^m]\n";
    const TrDict d = TrDict::from_hunspell(aff, "4\nkitap/12\nev\nkitapçık/7\nkalem/9,3\n");
    EXPECT_EQ(d.word_count(), 4u);
    struct Case {
        std::string_view word;
        bool known;
    };
    for (const Case& c : {Case{"kitap", true}, Case{"kitaplar", true}, Case{"evler", false}, Case{"ev", true},
                          Case{"Kitaplar", false},   // case counts
                          Case{"kitaplara", false},  // one suffix only
                          Case{"kitapçığı", true},   // k taken off before ğı
                          Case{"kalemlar", false},   // the rule's add is "lar/5" as a whole
                          Case{"kalemler", true},    // the condition is not consulted
                          Case{"4", false}, Case{"", false}})
        EXPECT_EQ(d.contains(c.word), c.known) << c.word;

    EXPECT_EQ(TrDict::from_hunspell("", "kitap/12,x,34\n").flags("kitap"), (std::vector<std::uint16_t>{12, 34}));
    EXPECT_EQ(TrDict::from_hunspell("", "ada/3\nada/4\n").flags("ada"), (std::vector<std::uint16_t>{4}));
    // A first line that is no number is a word; numbers on later lines are words.
    const TrDict w = TrDict::from_hunspell("", "kitap\r\n5\n  \n ev \n");
    for (std::string_view s : {"kitap", "5", "ev"}) EXPECT_TRUE(w.contains(s)) << s;
    EXPECT_FALSE(TrDict::from_hunspell("", "").contains("kitap"));
    // The head may be empty: the whole word is the rule's add.
    EXPECT_TRUE(TrDict::from_hunspell("SFX 1 o ev .\n", "o/1\n").contains("ev"));
    // Morphological text after the flags makes its piece unreadable.
    EXPECT_EQ(TrDict::from_hunspell("", "ev/1,2 po:noun\n").flags("ev"), (std::vector<std::uint16_t>{1}));
}

// Listed words of one- and two-byte letters, some listed again later with other flags and some a
// prefix of another, in lists of one word to thousands: each is found with the flags of its last
// listing, its derived form with it, and the forms one letter longer or shorter only when listed.
TEST(TrDict, FindsEachListedWordByItsLastListing) {
    const char* const letters[] = {"a", "e", "k", "l", "ç", "ş", "ğ", "ı", "ö", "ü"};
    std::vector<std::string> words;
    for (unsigned i = 0; words.size() < 4000; i = i * 1103515245u + 12345u) {
        std::string w;
        for (unsigned n = 1 + (i >> 8) % 6, x = i >> 12; n > 0; --n, x /= 10) w += letters[x % 10];
        words.push_back(w);
    }
    auto check = [&](std::size_t count) {
        std::map<std::string, std::vector<std::uint16_t>> listed;  // the flags of each word's last listing
        std::string dic = std::to_string(count) + "\n";
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<std::uint16_t> flags = i % 3 == 0   ? std::vector<std::uint16_t>{}
                                                     : i % 3 == 1 ? std::vector<std::uint16_t>{1}
                                                                  : std::vector<std::uint16_t>{2, 1};
            dic += words[i];
            for (std::size_t k = 0; k < flags.size(); ++k) dic += (k ? "," : "/") + std::to_string(flags[k]);
            dic += i % 5 == 0 ? "\r\n" : "\n";
            listed[words[i]] = flags;
        }
        const TrDict d = TrDict::from_hunspell("SFX 1 0 lar .\n", dic);
        ASSERT_EQ(d.word_count(), listed.size()) << count;
        auto derives = [&](const std::string& w) {
            if (listed.contains(w)) return true;
            if (!w.ends_with("lar")) return false;
            const auto base = listed.find(w.substr(0, w.size() - 3));
            return base != listed.end() && std::ranges::find(base->second, 1) != base->second.end();
        };
        for (const auto& [w, flags] : listed) {
            EXPECT_TRUE(d.contains(w)) << count << ": " << w;
            EXPECT_EQ(d.flags(w), flags) << count << ": " << w;
            for (const std::string& other : {w + "lar", w + "a", w + "ı", w.substr(0, w.size() - 1), "k" + w})
                EXPECT_EQ(d.contains(other), derives(other)) << count << ": " << other;
        }
        EXPECT_TRUE(d.flags("zzz").empty());
    };
    for (std::size_t count = 1; count <= 120 && !HasFailure(); ++count) check(count);
    check(words.size());
    // No words: nothing is listed, whatever the count line says.
    for (const TrDict& none : {TrDict{}, TrDict::from_hunspell("", "12\n"), TrDict::from_hunspell("", "\n\n")}) {
        EXPECT_TRUE(none.empty());
        EXPECT_FALSE(none.contains("a"));
        EXPECT_TRUE(none.flags("a").empty());
    }
    // One word, with no line feed after it.
    EXPECT_EQ(TrDict::from_hunspell("", "ev/4").flags("ev"), (std::vector<std::uint16_t>{4}));
}

TEST(TrDict, RulesPastTheIndexNeverMatch) {
    std::string aff;
    for (int i = 0; i < 65536; ++i) aff += "SFX 9 0 q" + std::to_string(i) + " .\n";
    aff += "SFX 9 0 zz .\n";
    const TrDict d = TrDict::from_hunspell(aff, "ev/9\n");
    EXPECT_EQ(d.rules(9).size(), 65537u);
    EXPECT_TRUE(d.contains("evq65535"));
    EXPECT_FALSE(d.contains("evzz"));
}

TEST(TurkishCasing, DottedAndDotlessI) {
    EXPECT_EQ(tr::suggest::turkish_to_lower("IİıiÇŞ"), "ıiıiçş");
    EXPECT_EQ(tr::suggest::turkish_to_lower("ISTANBUL"), "ıstanbul");
    EXPECT_EQ(tr::grammar::turkish_capitalize("istanbul"), "İstanbul");
    EXPECT_EQ(tr::grammar::turkish_capitalize("ırmak"), "Irmak");
    EXPECT_EQ(tr::grammar::turkish_capitalize("çay"), "Çay");
    EXPECT_EQ(tr::grammar::turkish_capitalize(""), "");
    struct Case {
        std::string_view suggestion, typed, cased;
    };
    for (const Case& c : {Case{"kitaplar", "KİTAPLR", "KITAPLAR"}, Case{"ırmak", "IRMAKK", "IRMAK"},
                          Case{"istanbul", "İSTANBUL", "ISTANBUL"}, Case{"kitap", "Kitapx", "Kitap"},
                          Case{"istanbul", "Istanbul", "İstanbul"}, Case{"kitap", "kitapx", "kitap"},
                          Case{"kitap", "ANKARA'DA", "Kitap"}, Case{"kitap", "", "kitap"}})
        EXPECT_EQ(tr::suggest::match_casing(c.suggestion, c.typed), c.cased) << c.typed;
}

TEST(TurkishCheck, WordsNamesAndHyphens) {
    const TrDict d = TrDict::from_hunspell("SFX 1 0 lar .\n", "6\nkitap/1\nAnkara\nİstanbul\nön\nsöz\nkapı\nev\n");
    EXPECT_TRUE(tr::is_correct_with(TrDict{}, "xyzq"));
    struct Case {
        std::string_view word;
        bool correct;
    };
    for (const Case& c :
         {Case{"kitaplar", true}, Case{"KİTAPLAR", true}, Case{"Kitaplar", true},
          Case{"KITAPLAR", false},  // lowers to kıtaplar
          Case{"İstanbul", true}, Case{"istanbul", false}, Case{"İSTANBUL", false},
          // A name in capitals is looked up only as typed and in lower case.
          Case{"ANKARA", false}, Case{"ANKARA'DA", false}, Case{"ISTANBUL", false}, Case{"Ankara'da", true},
          Case{"Ankara\u2019da", true}, Case{"Ankarx'da", false}, Case{"(kitap),", true}, Case{"'kitap'", true},
          Case{"3'te", true}, Case{"mp3", true}, Case{"-", true}, Case{"...", true}, Case{"ön-söz", true},
          Case{"ev--kapı", true}, Case{"ön-xöz", false}, Case{"kitapx", false}})
        EXPECT_EQ(tr::is_correct_with(d, c.word), c.correct) << c.word;
    add_zuva("qwıx");
    EXPECT_TRUE(tr::is_correct_with(d, "QWIX"));
    remove_zuva("qwıx");
    EXPECT_FALSE(tr::is_correct_with(d, "QWIX"));
}

TEST(TurkishSuggest, WithoutADictionary) {
    const TrDict none;
    EXPECT_EQ(tr::suggest::suggest_with(none, "xyzq", 6), V{"Xyzq"});
    EXPECT_EQ(tr::suggest::suggest_with(none, "evde", 6), (V{"ev de", "Evde"}));
    EXPECT_EQ(tr::suggest::suggest_with(none, "Herşey", 6).front(), "her şey");
    EXPECT_EQ(tr::suggest::suggest_with(none, "HERŞEY", 6).front(), "her şey");
    EXPECT_TRUE(tr::suggest::suggest_with(none, "", 6).empty());
    EXPECT_TRUE(tr::suggest::suggest_with(none, "evde", 0).empty());
}

TEST(TurkishSuggest, FromTheDictionary) {
    const TrDict d = TrDict::from_hunspell("SFX 1 0 lar .\nSFX 2 0 de .\n", "5\nkitap/1\nkıtap\nİstanbul\nev/2\nçok\n");
    auto s = [&](std::string_view w, std::size_t limit = 6) { return tr::suggest::suggest_with(d, w, limit); };
    EXPECT_EQ(s("kitaplr").front(), "kitaplar");
    // Typed in capitals, a hit is upper-cased the standard way: kitaplar and kıtap both give a plain I.
    EXPECT_EQ(s("KİTAPLR").front(), "KITAPLAR");
    EXPECT_EQ(s("KITAP"), V{"KITAP"});
    EXPECT_EQ(s("KİTAP"), V{"KITAP"});
    EXPECT_EQ(s("istanbul"), V{"İstanbul"});
    EXPECT_EQ(s("cok").front(), "çok");
    EXPECT_EQ(s("Cok").front(), "Çok");
    // The particle written apart needs its head in the dictionary.
    const V evde = s("evde"), kalemde = s("kalemde");
    EXPECT_NE(std::find(evde.begin(), evde.end(), "ev de"), evde.end());
    EXPECT_EQ(std::find(kalemde.begin(), kalemde.end(), "kalem de"), kalemde.end());
    EXPECT_EQ(s("kitaplr", 1).size(), 1u);
    const V all = s("kitapl", 50);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i], all[j]);
}

// Through the check interface with the fixture folder's tr_TR (ırmak/1, istanbul, kitap/1; 1 adds lar).
TEST(TurkishSuggest, ThroughTheCheckInterface) {
    hunspell::set_dictionary_dir(std::filesystem::path(testing::testdata_dir()) / "proof/dicts");
    reload_dictionary(ProofLang::Turkish);
    EXPECT_EQ(suggest_in("kitaplr", 6, ProofLang::Turkish).front(), "kitaplar");
    EXPECT_EQ(suggest_in("IRMAKLR", 6, ProofLang::Turkish).front(), "IRMAKLAR");
    EXPECT_EQ(suggest_in("KİTAPLR", 6, ProofLang::Turkish).front(), "KITAPLAR");
    EXPECT_FALSE(is_correct_in_with("kitaplr", ProofLang::Turkish, {}));
    EXPECT_TRUE(is_correct_in_with("ırmaklar", ProofLang::Turkish, {}));
    hunspell::set_dictionary_dir(std::nullopt);
    reload_dictionary(ProofLang::Turkish);
}

// A tr_TR dictionary that is not UTF-8 counts as missing: every word is correct and suggestions
// come only from the table, the particles and the capitalised form.
TEST(TurkishSuggest, ADictionaryNotInUtf8CountsAsMissing) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qw-proof-tr-latin";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir / "tr_TR.aff") << "SET ISO-8859-9\nSFX 1 0 lar .\n";
        std::ofstream(dir / "tr_TR.dic") << "1\nk\xfdtap/1\n";
    }
    hunspell::set_dictionary_dir(dir);
    reload_dictionary(ProofLang::Turkish);
    EXPECT_TRUE(is_correct_in_with("qwzxqwzx", ProofLang::Turkish, {}));
    EXPECT_EQ(suggest_in("evde", 6, ProofLang::Turkish), (V{"ev de", "Evde"}));
    hunspell::set_dictionary_dir(std::nullopt);
    reload_dictionary(ProofLang::Turkish);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quirewell::proof
