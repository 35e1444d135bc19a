/*
 * Pins down how a paragraph's text, formatting runs and inline objects stay in step while it is
 * edited, split and joined, and how the blocks, tables and lists around it are copied. Offsets
 * count bytes of UTF-8 text, and an inline object stands in the text as one U+FFFC, paired by
 * order with its entry in the list of objects. A paragraph also has a stamp drawn from a shared
 * counter: an edit that changes something draws a new one, while a copy or an edit without effect
 * keeps the old. Most tests trace one small case by hand; two replay seeded random operations on a
 * plain model and compare after each step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <type_traits>

#include "doc/apart_vec.hpp"
#include "doc/model/block.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "doc/text/chars.hpp"
#include "doc/text/chars_internal.hpp"
#include "doc/text/symbol_fonts.hpp"

// The file's helpers and tests keep to a namespace of their own, so that it can share a
// unit with the other test files.
namespace paragraph_test {

using namespace quirewell::doc;
using namespace quirewell::doc::para;
using props::CharProps;

namespace {

// Held as a string so that it joins to literals with +. It is three bytes long in UTF-8, so each
// object moves the offsets behind it by 3.
const std::string kObj(chars::kObject);

// The flag has three states: bold(false) is a value that was set, and it does not equal
// CharProps{}, where bold is unset. Runs that differ only in this do not merge.
CharProps bold(bool on = true) {
    CharProps c;
    c.bold = on;
    return c;
}

// The name is what the tests read back to tell which objects remain and in what order.
InlineObject bookmark(std::string name) { return obj::BookmarkStart{std::move(name)}; }

// The paragraph invariants: runs cover the text exactly on character boundaries, no empty run,
// no equal neighbours, and one object per U+FFFC.
::testing::AssertionResult well_formed(const Paragraph& p) {
    // Sum of the run lengths so far, which is the byte offset where the current run ends.
    std::size_t s = 0;
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
        if (p.runs[i].len == 0) return ::testing::AssertionFailure() << "empty run " << i;
        if (i && p.runs[i].props == p.runs[i - 1].props) return ::testing::AssertionFailure() << "equal runs " << i;
        s += p.runs[i].len;
        if (!p.is_boundary(s)) return ::testing::AssertionFailure() << "run end inside a character at " << s;
    }
    // With no runs the loop is skipped and s is 0, so a paragraph without runs passes only if its
    // text is empty too.
    if (s != p.text.size()) return ::testing::AssertionFailure() << "runs cover " << s << " of " << p.text.size();
    if (chars::count_objects(p.text) != p.objects.size())
        return ::testing::AssertionFailure()
               << chars::count_objects(p.text) << " U+FFFC for " << p.objects.size() << " objects";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Paragraph, StampsGrowWithEachDraw) {
    Paragraph a;
    Paragraph b;
    EXPECT_GT(b.rev, a.rev);
    EXPECT_NE(a.rev, 0u);
    auto before = b.rev;
    // The edit draws from the same counter as construction, so b's new stamp passes both its own
    // old one and a's.
    ASSERT_TRUE(b.insert_text(0, "x", {}));
    EXPECT_GT(b.rev, before);
    EXPECT_GT(b.rev, a.rev);
}

// Every way a paragraph is made gives it a stamp of its own, drawn as it is made and never 0:
// there is no paragraph made without one, nor one made from text and shared records.
TEST(Paragraph, EveryParagraphIsMadeWithAFreshStamp) {
    static_assert(std::is_constructible_v<Paragraph> && std::is_constructible_v<Paragraph, const Paragraph&>);
    static_assert(!std::is_constructible_v<Paragraph, std::string_view, const Cow<props::ParaProps>&,
                                           const Cow<props::CharProps>&>);
    static_assert(
        !std::is_constructible_v<Paragraph, std::string_view, Cow<props::ParaProps>&&, Cow<props::CharProps>&&>);
    Paragraph whole = Paragraph::with_text("ab", bold());
    // Splitting makes one new paragraph and changes the other, so both stamps are looked at below.
    auto tail = whole.split_off(1);
    ASSERT_TRUE(tail);
    const Block block;
    const Block made(std::in_place);
    // Read after the blocks are made and before the array below is built. The counter holds the
    // next stamp to be handed out, so the Paragraph() in the array, the only one made in between,
    // must receive exactly this value.
    const std::uint64_t made_so_far = REV.load();
    const std::uint64_t stamps[] = {whole.rev, tail->rev, block.para()->rev, made.para()->rev, Paragraph().rev};
    std::uint64_t before = 0;
    for (std::uint64_t s : stamps) {
        // Zero is ruled out by itself because the neighbour check compares against 0 only for the
        // first stamp.
        EXPECT_NE(s, 0u);
        EXPECT_NE(s, before);
        before = s;
    }
    EXPECT_LT(block.para()->rev, made.para()->rev);
    EXPECT_LT(made.para()->rev, made_so_far);
    EXPECT_EQ(stamps[4], made_so_far);
}

TEST(Paragraph, CopyKeepsStampAndEqualityIgnoresIt) {
    Paragraph a = Paragraph::with_text("hello", bold());
    Paragraph copy = a;
    EXPECT_EQ(copy.rev, a.rev);
    EXPECT_EQ(copy, a);
    ASSERT_TRUE(copy.insert_text(5, "!", bold()));
    EXPECT_NE(copy.rev, a.rev);
    EXPECT_EQ(a.text, "hello");

    Paragraph b = Paragraph::with_text("hello", bold());
    EXPECT_NE(a.rev, b.rev);
    EXPECT_EQ(a, b);
    // This writes to the run's record directly and not through an edit of the paragraph. The
    // inequality that follows therefore comes from the contents, not from a stamp.
    b.runs[0].props.mut().italic = true;
    EXPECT_NE(a, b);
    Paragraph c = a;
    // A default section still counts: a paragraph that has one differs from a paragraph that has
    // none.
    c.section = section::SectionProps{};
    EXPECT_NE(a, c);
}

// The text alone brings no object to pair with a U+FFFC, so keeping the character would break the
// rule of one object per placeholder. The run is measured after the removal: 5 bytes go in and the
// run has length 2.
TEST(Paragraph, WithTextDropsObjectCharacters) {
    auto p = Paragraph::with_text("a" + kObj + "b", bold());
    EXPECT_EQ(p.text, "ab");
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].len, 2u);
    EXPECT_EQ(p.mark, bold());
    // Nothing is left once the character is dropped, so there is no run to hold the formatting,
    // and only the mark keeps it.
    auto e = Paragraph::with_text(kObj, bold());
    EXPECT_TRUE(e.runs.empty());
    EXPECT_EQ(e.mark, bold());
}

// Typing into a shared paragraph edits a copy of it, and the paragraph before stays with the
// undo step: the copy, holding its text exactly, must not double it for the one character more.
TEST(Paragraph, AnEditedCopyHoldsLittleMoreThanItsText) {
    const Paragraph shared = Paragraph::with_text(std::string(100000, 'a'), {});
    Paragraph edited = shared;
    ASSERT_TRUE(edited.insert_text(50000, "b", {}));
    EXPECT_EQ(edited.text.size(), 100001u);
    // The room allowed is an eighth of the text: 100001 / 8 is 12500, a capacity of at most
    // 112501. Doubling would take it to about 200000.
    EXPECT_LE(edited.text.capacity(), 100001u + 100001u / 8);
    // The text ends at 120001 bytes, above the 112501 allowed after the first insertion, so these
    // insertions also make the buffer grow again.
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(edited.insert_text(0, "c", {}));
    EXPECT_EQ(edited.text.substr(0, 3), "ccc");
    EXPECT_EQ(edited.text.size(), 120001u);
}

// Each key typed into a long shared paragraph edits a copy of the one before, which grew with
// the key before: the copy keeps that room, so that the edit goes in where it lies instead of
// the copy being copied again to grow. A text with more room than a sixteenth leaves the rest.
TEST(Paragraph, ACopyKeepsTheRoomItsTextHadToGrow) {
    Paragraph typed = Paragraph::with_text(std::string(100000, 'a'), {});
    ASSERT_TRUE(typed.insert_text(50000, "b", {}));  // grown, with room for more
    // The loop depends on this: without spare room in the original there would be none for a copy
    // to keep.
    ASSERT_GT(typed.text.capacity(), typed.text.size());
    for (int key = 0; key < 3; ++key) {
        const Paragraph before = typed;
        Paragraph copy = before;
        EXPECT_EQ(copy.text, before.text);
        EXPECT_EQ(copy.rev, before.rev);
        EXPECT_EQ(copy.runs.size(), before.runs.size());
        // The address of the buffer before the edit. If the insertion had to allocate a larger
        // buffer, the text would lie elsewhere afterwards.
        const char* where = copy.text.data();
        ASSERT_TRUE(copy.insert_text(50001, "c", {}));
        EXPECT_EQ(copy.text.data(), where) << "key " << key << ": the copy was copied again to grow";
        EXPECT_EQ(before.text.size(), copy.text.size() - 1);
        // The next key starts from this result, so the room has to last through a chain of copies,
        // not just one.
        typed = copy;
    }
    Paragraph roomy = Paragraph::with_text("", {});
    // Twice the room the text needs. The copy may keep a sixteenth of the length, 6250 bytes, plus
    // 16 for rounding, so its capacity is at most 106266.
    roomy.text.reserve(200000);
    roomy.text.assign(100000, 'a');
    const Paragraph copy = roomy;
    EXPECT_LE(copy.text.capacity(), 100000u + 100000u / 16 + 16);
}

TEST(Paragraph, InsertTextStripsObjectsAndChecksOffsets) {
    Paragraph p;
    auto n = p.insert_text(0, "a" + kObj + "b", {});
    ASSERT_TRUE(n);
    // The count returned is of the bytes that went in, not of those passed: 2 of the 5.
    EXPECT_EQ(*n, 2u);
    EXPECT_EQ(p.text, "ab");
    auto stamp = p.rev;
    // Once stripped, nothing is left to insert. The call succeeds with a count of 0, and since the
    // paragraph did not change, its stamp stays.
    EXPECT_EQ(p.insert_text(1, kObj, {}), 0u);
    EXPECT_EQ(p.rev, stamp);

    Paragraph q;
    ASSERT_TRUE(q.insert_text(0, "\xC3\xA9", {}));  // one two-byte character
    // The character takes bytes 0 and 1, so offset 1 lies inside it. Only 0 and 2 are valid here,
    // and 3 is past the end.
    auto bad = q.insert_text(1, "x", {});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "offset 1 is not a character boundary in the paragraph");
    EXPECT_FALSE(q.insert_text(1, "", {}));  // checked before the text
    EXPECT_FALSE(q.insert_text(3, "x", {}));
    EXPECT_TRUE(q.insert_text(2, "x", {}));
}

TEST(Paragraph, InsertWithSamePropsMergesRuns) {
    auto p = Paragraph::with_text("abc", bold());
    // An insertion at the end of a run with equal formatting lengthens that run, since equal
    // neighbours are not allowed.
    ASSERT_TRUE(p.insert_text(3, "d", bold()));
    EXPECT_EQ(p.runs.size(), 1u);
    // The unformatted X cuts the bold run in two: a, then X, then bcd, with lengths 1, 1 and 3.
    ASSERT_TRUE(p.insert_text(1, "X", {}));
    ASSERT_EQ(p.runs.size(), 3u);
    EXPECT_EQ(p.runs[0].len, 1u);
    EXPECT_EQ(p.runs[1].props, CharProps{});
    EXPECT_TRUE(well_formed(p));
}

TEST(Paragraph, FormatSplitsAndRejoinsRuns) {
    auto p = Paragraph::with_text("abcdef", {});
    // Cuts the single run at both ends of the range, which leaves ab, cd and ef with two bytes
    // each.
    ASSERT_TRUE(p.format(2, 4, [](CharProps& c) { c.bold = true; }));
    ASSERT_EQ(p.runs.size(), 3u);
    for (auto& r : p.runs) EXPECT_EQ(r.len, 2u);
    // The offsets may come in either order. With bold unset again the three runs are equal, and
    // they have to merge back into one.
    ASSERT_TRUE(p.format(4, 2, [](CharProps& c) { c.bold.reset(); }));
    EXPECT_EQ(p.runs.size(), 1u);
    auto stamp = p.rev;
    // An empty range succeeds without a change, so no stamp is drawn. An offset past the end, such
    // as 7 in 6 bytes, is refused instead.
    ASSERT_TRUE(p.format(3, 3, [](CharProps& c) { c.bold = true; }));
    EXPECT_EQ(p.rev, stamp);
    EXPECT_FALSE(p.format(0, 7, [](CharProps&) {}));
    EXPECT_EQ(p.mark, CharProps{});  // the mark is never formatted
}

// With the text gone, the mark is the only place left for its formatting. It takes over bold from
// the deleted run but keeps its own ins and fmt_change, which belong to the mark and not to the
// text.
TEST(Paragraph, DeleteWholeTextGivesMarkTheTextFormatting) {
    auto p = Paragraph::with_text("abc", {});
    ASSERT_TRUE(p.format(0, 3, [](CharProps& c) { c.bold = true; }));
    p.mark.mut().ins = 4;
    p.mark.mut().fmt_change.emplace().rev = 9;
    ASSERT_TRUE(p.delete_(3, 0));
    EXPECT_TRUE(p.text.empty());
    EXPECT_TRUE(p.runs.empty());
    EXPECT_EQ(p.mark->bold, true);
    EXPECT_EQ(p.mark->ins, 4u);
    EXPECT_EQ(p.mark->fmt_change->rev, 9u);
}

TEST(Paragraph, DeleteRemovesExactlyTheObjectsInRange) {
    Paragraph p;
    ASSERT_TRUE(p.insert_text(0, "ab", {}));
    // Each bookmark goes in at the current end of the text, so the objects stand in the order of
    // their names.
    for (const char* n : {"A", "B", "C", "D"}) ASSERT_TRUE(p.insert_object(p.text.size(), bookmark(n), {}));
    // text: a b A B C D  -> offsets 2, 5, 8, 11
    ASSERT_TRUE(p.delete_(5, 11));
    // The range 5 to 11 covers the placeholders at 5 and 8, so B and C go. A, which ends at 5, and
    // D, which starts at 11, are only touched at their edges and stay.
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_EQ(p.objects[0].as<obj::BookmarkStart>()->name, "A");
    EXPECT_EQ(p.objects[1].as<obj::BookmarkStart>()->name, "D");
    EXPECT_TRUE(well_formed(p));

    auto q = Paragraph::with_text("abcdef", {});
    auto r = q;
    // Both orders of the two offsets name the same range and must leave equal paragraphs.
    ASSERT_TRUE(q.delete_(5, 2));
    ASSERT_TRUE(r.delete_(2, 5));
    EXPECT_EQ(q, r);
    auto stamp = q.rev;
    ASSERT_TRUE(q.delete_(1, 1));
    EXPECT_EQ(q.rev, stamp);
    auto bad = q.delete_(9, 8);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().offset(), 8u);  // the smaller offset is reported when both are bad
}

TEST(Paragraph, DeleteExceptKeepsChosenPlaceholders) {
    Paragraph p;
    ASSERT_TRUE(p.insert_text(0, "xyz", {}));
    for (const char* n : {"A", "B", "C"}) ASSERT_TRUE(p.insert_object(p.text.size(), bookmark(n), {}));
    ASSERT_TRUE(p.insert_text(p.text.size(), "w", {}));
    // x y z A(3) B(6) C(9) w(12)
    ASSERT_TRUE(p.delete_except(1, 12, {6, 6, 4}));
    // The list of offsets to keep may hold duplicates and offsets that match no placeholder. The
    // second 6 changes nothing, and 4 lies inside A's placeholder, which starts at 3, so A is
    // deleted. B at 6 is the one kept.
    EXPECT_EQ(p.text, "x" + kObj + "w");
    ASSERT_EQ(p.objects.size(), 1u);
    EXPECT_EQ(p.objects[0].as<obj::BookmarkStart>()->name, "B");
}

TEST(Paragraph, SplitAndAppend) {
    auto p = Paragraph::with_text("hello", bold());
    p.props.mut().align = props::Align::center;
    p.section = section::SectionProps{};
    // Splitting at 0 moves the whole text, and with it the section, into the tail. The head is
    // left empty but keeps the formatting in its mark, and both halves have the same paragraph
    // properties.
    auto tail = p.split_off(0);
    ASSERT_TRUE(tail);
    EXPECT_TRUE(p.text.empty());
    EXPECT_EQ(p.mark, bold());
    EXPECT_EQ(tail->text, "hello");
    EXPECT_EQ(tail->mark, bold());
    EXPECT_TRUE(tail->section);
    EXPECT_FALSE(p.section);
    EXPECT_EQ(tail->props->align, props::Align::center);
    // The tail's stamp is drawn before the head's.
    EXPECT_GT(p.rev, tail->rev);

    auto end = Paragraph::with_text("abc", {});
    end.runs[0].props.mut().link = "https://example.org";
    end.runs[0].props.mut().bold = true;
    // The tail starts without text, so its mark takes the formatting in front of the split. The
    // link is left out, because text typed into the new paragraph should not continue it.
    auto t2 = end.split_off(3);
    ASSERT_TRUE(t2);
    EXPECT_TRUE(t2->text.empty());
    EXPECT_EQ(t2->mark, bold());  // without the link

    Paragraph keep;
    ASSERT_TRUE(keep.insert_text(0, "abc", {}));
    keep.section = section::SectionProps{};
    // Appending a paragraph that has no section leaves the receiver's section in place. The two
    // unformatted runs meet and become one.
    keep.append(Paragraph::with_text("def", {}));
    EXPECT_EQ(keep.text, "abcdef");
    EXPECT_TRUE(keep.section);
    EXPECT_EQ(keep.runs.size(), 1u);
}

// A paragraph whose text was set without runs covering all of it (as a reader fills one) keeps
// its own formatting for its own text when another paragraph is appended.
TEST(Paragraph, AppendKeepsOwnTextInOwnFormattingWhenRunsFallShort) {
    struct Case {
        const char* name;
        std::vector<std::size_t> runs;  // bold runs of the receiving paragraph
    };
    const Case cases[] = {{"no runs", {}}, {"runs short of the text", {2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paragraph p;
        // Setting the field directly bypasses insert_text, so no run is made for these four bytes.
        p.text = "abcd";
        p.mark = bold();
        for (auto len : c.runs) p.runs.push_back({len, bold()});
        p.append(Paragraph::with_text("xy", {}));
        EXPECT_EQ(p.text, "abcdxy");
        ASSERT_TRUE(well_formed(p));
        // The receiver's runs have to be brought up to its own 4 bytes before the other runs are
        // added. With one run of 2, the run for xy would otherwise start at byte 2 and give its
        // formatting to c and d.
        ASSERT_EQ(p.runs.size(), 2u);
        EXPECT_EQ(p.runs[0].len, 4u);
        EXPECT_EQ(p.runs[0].props, bold());
        EXPECT_EQ(p.runs[1].props, CharProps{});
    }
}

// The link never passes to the tail's mark. The style is dropped only when it is Hyperlink and a
// link is present: the same style without a link stays, and so does another style beside a link.
TEST(Paragraph, SplitInsideHyperlinkDropsLinkAndStyle) {
    struct Case {
        std::optional<std::string> link;
        std::optional<std::string> style;
        std::optional<std::string> want_style;
    } cases[] = {
        {"x", "Hyperlink", std::nullopt},
        {std::nullopt, "Hyperlink", "Hyperlink"},
        {"x", "Strong", "Strong"},
    };
    for (const auto& c : cases) {
        CharProps cp;
        cp.link = c.link;
        cp.style = c.style;
        auto p = Paragraph::with_text("abcd", cp);
        auto tail = p.split_off(2);
        ASSERT_TRUE(tail);
        EXPECT_FALSE(tail->mark->link);
        EXPECT_EQ(tail->mark->style, c.want_style);
        EXPECT_EQ(tail->runs[0].props, cp);  // the text itself keeps its link
    }
}

TEST(Paragraph, PropsAtTakesTheRunBefore) {
    auto p = Paragraph::with_text("ab", {});
    ASSERT_TRUE(p.insert_text(2, "cd", bold()));
    // Offset 2 lies between the two runs and belongs to the one that ends there, not to the bold
    // one that starts there.
    EXPECT_EQ(p.props_at(2), CharProps{});
    EXPECT_EQ(p.props_at(3), bold());
    EXPECT_EQ(p.props_at(0), CharProps{});
    // An offset past the end is not an error: the lookup falls back to the mark.
    EXPECT_EQ(p.props_at(9), p.mark);
}

TEST(Paragraph, NormalizeRules) {
    Paragraph p;
    p.text = "a\xC3\xA9z";  // a é z : 4 bytes
    p.mark = bold();
    // These lengths break several rules at once: a run end at byte 2, inside the character that
    // takes bytes 1 and 2, an empty run, equal neighbours, and a last run far longer than the
    // text.
    p.runs = {{2, {}}, {0, bold()}, {1, {}}, {50, bold(false)}};
    p.normalize();
    // The first run ends inside é and moves forward; the empty run goes; the equal third run
    // merges into the first; the last run then covers nothing.
    ASSERT_EQ(p.runs.size(), 1u);
    EXPECT_EQ(p.runs[0].len, 4u);
    p.runs = {{2, {}}, {0, bold()}, {50, bold(false)}};
    p.normalize();
    // Here the first run ends at 3 after moving out of the character, so the run of 50 is cut to
    // the single byte left. It stays separate because a false bold differs from an unset one.
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].len, 3u);
    EXPECT_EQ(p.runs[1].len, 1u);
    EXPECT_EQ(p.runs[1].props, bold(false));

    Paragraph q;
    q.text = "abc";
    q.mark = bold();
    // Text without any run gets one run over all of it, in the formatting of the mark.
    q.normalize();
    ASSERT_EQ(q.runs.size(), 1u);
    EXPECT_EQ(q.runs[0].props, bold());
    // When there are runs but they fall short, the last run is stretched to the end, here from 1
    // byte to 3, and no second run is added from the bold mark.
    q.runs = {{1, {}}};
    q.normalize();
    EXPECT_EQ(q.runs[0].len, 3u);
    Paragraph e;
    e.runs = {{4, {}}};
    e.normalize();
    EXPECT_TRUE(e.runs.empty());
}

// A paragraph of one run: the run covers the whole text exactly, whatever length it had; over
// no text there is no run.
TEST(Paragraph, NormalizeOneRun) {
    struct Case {
        const char* text;
        std::size_t len;
        std::size_t normalized;  // the run's length after; 0: no run
    };
    // The cases are a length that fits, one too long, one too short, one ending inside a
    // character, and empty text with a run of length 0 and of length 2.
    const Case cases[] = {
        {"abc", 3, 3}, {"abc", 5, 3}, {"abc", 1, 3}, {"a\xC3\xA9", 2, 3}, {"", 0, 0}, {"", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.len));
        Paragraph p;
        p.text = c.text;
        p.runs = {{c.len, bold()}};
        p.normalize();
        if (c.normalized == 0) {
            EXPECT_TRUE(p.runs.empty());
            continue;
        }
        ASSERT_EQ(p.runs.size(), 1u);
        EXPECT_EQ(p.runs[0].len, c.normalized);
        EXPECT_EQ(p.runs[0].props, bold());
    }
}

TEST(Paragraph, DerivedViews) {
    Paragraph p;
    p.text = "a" + kObj + "b" + kObj;
    // The a takes byte 0, the first placeholder bytes 1 to 3 and the b byte 4, so the second
    // placeholder starts at 5.
    EXPECT_EQ(p.object_offsets(), (std::vector<std::size_t>{1, 5}));
    EXPECT_TRUE(Paragraph::with_text("abc", {}).object_offsets().empty());
    // Objects pair with their U+FFFC in order; a U+FFFC past the last object has none.
    p.objects = {InlineObject{obj::BookmarkStart{"x"}}};
    auto placed = placed_objects(p);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].offset, 1u);
    // The placed entry points into the paragraph's own list and is not a copy, so it holds only as
    // long as that list is left alone.
    EXPECT_EQ(placed[0].object, &p.objects[0]);
    EXPECT_EQ(placed[0].object, p.object_at(1));
    Paragraph none;
    none.text = kObj + "a";
    EXPECT_TRUE(placed_objects(none).empty());
    EXPECT_EQ(none.plain_text(), "a");
    EXPECT_EQ(Paragraph::with_text("no objects at all", {}).plain_text(), "no objects at all");
    Paragraph d;
    d.text = "123456789";
    CharProps del;
    del.del = 1;
    d.runs = {{3, {}}, {2, del}, {4, del}};
    // The two deleted runs touch and have equal formatting, yet each gives its own range. The runs
    // are read as they stand, without merging.
    EXPECT_EQ(d.deleted_ranges(), (std::vector<ByteRange>{{3, 5}, {5, 9}}));
    EXPECT_EQ(d.run_ranges(), (std::vector<ByteRange>{{0, 3}, {3, 5}, {5, 9}}));
}

TEST(Paragraph, ObjectLookupToleratesMismatch) {
    Paragraph p;
    ASSERT_TRUE(p.insert_text(0, "ab", {}));
    ASSERT_TRUE(p.insert_object(1, obj::Field{"PAGE", "12", false, false, ""}, {}));
    EXPECT_TRUE(p.object_at(1));
    EXPECT_FALSE(p.object_at(0));
    EXPECT_FALSE(p.object_at(2));  // inside the placeholder
    EXPECT_FALSE(p.object_at(99));
    // Emptying the list leaves the U+FFFC in the text, so the lookups now meet a placeholder with
    // no object behind it.
    p.objects.clear();
    EXPECT_FALSE(p.object_at(1));
    EXPECT_EQ(p.plain_text(), "ab");  // a placeholder without an object is dropped
}

// Each kind of object gives its own text: the field its result, the ruby its base without the
// guide, the equation its linear form, the opaque one its last value, and the bookmark nothing.
TEST(Paragraph, PlainTextUsesObjectTexts) {
    Paragraph p;
    ASSERT_TRUE(p.insert_object(0, obj::Field{"PAGE", "12", false, false, ""}, {}));
    ASSERT_TRUE(p.insert_object(3, bookmark("b"), {}));
    obj::Ruby ruby;
    ruby.base = "base";
    ruby.ruby = "guide";
    ASSERT_TRUE(p.insert_object(6, ruby, {}));
    obj::Equation eq;
    eq.linear = "x^2";
    ASSERT_TRUE(p.insert_object(9, eq, {}));
    ASSERT_TRUE(p.insert_object(12, obj::Opaque{"docx", "<w:r/>", "op"}, {}));
    EXPECT_EQ(p.plain_text(), "12basex^2op");
    // Leave out the second and third objects.
    EXPECT_EQ(p.text_without({{9, 12}, {3, 5}, {4, 9}}), "12op");
}

TEST(Paragraph, ShownTextMapsSymbolFontRuns) {
    CharProps sym;
    // The font name is matched without regard to case or to the spaces around it, so this run
    // counts as Symbol.
    sym.font = " SYMBOL ";
    Paragraph p;
    ASSERT_TRUE(p.insert_text(0, "a\xC2\xAD\xE2\x82\xAC", sym));  // a, soft hyphen, euro sign
    ASSERT_TRUE(p.insert_text(p.text.size(), "a", {}));
    const auto* table = symbol_fonts::table("Symbol");
    ASSERT_TRUE(table);
    std::string want;
    want += std::string(reinterpret_cast<const char*>(u8"\u03B1"));  // Symbol 0x61 is alpha
    // The table starts at character 0x20, so the entry for 0x61 is at index 0x41. The soft hyphen
    // and the euro sign are not mapped and pass through unchanged.
    EXPECT_EQ((*table)[0x61 - 0x20], 0x03B1u);
    // Two adjacent literals, because a directly after \xAC would be read as another digit of the
    // hexadecimal escape.
    want +=
        "\xC2\xAD\xE2\x82\xAC"
        "a";
    EXPECT_EQ(p.shown_text(), want);
}

TEST(Paragraph, InsertObjectPlacesObjectByPlaceholderCount) {
    Paragraph p;
    ASSERT_TRUE(p.insert_object(0, bookmark("B"), {}));
    // The place in the list is the number of placeholders before the offset. At 0 there are none,
    // so A goes in front of B; at 6 there are two, so C becomes the third.
    ASSERT_TRUE(p.insert_object(0, bookmark("A"), {}));
    ASSERT_TRUE(p.insert_object(6, bookmark("C"), {}));
    ASSERT_EQ(p.objects.size(), 3u);
    EXPECT_EQ(p.objects[0].as<obj::BookmarkStart>()->name, "A");
    EXPECT_EQ(p.objects[2].as<obj::BookmarkStart>()->name, "C");
    // Offset 1 is inside the first placeholder. The call is refused before the list is touched, so
    // the objects still match the text.
    EXPECT_FALSE(p.insert_object(1, bookmark("X"), {}));
    EXPECT_EQ(p.objects.size(), 3u);
}

// Random sequences of edits keep the invariants and agree with a simple model of the text,
// the object order and the bold flag of every byte.
TEST(Paragraph, RandomEditsKeepInvariants) {
    // The seed is fixed, so a failure comes back at the same round and step.
    std::mt19937 rng(20240611);
    // Characters of one to four bytes, and a piece whose object character has to be stripped on
    // insertion.
    const std::vector<std::string> pieces = {
        "a", "bc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", " ", "x" + kObj + "y"};
    for (int round = 0; round < 40; ++round) {
        Paragraph p;
        std::string text;                        // model text
        std::vector<std::optional<bool>> bolds;  // model bold of each byte
        std::vector<std::string> names;          // model object order
        int next_name = 0;
        // Found from the model's bytes and not by asking the paragraph: a continuation byte has
        // the bits 10 at its top. The end of the text is always included, so the list is never
        // empty and pick never divides by zero.
        auto boundaries = [&] {
            std::vector<std::size_t> b;
            for (std::size_t i = 0; i <= text.size(); ++i)
                if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) b.push_back(i);
            return b;
        };
        auto pick = [&](const std::vector<std::size_t>& v) { return v[rng() % v.size()]; };
        auto random_bold = [&]() -> std::optional<bool> {
            switch (rng() % 3) {
            case 0:
                return std::nullopt;
            case 1:
                return false;
            default:
                return true;
            }
        };
        for (int step = 0; step < 60; ++step) {
            auto bs = boundaries();
            const auto stamp = p.rev;
            bool changed = false;
            switch (rng() % 6) {
            case 0: {  // insert text
                std::size_t at = pick(bs);
                std::string piece = pieces[rng() % pieces.size()];
                CharProps cp;
                cp.bold = random_bold();
                auto n = p.insert_text(at, piece, cp);
                ASSERT_TRUE(n);
                std::string clean = piece;
                for (auto q = clean.find(kObj); q != std::string::npos; q = clean.find(kObj)) clean.erase(q, 3);
                EXPECT_EQ(*n, clean.size());
                text.insert(at, clean);
                bolds.insert(bolds.begin() + at, clean.size(), cp.bold);
                changed = !clean.empty();
                break;
            }
            case 1: {  // insert object
                std::size_t at = pick(bs);
                std::string name = "o" + std::to_string(next_name++);
                CharProps cp;
                cp.bold = random_bold();
                ASSERT_TRUE(p.insert_object(at, bookmark(name), cp));
                // Counted before the model's text changes. The placeholders before the offset give
                // the new name's place in the list.
                std::size_t k = chars::count_objects(std::string_view(text).substr(0, at));
                names.insert(names.begin() + k, name);
                text.insert(at, kObj);
                bolds.insert(bolds.begin() + at, 3, cp.bold);
                changed = true;
                break;
            }
            case 2: {  // delete
                std::size_t a = pick(bs), b = pick(bs);
                std::size_t lo = std::min(a, b), hi = std::max(a, b);
                ASSERT_TRUE(p.delete_(a, b));
                // Both counts are taken while the model text is still whole; together they bound
                // the names whose placeholders lie in the range.
                std::size_t k1 = chars::count_objects(std::string_view(text).substr(0, lo));
                std::size_t k2 = chars::count_objects(std::string_view(text).substr(0, hi));
                names.erase(names.begin() + k1, names.begin() + k2);
                text.erase(lo, hi - lo);
                bolds.erase(bolds.begin() + lo, bolds.begin() + hi);
                changed = lo != hi;
                break;
            }
            case 3: {  // format
                std::size_t a = pick(bs), b = pick(bs);
                std::optional<bool> v = random_bold();
                ASSERT_TRUE(p.format(a, b, [&](CharProps& c) { c.bold = v; }));
                for (std::size_t i = std::min(a, b); i < std::max(a, b); ++i) bolds[i] = v;
                // A range that is not empty counts as a change even if its bytes already had this
                // value, so a new stamp is expected.
                changed = a != b;
                break;
            }
            case 4: {  // split, then join again
                std::size_t at = pick(bs);
                auto tail = p.split_off(at);
                ASSERT_TRUE(tail);
                EXPECT_TRUE(well_formed(p));
                EXPECT_TRUE(well_formed(*tail));
                EXPECT_EQ(p.text + tail->text, text);
                // The model is left alone: joining the halves must bring back the same text,
                // objects and formatting. The stamp must still grow, since both calls change the
                // paragraph.
                p.append(std::move(*tail));
                changed = true;
                break;
            }
            case 5: {  // append another paragraph
                std::string name = "o" + std::to_string(next_name++);
                Paragraph other = Paragraph::with_text("tail", bold());
                ASSERT_TRUE(other.insert_object(2, bookmark(name), bold()));
                p.append(std::move(other));
                text += "ta" + kObj + "il";
                // Seven bytes: the four letters of tail and the three of the placeholder set in
                // their middle, all bold.
                bolds.insert(bolds.end(), 7, true);
                names.push_back(name);
                changed = true;
                break;
            }
            }
            ASSERT_TRUE(well_formed(p)) << "round " << round << " step " << step;
            ASSERT_EQ(p.text, text);
            std::vector<std::string> got;
            for (auto& o : p.objects) got.push_back(o.as<obj::BookmarkStart>()->name);
            ASSERT_EQ(got, names);
            // Walks the runs and the model's bytes side by side, with s at the start of the
            // current run.
            std::size_t s = 0;
            for (auto& r : p.runs) {
                for (std::size_t i = s; i < s + r.len; ++i) ASSERT_EQ(r.props->bold, bolds[i]) << "byte " << i;
                s += r.len;
            }
            if (changed) {
                EXPECT_GT(p.rev, stamp);
            } else {
                EXPECT_EQ(p.rev, stamp);
            }
        }
    }
}

TEST(Table, NewLimitsRowsColumnsAndWidths) {
    // The row count is raised to 1 and the column count cut to 63, so each column gets 630 / 63,
    // which is 10.
    table::Table t(0, 100, 630);
    EXPECT_EQ(t.rows.size(), 1u);
    ASSERT_EQ(t.grid.size(), 63u);
    EXPECT_FLOAT_EQ(t.grid[0], 10);
    EXPECT_EQ(t.props->style, "TableGrid");
    EXPECT_EQ(t.rows[0].cells.size(), 63u);
    EXPECT_EQ(t.rows[0].cells[0].props->width, 10.0f);
    EXPECT_EQ(t.rows[0].cells[0].props->span, 1u);
    // Three columns in a width of 6 would get 2 each, but a column is at least 6 wide. A width
    // that is not a number ends at the same minimum.
    table::Table narrow(2, 3, 6);
    EXPECT_EQ(narrow.grid[0], 6);
    table::Table nan(1, 2, NAN);
    EXPECT_EQ(nan.grid[1], 6);
    table::Table big(40000, 1, 100);
    EXPECT_EQ(big.rows.size(), 32767u);
    // Every cell has its own paragraph with its own stamp.
    auto* p0 = t.rows[0].cells[0].blocks[0]->para();
    auto* p1 = t.rows[0].cells[1].blocks[0]->para();
    ASSERT_TRUE(p0 && p1);
    EXPECT_NE(p0->rev, p1->rev);
}

TEST(Block, UnshareCopiesOnlyWhenShared) {
    SharedBlock a = para_block(Paragraph::with_text("one", {}));
    const Block* before = &*a;
    EXPECT_EQ(&unshare(a), before);
    SharedBlock b = a;
    auto stamp = b->para()->rev;
    // The block now has two owners, so it is copied first. The copy keeps the stamp, because its
    // contents are still the same, and draws a new one only with the insertion below.
    Block& mine = unshare(b);
    EXPECT_NE(&mine, &*a);
    EXPECT_EQ(mine.para()->rev, stamp);
    ASSERT_TRUE(mine.para()->insert_text(3, "!", {}));
    EXPECT_EQ(a->para()->text, "one");
    EXPECT_EQ(a->para()->rev, stamp);
}

TEST(Block, CopiedTableSharesCellBlocksUntilEdited) {
    SharedBlock t(Block(table::Table(1, 2, 100)));
    SharedBlock copy = t;
    // Unsharing copies the table but not the blocks in its cells, which both tables go on sharing.
    // Each level needs its own unshare before it is written to, so the cell's block is unshared
    // again below.
    table::Table& mine = *unshare(copy).table();
    auto& cell = mine.rows[0].cells[0];
    EXPECT_TRUE(SharedBlock::ptr_eq(cell.blocks[0], t->table()->rows[0].cells[0].blocks[0]));
    ASSERT_TRUE(unshare(cell.blocks[0]).para()->insert_text(0, "x", {}));
    EXPECT_TRUE(t->table()->rows[0].cells[0].blocks[0]->para()->text.empty());
    EXPECT_NE(*copy, *t);
}

// Taking the runs of a paragraph of one run and of several: the record kept as it was, and the
// paragraph left a paragraph after a split and an append across the two forms.
TEST(Paragraph, ParagraphsOfOneRunAndOfManySplitAndJoinAsBefore) {
    CharProps bold;
    bold.bold = true;
    Paragraph one = Paragraph::with_text("plain", {});
    ASSERT_EQ(one.runs.size(), 1u);
    Paragraph many = Paragraph::with_text("abc", {});
    // Formatting just the b leaves three runs of one byte each.
    ASSERT_TRUE(many.format(1, 2, [&](CharProps& p) { p.bold = true; }));
    ASSERT_EQ(many.runs.size(), 3u);
    auto tail = one.split_off(2);
    ASSERT_TRUE(tail);
    EXPECT_EQ(one.text, "pl");
    EXPECT_EQ(tail->text, "ain");
    one.append(std::move(many));
    EXPECT_EQ(one.text, "plabc");
    ASSERT_EQ(one.runs.size(), 3u);
    // The unformatted a joins the run of pl, giving length 3, while the b and the c keep their own
    // runs.
    EXPECT_EQ(one.runs[0].len, 3u);
    EXPECT_EQ(*one.runs[1].props, bold);
    EXPECT_EQ(one.runs[2].len, 1u);
    Paragraph copy = one;
    EXPECT_EQ(copy, one);
    copy.runs.back().len = 2;
    EXPECT_NE(copy, one);
}

// A list held apart behaves as a vector: every operation, applied alike to the list and to a vector
// from a fixed seed, leaves the same items; a list left without items holds no vector, reads as an
// empty one, and copies are its own.
TEST(ApartVec, BehavesAsAVectorAndHoldsNoneWhenEmpty) {
    std::mt19937 rng(93);
    std::size_t next = 0;
    // Each item gets a new name, so an item that is lost, doubled or put in the wrong place shows
    // up in the comparison.
    auto fresh = [&] { return InlineObject(obj::BookmarkStart{"b" + std::to_string(next++)}); };
    ApartVec<InlineObject> list;
    std::vector<InlineObject> model;
    // A failed ASSERT leaves only this lambda and not the test, which is why the loop asks
    // HasFatalFailure after each call.
    auto same = [&](int step) {
        ASSERT_EQ(list.size(), model.size()) << "step " << step;
        ASSERT_EQ(list.empty(), model.empty()) << "step " << step;
        for (std::size_t i = 0; i < model.size(); ++i) EXPECT_EQ(list[i], model[i]) << "step " << step << " at " << i;
        const std::vector<InlineObject>& read = list;
        EXPECT_EQ(read, model) << "step " << step;
        EXPECT_TRUE(list == model) << "step " << step;
        EXPECT_EQ(std::distance(list.begin(), list.end()), static_cast<std::ptrdiff_t>(model.size()))
            << "step " << step;
        // A capacity of 0 is the visible sign that no vector is held, and it must return whenever
        // the list becomes empty again, by whichever operation.
        if (model.empty()) {
            EXPECT_EQ(list.capacity(), 0u) << "step " << step << ": an empty list holds a vector";
        }
    };
    for (int step = 0; step < 3000; ++step) {
        const std::size_t n = model.size();
        const std::size_t at = n ? rng() % (n + 1) : 0;
        auto it = [&](auto& c, std::size_t i) { return c.begin() + static_cast<std::ptrdiff_t>(i); };
        switch (rng() % 11) {
        case 0:
        case 1: {
            InlineObject o = fresh();
            list.push_back(o);
            model.push_back(o);
            break;
        }
        case 2: {
            InlineObject o = fresh();
            list.insert(it(list, at), o);
            model.insert(it(model, at), o);
            break;
        }
        case 3: {
            std::vector<InlineObject> more;
            for (std::size_t k = rng() % 3; k > 0; --k) more.push_back(fresh());
            list.insert(it(list, at), more.begin(), more.end());
            model.insert(it(model, at), more.begin(), more.end());
            break;
        }
        case 4:
            if (n) {
                // The range may be empty, when j equals i, or reach the end, when j is n. Erasing
                // from 0 to n empties the list.
                const std::size_t i = rng() % n, j = i + rng() % (n - i + 1);
                list.erase(it(list, i), it(list, j));
                model.erase(it(model, i), it(model, j));
            }
            break;
        case 5:
            if (n) {
                list.pop_back();
                model.pop_back();
            }
            break;
        case 6: {
            // From 0 to n + 1, so the list may be emptied, cut, left as it is, or grown by one
            // default item.
            const std::size_t to = rng() % (n + 2);
            list.resize(to);
            model.resize(to);
            break;
        }
        case 7: {
            // A copy is its own: changing it leaves the list as it was.
            ApartVec<InlineObject> copy = list;
            EXPECT_TRUE(copy == list) << "step " << step;
            copy.push_back(fresh());
            if (!copy.empty()) copy.front() = fresh();
            ApartVec<InlineObject> moved = std::move(copy);
            // The moved-from list must read as empty and still be usable, since it is assigned to
            // on the next line.
            EXPECT_TRUE(copy.empty()) << "step " << step;
            // Copies the list aside, overwrites it with other items and assigns it back. It ends
            // with what it had, so the model needs no change.
            copy = list;
            list = moved;
            list = copy;
            break;
        }
        case 8: {
            std::vector<InlineObject> v;
            for (std::size_t k = rng() % 3; k > 0; --k) v.push_back(fresh());
            // The model takes its copy first, because the list may move the items out of v.
            model = v;
            if (rng() % 2)
                list = std::move(v);
            else
                list.assign(v.begin(), v.end());
            break;
        }
        case 9:
            if (rng() % 3 == 0) {
                list.clear();
                model.clear();
            } else if (n) {
                const std::size_t i = rng() % n;
                list.at(i) = fresh();
                // Copied from the list and not made anew, since a second call of fresh would give
                // another name.
                model[i] = list[i];
            }
            break;
        default: {
            ApartVec<InlineObject> other;
            other.push_back(fresh());
            // Swapping twice brings the items back, so the model stays as it is; in between, an
            // empty list may have traded places with a filled one.
            list.swap(other);
            list.swap(other);
            break;
        }
        }
        same(step);
        if (HasFatalFailure()) return;
    }
}

}  // namespace paragraph_test
