/*
 * Pins down the position queries of a paragraph: caret stops in both directions, backspace, words
 * and sentences. Each test builds a paragraph from UTF-8 text and compares byte offsets, so
 * expected values count bytes and not characters. The last test ties caret stepping to
 * cluster::cluster_starts, so a change to either must keep the two in agreement.
 */
#include <gtest/gtest.h>

#include "doc/model/paragraph.hpp"
#include "doc/text/cluster.hpp"

using namespace quirewell::doc;
using para::ByteRange;
using para::Paragraph;

namespace {

// A paragraph holding exactly the text (object characters included); these queries read
// only the text.
Paragraph text(std::string_view t) {
    Paragraph p;
    p.text = std::string(t);
    return p;
}

// Spelled out as UTF-8 bytes so that offsets can be counted: 1 + 2 = 3 here, then 8 for the flag,
// 6, 9, and 4 + 3 + 4 = 11 for the last.
const std::string kCombining = "e\xCC\x81";                                 // e, U+0301
const std::string kFlag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";               // two regional indicators
const std::string kDevanagari = "\xE0\xA4\x95\xE0\xA4\xBF";                 // U+0915 U+093F
const std::string kKhmer = "\xE1\x9E\x80\xE1\x9F\x92\xE1\x9E\x80";          // U+1780 U+17D2 U+1780
const std::string kCoder = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB";  // woman, ZWJ, laptop

}  // namespace

TEST(CaretStops, NextAndPrevious) {
    // At either end of the text the answer is that end itself, and a position past the end counts
    // as the end: from 99 in "ab" gives 2 and 1, just as from 2. CR LF is one stop, so from 1 in
    // "a\r\nb" the next is 3.
    struct Case {
        std::string text;
        std::size_t from;
        std::size_t next;
        std::size_t prev;
    } cases[] = {
        {"ab", 0, 1, 0},
        {"ab", 1, 2, 0},
        {"ab", 2, 2, 1},
        {"ab", 99, 2, 1},
        {kCombining + "x", 0, 3, 0},
        {kCombining + "x", 3, 4, 0},
        {kCombining + "x", 2, 3, 0},  // inside the accent: from the start of its character
        {kFlag, 0, 8, 0},
        {kFlag, 8, 8, 0},
        {kDevanagari, 0, 6, 0},
        {kDevanagari, 6, 6, 0},
        {kKhmer, 0, 9, 0},
        {kKhmer, 9, 9, 0},
        {kCoder + "!", 0, 11, 0},
        {kCoder + "!", 12, 12, 11},
        {"a\r\nb", 1, 3, 0},
        {"a\r\nb", 3, 4, 1},
        {"x\xEF\xBF\xBCy", 1, 4, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        Paragraph p = text(c.text);
        EXPECT_EQ(p.next_boundary(c.from), c.next) << c.text << " @" << c.from;
        EXPECT_EQ(p.prev_boundary(c.from), c.prev) << c.text << " @" << c.from;
    }
}

TEST(CaretStops, NoStopAfterAKhmerCoeng) {
    Paragraph p = text("a" + kKhmer + "b");
    std::vector<std::size_t> stops;
    // Ends only because next_boundary moves forward from every position before the end of the
    // text.
    for (std::size_t i = 0; i < p.text.size(); i = p.next_boundary(i)) stops.push_back(i);
    // The "a" is byte 0, the Khmer cluster bytes 1 to 9 and the "b" byte 10, so there is no stop
    // at 4 or 7.
    EXPECT_EQ(stops, (std::vector<std::size_t>{0, 1, 10}));
}

TEST(Backspace, CodePointsInSyllabicScriptsClustersElsewhere) {
    // Backspace can delete less than a caret step: at 6 in kDevanagari it removes from 3, the
    // vowel sign alone, where prev_boundary goes to 0. The accented letter and the flag still go
    // whole.
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t from;
    } cases[] = {
        {kDevanagari, 6, 3}, {kDevanagari, 3, 0}, {kCombining, 3, 0}, {kFlag, 8, 0},
        {"ab", 2, 1},        {"ab", 0, 0},        {kKhmer, 9, 6},     {"\xEA\xA6\x80", 3, 0},  // Javanese U+A980
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.text).backspace_from(c.at), c.from) << c.text << " @" << c.at;
}

TEST(Words, Start) {
    // The search goes backward over spaces and punctuation first, so 5 in "one, two", already the
    // start of "two", gives 0. Position 6 in the accented word lies inside a two-byte letter and
    // still finds 2.
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t start;
    } cases[] = {
        {"one     two", 6, 0}, {"one     two", 0, 0},         {"one     two", 10, 8},        {"one, two", 5, 0},
        {"don't stop", 5, 0},  {"x \xC3\xA9t\xC3\xA9", 6, 2}, {"x \xC3\xA9t\xC3\xA9", 4, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.text).zuva_start(c.at), c.start) << c.text << " @" << c.at;
}

TEST(Words, End) {
    // A word takes the white space after it along, a no-break space included: 4 letters, 2 spaces
    // and 2 bytes of U+00A0 end at 8. Punctuation ends a word and is stepped over by itself, so
    // "a--b" from 1 gives 2. The apostrophe in "don't" belongs to the word, but the opening quote
    // of "'quoted'" is a step of its own.
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t end;
    } cases[] = {
        {"hello, world", 0, 5}, {"hello, world", 5, 7}, {"word  \xC2\xA0x", 0, 8},
        {"word", 4, 4},         {"word", 40, 4},        {"\xC3\xA9t\xC3\xA9 x", 1, 6},
        {"don't stop", 0, 6},   {"'quoted' x", 0, 1},   {"   x", 1, 3},
        {"a--b", 1, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.text).zuva_end(c.at), c.end) << c.text << " @" << c.at;
}

TEST(Words, At) {
    // The range covers a word and the spaces after it. Where no word adjoins, it starts at the
    // position asked for: 3 in "x.   ,y" gives the remaining spaces {3, 5}, and the end of "hi."
    // gives the empty {3, 3}.
    struct Case {
        std::string text;
        std::size_t at;
        ByteRange range;
    } cases[] = {
        {"hello  world", 2, {0, 7}},
        {"hello  world", 5, {0, 7}},
        {"hello  world", 8, {7, 12}},
        {"x.   ,y", 3, {3, 5}},
        {"x.   ,y", 1, {0, 1}},  // the word before the full stop, which is not a word character
        {"", 0, {0, 0}},
        {"hi.", 3, {3, 3}},
        {"don't stop", 2, {0, 6}},
        {"hi", 30, {0, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.text).zuva_at(c.at), c.range) << c.text << " @" << c.at;
}

TEST(Sentences, At) {
    const std::string two = "Hi. There.";
    // A sentence includes the space after its stop, so 1 in "Hi. There." gives {0, 4}. A point
    // inside a number ends a sentence too: from 9 in "Pi is 3.14 about" the range starts at 8.
    // "!?" counts as one end.
    struct Case {
        std::string text;
        std::size_t at;
        ByteRange range;
    } cases[] = {
        {two, 4, {4, 10}},
        {two, 6, {4, 10}},
        {two, 1, {0, 4}},
        {two, 3, {0, 10}},  // in the spaces after the stop: from the sentence before
        {"Hi.  There.", 4, {0, 11}},
        {"Pi is 3.14 about", 9, {8, 16}},
        {"Wait!? Yes", 2, {0, 7}},
        {"One\xE3\x80\x82Two", 7, {0, 9}},  // U+3002 ends no sentence
        {"A \xE0\xA5\xA4 B", 5, {0, 7}},    // nor does U+0964
        {"", 0, {0, 0}},
        {"End.", 40, {0, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.text).sentence_at(c.at), c.range) << c.text << " @" << c.at;
}

TEST(CaretStops, AgreeWithTheModelsClusters) {
    const std::string texts[] = {
        "plain words",
        kCombining + kFlag + kFlag + "x" + kCoder,
        "a" + kKhmer + "\xE1\x9E\xB6" + "b",                    // with a dependent vowel U+17B6
        "\xE1\x80\x80\xE1\x80\xB9\xE1\x80\x80\xE1\x80\xAC",     // Myanmar stacked consonant and a sign
        "\xE1\xA8\xA0\xE1\xA9\xA0\xE1\xA8\xA0 " + kDevanagari,  // Tai Tham with its stacker
        "\r\n\r\n" + kCombining + "\xEF\xBF\xBC",
    };
    for (const auto& t : texts) {
        Paragraph p = text(t);
        std::vector<std::size_t> forward;
        for (std::size_t i = 0; i < t.size(); i = p.next_boundary(i)) forward.push_back(i);
        EXPECT_EQ(forward, cluster::cluster_starts(t)) << t;
        std::vector<std::size_t> backward;
        // The assignment in the argument steps i back and inserts the same value in front, so the
        // list comes out ascending. It holds 0 but not the end of the text, which matches the
        // forward list.
        for (std::size_t i = t.size(); i > 0;) backward.insert(backward.begin(), i = p.prev_boundary(i));
        EXPECT_EQ(backward, cluster::cluster_starts(t)) << t;
    }
}
