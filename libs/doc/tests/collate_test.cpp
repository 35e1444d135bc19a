/*
 * Checks the sort keys that order words by the rules of a language, and the heading letters under
 * which such words are grouped. A language tag selects a tailoring, and the text is matched
 * against it one element at a time, where an element may be several letters long. Keys compare
 * primary weights for the letters first and secondary weights for the accents after them. The
 * tests look both at exact weights and at the order of whole word lists, so a change to the weight
 * scheme shows up in both.
 */
#include "doc/text/collate.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quirewell::doc;
using collate::sort_key;

namespace {

// Sorts the words with the tag's keys and returns them in order.
std::vector<std::string> sorted(std::vector<std::string> words, std::optional<std::string_view> tag) {
    // Words with equal keys keep their input order. A reversed list with a tie in it therefore
    // stays wrong, and the order tests fail instead of hiding the tie.
    std::stable_sort(words.begin(), words.end(),
                     [&](const std::string& a, const std::string& b) { return sort_key(a, tag) < sort_key(b, tag); });
    return words;
}

// The lone U+0301 is the delicate case: a leading mark adds no weights, so its text has to place
// it above the empty key.
TEST(Collate, EmptyKeyIsSmallest) {
    const auto empty = sort_key("", std::nullopt);
    EXPECT_TRUE(empty.primary.empty());
    EXPECT_TRUE(empty.secondary.empty());
    EXPECT_TRUE(empty.text.empty());
    for (std::string_view w : {"a", "\u0301", " ", "0"}) EXPECT_LT(empty, sort_key(w, std::nullopt)) << w;
}

// Accents are compared from left to right once the letters tie. In coté and côte the first
// difference is at the o, which is plain in coté, so coté comes first.
TEST(Collate, CaseNeverDecidesAndAccentsDecideLast) {
    EXPECT_EQ(sort_key("Apple", std::nullopt), sort_key("apple", std::nullopt));
    EXPECT_EQ(sort_key("ÉLAN", std::nullopt), sort_key("élan", std::nullopt));
    EXPECT_LT(sort_key("e", std::nullopt), sort_key("é", std::nullopt));
    EXPECT_LT(sort_key("é", std::nullopt), sort_key("f", std::nullopt));
    EXPECT_EQ(sort_key("e\u0301", std::nullopt), sort_key("é", std::nullopt));
    EXPECT_EQ(sort_key("E\u0301", std::nullopt), sort_key("é", std::nullopt));
    EXPECT_LT(sort_key("coté", std::nullopt), sort_key("côte", std::nullopt));
    EXPECT_LT(sort_key("cote", std::nullopt), sort_key("coté", std::nullopt));
    EXPECT_LT(sort_key("élan", std::nullopt), sort_key("elbe", std::nullopt));  // letters first
}

// A plain letter weighs its code point times 16, which leaves room for 15 tailored weights before
// the next code point. An expansion yields one weight per letter and puts its secondary, 16, on
// the first one, so ß ranks next to ss but stays distinct from it.
TEST(Collate, ExpansionsWithoutTailoring) {
    const auto sharp = sort_key("ß", std::nullopt);
    EXPECT_EQ(sharp.primary, (std::vector<uint32_t>{U's' * 16, U's' * 16}));
    EXPECT_EQ(sharp.secondary, (std::vector<uint16_t>{16, 0}));
    EXPECT_EQ(sort_key("æ", std::nullopt).primary, sort_key("ae", std::nullopt).primary);
    EXPECT_EQ(sort_key("ä", std::nullopt).primary, sort_key("a", std::nullopt).primary);
    EXPECT_EQ(sorted({"b", "ä", "a", "az"}, std::nullopt), (std::vector<std::string>{"a", "ä", "az", "b"}));
}

// A mark adds its code point minus 0x2E0 to the letter before it: 0x301 gives 33. The composed é
// already has secondary 1, so a following 0x308 raises it to 1 + 40 = 41.
TEST(Collate, CombiningMarksAddToTheSecondary) {
    // x has no composed form with the acute: the mark raises x's secondary by 33.
    const auto k = sort_key("x\u0301", std::nullopt);
    EXPECT_EQ(k.primary, (std::vector<uint32_t>{U'x' * 16}));
    EXPECT_EQ(k.secondary, (std::vector<uint16_t>{0x301 - 0x2E0}));
    // A second mark on a composed letter stays separate and adds to its secondary.
    const auto two = sort_key("e\u0301\u0308", std::nullopt);
    EXPECT_EQ(two.secondary, (std::vector<uint16_t>{1 + (0x308 - 0x2E0)}));
    // A mark at the very start is ignored.
    const auto lead = sort_key("\u0301a", std::nullopt);
    EXPECT_EQ(lead.primary, (std::vector<uint32_t>{U'a' * 16}));
    EXPECT_EQ(lead.secondary, (std::vector<uint16_t>{0}));
}

// The sum of 1000 marks is 143000, far above the 16-bit limit. Wrapping would leave 11928, and
// more marks could then sort before fewer; clamping keeps the order.
TEST(Collate, SecondarySaturates) {
    std::string text = "x";
    for (int i = 0; i < 1000; ++i) text += "\u036F";  // 143 each
    EXPECT_EQ(sort_key(text, std::nullopt).secondary, (std::vector<uint16_t>{65535}));
}

struct OrderCase {
    const char* tag;
    // Words in strictly rising order of their keys. Two neighbours with the same key would make
    // the row fail.
    std::vector<std::string> order;
};

// Extra words such as az, cz or lz show that a letter is separate and not just accented. In
// Hungarian cz precedes cs because cs is a letter of its own after c, while in Czech ch follows h.
TEST(Collate, LanguageOrders) {
    const OrderCase cases[] = {
        {"sv", {"zebra", "ångström", "äpple", "öl"}},
        {"sv", {"äb", "æb", "äc"}},  // æ and ä share a primary; the secondary decides last
        {"sv_SE.UTF-8", {"z", "å", "ä", "ö"}},
        {"fi", {"z", "å", "ä", "ö"}},
        {"da", {"z", "æ", "ä", "ø", "ö", "å"}},
        {"cs", {"hrad", "chata", "i"}},
        {"cs", {"c", "cz", "č", "d"}},
        {"sk", {"a", "az", "ä", "b"}},
        {"hu", {"cz", "cs", "d", "dz", "dzs", "e"}},
        {"hu", {"o", "oz", "ö", "ő", "p"}},
        {"tr", {"h", "hz", "ı", "i"}},
        {"et", {"s", "š", "z", "ž", "t"}},
        {"et", {"w", "õ", "ä", "ö", "ü", "x"}},
        {"pl", {"a", "az", "ą", "b"}},
        {"pl", {"z", "ź", "ż"}},
        {"PL-pl", {"l", "lz", "ł", "m"}},
        {"es", {"n", "nz", "ñ", "o"}},
        {"hr", {"c", "č", "ć", "d", "dž", "đ", "e"}},
        {"hr", {"l", "lz", "lj", "m"}},
        {"ro", {"a", "ă", "â", "b"}},
        {"ro", {"s", "ș", "ş", "t"}},
        {"lv", {"k", "ķ", "l"}},
        {"is", {"a", "á", "b", "d", "ð", "e", "z", "þ", "æ", "ö"}},
        {"en", {"е", "я", "ё"}},  // Cyrillic by code point
        {"en", {"ά", "α", "ω"}},  // precomposed Greek by code point too
    };
    for (const auto& c : cases) {
        // Starts from the reverse order, so a sort that moves nothing cannot pass.
        std::vector<std::string> shuffled(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(sorted(shuffled, c.tag), c.order) << c.tag;
    }
}

// With a shared primary the two letters interleave by what follows them: the order äb, æb, äc
// holds because b against c counts before the difference between ä and æ.
TEST(Collate, SwedishAeAndADiaeresisShareAPrimary) {
    const auto ae = sort_key("æ", "sv");
    const auto a = sort_key("ä", "sv");
    EXPECT_EQ(ae.primary, a.primary);
    EXPECT_LT(a, ae);
    EXPECT_EQ(ae.secondary, (std::vector<uint16_t>{16}));
}

// Taking dz here would leave the s to be weighed as a letter of its own. The match must consume
// all three bytes, and its single weight, 100 * 16 + 2 = 1602, lies between those of d and e.
TEST(Collate, HungarianLongestMatch) {
    const auto e = collate::next_elem("dzsessz", collate::tailoring("hu"));
    // ASSERT_TRUE ends the test at once, so the lines below never dereference an empty optional.
    ASSERT_TRUE(e.has_value());
    EXPECT_TRUE(e->tailored);
    EXPECT_EQ(e->source, "dzs");
    EXPECT_EQ(e->len, 3u);
    EXPECT_EQ(e->weights, (std::vector<uint32_t>{U'd' * 16 + 2}));
}

// An empty tailoring leaves just the general rules. A combining mark comes back with a secondary
// but no weights, which tells it apart from a letter, and empty text gives no element, which marks
// the end of the input.
TEST(Collate, NextElemKinds) {
    const auto plain = collate::next_elem("b", {});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->weights, (std::vector<uint32_t>{U'b' * 16}));
    EXPECT_FALSE(plain->tailored);

    const auto oe = collate::next_elem("œuvre", {});
    ASSERT_TRUE(oe);
    EXPECT_EQ(oe->weights, (std::vector<uint32_t>{U'o' * 16, U'e' * 16}));
    EXPECT_EQ(oe->secondary, 16);
    EXPECT_EQ(oe->source, "œ");

    const auto mark = collate::next_elem("\u036F", {});
    ASSERT_TRUE(mark);
    EXPECT_TRUE(mark->weights.empty());
    EXPECT_EQ(mark->secondary, 143);

    EXPECT_FALSE(collate::next_elem("", collate::tailoring("cs")).has_value());
}

// The tag is trimmed and lower-cased, and the part before the first separator must match as a
// whole. That is why pol does not select the rules for pl, and x-pl is read as x. A missing or
// unknown language gives an empty tailoring, not an error.
TEST(Collate, TailoringIsChosenByTheLanguageSubtag) {
    const std::pair<std::optional<std::string_view>, bool> cases[] = {
        {"pl", true},    {"pl_PL.UTF-8", true}, {"PL-pl", true}, {" pl ", true},        {"pol", false},
        {"x-pl", false}, {"en", false},         {"", false},     {std::nullopt, false}, {"nb-NO", true},
    };
    for (const auto& [tag, has] : cases) EXPECT_EQ(!collate::tailoring(tag).empty(), has) << tag.value_or("(none)");
    EXPECT_EQ(collate::language("  De_CH.UTF-8"), "de");
    EXPECT_EQ(collate::language(std::nullopt), "");
    EXPECT_EQ(collate::language("sr-Latn"), "sr");
}

// A tailored weight is the base code point times 16 plus the entry's offset. For 0x10000000 the
// product needs 33 bits; wrapping would leave 4 and sort the letter before everything else, so it
// is clamped to the largest value.
TEST(Collate, TailorWeightSaturates) {
    const collate::TailorEntry e[] = {{"x", 4, U'\U0010FFFF', 0}};
    EXPECT_EQ(collate::next_elem("x", e)->weights, std::vector<uint32_t>{0x10FFFFu * 16 + 4});
    const collate::TailorEntry big[] = {{"x", 4, static_cast<char32_t>(0x10000000), 0}};
    EXPECT_EQ(collate::next_elem("x", big)->weights, std::vector<uint32_t>{0xFFFFFFFFu});
}

// Lower-casing comes before composition, so a capital with a separate accent meets the same table
// as a small letter. Only pairs found in that table are joined; others keep their mark as a
// separate code point.
TEST(Collate, LowerComposed) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"ABC", "abc"},
        {"E\u0301", "é"},
        {"e\u0301\u0301", "é\u0301"},  // a composed letter does not compose again
        {"x\u0301", "x\u0301"},        // not in the table
        {"s\u0326", "ș"},
        {"\u0130", "i\u0307"},  // capital I with dot: full lower-case mapping
        {"I", "i"},             // no language rules
        {"ΣΑΣ", "σασ"},         // no final-sigma context
        {"\u00e9\u0301", "é\u0301"},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(collate::lower_composed(in), expected) << in;
}

// Leading white space is skipped and the first element taken with the language's tailoring. A
// tailored element is kept whole with a single capital, as in Ch and Dzs; otherwise an accented
// letter or ligature is reduced to its first base letter. So æble is filed under Æ in Danish but
// under A in English. Text without any element gives no heading.
TEST(Collate, HeadingLetters) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> tag;
        std::optional<std::string_view> heading;
    } cases[] = {
        {"élan", std::nullopt, "E"},
        {"æble", "da", "Æ"},
        {"æble", "en", "A"},
        {"chata", "cs", "Ch"},
        {"dzsessz", "hu", "Dzs"},
        {"  apple", std::nullopt, "A"},
        {"1st", std::nullopt, "1"},
        {"", std::nullopt, std::nullopt},
        {" \t\u3000", std::nullopt, std::nullopt},
        {"ßtraße", std::nullopt, "S"},
        {"Ölfass", "sv", "Ö"},
        {"Ölfass", "de", "O"},
        {"ijs", std::nullopt, "I"},
        {"ĳs", std::nullopt, "I"},
        {"ñandú", "es", "Ñ"},
        {"ñandú", std::nullopt, "N"},
        {"ǹ", std::nullopt, "Ǹ"},  // composed, but not in the accent table
        {"ωmega", std::nullopt, "Ω"},
        {"\u0301x", std::nullopt, "\u0301"},
    };
    for (const auto& c : cases) {
        const auto h = collate::heading_letter(c.text, c.tag);
        // Presence is compared first, so a heading that appears on one side alone fails here, and
        // the values are read only when both exist.
        EXPECT_EQ(h.has_value(), c.heading.has_value()) << c.text;
        if (h && c.heading) {
            EXPECT_EQ(*h, *c.heading) << c.text;
        }
    }
}

}  // namespace
