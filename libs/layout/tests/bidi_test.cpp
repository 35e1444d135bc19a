/*
 * Checks the order in which runs of levels are shown, and checks that levels updated after an edit
 * equal those worked out afresh for the new text. The helper `edited` takes the texts before and
 * after, finds the stretch that changed and passes it with the old levels to `bidi_levels_edited`.
 * A table of chosen edits and a long run of random ones both compare that result with
 * `bidi_levels` of the new text, in both base directions. `bidi_levels` is thus the reference, and
 * these two tests check agreement with it, not particular level values.
 */
#include "layout/para/bidi.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "base/utf8.hpp"
#include "layout/para/bidi_internal.hpp"

namespace quirewell::layout::para {
namespace {

// Runs are reversed from the highest level down to 1. For levels 1 2 2 1, the order 0 1 2 3 first
// becomes 0 2 1 3 (level 2), then the whole line turns round to 3 1 2 0.
TEST(VisualOrder, ReversesOddRuns) {
    struct Case {
        std::vector<std::uint8_t> levels;
        std::vector<std::size_t> want;
    } cases[] = {{{0, 0, 0}, {0, 1, 2}},
                 {{1, 1, 1}, {2, 1, 0}},
                 {{0, 1, 1, 0}, {0, 2, 1, 3}},
                 {{1, 2, 2, 1}, {3, 1, 2, 0}},
                 {{}, {}}};
    for (const Case& c : cases) EXPECT_EQ(visual_order(c.levels), c.want);
}

// The levels of `now` found from those of `was`, over the bytes both share at their ends.
std::vector<std::uint8_t> edited(const std::string& was, const std::string& now, bool rtl) {
    // Bounds both scans, so that neither reads past the end of the shorter text.
    const std::size_t shorter = std::min(was.size(), now.size());
    // The shared start is counted in bytes and then moved back to a character's first byte. Alef
    // and bet share their first byte, so changing one into the other first gives a count that ends
    // inside the letter.
    std::size_t at = 0;
    while (at < shorter && was[at] == now[at]) ++at;
    while (at > 0 && !base::utf8::is_boundary(now, at)) --at;
    // Only bytes not already counted at the start may count here, or the two stretches would
    // overlap. From "aa" to "aaa" the start takes 2 bytes, which leaves 0 for the tail, and the
    // last "a" is the inserted text.
    std::size_t tail = 0;
    while (tail < shorter - at && was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
    while (tail > 0 && !base::utf8::is_boundary(now, now.size() - tail)) --tail;
    // The old levels are computed in full, so only the update step can make the result differ from
    // the reference.
    return bidi_levels_edited(was, bidi_levels(was, rtl), now, at, tail, rtl);
}

const std::string kAlef = "\xD7\x90", kBet = "\xD7\x91", kAin = "\xD8\xB9", kArabicOne = "\xD9\xA1";
// `kPdf` ends what `kRle` opens and `kPdi` ends what `kLri` opens. The cases below insert or
// remove one side, which can change levels far beyond the edit.
const std::string kRle = "\xE2\x80\xAB", kLri = "\xE2\x81\xA6", kPdi = "\xE2\x81\xA9", kPdf = "\xE2\x80\xAC";

std::string latin(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) s += "word ";
    return s;
}

// A Hebrew word with its space takes 5 bytes, as a Latin one does, so both helpers give 5 bytes a
// word.
std::string hebrew(int words) {
    std::string s;
    for (int i = 0; i < words; ++i) s += kAlef + kBet + " ";
    return s;
}

TEST(BidiLevelsEdited, EqualTheLevelsOfTheWholeText) {
    // Each text is written with `|` where the edit goes; `gone` is the text the edit removes
    // just after it.
    struct Case {
        const char* name;
        std::string text;
        // `gone` must stand in `text` directly after the bar; `put` takes its place. Either may be
        // empty, for a pure insertion or removal.
        std::string gone, put;
    } cases[] = {
        {"latin-into-hebrew", hebrew(20) + "|" + hebrew(20), "", "abc "},
        {"hebrew-into-latin", latin(20) + "|" + latin(20) + kAlef, "", kAlef + kBet + " "},
        {"latin-at-a-hebrew-edge", latin(10) + kAlef + kBet + "|" + " " + latin(10), "", "x"},
        {"a-digit-after-hebrew", latin(10) + kAlef + " 12|" + " " + latin(10), "", "3"},
        {"a-digit-before-latin", hebrew(10) + "12|" + "abc " + hebrew(10), "", "4"},
        {"a-separator-between-digits", hebrew(10) + "12|" + "34 " + hebrew(10), "", ","},
        {"a-separator-removed", hebrew(10) + "12|,34 " + hebrew(10), ",", ""},
        {"a-terminator-by-digits", hebrew(10) + "|" + "12 " + hebrew(10), "", "$"},
        {"an-arabic-digit-after-arabic", latin(10) + kAin + "|" + " " + latin(10), "", kArabicOne + "1"},
        {"a-neutral-between-runs", latin(10) + kAlef + "|" + "abc " + latin(10), "", " ! "},
        {"the-last-hebrew-letter-removed", latin(10) + "|" + kAlef + " " + latin(10), kAlef, ""},
        {"a-mark-after-hebrew", latin(10) + kAlef + "|" + " " + latin(10), "", "\xD6\xB4"},
        {"a-joiner-by-hebrew", latin(10) + kAlef + "|" + kBet + " " + latin(10), "", "\xE2\x80\x8D"},
        {"trailing-spaces", latin(10) + kAlef + "|", "", "  "},
        {"a-tab-after-spaces", hebrew(10) + "ab  |" + hebrew(10), "", "\t"},
        {"an-embedding-inserted", latin(10) + "|" + "abc" + kPdf + " " + latin(10) + kAlef, "", kRle},
        {"an-isolate-inserted", latin(10) + "|" + "abc " + hebrew(3), "", kLri + kAlef + " "},
        {"an-isolate-closed", latin(10) + kLri + kAlef + " x|" + "abc " + hebrew(3), "", kPdi},
        {"an-isolate-removed", latin(10) + kLri + kAlef + " x|" + kPdi + "abc " + hebrew(3), kPdi, ""},
        {"the-first-strong-letter-changed", "|b " + latin(20) + kAlef, "b", kAlef},
        {"the-first-strong-letter-now-latin", "|" + hebrew(20) + latin(3), kAlef, "a"},
        // A bracket pair enclosing the edit from far away: what it holds decides its level.
        {"hebrew-into-a-far-bracket-pair", "a (" + latin(20) + "|" + latin(20) + ") b", "", kAlef},
        {"hebrew-out-of-a-far-bracket-pair", "a (" + latin(20) + "|" + kAlef + latin(20) + ") b", kAlef, ""},
        {"a-bracket-closed", "a (" + latin(20) + kAlef + " x|" + latin(2) + " b", "", ")"},
        {"a-bracket-pair-beside-the-edit", "a (b) " + latin(20) + "|" + latin(3) + kAlef, "", kBet},
        {"a-paragraph-separator-between-brackets", hebrew(2) + "[ a\n(" + latin(8) + "|" + latin(8) + "] )", "", kAlef},
    };
    for (const Case& c : cases) {
        for (bool rtl : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (rtl ? " right-to-left" : " left-to-right"));
            const std::size_t bar = c.text.find('|');
            ASSERT_NE(bar, std::string::npos);
            std::string was = c.text;
            // With the bar taken out, its old position is the offset of the edit in `was`.
            was.erase(bar, 1);
            // Stops the test on a table entry whose `gone` does not match its text, which would
            // otherwise test some other edit.
            ASSERT_EQ(was.compare(bar, c.gone.size(), c.gone), 0);
            std::string now = was;
            now.replace(bar, c.gone.size(), c.put);
            EXPECT_EQ(edited(was, now, rtl), bidi_levels(now, rtl));
        }
    }
}

// Random texts of characters of every class, edited at random.
TEST(BidiLevelsEdited, RandomEditsEqualTheLevelsOfTheWholeText) {
    // The order matters to `pick`, which works by index: 0 to 24 are neither brackets nor
    // controls, 25 to 28 are the ASCII brackets, 29 to 37 the controls. A new entry means changing
    // the numbers there.
    const std::vector<std::string> chars = {"a",
                                            "b",
                                            "\xCE\xB1",
                                            kAlef,
                                            kBet,
                                            kAin,
                                            "1",
                                            "2",
                                            kArabicOne,
                                            "+",
                                            "-",
                                            "$",
                                            "%",
                                            ",",
                                            ".",
                                            ":",
                                            "\xD6\xB4",
                                            "\xCC\x81",
                                            "\xE2\x80\x8D",
                                            "\xC2\xAD",
                                            "\t",
                                            " ",
                                            " ",
                                            "\n",
                                            "!",
                                            "(",
                                            ")",
                                            "[",
                                            "]",
                                            "\xE2\x80\xAA",
                                            kRle,
                                            "\xE2\x80\xAD",
                                            "\xE2\x80\xAE",
                                            kPdf,
                                            kLri,
                                            "\xE2\x81\xA7",
                                            "\xE2\x81\xA8",
                                            kPdi,
                                            "\xE3\x80\x88",
                                            "\xE2\x8C\xAA"};
    // Half the texts have no brackets and no controls; in the others controls are rarer than
    // the rest, as in real text.
    bool plain = false;
    auto pick = [&](std::mt19937& rng) {
        std::size_t k = rng() % chars.size();
        if (plain) return chars[k % 25];
        // Three of four controls drawn are replaced by a character from before them, so about 1 in
        // 18 characters is a control instead of 9 in 40.
        if (k >= 29 && k < 38 && rng() % 4 != 0) k = rng() % 29;
        return chars[k];
    };
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(93);
    int wrong = 0;
    for (int round = 0; round < 40000 && wrong < 5; ++round) {
        plain = round % 2 == 0;
        std::vector<std::string> was(1 + rng() % 40);
        for (auto& c : was) c = pick(rng);
        std::vector<std::string> now = was;
        // `at` may equal the size, which makes the edit an addition at the end; nothing is left to
        // remove there, so `gone` is clamped to 0.
        const std::size_t at = rng() % (now.size() + 1);
        const std::size_t gone = std::min<std::size_t>(rng() % 3, now.size() - at);
        now.erase(now.begin() + std::ptrdiff_t(at), now.begin() + std::ptrdiff_t(at + gone));
        // Zero to two characters go in. With a one-character text removed and none put in, the new
        // text is empty; with neither, it is unchanged.
        for (std::size_t k = rng() % 3; k > 0; --k) now.insert(now.begin() + std::ptrdiff_t(at), pick(rng));
        std::string a, b;
        for (const auto& c : was) a += c;
        for (const auto& c : now) b += c;
        for (bool rtl : {false, true}) {
            // A plain comparison lets the message show the two texts, and `wrong` ends the loop
            // after a handful of failures.
            if (edited(a, b, rtl) != bidi_levels(b, rtl)) {
                ++wrong;
                ADD_FAILURE() << "from '" << a << "' to '" << b << "'" << (rtl ? " right-to-left" : "");
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace quirewell::layout::para
