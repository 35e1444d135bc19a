// Records held through shared holders: a shared optional box, the pool that makes equal records
// share one, and a shape's drawing settings held apart.
#include <gtest/gtest.h>
#include <array>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "doc/box.hpp"
#include "doc/cow.hpp"
#include "doc/cow_pool.hpp"
#include "doc/cow_vec.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_look.hpp"
#include "doc/eq/math.hpp"
#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/props/para_props.hpp"

using namespace quirewell::doc;

namespace {

props::Borders boxed(float width) {
    props::Borders b;
    props::Border& top = b.top.emplace();
    top.style = props::BorderStyle::single;
    top.width = width;
    return b;
}

// Three character formats that differ from one another: bold, italic, 20 points.
std::array<props::CharProps, 3> three_formats() {
    std::array<props::CharProps, 3> f;
    f[0].bold = true;
    f[1].italic = true;
    f[2].size = 20;
    return f;
}

}  // namespace

TEST(SharedBox, CopiesShareAndWritingCopiesFirst) {
    SharedBox<props::Borders> a = boxed(1);
    SharedBox<props::Borders> b = a;
    EXPECT_TRUE((SharedBox<props::Borders>::same(a, b)));

    b.mut().top->width = 2;
    EXPECT_FALSE((SharedBox<props::Borders>::same(a, b)));
    EXPECT_EQ(a->top->width, 1);
    EXPECT_EQ(b->top->width, 2);

    b.get_or_insert().top->width = 1;
    EXPECT_EQ(a, b) << "compared by content";
    b.reset();
    EXPECT_FALSE(b);
    EXPECT_EQ(b, std::nullopt);
    EXPECT_NE(a, b);
    EXPECT_EQ(b.get_or_insert(), props::Borders{}) << "created when absent";
}

// Every way of writing to a shared list copies it first: the copy it was shared with keeps its
// content, and positions taken from the shared list still name the same elements.
TEST(CowVec, CopiesShareAndEveryWriteCopiesFirst) {
    using V = CowVec<int>;
    struct Case {
        const char* what;
        void (*write)(V&);
        std::vector<int> after;
    };
    const Case cases[] = {
        {"push_back", [](V& v) { v.push_back(4); }, {1, 2, 3, 4}},
        {"emplace_back", [](V& v) { v.emplace_back(4); }, {1, 2, 3, 4}},
        {"index", [](V& v) { v[1] = 9; }, {1, 9, 3}},
        {"front", [](V& v) { v.front() = 9; }, {9, 2, 3}},
        {"back", [](V& v) { v.back() = 9; }, {1, 2, 9}},
        {"iterator", [](V& v) { *std::find(v.begin(), v.end(), 2) = 9; }, {1, 9, 3}},
        {"erase at a shared position", [](V& v) { v.erase(std::as_const(v).begin() + 1); }, {1, 3}},
        {"erase a range", [](V& v) { v.erase(std::as_const(v).begin(), std::as_const(v).begin() + 2); }, {3}},
        {"insert at a shared position", [](V& v) { v.insert(std::as_const(v).begin() + 1, 7); }, {1, 7, 2, 3}},
        {"pop_back", [](V& v) { v.pop_back(); }, {1, 2}},
        {"clear", [](V& v) { v.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const V a{1, 2, 3};
        V b = a;
        EXPECT_TRUE(V::same(a, b));
        c.write(b);
        EXPECT_FALSE(V::same(a, b));
        EXPECT_EQ(a, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(b, c.after);
    }
    V alone{1, 2};
    const int* held = std::as_const(alone).data();
    alone[0] = 5;
    EXPECT_EQ(std::as_const(alone).data(), held) << "a list nobody shares is written in place";
    V moved = std::move(alone);
    EXPECT_TRUE(alone.empty());
    EXPECT_EQ(moved, (std::vector<int>{5, 2}));
}

TEST(SharePool, EqualRecordsShareOneAndOthersStayApart) {
    SharePool<Cow<props::CharProps>, 2> pool;
    const auto [bold, italic, big] = three_formats();

    Cow<props::CharProps> first = bold, again = bold, other = italic;
    pool.share(first);
    pool.share(again);
    EXPECT_TRUE(Cow<props::CharProps>::same(first, again));
    pool.share(other);
    EXPECT_FALSE(Cow<props::CharProps>::same(first, other));

    // Writing to one holder of a pooled record leaves the others as they were.
    again.mut().bold = false;
    EXPECT_EQ(*first, bold);

    // Only the most recent records are kept: the oldest goes when the pool is full.
    Cow<props::CharProps> third = big;
    pool.share(third);  // pool: big, italic (bold dropped)
    Cow<props::CharProps> late = bold;
    pool.share(late);
    EXPECT_FALSE(Cow<props::CharProps>::same(first, late));
    EXPECT_EQ(*late, bold);

    // Absent boxes are left absent; present ones share as records do.
    SharePool<SharedBox<props::Borders>> boxes;
    SharedBox<props::Borders> none, one = boxed(1), two = boxed(1);
    boxes.share(none);
    EXPECT_FALSE(none);
    boxes.share(one);
    boxes.share(two);
    EXPECT_TRUE((SharedBox<props::Borders>::same(one, two)));

    // Values shared as they are: an equal pooled record is given out, a new value becomes one,
    // and the pool mixes both ways of sharing.
    SharePool<Cow<props::CharProps>, 2> values;
    const Cow<props::CharProps> a = values.share_value(props::CharProps(bold));
    const Cow<props::CharProps> b = values.share_value(props::CharProps(bold));
    const Cow<props::CharProps> c = values.share_value(props::CharProps(italic));
    EXPECT_TRUE(Cow<props::CharProps>::same(a, b));
    EXPECT_FALSE(Cow<props::CharProps>::same(a, c));
    EXPECT_EQ(*c, italic);
    Cow<props::CharProps> held = bold;
    values.share(held);
    EXPECT_TRUE(Cow<props::CharProps>::same(held, a));
    values.share_value(props::CharProps(big));  // pool: big, bold (italic dropped)
    EXPECT_FALSE(Cow<props::CharProps>::same(values.share_value(props::CharProps(italic)), c));
}

// The default record, found equal to a pooled one, is remembered with it: given that record
// again while it is pooled, and pooled itself once that record has left the pool.
TEST(SharePool, DefaultRecordGetsThePooledRecordEqualToItWhileThatIsPooled) {
    SharePool<Cow<props::CharProps>, 2> pool;
    const auto [bold, italic, big] = three_formats();

    // A pooled record holding the default value, and the default record outside the pool.
    Cow<props::CharProps> pooled = props::CharProps{};
    pool.share(pooled);
    const Cow<props::CharProps> plain;
    ASSERT_FALSE(Cow<props::CharProps>::same(plain, pooled));
    for (int i = 0; i < 3; ++i) {
        Cow<props::CharProps> h = plain;
        pool.share(h);
        EXPECT_TRUE(Cow<props::CharProps>::same(h, pooled)) << i;
    }
    // Other records pass through the pool between: the remembered one still leads to it.
    Cow<props::CharProps> b = bold;
    pool.share(b);
    Cow<props::CharProps> h = plain;
    pool.share(h);
    EXPECT_TRUE(Cow<props::CharProps>::same(h, pooled));
    EXPECT_TRUE(Cow<props::CharProps>::same(b, Cow<props::CharProps>(b)));

    // The pooled record leaves (pool: big, italic); the default record is then pooled itself.
    Cow<props::CharProps> i1 = italic, b1 = big;
    pool.share(i1);
    pool.share(b1);
    Cow<props::CharProps> late = plain;
    pool.share(late);
    EXPECT_TRUE(Cow<props::CharProps>::same(late, plain));
    EXPECT_EQ(*late, props::CharProps{});
    // And a later holder of the default value finds it, not the record that left.
    Cow<props::CharProps> later = props::CharProps{};
    pool.share(later);
    EXPECT_TRUE(Cow<props::CharProps>::same(later, plain));
}

// What `pooled` gives for a holder is the record `share` gives it, step by step, the pool left
// alike: two pools fed the same holders, one each way, give the very same records.
TEST(SharePool, PooledGivesWhatShareGives) {
    using C = Cow<props::CharProps>;
    const auto [bold, italic, big] = three_formats();
    const C plain;  // the default record
    const C b1 = bold, b2 = bold, i1 = italic, g1 = big, zero = props::CharProps{};
    // Again, equal values in other records, the default record found equal to a pooled one, and
    // records pushed out of a pool of two.
    const std::vector<const C*> steps = {&b1, &b1, &b2, &plain, &i1,   &zero, &plain, &plain,
                                         &b1, &g1, &i1, &plain, &zero, &b2,   &plain, &g1};
    SharePool<C, 2> shared, pooled;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        C h = *steps[i];
        shared.share(h);
        const C& got = pooled.pooled(*steps[i]);
        EXPECT_TRUE(C::same(h, got)) << "step " << i;
        EXPECT_EQ(*got, **steps[i]) << "step " << i;
    }
}

// `pooled_copy` gives the records `pooled` gives, its holders counted ahead many at a time:
// while a record is pooled its count may stand above its holders, never below; once it has left
// the pool (pushed out, or with the pool) the count is exact, and no other record's count moved.
TEST(SharePool, PooledCopiesAreCountedExactlyOnceTheirRecordLeavesThePool) {
    using C = Cow<props::CharProps>;
    const auto [bold, italic, big] = three_formats();
    const std::size_t plain_before = C().shared().use_count();
    const C b = bold, i = italic, g = big;
    std::vector<C> held;
    const auto holders_of = [&](const C& r) {
        return static_cast<std::size_t>(
            std::count_if(held.begin(), held.end(), [&](const C& h) { return C::same(h, r); }));
    };
    {
        SharePool<C, 2> pool, by_pooled;
        // Past a few refills of what is counted ahead, with the pool moving its records between.
        for (std::size_t k = 0; k < 300; ++k) {
            const C& want = k % 7 == 3 ? i : b;
            held.push_back(pool.pooled_copy(want));
            EXPECT_TRUE(C::same(held.back(), by_pooled.pooled(want))) << k;
            EXPECT_EQ(*held.back(), *want) << k;
            EXPECT_GE(b.shared().use_count(), holders_of(b) + 2) << k;
        }
        // b, the last asked for, stays while i is pushed out by g.
        (void)pool.pooled_copy(g);
        EXPECT_EQ(i.shared().use_count(), holders_of(i) + 2) << "i, its holders and by_pooled's";
        EXPECT_GT(b.shared().use_count(), holders_of(b) + 2);
        held.resize(100);
        (void)pool.pooled_copy(i);
        (void)pool.pooled_copy(g);
        EXPECT_EQ(b.shared().use_count(), holders_of(b) + 2) << "b pushed out: b, its holders and by_pooled's";
    }
    EXPECT_EQ(g.shared().use_count(), 1u);
    EXPECT_EQ(i.shared().use_count(), holders_of(i) + 1);
    held.clear();
    EXPECT_EQ(b.shared().use_count(), 1u);
    EXPECT_EQ(i.shared().use_count(), 1u);
    EXPECT_EQ(C().shared().use_count(), plain_before);
}

// A record taken from a holder changes hands: the new holder shares it with the old one's
// copies, and the holder left hollow can be given a value again or dropped.
TEST(Cow, TakenRecordChangesHands) {
    using C = Cow<props::CharProps>;
    const auto [bold, italic, big] = three_formats();
    C a = bold;
    const C copy = a;
    ASSERT_EQ(copy.shared().use_count(), 2u);
    const C b(C::take(a));
    EXPECT_TRUE(C::same(b, copy));
    EXPECT_EQ(copy.shared().use_count(), 2u) << "no holder counted or uncounted";
    a = italic;
    EXPECT_EQ(*a, italic);
    C hollow = big;
    (void)C::take(hollow);
    hollow = copy;
    EXPECT_TRUE(C::same(hollow, b));
    EXPECT_EQ(copy.shared().use_count(), 3u);
    C dropped = bold;
    { const C kept(C::take(dropped)); }  // the record goes with its new holder
    EXPECT_EQ(*b, bold);
}

TEST(Shape, EffectsAndExtraSettingsAreTheShapesOwn) {
    para::obj::Shape plain;
    EXPECT_EQ(plain.effects, effects::ShapeEffects{});
    EXPECT_TRUE(plain.extra.is_empty());

    para::obj::Shape set = plain;
    set.extra.id = 7;
    EXPECT_EQ(plain.extra.id, 0u);
    EXPECT_NE(plain, set);
    set.extra.id = 0;
    EXPECT_EQ(plain, set);

    // A copy changes apart from the shape it was copied from.
    para::obj::Shape copy = set;
    copy.effects.softEdge = 3;
    EXPECT_FALSE(set.effects.softEdge);
    EXPECT_NE(copy, set);
}

TEST(Paragraph, FormattingARangeLeavesRunsSharingTheOldRecordAlone) {
    props::CharProps plain;
    auto p = para::Paragraph::with_text("abcdef", plain);
    para::Paragraph copy = p;
    ASSERT_TRUE(Cow<props::CharProps>::same(p.runs[0].props, copy.runs[0].props));
    ASSERT_TRUE(p.format(0, 3, [](props::CharProps& c) { c.bold = true; }));
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].props->bold, true);
    EXPECT_FALSE(p.runs[1].props->bold);
    ASSERT_EQ(copy.runs.size(), 1u);
    EXPECT_FALSE(copy.runs[0].props->bold);
}

// Runs that shared their formatting share it formatted, whether the range cuts runs or not: a
// paragraph of many runs formatted whole holds one record of each kind, not one per run.
TEST(Paragraph, FormattingKeepsTheRunsFormattingShared) {
    for (const auto& [from, to, runs] : {std::array<std::size_t, 3>{0, 24, 12}, {1, 23, 14}}) {
        SCOPED_TRACE(from);
        para::Paragraph p = para::Paragraph::with_text(std::string(24, 'a'), {});
        props::CharProps bold;
        bold.bold = true;
        const Cow<props::CharProps> on{bold}, off{props::CharProps{}};
        p.runs.clear();
        for (std::size_t i = 0; i < 12; ++i) p.runs.push_back(para::Run{2, i % 2 ? on : off});
        int calls = 0;
        ASSERT_TRUE(p.format(from, to, [&](props::CharProps& c) {
            ++calls;
            c.italic = true;
        }));
        EXPECT_EQ(calls, 2);
        ASSERT_EQ(p.runs.size(), runs);
        std::vector<const props::CharProps*> records;
        std::size_t at = 0;
        for (const auto& run : p.runs) {
            EXPECT_EQ(run.props->italic.value_or(false), at >= from && at < to) << at;
            if (run.props->italic) records.push_back(&run.props.get());
            at += run.len;
        }
        std::sort(records.begin(), records.end());
        EXPECT_EQ(std::unique(records.begin(), records.end()) - records.begin(), 2);
        EXPECT_FALSE(on->italic);  // the records shared with other holders stay as they were
    }
}

// A shared member compares by its content, also with itself: a record holding a float that is not
// a number equals nothing, not even a copy that shares it, and so neither does what holds it. Texts
// and bytes, which always equal themselves, still compare equal shared.
TEST(SharedMembers, AFloatThatIsNoNumberMakesEveryHolderUnequalEvenToItsCopy) {
    struct Case {
        const char* what;
        bool in_body;
        std::function<void(Document&)> make;
    };
    const std::vector<Case> cases = {
        {"an equation run of NaN points", true,
         [](Document& d) {
             obj::Equation eq;
             math::MRun run("x");
             run.size = NAN;
             eq.math.nodes.push_back(math::MNode{run});
             ASSERT_TRUE(unshare(d.body[0]).para()->insert_object(0, eq, {}));
         }},
        {"a graphic frame of NaN width", true,
         [](Document& d) {
             obj::Graphic frame;
             graphic::Graphic g;
             g.w = NAN;
             frame.graphic = g;
             ASSERT_TRUE(unshare(d.body[0]).para()->insert_object(0, frame, {}));
         }},
        {"a run of NaN points", true,
         [](Document& d) {
             props::CharProps p;
             p.size = NAN;
             unshare(d.body[0]).para()->runs[0].props = p;
         }},
        {"a style of NaN points", false, [](Document& d) { d.styles.styles.mut()[0].chr.size = NAN; }},
    };
    for (const auto& [what, in_body, make] : cases) {
        Document d = Document::from_text("a");
        make(d);
        const Document copy = d;  // shares its blocks and style list
        EXPECT_FALSE(copy == d) << what;
        EXPECT_FALSE(d == d) << what;
        if (in_body) {
            EXPECT_FALSE(copy.body == d.body) << what;
            EXPECT_FALSE(*copy.body[0] == *d.body[0]) << what;
        }
    }
    Document pictures;
    pictures.media.emplace("a.png", Bytes(std::vector<std::uint8_t>{1, 2, 3}));
    const Document copy = pictures;
    EXPECT_TRUE(copy == pictures);
}
