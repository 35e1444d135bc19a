#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include "proof/chars.hpp"
#include "proof/dict.hpp"
#include "proof/hyphen.hpp"
#include "proof/patterns.hpp"
#include "proof/proof.hpp"

namespace quirewell::proof {
namespace {

using Points = std::vector<std::size_t>;
const HyphenLimits kLayout{5, 2, 2, true};

std::vector<std::uint8_t> deflate_raw(std::string_view text) {
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(text.size() + 64);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(WordList, ParsesHyphenatedLines) {
    EXPECT_EQ(parse_hyphenated("a-ba-cus"), std::make_pair(std::string("abacus"), std::uint64_t{0b1010}));
    EXPECT_EQ(parse_hyphenated("-ab--c"), std::make_pair(std::string("abc"), std::uint64_t{0b100}));
    // Bits count characters, not bytes.
    EXPECT_EQ(parse_hyphenated("ab-bé").second, std::uint64_t{1} << 2);
}

TEST(WordList, DecodesFrontCodedBlocks) {
    // A prefix byte of 10 is a count, not a line end.
    std::string text = "DCHYPH1\n";
    text += '\0';
    text += "hy-phen-ate\n";
    text += '\x0a';
    text += "-ed\n";
    auto d = Dictionary::from_bytes(deflate_raw(text));
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(d->size(), 2u);
    EXPECT_EQ(d->word(1), "hyphenated");
    EXPECT_EQ(d->get("hyphenated"), (std::uint64_t{1} << 2) | (std::uint64_t{1} << 6) | (std::uint64_t{1} << 8));
    EXPECT_FALSE(d->get("hyphen"));

    auto empty = Dictionary::from_bytes(deflate_raw("DCHYPH1\n"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 0u);
    EXPECT_FALSE(empty->get("a"));

    // Long lines are words like any other, however many letters a run of them holds.
    std::string long_text = "DCHYPH1\n";
    for (char c = 'a'; c <= 'z'; ++c) long_text += '\0' + std::string(3000, c) + "-x\n";
    auto long_words = Dictionary::from_bytes(deflate_raw(long_text));
    ASSERT_TRUE(long_words) << long_words.error();
    ASSERT_EQ(long_words->size(), 26u);
    EXPECT_EQ(long_words->word(25), std::string(3000, 'z') + "x");
    EXPECT_EQ(long_words->get(std::string(3000, 'q') + "x"), std::uint64_t{0});
}

// Each full line of a block as the decoder must read it: front coding undone, then the letters
// and the break mask of the line by itself. The lines are in the byte order of their words, each
// stored as the bytes it shares with the line before and the rest.
TEST(WordList, DecodesEveryEdgeWordAsItsLineReads) {
    const std::string x63(63, 'x');
    const std::string lines[] = {
        "Zz",              // case is kept as given
        "ab-bé",           // bits count characters: the break after "ab" is bit 2
        "-ab--c",          // hyphens at the start and doubled
        "-a-bé",           // a shared hyphen; a letter of two bytes
        "-a-bé-e",         // a word that is its predecessor and more
        "ain't",           // apostrophes are letters
        "ain't's",         //
        "ca-fè",           //
        "ca-fé's",         // shares the first byte of the two-byte letter with the line before
        "hy-phen-ate",     //
        "hy-phen-at-ed",   // shares 10 bytes, the value of a line feed
        "hy-phen-at-ing",  //
        "na-ïve",          //
        x63 + "-x-y-z",    // a break after the 63rd letter is bit 63; later ones set none
        x63 + "-x-y-z-w",  //
        "zä-ü-ö-ÿ",        // a break after each of several two-byte letters
        "ñan-dú-es",       // a two-byte letter first
    };
    std::string text = "DCHYPH1\n";
    std::string_view prev;
    std::size_t shared_ten = 0, shared_inside_letter = 0;
    for (const std::string& line : lines) {
        std::size_t p = 0;
        while (p < prev.size() && p < line.size() && prev[p] == line[p]) ++p;
        shared_ten += p == 10;
        shared_inside_letter += p > 0 && p < line.size() && (static_cast<unsigned char>(line[p]) & 0xC0) == 0x80;
        text += static_cast<char>(p);
        text += line.substr(p);
        text += '\n';
        prev = line;
    }
    ASSERT_EQ(shared_ten, 1u);
    ASSERT_EQ(shared_inside_letter, 1u);
    auto d = Dictionary::from_bytes(deflate_raw(text));
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(d->size(), std::size(lines));
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const auto [letters, mask] = parse_hyphenated(lines[i]);
        EXPECT_EQ(d->word(i), letters) << lines[i];
        EXPECT_EQ(d->mask(i), mask) << lines[i];
        EXPECT_EQ(d->get(letters), mask) << lines[i];
    }
    EXPECT_EQ(d->word(1), "abbé");
    EXPECT_EQ(d->mask(1), std::uint64_t{1} << 2);
    EXPECT_EQ(d->word(8), "café's");
    EXPECT_EQ(d->mask(8), std::uint64_t{1} << 2);
    EXPECT_EQ(d->word(14), x63 + "xyzw");
    EXPECT_EQ(d->mask(14), std::uint64_t{1} << 63);
    EXPECT_EQ(d->word(15), "zäüöÿ");
    EXPECT_EQ(d->mask(15), (std::uint64_t{1} << 2) | (std::uint64_t{1} << 3) | (std::uint64_t{1} << 4));
    // Words that follow one another in the text are still told apart, and case is not folded.
    for (std::string_view absent : {"ain'tain't's", "ain'", "zz", "cafe", "caf", "hyphenat", "abbe"})
        EXPECT_FALSE(d->get(absent)) << absent;
}

TEST(WordList, ManyWordsKeepTheirLettersAndBreaks) {
    // Enough words for several runs of word starts, with breaks late in long words among them, a
    // run ending with a long word and a last run of one word.
    std::vector<std::string> lines;
    for (int i = 0; i < 193; ++i) {
        char head[8];
        std::snprintf(head, sizeof head, "w%03d", i);
        std::string line = head;
        if (i % 7 == 0) line += "-ab";
        if (i % 5 == 0 || i == 63) {
            line += std::string(std::size_t(12 + i % 40), 'q') + "-r";
            if (i % 2) line += "-é";
        }
        lines.push_back(line);
    }
    std::string text = "DCHYPH1\n";
    for (const std::string& line : lines) text += '\0' + line + '\n';
    auto d = Dictionary::from_bytes(deflate_raw(text));
    ASSERT_TRUE(d) << d.error();
    ASSERT_EQ(d->size(), lines.size());
    std::size_t late_breaks = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto [letters, mask] = parse_hyphenated(lines[i]);
        late_breaks += mask > 0xFFFF;
        EXPECT_EQ(d->word(i), letters) << lines[i];
        EXPECT_EQ(d->mask(i), mask) << lines[i];
        EXPECT_EQ(d->get(letters), mask) << lines[i];
    }
    EXPECT_GT(late_breaks, 20u);
    EXPECT_FALSE(d->get("w192x"));
    EXPECT_FALSE(d->get("w000"));
}

TEST(WordList, RefusesDamagedBlocks) {
    struct Case {
        std::string text;
        std::string want;
    } cases[] = {{"DCHYPH2\n", "hyphenation dictionary: bad header"},
                 {"DCH", "hyphenation dictionary: bad header"},
                 {std::string("DCHYPH1\n") + '\0', "hyphenation dictionary: truncated"},
                 {std::string("DCHYPH1\n") + '\0' + "abc", "hyphenation dictionary: truncated"},
                 {std::string("DCHYPH1\n") + '\x01' + "abc\n", "hyphenation dictionary: bad prefix"},
                 {std::string("DCHYPH1\n") + '\0' + "\xff\n", "hyphenation dictionary: bad utf-8"}};
    for (const Case& c : cases) {
        auto d = Dictionary::from_bytes(deflate_raw(c.text));
        ASSERT_FALSE(d);
        EXPECT_EQ(d.error(), c.want);
    }
    const std::uint8_t junk[] = {0xff, 0xff, 0xff};
    auto d = Dictionary::from_bytes(junk);
    ASSERT_FALSE(d);
    EXPECT_TRUE(d.error().starts_with("hyphenation dictionary: inflate failed: ")) << d.error();
}

TEST(WordList, BuiltInListLooksUpExactWords) {
    const Dictionary& d = Dictionary::en_us();
    EXPECT_GT(d.size(), 160000u);
    // The shipped list was hyphenated by the US patterns (scripts/gen-proof-data without a list of
    // exact hyphenations): hy-phen-ation, where a dictionary has hy-phen-a-tion; present unbroken.
    EXPECT_EQ(d.get("hyphenation"), (std::uint64_t{1} << 2) | (std::uint64_t{1} << 6));
    EXPECT_EQ(d.get("present"), std::uint64_t{0});
    EXPECT_FALSE(d.get("walkedx"));
    EXPECT_FALSE(d.get("Table"));
    for (std::size_t i = 1; i < d.size(); i += 997) EXPECT_LT(d.word(i - 1), d.word(i));
}

TEST(Patterns, ParsesTexSections) {
    Patterns p = Patterns::parse(
        "% comment\n# skipped\n\\patterns{ 1ba a3p2n .an1ti 2b1%cut\nx1y3z }\n\\hyphenation{ by-naj-mniej\nta-ble} 1qq\n");
    EXPECT_EQ(p.table.size(), 6u);  // 1ba a3p2n .an1ti 2b1 x1y3z 1qq
    EXPECT_EQ(p.exceptions.size(), 2u);
    ASSERT_TRUE(p.exception("bynajmniej"));
    EXPECT_EQ(*p.exception("bynajmniej"), (Points{2, 5}));
    EXPECT_FALSE(p.exception("bynajmniejże"));
    // A hyphenated token among the patterns is an exception word.
    Patterns q = Patterns::parse("\\patterns{ ab-c 1ba }");
    EXPECT_EQ(q.table.size(), 1u);
    EXPECT_TRUE(q.exception("abc"));
}

// The pattern table hashes a key as two words, its low half and then its high half.
TEST(Patterns, TableHashAddsTheLowHalfThenTheHighHalf) {
    const auto hash = Patterns{}.table.hash_function();
    EXPECT_EQ(hash(1), 0x0d4569ee47d3c0f2u);
    // Three letters (codes 5, 7, 9) with their count in the top byte.
    const unsigned __int128 key = (static_cast<unsigned __int128>(3) << 120) | (5 << 12) | (7 << 6) | 9;
    EXPECT_EQ(hash(key), 0x8d60aef992691c46u);
}

// The exception words sit in a table keyed at random: two tables of the same words hash them
// apart, and lookups find them in each.
TEST(Patterns, ExceptionTablesHashUnderKeysOfTheirOwn) {
    const char* text = "\\hyphenation{ ta-ble hard-ware }";
    Patterns a = Patterns::parse(text);
    Patterns b = Patterns::parse(text);
    for (const char* w : {"table", "hardware", "bynajmniej"})
        EXPECT_NE(a.exceptions.hash_function()(w), b.exceptions.hash_function()(w)) << w;
    for (const Patterns* p : {&a, &b}) {
        ASSERT_TRUE(p->exception("hardware"));
        EXPECT_EQ(*p->exception("hardware"), Points{4});
        EXPECT_FALSE(p->exception("hard"));
    }
}

TEST(Patterns, LimitsAndValues) {
    Patterns p;
    p.insert("abcdefghijklmnopqrst");   // 20 letters: kept
    p.insert("abcdefghijklmnopqrstu");  // 21: dropped
    EXPECT_EQ(p.table.size(), 1u);
    EXPECT_EQ(p.max_len, 20u);
    Patterns g;
    g.insert("a12b");  // the later digit wins
    auto v = g.values(U"ab");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, (std::vector<std::uint8_t>{0, 2, 0}));
    EXPECT_FALSE(g.values(U"ac"));
}

// Every pattern's digits, as each word's values show them: the values of a word are, at each gap,
// the highest digit any pattern puts there, found by sliding each pattern along the word.
TEST(Patterns, KeepEveryPatternsDigits) {
    const std::string long20 = "abcdefghijklmnopqrst";
    // Later patterns of the same letters replace earlier ones: "x8", "p3q" and "r1s9".
    const std::string patterns[] = {"1a",
                                    "b9",
                                    "3c4",
                                    ".d5",
                                    "e1.",
                                    "2f2g2",
                                    "h1i1j1k",
                                    "9x",
                                    "x8",
                                    "1é2ñ3",
                                    "ß4",
                                    "4ży",
                                    "l0m0n7",
                                    "5o.",
                                    "p1q",
                                    "p3q",
                                    "r2s4",
                                    "r1s9",
                                    "1" + long20 + "9",
                                    "2" + long20.substr(3) + "8"};
    Patterns p;
    for (const std::string& pat : patterns) p.insert(pat);
    EXPECT_EQ(p.table.size(), std::size(patterns) - 3);

    // Each pattern as its letters, with its digits a gap each (the later of a pair of equal letters).
    struct Parsed {
        std::u32string letters;
        std::vector<std::uint8_t> digits;
    };
    std::vector<Parsed> parsed;
    for (const std::string& pat : patterns) {
        Parsed q{U"", {0}};
        for (char32_t c : chars::decode(pat)) {
            if (c >= U'0' && c <= U'9') {
                q.digits.back() = static_cast<std::uint8_t>(c - U'0');
            } else {
                q.letters += c;
                q.digits.push_back(0);
            }
        }
        std::erase_if(parsed, [&](const Parsed& e) { return e.letters == q.letters; });
        parsed.push_back(std::move(q));
    }
    const auto expected = [&](std::u32string_view word) {
        const std::u32string framed = U"." + std::u32string(word) + U".";
        std::vector<std::uint8_t> slots(framed.size() + 1, 0);
        for (const Parsed& q : parsed)
            for (std::size_t at = framed.find(q.letters); at != std::u32string::npos;
                 at = framed.find(q.letters, at + 1))
                for (std::size_t j = 0; j < q.digits.size(); ++j) slots[at + j] = std::max(slots[at + j], q.digits[j]);
        return std::vector<std::uint8_t>(slots.begin() + 1, slots.end() - 1);
    };
    const std::u32string words[] = {U"abcdefghijklmnopqrst",
                                    U"defghijklmnopqrst",
                                    U"pq",
                                    U"rs",
                                    U"dxe",
                                    U"hijk",
                                    U"éñß",
                                    U"życ",
                                    U"lmno",
                                    U"fgba",
                                    U"qprsrs",
                                    U"tsrqponmlkjihgfedcba"};
    for (std::u32string_view w : words) {
        const auto v = p.values(w);
        ASSERT_TRUE(v) << chars::encode(w);
        EXPECT_EQ(*v, expected(w)) << chars::encode(w);
    }
    EXPECT_EQ(*p.values(U"pq"), (std::vector<std::uint8_t>{0, 3, 0}));
    EXPECT_EQ(*p.values(U"rs"), (std::vector<std::uint8_t>{0, 1, 9}));
    EXPECT_EQ(*p.values(U"abcdefghijklmnopqrst"),
              (std::vector<std::uint8_t>{1, 0, 9, 4, 0, 2, 2, 2, 1, 1, 1, 0, 0, 0, 7, 0, 3, 0, 1, 9, 9}));
}

TEST(Patterns, CompiledInLanguages) {
    auto v = Patterns::it().values(U"anticamera");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v, (std::vector<std::uint8_t>{0, 2, 1, 0, 1, 0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(Patterns::points(*v, 10), (Points{2, 4, 6, 8}));
    EXPECT_FALSE(Patterns::it().values(U"città"));
    EXPECT_EQ(Patterns::it().table.size(), 355u);
    EXPECT_EQ(Patterns::pl().table.size(), 4053u);
    EXPECT_EQ(Patterns::pl().exceptions.size(), 20u);
    EXPECT_EQ(Patterns::points(*Patterns::pl().values(U"przyjaciel"), 10), (Points{4, 6}));
    EXPECT_EQ(Patterns::points(*Patterns::pt().values(U"computador"), 10), (Points{3, 5, 7}));
    // The Portuguese 1.4 patterns: 426 patterns, and the exception words hardware, software and
    // the one hyphenated token of the pattern section.
    EXPECT_EQ(Patterns::pt().table.size(), 426u);
    EXPECT_EQ(Patterns::pt().exceptions.size(), 3u);
    ASSERT_TRUE(Patterns::pt().exception("hardware"));
    EXPECT_EQ(*Patterns::pt().exception("hardware"), Points{4});
    EXPECT_EQ(Patterns::points(*Patterns::pt().values(U"hardware"), 8), Points{6});
    EXPECT_GT(Patterns::en_us().table.size(), 10000u);
}

TEST(SyllableRules, English) {
    struct Case {
        std::u32string_view w;
        Points want;
    } cases[] = {{U"happening", {3, 5}}, {U"basket", {2}},      {U"vitamin", {2, 4}}, {U"photograph", {3, 5}},
                 {U"letter", {3}},       {U"instruction", {7}}, {U"table", {}},       {U"hopes", {}},
                 {U"hoped", {}},         {U"città", {3}},       {U"caffè", {3}},      {U"café", {2}},
                 {U"rhythm", {}},        {U"strength", {}},     {U"cat", {}},         {U"ab1cd", {}},
                 {U"привет", {}},        {U"re-enter", {}},     {U"haven't", {}}};
    for (const Case& c : cases) EXPECT_EQ(heuristic_points(c.w), c.want) << chars::encode(c.w);
}

TEST(SyllableRules, Polish) {
    struct Case {
        std::u32string_view w;
        Points want;
    } cases[] = {{U"szczęście", {5}}, {U"walka", {3}},  {U"państwo", {3}},       {U"mamma", {3}},
                 {U"jabłko", {2}},    {U"ziemia", {3}}, {U"dżdżownica", {5, 8}}, {U"kot", {}},
                 {U"wal-ka", {}},     {U"wal'ka", {}},  {U"walka2", {}}};
    for (const Case& c : cases) EXPECT_EQ(heuristic_points_pl(c.w), c.want) << chars::encode(c.w);
}

TEST(SyllableRules, BulgarianRussianTurkish) {
    EXPECT_EQ(bg::points(U"подробно"), (Points{2, 6}));
    EXPECT_EQ(bg::points(U"сестра"), (Points{3}));
    EXPECT_EQ(bg::points(U"изкуство"), (Points{2, 5}));
    EXPECT_EQ(bg::points(U"надзор"), (Points{2}));
    EXPECT_EQ(bg::points(U"шофьор"), (Points{2}));
    EXPECT_EQ(bg::points(U"майка"), (Points{3}));
    EXPECT_EQ(bg::points(U"ядро"), (Points{1}));
    EXPECT_EQ(bg::points(U"българия"), (Points{3, 5, 7}));
    EXPECT_EQ(bg::points(U"ёлка"), Points{});
    EXPECT_EQ(bg::points(U"и"), Points{});
    struct Case {
        std::u32string_view w;
        Points want;
    } ru[] = {{U"молоко", {2, 4}}, {U"сестра", {3}},  {U"большой", {4}}, {U"майка", {3}},
              {U"объект", {3}},    {U"подъезд", {4}}, {U"поэт", {2}},    {U"район", {3}},
              {U"кот", {}},        {U"Анна", {}},     {U"ОКНО", {}}};
    for (const Case& c : ru) EXPECT_EQ(ru::hyphen::points(c.w), c.want) << chars::encode(c.w);
    Case tr[] = {{U"kitap", {2}},       {U"saat", {2}},        {U"kardeş", {3}}, {U"Türkçe", {4}},
                 {U"İstanbul", {2, 5}}, {U"strateji", {4, 6}}, {U"ama", {1}},    {U"x", {}}};
    for (const Case& c : tr) EXPECT_EQ(tr::hyphen::points(c.w), c.want) << chars::encode(c.w);
}

TEST(HyphenPoints, EnglishChainWithLimits) {
    EXPECT_EQ(hyphen_points_in("hyphenation", kLayout, ProofLang::English), (Points{2, 6}));
    EXPECT_EQ(hyphen_points_in("Hyphenation", kLayout, ProofLang::English), (Points{2, 6}));
    EXPECT_EQ(hyphen_points_in("hyphenation dictionary", kLayout, ProofLang::English), (Points{2, 6, 15, 18}));
    EXPECT_EQ(hyphen_points_in("cat\u2019s", {2, 1, 1, true}, ProofLang::English), Points{});
    EXPECT_EQ(hyphen_points_in("Hyphenation", {5, 2, 2, false}, ProofLang::English), Points{});
    EXPECT_EQ(hyphen_points_in("HYPHENATION", kLayout, ProofLang::English), Points{});
    EXPECT_EQ(hyphen_points_in("'hyphenation'", kLayout, ProofLang::English), (Points{3, 7}));
    EXPECT_EQ(hyphen_points_in("walked", kLayout, ProofLang::English), Points{});
    EXPECT_EQ(hyphen_points_in("boxes", kLayout, ProofLang::English), Points{});
    // A stem's breaks never reach its ending.
    const auto doc = core_breaks(U"document");
    ASSERT_TRUE(doc);
    EXPECT_EQ(core_breaks(U"documents"), doc);
    EXPECT_EQ(hyphen_points_in("cat", kLayout, ProofLang::English), Points{});
    // Text without a proofing language breaks as English does.
    EXPECT_EQ(hyphen_points_in("hyphenation", kLayout, ProofLang::None), (Points{2, 6}));
}

TEST(HyphenPoints, StemsAndShortWords) {
    struct Case {
        std::string_view text;
        Points want;
    } cases[] = {
        {"documents", {3, 4}},   // through "document"
        {"hyphenates", {2, 6}},  // the "s" stem comes before the "es" stem
        {"examples", {2, 4}},    // through "example"
        {"walked", {}},          // "walk" has no break
        {"boxes", {}},           // nor has "box"
        {"cat’s", {}},           // read as "cat's": no break beside an apostrophe
        {"lion", {}},            // four letters never pass the callers' limits
    };
    for (const Case& c : cases) EXPECT_EQ(hyphen_points_in(c.text, kLayout, ProofLang::English), c.want) << c.text;
    // A five-letter word breaks only after its second or third letter.
    for (std::string_view w : {"table", "happy", "paper", "water", "music", "robin"})
        for (std::size_t p : hyphen_points_in(w, kLayout, ProofLang::English))
            EXPECT_TRUE(p == 2 || p == 3) << w << " at " << p;
}

// Words not written in the language's own letters go the English way.
TEST(HyphenPoints, ForeignLettersTakeTheEnglishChain) {
    const Points english = zuva_breaks_in("hyphenation", ProofLang::English);
    ASSERT_FALSE(english.empty());
    for (ProofLang lang : {ProofLang::Russian, ProofLang::Bulgarian, ProofLang::None})
        EXPECT_EQ(zuva_breaks_in("hyphenation", lang), english) << static_cast<int>(lang);
    // A Turkish word with an apostrophe is no Turkish word to the syllable rules.
    EXPECT_EQ(zuva_breaks_in("hyphenation's", ProofLang::Turkish), zuva_breaks_in("hyphenation's", ProofLang::English));
}

TEST(HyphenPoints, OtherLanguages) {
    EXPECT_EQ(hyphen_points_in("anticamera", kLayout, ProofLang::Italian), (Points{2, 4, 6, 8}));
    EXPECT_EQ(hyphen_points_in("città", {2, 1, 1, true}, ProofLang::Italian), (Points{3}));
    EXPECT_EQ(hyphen_points_in("perché", kLayout, ProofLang::Italian), Points{});
    EXPECT_EQ(hyphen_points_in("przyjaciel", kLayout, ProofLang::Polish), (Points{4, 6}));
    EXPECT_EQ(hyphen_points_in("bynajmniej", kLayout, ProofLang::Polish), (Points{2, 5}));
    EXPECT_EQ(hyphen_points_in("computador", kLayout, ProofLang::Portuguese), (Points{3, 5, 7}));
    EXPECT_EQ(hyphen_points_in("hardware", kLayout, ProofLang::Portuguese), (Points{4}));
    EXPECT_EQ(hyphen_points_in("България", kLayout, ProofLang::Bulgarian), (Points{3, 5}));
    EXPECT_EQ(hyphen_points_in("молоко", kLayout, ProofLang::Russian), (Points{2, 4}));
    EXPECT_EQ(hyphen_points_in("kitaplar", kLayout, ProofLang::Turkish), (Points{2, 5}));
    // Croatian words always go the English way: the word list, the US English patterns, then the
    // syllable rules for a word with letters the patterns lack.
    for (std::string_view w : {"raskrižje", "hyphenation", "kuća", "prijatelj", "Zagreb"})
        EXPECT_EQ(zuva_breaks_in(w, ProofLang::Croatian), zuva_breaks_in(w, ProofLang::English)) << w;
}

}  // namespace
}  // namespace quirewell::proof
