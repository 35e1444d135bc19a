/*
 * Checks how UTF-8 text is divided into clusters and where Myanmar text may break between
 * syllables. Positions are byte offsets throughout, not character indexes. The list of cluster
 * starts and the query for a single offset are tested separately and then against each other, so
 * they must follow the same rules. Most inputs are spelled as code points and encoded by a local
 * helper, which keeps combining marks and joiners visible in the source.
 */
#include "doc/text/cluster.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

using namespace quirewell::doc;
using Offsets = std::vector<std::size_t>;

namespace {

// Encodes the code points one after another as UTF-8. Expected offsets follow from the encoded
// widths: U+1000 takes three bytes, so text after two such characters starts at offset 6.
std::string u8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) quirewell::base::utf8::append(out, c);
    return out;
}

struct StartsCase {
    const char* name;
    std::string text;
    // Offset of the first byte of each cluster. The end of the text is not listed, so empty text
    // gives an empty list.
    Offsets starts;
};

// The offsets add up encoded widths: the joined family is 4 + 3 + 4 bytes, so the x after it
// starts at 11. In the controls row the first carriage return stands alone at 0, the CR LF pair
// starts at 1 and the next line feed at 3. A dependent sign joins whatever precedes it, even a
// space, and starts a cluster only when nothing does.
TEST(Cluster, StartsFollowGraphemesAndKeepStacksTogether) {
    const StartsCase cases[] = {
        {"empty", "", {}},
        {"ascii", "abc", {0, 1, 2}},
        {"crlf is one grapheme", "a\r\nb", {0, 1, 3}},
        {"controls", "\r\r\n\n\t\x01x\r", {0, 1, 3, 4, 5, 6, 7}},
        {"crlf next to other text", u8(U"\r\n\u00E9\r\n"), {0, 2, 4}},
        {"combining acute", u8(U"e\u0301"), {0}},
        {"accent then letter", u8(U"e\u0301x"), {0, 3}},
        {"emoji with skin tone", u8(U"\U0001F44D\U0001F3FDa"), {0, 8}},
        {"flag pair", u8(U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), {0, 8}},
        {"zwj family", u8(U"\U0001F468\u200D\U0001F469x"), {0, 11}},
        {"hangul jamo syllable", u8(U"\u1100\u1161\u11A8z"), {0, 9}},
        // Myanmar consonant, virama, consonant: one cluster.
        {"myanmar stack", u8(U"\u1000\u1039\u1000"), {0}},
        {"myanmar stack then consonant", u8(U"\u1000\u1039\u1001\u1002"), {0, 9}},
        // Khmer consonant, coeng, consonant.
        {"khmer coeng", u8(U"\u1780\u17D2\u1780"), {0}},
        // Tai Tham sakot.
        {"tai tham sakot", u8(U"\u1A20\u1A60\u1A21"), {0}},
        // A dependent sign opening a grapheme of its own still joins the cluster before it.
        {"lone dependent after space", u8(U"a \u17B6"), {0, 1}},
        {"myanmar vowel sign", u8(U"\u1000\u102C\u1001"), {0, 6}},
        {"leading dependent sign", u8(U"\u102Cx"), {0, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(cluster::cluster_starts(c.text), c.starts) << c.name;
}

TEST(Cluster, BoundariesAgreeWithStarts) {
    const std::string texts[] = {
        "abc",
        "a\r\n\r\rb\n",
        u8(U"e\u0301x\u0308y"),
        u8(U"\u1000\u1039\u1001\u1002\u103A\u1004"),
        u8(U"\u1780\u17D2\u1780\u17B6 \u1781"),
        u8(U"a \u17B6b"),
        u8(U"\U0001F468\u200D\U0001F469 ok"),
        u8(U"\u0915\u094D\u0937\u093F"),
    };
    for (const auto& text : texts) {
        const Offsets starts = cluster::cluster_starts(text);
        Offsets boundaries;
        // The loop stops before the size because the query also answers true at the end, which the
        // list of starts leaves out. It tries every byte, so offsets inside a multi-byte character
        // must answer false.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (cluster::is_cluster_boundary(text, i)) boundaries.push_back(i);
        EXPECT_EQ(boundaries, starts) << text;
    }
}

// The Khmer text is nine bytes long and forms one cluster. Offsets at or past its end count as
// boundaries, as does 0 in empty text, so a caller may ask about the end position.
TEST(Cluster, BoundaryEdgeCases) {
    const std::string khmer = u8(U"\u1780\u17D2\u1780");
    EXPECT_TRUE(cluster::is_cluster_boundary(khmer, 0));
    EXPECT_TRUE(cluster::is_cluster_boundary(khmer, khmer.size()));
    EXPECT_TRUE(cluster::is_cluster_boundary(khmer, khmer.size() + 10));
    EXPECT_FALSE(cluster::is_cluster_boundary(khmer, 1));  // inside a character
    EXPECT_FALSE(cluster::is_cluster_boundary(khmer, 6));  // right after the coeng
    EXPECT_TRUE(cluster::is_cluster_boundary("", 0));
    EXPECT_FALSE(cluster::is_cluster_boundary(u8(U"e\u0301"), 1));
}

// A break goes before a consonant that opens a new syllable, provided a Myanmar character precedes
// it. A consonant opens none if it is stacked by a virama on either side or killed by asat or dot
// below, even with medial ya in between. In the killed-then-next row the first syllable fills
// three characters of three bytes, hence offset 9. An extended-A character counts as the left
// neighbour but does not itself open a syllable.
TEST(Cluster, MyanmarBreaksBeforeSyllables) {
    // က U+1000, ခ U+1001, ဂ U+1002, င U+1004; ် U+103A asat; ္ U+1039 virama; ့ U+1037.
    struct Case {
        const char* name;
        std::string text;
        Offsets breaks;
    } cases[] = {
        {"single character", u8(U"\u1000"), {}},
        {"empty", "", {}},
        {"two consonants", u8(U"\u1000\u1001"), {3}},
        {"consonant killed by asat", u8(U"\u1000\u1004\u103A"), {}},
        {"killed then next syllable", u8(U"\u1000\u1004\u103A\u1001"), {9}},
        {"after virama never", u8(U"\u1000\u1039\u1001\u1002"), {9}},
        {"stacked by virama", u8(U"\u1000\u1001\u1039\u1002"), {}},
        {"dot below kills", u8(U"\u1000\u1001\u1037"), {}},
        {"medial ya then asat", u8(U"\u1000\u1001\u103B\u103A"), {}},
        {"medial ha then vowel", u8(U"\u1000\u1001\u103E\u102C"), {3}},
        {"latin before consonant", u8(U"a\u1000"), {}},
        {"space before consonant", u8(U" \u1000"), {}},
        {"vowel sign before consonant", u8(U"\u1000\u102C\u1001"), {6}},
        {"extended-a letter is no syllable start", u8(U"\u1000\uAA60"), {}},
        {"after an extended-a character", u8(U"\uAA60\u1000"), {3}},
    };
    for (const auto& c : cases) EXPECT_EQ(cluster::myanmar_breaks(c.text), c.breaks) << c.name;
}

}  // namespace
