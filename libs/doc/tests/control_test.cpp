/*
 * Exercises content controls through the Document interface: finding the control at a position,
 * listing ranges, placing the caret, editing, removing orphans and counting fillable controls.
 * Positions are a block path plus a byte offset, and a marker takes three bytes of paragraph text,
 * which explains most of the numbers below. Two tests go to the event list and its pairing
 * directly. The last one asks the same questions again after edits, copies and moves, because a
 * document remembers its answer between calls and must notice that its body has changed.
 */
#include <gtest/gtest.h>

#include "doc/control/ranges.hpp"
#include "doc/model/document.hpp"
#include "doc_fixtures.hpp"

using namespace quirewell::doc;
using namespace quirewell::doc::testing;
using control::ControlLock;

namespace {}

TEST(Controls, ContainmentAtTheMarkers) {
    Document d;
    // "abcd" start(4) "xyz" end(10) "q"
    d.body = {pb({"abcd", control_start(), "xyz", control_end(), "q"})};
    struct Case {
        std::uint64_t off;
        bool inside;
    } cases[] = {{4, false}, {7, true}, {10, true}, {13, false}, {0, false}};
    // Inside runs from just after the start marker up to and including the place just before the
    // end marker: 7 and 10 are in, 4 and 13 are out.
    for (const auto& c : cases) EXPECT_EQ(d.control_at(Pos::body(0, c.off)).has_value(), c.inside) << c.off;
    auto r = d.control_at(Pos::body(0, 8));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, Pos::body(0, 4));
    EXPECT_EQ(r->end, Pos::body(0, 10));
    EXPECT_EQ(r->content_start(), Pos::body(0, 7));
}

TEST(Controls, InnermostWinsAndUnmatchedGiveNothing) {
    Document d;
    auto outer = control_start();
    outer.as<para::obj::ControlStart>()->control->tag = "outer";
    auto inner = control_start();
    inner.as<para::obj::ControlStart>()->control->tag = "inner";
    d.body = {pb({outer, "a", inner, "b", control_end(), control_end()}), pb({control_start(), "x"})};
    // Offset 7 is where the inner content begins (outer marker 0 to 3, "a", inner marker 4 to 7).
    // It lies in both controls, and the deeper one is returned.
    auto r = d.control_at(Pos::body(0, 7));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->control.tag, "inner");
    EXPECT_EQ(d.control_at(Pos::body(0, 3))->control.tag, "outer");
    auto ranges = d.control_ranges(kBody);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].control.tag, "inner");  // in the order of their ends
    EXPECT_EQ(ranges[0].depth, 1u);
    // A start without an end gives no control, even right after its marker.
    EXPECT_FALSE(d.control_at(Pos::body(1, 3)));
    // The document has no such part; the answer is an empty list.
    EXPECT_TRUE(d.control_ranges(StoryRef::Part(8)).empty());
}

TEST(Controls, TableWrappersGiveNoRanges) {
    Document d;
    auto t = table_of({{pb("cell")}});
    unshare(t).table()->controls.open.push_back(control::ContentControl(control::ControlKind::text));
    unshare(t).table()->controls.close = 1;
    d.body = {t, pb("after")};
    EXPECT_TRUE(d.control_ranges(kBody).empty());
    EXPECT_FALSE(d.control_at(Pos{kBody, Path{0, 0, 0, 0}, 2}));
    EXPECT_EQ(d.fillable_controls(), 0u);
    // Wrapper entries do not count as controls of the story; just inline markers do.
    EXPECT_FALSE(d.story_has_controls(kBody));
    // A wrapper opening pairs with an inline end: neither a range nor an orphan.
    Document w;
    auto t2 = table_of({{pb("x")}});
    unshare(t2).table()->controls.open.push_back(control::ContentControl{});
    w.body = {t2, pb({"a", control_end()})};
    control::MarkOrphans marks;
    control::WrapOrphans wraps;
    control::orphans(w.body, Path{}, 0, marks, wraps);
    // The wrapper's opening and the inline end cancel out, so neither is reported as unmatched.
    // The pair still gives no range, having no inline start.
    EXPECT_TRUE(marks.empty() && wraps.empty());
    EXPECT_TRUE(w.control_ranges(kBody).empty());
}

TEST(Controls, EventsArePairedLikeBrackets) {
    Document d;
    d.body = {pb({control_start(), control_start(), control_end(), control_end()})};
    auto ev = control::control_events(d.body);
    ASSERT_EQ(ev.size(), 4u);
    auto pr = control::pair_events(ev);
    ASSERT_EQ(pr.pairs.size(), 2u);
    // A pair holds the index of its opening event, the index of its closing event and its depth.
    // Pairs are listed as they close, so the inner one (1, 2) at depth 1 comes before (0, 3) at
    // depth 0.
    EXPECT_EQ(pr.pairs[0], std::make_tuple(1u, 2u, 1u));
    EXPECT_EQ(pr.pairs[1], std::make_tuple(0u, 3u, 0u));
    Document u;
    u.body = {pb({control_end(), control_start()})};
    auto up = control::pair_events(control::control_events(u.body));
    // An end can pair only with a start before it. Here the end comes first, so both events remain
    // unpaired.
    EXPECT_EQ(up.unpaired, (std::vector<std::size_t>{0, 1}));
    auto t = table_of({{pb("x")}});
    unshare(t).table()->controls.close = 20000;
    Document c;
    c.body = {t};
    // The event list is capped: a table claiming 20000 closings yields 10000 events.
    EXPECT_EQ(control::control_events(c.body).size(), 10000u);
}

TEST(Controls, RangesInsideCellsAndDepthLimit) {
    SharedBlock inner = pb({control_start(), "x", control_end()});
    // Seventeen tables around the paragraph put it one level below what the scan reaches, so its
    // complete pair is not reported.
    for (int i = 0; i < 17; ++i) inner = table_of({{inner}});
    Document d;
    d.body = {table_of({{pb({control_start(), "c", control_end()})}}), inner};
    auto r = d.control_ranges(kBody);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].start.path, (Path{0, 0, 0, 0}));
}

TEST(Controls, TypingPos) {
    Document d;
    d.body = {pb({control_start(true), control_start(true), "text", control_end(), control_end()}),
              pb({control_start(false), control_start(true), "t"}), pb({"t", control_start(true), "u", control_end()})};
    // Going forward, the caret skips the starts of block-level controls to reach the text at 3 + 3
    // = 6.
    EXPECT_EQ(d.typing_pos(Pos::body(0, 0)).off, 6u);
    EXPECT_EQ(d.typing_pos(Pos::body(0, 3)).off, 6u);
    // Going back from the end of the paragraph, it steps over both end markers, 16 − 3 − 3 = 10,
    // and lands just after "text".
    EXPECT_EQ(d.typing_pos(Pos::body(0, 16)).off, 10u);
    EXPECT_EQ(d.typing_pos(Pos::body(1, 0)).off, 0u);  // the first start is not block-level
    Document u;
    u.body = {pb({"v", control_end()})};
    EXPECT_EQ(u.typing_pos(Pos::body(0, 4)).off, 4u);  // an end marker without a start
    // A non-block control's end stops the walk back.
    Document n;
    n.body = {pb({control_start(true), "a", control_start(false), "b", control_end(), control_end()})};
    // The outer end at 11 belongs to a block-level control and is stepped over. The inner end
    // before it does not, so the caret stays between the two.
    EXPECT_EQ(n.typing_pos(Pos::body(0, 14)).off, 14u - 3u);
    Document m;
    m.body = {pb({control_start(false), "a", control_end()})};
    // The only control here is not block-level, so the caret stays behind its end marker.
    EXPECT_EQ(m.typing_pos(Pos::body(0, 7)).off, 7u);
    // A position in a paragraph that does not exist comes back unchanged.
    EXPECT_EQ(m.typing_pos(Pos::body(4, 7)), Pos::body(4, 7));
}

TEST(Controls, ControlMutRenewsTheStampEvenWithoutAControl) {
    Document d;
    d.body = {pb({"ab", control_start(), "x", control_end()})};
    // Taken before the edit, to show that writing to one document leaves the other's control
    // alone.
    Document copy = d;
    auto stamp = d.body[0]->para()->rev;
    EXPECT_EQ(d.control_mut(Pos::body(0, 0)), nullptr);
    // Asking for write access renews the paragraph's stamp even when null is returned, so a caller
    // that just wants to read should use control_at.
    EXPECT_GT(d.body[0]->para()->rev, stamp);
    // The position is that of the start marker itself, not one inside the control; control_at
    // counts the same spot as outside.
    auto* c = d.control_mut(Pos::body(0, 2));
    ASSERT_TRUE(c);
    c->tag = "edited";
    EXPECT_EQ(d.control_ranges(kBody)[0].control.tag, "edited");
    EXPECT_EQ(copy.control_ranges(kBody)[0].control.tag, "");
    EXPECT_EQ(d.control_mut(Pos::body(7, 0)), nullptr);
}

TEST(Controls, ControlText) {
    Document d;
    d.body = {pb({control_start(), "A"}), pb(""), pb({"B", control_end()})};
    auto r = d.control_ranges(kBody);
    ASSERT_EQ(r.size(), 1u);
    // Paragraphs are joined with one line break each, so the empty one in the middle leaves two in
    // a row.
    EXPECT_EQ(d.control_text(r[0]), "A\n\nB");
    Document e;
    e.body = {pb({"x", control_start()}), pb({"B", control_end()})};
    // The start is the last thing in its paragraph, so nothing of that paragraph belongs to the
    // content and no leading line break appears.
    EXPECT_EQ(e.control_text(e.control_ranges(kBody)[0]), "B");
    Document f;
    para::obj::Image img;
    f.body = {pb({control_start(), "v=", para::InlineObject(para::obj::Field{"PAGE", "12", false, false, ""}),
                  para::InlineObject(img), control_end()})};
    // A field adds its result text, "12", and an image adds nothing.
    EXPECT_EQ(f.control_text(f.control_ranges(kBody)[0]), "v=12");
}

TEST(Controls, RemoveOrphans) {
    Document d;
    d.body = {pb({"abc", control_start(), "xyz", control_end(), "q"})};
    // Both offsets refer to the text before the call. Taking out the marker at 3 first would shift
    // the other from 9 to 6, so removal has to work from the back.
    auto n = d.remove_orphans(kBody, {{Path{0}, 3}, {Path{0}, 9}}, {});
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(d.body[0]->para()->text, "abcxyzq");
    EXPECT_TRUE(d.body[0]->para()->objects.empty());

    Document t;
    auto tb = table_of({{pb("x")}});
    control::ContentControl a, b;
    a.tag = "a";
    b.tag = "b";
    unshare(tb).table()->controls.open = {a, b, a};
    t.body = {tb, pb("")};
    // The last entry names a closing, but the table has none, so it is not counted and the result
    // is 2. Removing index 0 before index 1 would leave b instead of a.
    EXPECT_EQ(t.remove_orphans(kBody, {}, {{Path{0}, 0, true}, {Path{0}, 1, true}, {Path{0}, 0, false}}), 2u);
    ASSERT_EQ(t.body[0]->table()->controls.open.size(), 1u);
    EXPECT_EQ(t.body[0]->table()->controls.open[0], a);  // index 1 went first, then index 0
}

TEST(Controls, BalanceBlocksRemovesOnlyUnmatched) {
    std::vector<Block> blocks{*pb({"a", control_start(), "b"}), *pb({control_start(), "c", control_end()})};
    control::balance_blocks(blocks);
    // The end in the second paragraph pairs with the nearest start, the one beside it, which
    // leaves this paragraph's start unmatched.
    EXPECT_EQ(blocks[0].para()->text, "ab");
    EXPECT_EQ(blocks[1].para()->objects.size(), 2u);
    auto again = blocks;
    control::balance_blocks(again);
    // A balanced list must pass through unchanged, so running it twice equals running it once.
    EXPECT_EQ(again, blocks);
}

TEST(Controls, FillableCountsEditableControls) {
    Document d;
    d.body = {pb({control_start(false, ControlLock::contentLocked), control_end(),
                  control_start(false, ControlLock::sdtContentLocked), control_end(),
                  control_start(false, ControlLock::sdtLocked), control_end(),
                  control_start(false, ControlLock::unlocked), control_end()})};
    d.parts[3] = Part{PartKind::header, {pb({control_start(), control_end()})}, {}};
    // The two locks that cover the content are left out. The sdtLocked and unlocked controls
    // count, and so does the one in the header part: 2 + 1 = 3.
    EXPECT_EQ(d.fillable_controls(), 3u);
    // The body comes first, then the parts that contain controls.
    EXPECT_EQ(d.control_stories(), (std::vector<StoryRef>{kBody, StoryRef::Part(3)}));
}

// The body's answer is remembered between questions; edits anywhere in a long body (several
// chunks of blocks), copies and whole replacements must still be seen.
TEST(Controls, RememberedAnswerFollowsEdits) {
    Document d;
    Blocks body;
    for (int i = 0; i < 400; ++i) body.push_back(pb(("line " + std::to_string(i)).c_str()));
    d.body = body;
    // Asked before any edit, so that a negative answer is already remembered when the markers are
    // put in.
    EXPECT_FALSE(d.story_has_controls(kBody));
    EXPECT_TRUE(d.control_ranges(kBody).empty());

    // A control wrapped around paragraphs 300 to 302.
    d.body[300] = pb({"a", control_start()});
    d.body[302] = pb({control_end(), "b"});
    EXPECT_TRUE(d.story_has_controls(kBody));
    ASSERT_EQ(d.control_ranges(kBody).size(), 1u);
    EXPECT_TRUE(d.control_at(Pos::body(301, 2)));  // a paragraph without markers, inside

    // A copy answers alike; taking the start marker out again is seen.
    Document copy = d;
    EXPECT_TRUE(copy.control_at(Pos::body(301, 2)));
    // Editing the copy must change the copy's answer alone; the original is asked again below.
    copy.body[300] = pb("a");
    copy.body[302] = pb("b");
    EXPECT_FALSE(copy.story_has_controls(kBody));
    EXPECT_FALSE(copy.control_at(Pos::body(301, 2)));
    EXPECT_TRUE(d.control_at(Pos::body(301, 2)));

    // Removing blocks before the marker, and replacing the whole body.
    d.body.erase(d.body.begin(), d.body.begin() + 10);
    // Ten blocks fewer in front move paragraph 301 to 291, so positions in the remembered answer
    // have to follow.
    EXPECT_TRUE(d.control_at(Pos::body(291, 2)));
    d.body = body;
    // The local body was copied into the document, so it still holds the 400 plain lines and
    // serves as a fresh start here and for plain below.
    EXPECT_FALSE(d.story_has_controls(kBody));

    // A table wrapper deep in the body counts for the ranges' quick answer, not as a control.
    auto t = table_of({{pb("cell")}});
    unshare(t).table()->controls.close = 1;
    d.body[399] = t;
    EXPECT_TRUE(d.control_ranges(kBody).empty());
    d.body[200] = pb({control_start(), "x", control_end()});
    EXPECT_EQ(d.control_ranges(kBody).size(), 1u);
    // Unchanged since the last question.
    EXPECT_EQ(d.control_ranges(kBody).size(), 1u);

    // A document moved keeps its answer with its body, and edits after the move are still seen;
    // one moved over another answers for its own body, not the other's.
    Document moved = std::move(d);
    EXPECT_TRUE(moved.story_has_controls(kBody));
    moved.body[200] = pb("x");
    // The table with a wrapper closing is still in the body, but with the inline control gone the
    // story has none.
    EXPECT_FALSE(moved.story_has_controls(kBody));
    Document plain;
    plain.body = body;
    // Asked on purpose before the move assignment, so that plain holds a remembered negative
    // answer that the new body must displace.
    EXPECT_FALSE(plain.story_has_controls(kBody));
    moved.body[5] = pb({control_start(), "y", control_end()});
    ASSERT_TRUE(moved.story_has_controls(kBody));
    plain = std::move(moved);
    EXPECT_TRUE(plain.story_has_controls(kBody));
    plain.body[5] = pb("y");
    EXPECT_FALSE(plain.story_has_controls(kBody));
}
