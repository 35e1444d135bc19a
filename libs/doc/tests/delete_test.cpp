/*
 * Exercises Document::delete_range, which removes what lies between two positions of one story and
 * returns where the cut is, or an error. The outcome depends on where the ends lie: in one block
 * list the two end paragraphs merge, between cells only text goes, and a table that the range
 * covers whole is removed. A content control's marker inside the range goes only together with its
 * partner. Documents share blocks, so copies taken before a call must stay as they were.
 */
#include <gtest/gtest.h>

#include "edit_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;

namespace {

// The block is unshared before it is written to, so another handle to it does not gain the section
// break.
SharedBlock with_section(SharedBlock b, float page_w) {
    unshare(b).para()->section.emplace().pageW = page_w;
    return b;
}

}  // namespace

TEST(DeleteRange, CollapsedRangeChangesNothingEvenWhenInvalid) {
    Document d = Document::from_text("abc");
    const Document before = d;
    // Equal ends are answered before positions are checked: paragraph 9 and part 5 do not exist,
    // and still no error comes back.
    for (Pos p : {Pos::body(0, 1), Pos::body(9, 99), Pos{StoryRef::Part(5), Path{1, 2}, 7}}) {
        auto r = d.delete_range(p, p);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, p);
    }
    EXPECT_EQ(d, before);
}

TEST(DeleteRange, InvalidRangesFailBeforeAnyChange) {
    Document d = doc_of({pb("ab\xC3\xA9z"), pb("second")});  // "é" takes bytes 2 and 3
    d.add_part(PartKind::header, {pb("head")});
    const Document before = d;
    struct Case {
        Pos a, b;
        std::string message;
    } cases[] = {
        {Pos::body(0, 1), Pos{StoryRef::Part(1), Path{0}, 1}, "range spans stories"},
        {Pos::body(0, 0), Pos::body(0, 3), "offset 3 is not a character boundary in the paragraph"},
        {Pos::body(0, 3), Pos::body(1, 2), "offset 3 is not a character boundary in the paragraph"},
        {Pos::body(0, 0), Pos::body(1, 7), "offset 7 is not a character boundary in the paragraph"},
        {Pos::body(0, 0), Pos::body(7, 0), "no paragraph at 7"},
        {Pos{StoryRef::Part(9), Path{0}, 0}, Pos{StoryRef::Part(9), Path{0}, 1}, "no paragraph at 0"},
    };
    for (const auto& c : cases) {
        // The later end is passed first, so the checks must hold for a reversed range as well. An
        // offset past the end, such as 7 in the six bytes of "second", is reported like one inside
        // a character.
        auto r = d.delete_range(c.b, c.a);
        ASSERT_FALSE(r) << c.message;
        EXPECT_EQ(r.error().message(), c.message);
        EXPECT_EQ(d, before) << c.message;
    }
}

TEST(DeleteRange, AcrossParagraphsMergesTheEnds) {
    Document d = doc_of({pb("zero"), pb("abcdef"), pb("middle"), with_section(pb("uvwxyz"), 500), pb("four")});
    {
        // The reference is confined to these braces because the snapshot shares the block: a write
        // through it after the copy would show in both documents.
        auto& p1 = *unshare(d.body[1]).para();
        p1.props.mut().align = props::Align::center;
        p1.mark = bold();
    }
    const Document snapshot = d;
    // "ab" stays from paragraph 1 and "xyz" from paragraph 3. Alignment and paragraph mark come
    // from the first, the section break from the last.
    auto r = d.delete_range(Pos::body(3, 3), Pos::body(1, 2));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(1, 2));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"zero", "abxyz", "four"}));
    const auto& merged = *d.body[1]->para();
    EXPECT_EQ(merged.props->align, props::Align::center);
    EXPECT_EQ(merged.mark, bold());
    ASSERT_TRUE(merged.section);
    EXPECT_EQ(merged.section->pageW, 500);
    EXPECT_EQ(merged.runs.size(), 1u);
    // The copy taken before is untouched.
    EXPECT_EQ(para_texts(snapshot), (std::vector<std::string>{"zero", "abcdef", "middle", "uvwxyz", "four"}));
}

TEST(DeleteRange, TheStartParagraphKeepsItsSectionBreakWhenTheEndHasNone) {
    Document d = doc_of({with_section(pb("abc"), 400), pb("def")});
    // The end paragraph has no section break to hand over, so the merge must not clear the one at
    // the start.
    ASSERT_TRUE(d.delete_range(Pos::body(0, 1), Pos::body(1, 1)));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"aef"}));
    ASSERT_TRUE(d.body[0]->para()->section);
    EXPECT_EQ(d.body[0]->para()->section->pageW, 400);
}

TEST(DeleteRange, ControlMarkersInOneParagraph) {
    // "ab" [start] "cd" [end] "ef": the start marker at 2, the end marker at 7.
    struct Case {
        std::uint64_t from, to;
        std::string left;
    } cases[] = {
        {1, 6, "a#d#ef"},   // the start marker alone is covered: it stays
        {6, 11, "ab#c#f"},  // the end marker alone: it stays
        {1, 11, "af"},      // the whole control goes
        {5, 7, "ab##ef"},   // the content only
    };
    for (const auto& c : cases) {
        // The offsets hold only for unedited text, so each case builds its own document: the start
        // marker fills bytes 2 to 5, "cd" 5 to 7, the end marker 7 to 10.
        Document d = doc_of({pb({"ab", control_start(), "cd", control_end(), "ef"})});
        ASSERT_TRUE(d.delete_range(Pos::body(0, c.from), Pos::body(0, c.to)));
        EXPECT_EQ(para_texts(d)[0], c.left) << c.from << "-" << c.to;
        EXPECT_TRUE(balanced(d));
        EXPECT_EQ(d.body[0]->para()->objects.size(), c.left == "af" ? 0u : 2u);
    }
}

TEST(DeleteRange, AStartMarkerBetweenTheEndsMovesToTheStartParagraph) {
    props::CharProps b = bold();
    para::Paragraph mid = para_of({"mid"});
    (void)mid.insert_object(3, control_start(), b);
    Document d = doc_of({pb("abcdef"), para_block(mid), pb({"uv", control_end(), "wxyz"})});
    // The range covers "def", the whole middle paragraph and "u". The start marker in the middle
    // has its partner behind the range, so it outlives its paragraph and lands at the cut.
    auto r = d.delete_range(Pos::body(0, 3), Pos::body(2, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(0, 3));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"abc#v#wxyz"}));
    const auto& p = *d.body[0]->para();
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_TRUE(p.objects[0].is<para::obj::ControlStart>());
    EXPECT_EQ(p.props_at(6), b);  // the marker kept its formatting
    auto ranges = d.control_ranges(kBody);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start, Pos::body(0, 3));
    // Control ranges give the offsets of the markers themselves: 3 for the start, then three bytes
    // of marker and one of "v" before the end.
    EXPECT_EQ(ranges[0].end, Pos::body(0, 7));
}

TEST(DeleteRange, AMarkerPairedWithATableWrapperStays) {
    Document d = doc_of({wrapped(table_of({{pb("cell")}}), 1, 0), pb({"ab", control_end(), "cd"})});
    ASSERT_TRUE(balanced(d));
    // The range covers "b", the end marker and "c". The marker's partner belongs to the table's
    // wrapper, outside the range, so only the letters go.
    ASSERT_TRUE(d.delete_range(Pos::body(1, 1), Pos::body(1, 6)));
    EXPECT_EQ(para_texts(d).back(), "a#d");
    EXPECT_TRUE(balanced(d));
}

TEST(DeleteRange, RemovingATableLeavesTheEndItsWrapperOpened) {
    // The control opens before the table and ends in the paragraph after it, outside the range;
    // the table goes with the range, the end marker stays where it was, now without a partner
    // (a save writes only paired boundaries).
    Document d = doc_of({pb("xx"), wrapped(table_of({{pb("cell")}}), 1, 0), pb({"ab", control_end(), "cd"})});
    ASSERT_TRUE(balanced(d));
    auto r = d.delete_range(Pos::body(0, 1), Pos::body(2, 1));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(0, 1));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"xb#cd"}));
    ASSERT_EQ(d.body[0]->para()->objects.size(), 1u);
    EXPECT_TRUE(d.body[0]->para()->objects[0].is<para::obj::ControlEnd>());
    EXPECT_FALSE(balanced(d));
}

TEST(DeleteRange, AWrapperPairedWithinTheTableLeavesWithIt) {
    Document d = doc_of({pb("xx"), wrapped(table_of({{pb("cell")}}), 2, 2), pb("after")});
    ASSERT_TRUE(d.delete_range(Pos::body(0, 1), Pos::body(2, 2)));
    EXPECT_EQ(shape_of(d.body), "p");
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"xter"}));
}

TEST(DeleteRange, FromTheBodyIntoALaterTable) {
    Document d = doc_of(
        {pb("start"), table_of({{pb("t1")}}), pb("mid"), table_of({{pb("cell text")}, {pb("other")}}), pb("end")});
    // The ends lie in different block lists and do not merge. The table between them goes whole,
    // "mid" is emptied but keeps its paragraph, and the last table only loses "cell".
    auto r = d.delete_range(Pos::body(0, 2), Pos{kBody, Path{3, 0, 0, 0}, 4});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, Pos::body(0, 2));
    EXPECT_EQ(shape_of(d.body), "pptp");
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"st", "", " text", "other", "end"}));
}

TEST(DeleteRange, FromTheStartOfATableIntoTheBodyAfterIt) {
    struct Case {
        Blocks body;
        std::vector<std::string> left;
        std::string shape;
        Pos result;
    };
    std::vector<Case> cases;
    cases.push_back({{pb("before"), table_of({{pb("a1")}, {pb("b1")}}), table_of({{pb("x")}}), pb("after")},
                     {"before", "ter"},
                     "pp",
                     Pos::body(1, 0)});
    cases.push_back({{pb("before"), table_of({{pb("a1")}}), pb("mid"), table_of({{pb("x")}}), pb("after")},
                     {"before", "ter"},
                     "pp",
                     Pos::body(1, 0)});
    for (auto& c : cases) {
        Document d = doc_of(c.body);
        const std::size_t end = d.body.size() - 1;
        // The range starts at the very first position of a table, so that table goes too, with the
        // blocks up to the last paragraph. The position returned is the start of what is left of
        // "after", now block 1.
        auto r = d.delete_range(Pos{kBody, Path{1, 0, 0, 0}, 0}, Pos::body(static_cast<std::uint32_t>(end), 2));
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.result);
        EXPECT_EQ(shape_of(d.body), c.shape);
        EXPECT_EQ(para_texts(d), c.left);
    }
}

TEST(DeleteRange, FromInsideATableButNotItsStartOnlyDeletesText) {
    Document d = doc_of({table_of({{pb("a1")}, {pb("b1")}}), pb("after")});
    // The second cell is not where the table begins, so the table stays; "b1" is emptied and "ter"
    // is not pulled into the cell.
    auto r = d.delete_range(Pos{kBody, Path{0, 0, 1, 0}, 0}, Pos::body(1, 2));
    ASSERT_TRUE(r);
    EXPECT_EQ(shape_of(d.body), "tp");
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"a1", "", "ter"}));
}

TEST(DeleteRange, BetweenCellsOfOneTableOnlyDeletesText) {
    Document d = doc_of({table_of({{pb("hello")}, {pb("big"), pb("world")}}), pb("")});
    // "big" lies wholly inside the range and leaves an empty paragraph, and both cells survive
    // although the range crosses from one to the other.
    auto r = d.delete_range(Pos{kBody, Path{0, 0, 0, 0}, 2}, Pos{kBody, Path{0, 0, 1, 1}, 3});
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Pos{kBody, Path{0, 0, 0, 0}, 2}));
    const auto& t = *d.body[0]->table();
    ASSERT_EQ(t.rows[0].cells.size(), 2u);
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"he", "", "ld", ""}));
}

TEST(DeleteRange, WithinOneCellMergesLikeTheBody) {
    Document d = doc_of({table_of({{pb("one"), pb("two"), pb("three")}}), pb("")});
    ASSERT_TRUE(d.delete_range(Pos{kBody, Path{0, 0, 0, 0}, 1}, Pos{kBody, Path{0, 0, 0, 2}, 2}));
    EXPECT_EQ(para_texts(d), (std::vector<std::string>{"oree", ""}));
}

TEST(DeleteRange, InAPart) {
    Document d;
    const auto id = d.add_part(PartKind::footer, {pb("page one"), pb("two")});
    const StoryRef s = StoryRef::Part(id);
    // An end at offset 0 takes nothing but the paragraph break from the second paragraph: " one"
    // goes and "two" joins "page".
    ASSERT_TRUE(d.delete_range(Pos{s, Path{0}, 4}, Pos{s, Path{1}, 0}));
    EXPECT_EQ(para_texts(d, s), (std::vector<std::string>{"pagetwo"}));
}
