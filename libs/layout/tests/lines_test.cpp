// Line breaking rules on paragraphs of the measuring face (5 pt a letter, 2.5 pt a space).
#include "support.hpp"

#include "doc/model/clearing_break.hpp"

namespace quirewell::layout::para {
namespace {

using test::env_of;
using test::para10;

// Four clusters of one character and one glyph each, 5 points wide.
ClusterList four_clusters() {
    ClusterList cl;
    for (int i = 0; i < 4; ++i) {
        Cluster c;
        c.start = c.g0 = std::uint32_t(i);
        c.end = c.g1 = std::uint32_t(i + 1);
        c.adv = 5;
        cl.push_back(c);
    }
    return cl;
}

struct Lines : ::testing::Test {
    doc::Document d;
    ParaLayout lay(const doc::para::Paragraph& p, float width) { return layout_para(p, env_of(d, width)); }
};

// A line keeps only its first and last cluster edges when each edge between is the one before it
// plus its cluster's advance, and reads back every edge; edges that do not follow the advances
// (here one 1 pt off) are kept, every one.
TEST_F(Lines, EdgesThatFollowTheAdvancesAreMadeFromTheClusters) {
    const ParaLayout pl = lay(para10("aaa bbb cc dddd eee ffff gg hhh"), 60);
    ASSERT_GE(pl.lines.size(), 2u);
    for (std::size_t k = 0; k < pl.lines.size(); ++k) {
        const Line& l = pl.lines[k];
        EXPECT_EQ(l.xs.heap_bytes(), 0u) << "line " << k;
        const std::vector<float> xs = pl.line_xs(k);
        ASSERT_EQ(xs.size(), l.c1 - l.c0 + 1);
        EXPECT_FLOAT_EQ(xs.front(), l.xs.front());
        EXPECT_FLOAT_EQ(xs.back(), l.xs.back());
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            EXPECT_FLOAT_EQ(xs[i + 1] - xs[i], pl.clusters[l.c0 + i].kind == ClKind::Space ? 2.5f : 5.0f)
                << "line " << k << " edge " << i;
            EXPECT_EQ(l.xs.at(i, pl.clusters, l.c0), xs[i]);
        }
    }
    EXPECT_EQ(pl.line_xs(0), (std::vector<float>{0, 5, 10, 15, 17.5f, 22.5f, 27.5f, 32.5f, 35, 40, 45, 47.5f}));

    const ClusterList cl = four_clusters();
    LineXs off(std::vector<float>{0, 5, 11, 16, 21});
    off.compact(cl, 0);
    EXPECT_GT(off.heap_bytes(), 0u);
    EXPECT_EQ(off.all(cl, 0), (std::vector<float>{0, 5, 11, 16, 21}));
    EXPECT_EQ(off.at(2, cl, 0), 11);
    LineXs follows(std::vector<float>{3, 8, 13, 18, 30});  // the last edge is kept as it is
    follows.compact(cl, 0);
    EXPECT_EQ(follows.heap_bytes(), 0u);
    EXPECT_EQ(follows.all(cl, 0), (std::vector<float>{3, 8, 13, 18, 30}));
    EXPECT_EQ(follows.at(3, cl, 0), 18);
}

// A line's edges and its rarely used lists share one allocation: setting the edges (kept whole
// or made from the clusters), letting the inner ones go, copying the line or setting a list
// after the edges leaves each as it was set.
TEST_F(Lines, ALineKeepsItsListsWhateverItsEdgesDo) {
    const ClusterList cl = four_clusters();
    const Hyphen hy{3, 45, 2.5f};
    struct Case {
        const char* name;
        std::vector<float> edges;
        bool leader, vis, hyphen;
        bool kept;  // whether the edges are kept whole once compacted
    } cases[] = {
        {"no lists, edges made from the clusters", {0, 5, 10, 15, 20}, false, false, false, false},
        {"no lists, edges kept", {0, 5, 11, 16, 21}, false, false, false, true},
        {"a leader, edges made from the clusters", {0, 5, 10, 15, 20}, true, false, false, false},
        {"a leader, edges kept", {0, 5, 11, 16, 21}, true, false, false, true},
        {"a visual order and a hyphen, edges kept", {2, 9, 11, 16, 30}, false, true, true, true},
        {"a hyphen, two edges", {4, 9}, false, false, true, false},
        {"every list, no edges", {}, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineExtras want;
        if (c.leader) want.leaders = {{1, doc::props::TabLeader::dot}};
        if (c.vis) want.vis = {{0, 5, 1}, {5, 5, 1}};
        if (c.hyphen) want.hyphen = hy;
        const bool lists = c.leader || c.vis || c.hyphen;
        auto check = [&](const Line& l, const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(l.has_extras(), lists);
            EXPECT_EQ(l.extras(), lists ? want : LineExtras{});
            EXPECT_EQ(l.hyphen(), want.hyphen);
            EXPECT_EQ(l.xs.size(), c.edges.size());
            EXPECT_EQ(l.xs.all(cl, 0), c.edges);
            for (std::size_t i = 0; i < c.edges.size(); ++i) EXPECT_EQ(l.xs.at(i, cl, 0), c.edges[i]) << "edge " << i;
        };
        // The lists first and the edges after them, as breaking a line sets them.
        Line l;
        if (c.leader) l.extras_mut().leaders = want.leaders;
        if (c.vis) l.extras_mut().vis = want.vis;
        l.set_hyphen(want.hyphen);
        l.xs = std::vector<float>{99, 98, 97, 96};  // edges set once before
        l.xs = c.edges;
        check(l, "set");
        l.xs.compact(cl, 0);
        check(l, "compacted");
        EXPECT_EQ(l.xs.heap_bytes() > 0, c.kept);
        const Line copy = l;
        check(copy, "copied");
        // The edges first and the lists after them.
        Line m;
        m.xs = c.edges;
        m.xs.compact(cl, 0);
        if (c.leader) m.extras_mut().leaders = want.leaders;
        if (c.vis) m.extras_mut().vis = want.vis;
        m.set_hyphen(want.hyphen);
        check(m, "lists after the edges");
        EXPECT_EQ(m.xs.heap_bytes() > 0, c.kept);
    }
}

// A paragraph's list of lines behaves as a vector of them: a seeded run of every operation the
// layout uses on both, lines with lists and edges of their own among them (copied, moved and
// freed with their line), the list compared with the vector after each. A line added from the
// list itself while the list grows keeps its value, and a list with no lines holds no allocation.
TEST(LineList, BehavesAsAVectorOfLines) {
    const ClusterList none;
    std::uint32_t seed = 7;
    const auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::uint32_t made = 0;
    const auto line = [&] {
        Line l;
        const std::uint32_t k = ++made;
        l.top = float(k);
        l.height = 0.5f * float(k);
        l.c0 = l.start = k;
        l.c1 = l.stop = k + 2;
        l.end = LineEnd(k % 5);
        l.rtl = k % 2 == 0;
        l.xs = std::vector<float>{float(k), float(k) + 1.5f, float(k) + 4};  // kept whole
        if (k % 3 == 0) l.extras_mut().leaders = {{k, doc::props::TabLeader::dot}};
        if (k % 4 == 0) l.set_hyphen(Hyphen{k, k + 1, 2.5f});
        return l;
    };
    const auto same = [&](const LineList& got, const std::vector<Line>& want) {
        ASSERT_EQ(got.size(), want.size());
        ASSERT_EQ(got.empty(), want.empty());
        ASSERT_EQ(got.heap_bytes() == 0, got.capacity() == 0);
        std::size_t i = 0;
        for (const Line& l : got) {
            const Line& w = want[i++];
            ASSERT_TRUE(l.top == w.top && l.height == w.height && l.c0 == w.c0 && l.c1 == w.c1 && l.start == w.start &&
                        l.stop == w.stop && l.end == w.end && l.rtl == w.rtl)
                << "line " << i - 1;
            ASSERT_EQ(l.xs.all(none, l.c0), w.xs.all(none, w.c0)) << "line " << i - 1;
            ASSERT_EQ(l.extras(), w.extras()) << "line " << i - 1;
        }
        const std::span<const Line> view = got;
        ASSERT_EQ(view.size(), want.size());
    };
    LineList list;
    std::vector<Line> model;
    EXPECT_EQ(list.heap_bytes(), 0u);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        switch (next(12)) {
        case 0:
        case 1:
        case 2: {
            const Line l = line();
            list.push_back(l);
            model.push_back(l);
            break;
        }
        case 3: {
            Line l = line(), m = l;
            list.emplace_back(std::move(l));
            model.emplace_back(std::move(m));
            break;
        }
        case 4:  // a line of the list itself, added while the list may grow
            if (!model.empty()) {
                const std::size_t k = next(std::uint32_t(model.size()));
                list.push_back(list[k]);
                model.push_back(model[k]);
            }
            break;
        case 5: {  // lines copied in at the end or in the middle
            std::vector<Line> more;
            for (std::uint32_t i = next(4); i > 0; --i) more.push_back(line());
            const std::size_t at = next(3) == 0 ? model.size() : next(std::uint32_t(model.size() + 1));
            list.insert(list.begin() + at, more.begin(), more.end());
            model.insert(model.begin() + std::ptrdiff_t(at), more.begin(), more.end());
            break;
        }
        case 6:
            if (!model.empty()) {
                const std::size_t a = next(std::uint32_t(model.size())),
                                  b = a + next(std::uint32_t(model.size() - a + 1));
                list.erase(list.begin() + a, list.begin() + b);
                model.erase(model.begin() + std::ptrdiff_t(a), model.begin() + std::ptrdiff_t(b));
            }
            break;
        case 7: {
            const std::size_t n = next(std::uint32_t(model.size() + 3));
            list.resize(n);
            model.resize(n);
            break;
        }
        case 8:
            list.reserve(model.size() + next(10));
            if (next(2)) list.shrink_to_fit();
            EXPECT_GE(list.capacity(), model.size());
            break;
        case 9: {  // copied, and the copy written to: the two are apart
            LineList copy = list;
            same(copy, model);
            if (!copy.empty()) copy.back().top = -1;
            if (next(2)) list = copy, model = std::vector<Line>(copy.begin(), copy.end());
            break;
        }
        case 10: {
            LineList moved = std::move(list);
            list = LineList();
            list = std::move(moved);
            break;
        }
        default:
            if (next(8) == 0) {
                list.clear();
                model.clear();
                list.shrink_to_fit();
                EXPECT_EQ(list.heap_bytes(), 0u);
            } else if (!model.empty()) {
                list.pop_back();
                model.pop_back();
            }
        }
        same(list, model);
        if (HasFatalFailure()) return;
    }
    const LineList from_vector = model;
    same(from_vector, model);
    // A full list given one of its own lines.
    while (list.size() < list.capacity()) list.push_back(line()), model.push_back(list.back());
    for (int grow = 0; grow < 2; ++grow) {
        list.push_back(list.front());
        model.push_back(model.front());
        list.emplace_back(list.back());
        model.emplace_back(model.back());
    }
    same(list, model);
}

TEST_F(Lines, DefaultTabStops) {
    struct Case {
        const char* before;  // text before the tab, 5 pt a letter
        float indent;
        float want;
    } cases[] = {{"aa", 0, 36}, {"", 36, 72}, {"aaaaaaa", 0, 36}};
    for (const Case& c : cases) {
        auto p = para10(std::string(c.before) + "\tb");
        p.props.mut().indentLeft = c.indent;
        auto pl = lay(p, 300);
        std::size_t tab = std::string(c.before).size();
        EXPECT_FLOAT_EQ(pl.line_xs(0)[tab + 1], c.want) << c.before << " " << c.indent;
    }
    d.settings.defaultTab = 0.5f;
    EXPECT_FLOAT_EQ(lay(para10("a\tb"), 300).line_xs(0)[2], 36);
}

// A tab takes the next stop however it was written in the file: DiffFirstPageHeadFoot's header and
// footer put their middle and right columns at the Header and Footer styles' stops (a centre stop
// at 234 pt and a right stop at 468 pt on a 468 pt wide text area), where the reference shows
// them: centred on the page and ending at the right margin.
TEST_F(Lines, HeaderColumnsGoToTheStylesStops) {
    using doc::props::TabAlign;
    auto p = para10("ab\tcd\tef");
    p.props.mut().tabs = std::vector<doc::props::TabStop>{{234, TabAlign::center, doc::props::TabLeader::none},
                                                          {468, TabAlign::right, doc::props::TabLeader::none}};
    auto pl = lay(p, 468);
    ASSERT_EQ(pl.lines.size(), 1u);
    const auto xs = pl.line_xs(0);
    ASSERT_EQ(xs.size(), 9u);
    EXPECT_FLOAT_EQ(xs[3], 229) << "the middle column is centred on 234";
    EXPECT_FLOAT_EQ(xs[6], 458) << "the right column ends at 468";
    EXPECT_FLOAT_EQ(xs[8], 468);
}

// Text after a right tab ends at the stop, after a centre tab it is centred on it, and after a
// decimal tab its first full stop or comma stands at the stop (all of it ends there when it has
// none), also once the line is finished, a later tab follows or a break ends the line. A leader
// is recorded for the tab that draws one.
TEST_F(Lines, RightCentreAndDecimalTabs) {
    using doc::props::TabAlign;
    using doc::props::TabLeader;
    struct Case {
        TabAlign align;
        const char* after;  // text after the tab at x = 5, 5 pt a character
        const char* tail;   // what ends the line after that text
        std::size_t at;     // the character of `after` whose start is checked
        float want;
    } cases[] = {
        {TabAlign::right, "123", "", 3, 300},        // the end of the digits
        {TabAlign::center, "1234", "", 2, 300},      // the middle of the text
        {TabAlign::decimal, "12.5", "", 2, 300},     // the point
        {TabAlign::decimal, "1,25", "", 1, 300},     // a comma as well
        {TabAlign::decimal, "125", "", 3, 300},      // no point: the end
        {TabAlign::decimal, "12.5", "\tz", 2, 300},  // before another tab
        {TabAlign::decimal, "12.5", "\nz", 2, 300},  // before a line break
        {TabAlign::decimal, "3.25.1", "", 1, 300},   // the first point counts
    };
    for (const Case& c : cases) {
        auto p = para10(std::string("a\t") + c.after + c.tail);
        p.props.mut().tabs = std::vector<doc::props::TabStop>{{300, c.align, TabLeader::dot}};
        auto pl = lay(p, 400);
        ASSERT_FALSE(pl.lines.empty());
        const auto xs = pl.line_xs(0);
        ASSERT_GT(xs.size(), 2 + c.at) << c.after << c.tail;
        EXPECT_FLOAT_EQ(xs[2 + c.at], c.want) << static_cast<int>(c.align) << " " << c.after << c.tail;
        ASSERT_EQ(pl.lines[0].extras().leaders.size(), 1u) << c.after << c.tail;
        EXPECT_EQ(pl.lines[0].extras().leaders[0].first, 1u);
    }
    auto none = para10("a\tb");
    none.props.mut().tabs = std::vector<doc::props::TabStop>{{300, TabAlign::right, TabLeader::none}};
    EXPECT_TRUE(lay(none, 400).lines[0].extras().leaders.empty());
}

// Only a line with a tab leader or a visual order of its own holds the lists for them, and a
// copied line holds its own.
TEST_F(Lines, OnlyLinesWithLeadersOrAVisualOrderHoldTheirLists) {
    using doc::props::TabLeader;
    struct Case {
        const char* text;
        TabLeader leader;
        bool bidi;
        std::vector<bool> held;  // per line
    } cases[] = {
        {"plain words", TabLeader::none, false, {false}},
        {"a\tb", TabLeader::none, false, {false}},
        {"a\tb", TabLeader::dot, false, {true}},
        {"a\tb\nc d\ne\tf", TabLeader::hyphen, false, {true, false, true}},
        {"ab \xD7\x90\xD7\x91 cd\nef", TabLeader::none, false, {true, false}},
        {"abc", TabLeader::none, true, {true}},
    };
    for (const Case& c : cases) {
        auto p = para10(c.text);
        p.props.mut().tabs = std::vector<doc::props::TabStop>{{300, doc::props::TabAlign::right, c.leader}};
        p.props.mut().bidi = c.bidi;
        const ParaLayout pl = lay(p, 400);
        ASSERT_EQ(pl.lines.size(), c.held.size()) << c.text;
        for (std::size_t i = 0; i < pl.lines.size(); ++i) {
            const Line& l = pl.lines[i];
            EXPECT_EQ(l.has_extras(), c.held[i]) << c.text << " line " << i;
            EXPECT_EQ(l.has_extras(), !l.extras().leaders.empty() || !l.extras().vis.empty())
                << c.text << " line " << i;
            EXPECT_EQ(l.extras_bytes() > 0, c.held[i]) << c.text << " line " << i;
            const Line copy = l;
            EXPECT_EQ(copy.has_extras(), l.has_extras());
            EXPECT_EQ(copy.extras(), l.extras());
            if (l.has_extras()) {
                EXPECT_NE(&copy.extras(), &l.extras()) << "a copy holds lists of its own";
            }
        }
    }
}

// A right tab stop is taken as it stands, past the column's right edge too: the text after it
// ends at the stop, leader and all.
TEST_F(Lines, RightTabEndsItsTextAtTheStop) {
    using doc::props::TabAlign;
    using doc::props::TabLeader;
    struct Case {
        float stop, width, indent_right;
        float want;  // x of the end of "12"
    } cases[] = {
        {500, 300, 0, 500},   // past the edge
        {300, 300, 0, 300},   // at the edge
        {290, 300, 0, 290},   // inside
        {290, 300, 20, 290},  // in the right indent
        {500, 300, 20, 500},  // past the edge with a right indent
    };
    for (const Case& c : cases) {
        auto p = para10("Heading\t12");
        p.props.mut().indentRight = c.indent_right;
        p.props.mut().tabs = std::vector<doc::props::TabStop>{{c.stop, TabAlign::right, TabLeader::dot}};
        auto pl = lay(p, c.width);
        ASSERT_EQ(pl.lines.size(), 1u) << c.stop << " " << c.width;
        const auto xs = pl.line_xs(0);
        ASSERT_EQ(xs.size(), 11u);
        EXPECT_FLOAT_EQ(xs[10], c.want) << c.stop << " " << c.width;
        EXPECT_EQ(pl.lines[0].extras().leaders.size(), 1u);
    }
}

TEST_F(Lines, HangingIndentIsATabStop) {
    auto p = para10("abc\tb");
    p.props.mut().indentLeft = 36;
    p.props.mut().indentFirst = -18;
    p.props.mut().tabs =
        std::vector<doc::props::TabStop>{{100, doc::props::TabAlign::left, doc::props::TabLeader::none}};
    EXPECT_FLOAT_EQ(lay(p, 300).line_xs(0)[4], 36);
    p.props.mut().tabs =
        std::vector<doc::props::TabStop>{{30, doc::props::TabAlign::left, doc::props::TabLeader::none}};
    auto pl = lay(p, 300);
    EXPECT_FLOAT_EQ(pl.line_xs(0)[4], 36) << "text already past 30 at 33";
}

TEST_F(Lines, LeftTabBeyondTheLimitWraps) {
    auto p = para10("aa\tbb");
    p.props.mut().tabs =
        std::vector<doc::props::TabStop>{{80, doc::props::TabAlign::left, doc::props::TabLeader::none}};
    auto pl = lay(p, 60);
    ASSERT_EQ(pl.lines.size(), 2u);
    EXPECT_FLOAT_EQ(pl.clusters[2].adv, 0);
    EXPECT_EQ(pl.lines[0].stop, 3u) << "the line ends after the tab, a break candidate";
}

TEST_F(Lines, TabIsABreakCandidate) {
    // No space: without the tab as a candidate the line would break inside the word.
    auto p = para10("abcdef\tghijkl");
    auto pl = lay(p, 50);
    ASSERT_GE(pl.lines.size(), 2u);
    EXPECT_EQ(pl.lines[0].c1, 7u);
    EXPECT_EQ(pl.lines[0].end, LineEnd::Wrap);
    EXPECT_TRUE(pl.clusters[6].break_after);
}

TEST_F(Lines, LongWordBreaksWhereItStopsFitting) {
    auto pl = lay(para10("abcdefghijkl"), 30);
    ASSERT_EQ(pl.lines.size(), 2u);
    EXPECT_EQ(pl.lines[0].c1, 6u);
    auto one = lay(para10("abc"), 2);
    EXPECT_EQ(one.lines[0].c1 - one.lines[0].c0, 2u) << "the width is at least 12";
    auto wide = lay(para10("abc"), 12);
    EXPECT_EQ(wide.lines[0].c1 - wide.lines[0].c0, 2u);
}

TEST_F(Lines, TrailingSpacesStayOnTheirLine) {
    auto pl = lay(para10("aaaa      bbbb"), 30);
    ASSERT_EQ(pl.lines.size(), 2u);
    EXPECT_EQ(pl.lines[1].start, 10u);
}

TEST_F(Lines, HyphenationZonePrefersAPlainBreak) {
    // "aa bbbbbbb\xAD" "cc": plain break after "aa " leaves the rest of a 40 pt line free.
    struct Case {
        float zone;
        bool hyphen;
    } cases[] = {{40, false}, {18, true}};
    for (const Case& c : cases) {
        d.settings.hyphenationZone = c.zone;
        auto pl = lay(para10("aa bbbbb\xC2\xAD"
                             "cccccc"),
                      45);
        EXPECT_EQ(pl.lines[0].hyphen().has_value(), c.hyphen) << c.zone;
    }
}

// Hidden text counts for nothing in break opportunities: a word cut by hidden text stays one
// word, and a space before hidden text gives its break after the space.
TEST_F(Lines, HiddenTextIsAbsentForBreaks) {
    doc::props::CharProps h = test::size10();
    h.hidden = true;
    auto breaks_after = [&](doc::para::Paragraph p) {
        auto pl = lay(p, 400);
        std::vector<std::size_t> out;
        for (const auto& c : pl.clusters)
            if (c.break_after && c.kind != ClKind::Marker) out.push_back(c.end);
        return out;
    };
    auto glued = para10("wordnext");
    ASSERT_TRUE(glued.insert_text(4, "ZZ ", h));
    EXPECT_TRUE(breaks_after(glued).empty()) << "\"word\" and \"next\" join";
    auto spaced = para10("word next");
    ASSERT_TRUE(spaced.insert_text(5, "ZZ", h));
    EXPECT_EQ(breaks_after(spaced), std::vector<std::size_t>{5});
}

// Every soft hyphen gives a hyphenation point after it, also in a paragraph that suppresses
// hyphenation or with automatic hyphenation off; hidden text between the parts of a word
// does not move the point.
TEST_F(Lines, SoftHyphensGivePointsWhateverTheSettings) {
    auto points = [&](doc::para::Paragraph p, bool suppress) {
        p.props.mut().suppressHyphens = suppress;
        auto pl = lay(p, 400);
        std::vector<std::size_t> ends;
        for (std::uint32_t k : pl.extras().hyph_after) ends.push_back(pl.clusters[k].end);
        return ends;
    };
    for (bool automatic : {false, true})
        for (bool suppress : {false, true}) {
            d.settings.autoHyphenation = automatic;
            // Automatic hyphenation adds the dictionary's breaks of both halves (ex-tra, or-di-nary).
            const auto want =
                automatic && !suppress ? std::vector<std::size_t>{2, 7, 9, 11} : std::vector<std::size_t>{7};
            EXPECT_EQ(points(para10("extra\xC2\xAD"
                                    "ordinary"),
                             suppress),
                      want)
                << automatic << suppress;
        }
    d.settings.autoHyphenation = false;
    auto hidden = para10("ex");
    doc::props::CharProps h = test::size10();
    h.hidden = true;
    ASSERT_TRUE(hidden.insert_text(2, "HID", h));
    ASSERT_TRUE(hidden.insert_text(5,
                                   "tra\xC2\xAD"
                                   "ordinary",
                                   test::size10()));
    EXPECT_EQ(points(hidden, false), std::vector<std::size_t>{10});
}

// With automatic hyphenation on, a word too long for the line breaks at a point the proofing
// core gives, with a hyphen drawn at the line's end; without it the word moves down whole.
TEST_F(Lines, AutomaticHyphenationBreaksLongWords) {
    // "hyphenation" is hy-phen-ation: 11 letters, 55 pt; the line holds "see " and 8 letters.
    auto p = para10("see hyphenation");
    d.settings.autoHyphenation = true;
    auto pl = lay(p, 60);
    ASSERT_GE(pl.lines.size(), 2u);
    EXPECT_TRUE(pl.lines[0].hyphen());
    EXPECT_EQ(pl.lines[0].stop, 10u) << "after see hyphen";
    d.settings.autoHyphenation = false;
    pl = lay(p, 60);
    ASSERT_GE(pl.lines.size(), 2u);
    EXPECT_FALSE(pl.lines[0].hyphen());
    EXPECT_EQ(pl.lines[0].stop, 4u);
}

// Proofing marks: the misspelt words of a paragraph become spelling issues of its layout when
// proofing is asked for, and none otherwise.
TEST_F(Lines, ProofingMarksMisspeltWords) {
    auto p = para10("The qwzx cat");
    auto e = env_of(d, 300);
    EXPECT_TRUE(layout_para(p, e).issues.empty());
    e.proofing = ProofSwitches{};
    auto pl = layout_para(p, e);
    ASSERT_EQ(pl.issues.size(), 1u);
    EXPECT_EQ(pl.issues[0].start, 4u);
    EXPECT_EQ(pl.issues[0].end, 8u);
    EXPECT_FALSE(pl.issues[0].grammar);
}

// A paragraph's marks come back as they went in, walked or read by index: in 2 bytes each (and
// 4 a group of 16) while every one spans less than 128 bytes and starts at most 255 after the one
// before it in its group starts, else in 4 while every one starts below 64 KiB and spans less
// than 32 KiB, else in 8; a copy is equal.
TEST(MarkListTest, KeepsEveryMarkInEitherForm) {
    enum Form { narrow, wide, dense };
    // Marks of 5 bytes, `gap` apart, the one at `at` `more` further on.
    auto words = [](std::uint32_t from, std::size_t n, std::uint32_t gap, std::size_t at = 0, std::uint32_t more = 0) {
        std::vector<Issue> v;
        std::uint32_t x = from;
        for (std::size_t i = 0; i < n; ++i) {
            if (i == at) x += more;
            v.push_back({x, x + 5, i % 3 == 0});
            x += 5 + gap;
        }
        return v;
    };
    std::vector<Issue> overlapping = words(0, 20, 3);
    overlapping.insert(overlapping.begin() + 7, {overlapping[6].start, overlapping[8].end, true});  // over 3 words
    std::vector<Issue> unordered = words(0, 20, 3);
    std::swap(unordered[3], unordered[4]);
    std::vector<Issue> long_one = words(0, 20, 3);
    long_one[19].end = long_one[19].start + 128;
    std::vector<Issue> longest = words(0, 20, 3);
    longest[19].end = longest[19].start + 127;
    struct Case {
        const char* what;
        std::vector<Issue> marks;
        Form form;
    };
    const Case cases[] = {
        {"three close marks", {{0, 4, false}, {5, 11, true}, {12, 12, false}}, dense},
        {"two marks", {{0, 4, false}, {5, 11, true}}, narrow},
        {"one long mark", {{65535, 65535 + 32767, true}}, narrow},
        {"a start past 64 KiB", {{0, 3, false}, {65536, 65540, false}}, wide},
        {"a mark of 32 KiB", {{10, 10 + 32768, false}}, wide},
        {"a start past 2 GiB", {{4000000000u, 0x7FFFFFFFu, true}, {7, 9, false}}, wide},
        {"words in three groups", words(70000, 40, 3), dense},
        {"starts 255 apart", words(9, 33, 250), dense},
        {"a start 256 after the one before", words(9, 33, 250, 5, 1), narrow},
        {"a gap of 1,000 where a group starts", words(9, 33, 3, 16, 1000), dense},
        {"a grammar mark over three words", overlapping, dense},
        {"a mark before the one before it", unordered, narrow},
        {"a mark of 127 bytes", longest, dense},
        {"a mark of 128 bytes", long_one, narrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarkList l(c.marks);
        const std::size_t n = c.marks.size();
        EXPECT_EQ(l.narrow(), c.form == narrow);
        EXPECT_EQ(l.dense(), c.form == dense);
        EXPECT_EQ(std::vector<Issue>(l.begin(), l.end()), c.marks);
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(l[i], c.marks[i]) << "mark " << i;
        const std::size_t words = c.form == dense ? 1 + (n + 15) / 16 + (n + 1) / 2 : 1 + n * (c.form == wide ? 2 : 1);
        EXPECT_EQ(l.heap_bytes(), 4 * words);
        const MarkList copy = l;
        EXPECT_EQ(copy, l);
    }
    EXPECT_TRUE(MarkList(std::vector<Issue>{}).empty());
    EXPECT_EQ(MarkList(std::vector<Issue>{}).heap_bytes(), 0u);
}

// A misspelt word past 64 KiB into a paragraph keeps its place.
TEST_F(Lines, ProofingMarkPastSixtyFourKibibytes) {
    std::string text;
    while (text.size() < 70000) text += "cat ";
    const std::size_t at = text.size();
    text += "qwzx cat";
    auto e = env_of(d, 300);
    e.proofing = ProofSwitches{};
    const auto pl = layout_para(para10(text), e);
    ASSERT_EQ(pl.issues.size(), 1u);
    EXPECT_EQ(pl.issues[0], (Issue{std::uint32_t(at), std::uint32_t(at + 4), false}));
}

TEST_F(Lines, ConsecutiveHyphenLimit) {
    d.settings.consecutiveHyphenLimit = 2;
    auto pl = lay(para10("aaaa\xC2\xAD"
                         "bbbb\xC2\xAD"
                         "cccc\xC2\xAD"
                         "dddd\xC2\xAD"
                         "eeee"),
                  32);
    ASSERT_GE(pl.lines.size(), 3u);
    EXPECT_TRUE(pl.lines[0].hyphen());
    EXPECT_TRUE(pl.lines[1].hyphen());
    // The third line has no hyphenation candidate: it breaks where it stops fitting.
    EXPECT_NE(pl.lines[2].stop, 18u);
}

TEST_F(Lines, ABreakForcedAtAHyphenationPointShowsTheHyphen) {
    // 22 pt: "aaaa" fits but not with its hyphen, so nothing is a candidate and the line is cut
    // where "b" stops fitting, which is the hyphenation point.
    auto pl = lay(para10("aaaa\xC2\xAD"
                         "bbbb"),
                  22);
    ASSERT_EQ(pl.lines.size(), 2u);
    EXPECT_EQ(pl.lines[0].end, LineEnd::Wrap);
    EXPECT_EQ(pl.lines[0].stop, 6u);
    ASSERT_TRUE(pl.lines[0].hyphen());
    EXPECT_GT(pl.lines[0].hyphen()->width, 0);
    EXPECT_FLOAT_EQ(pl.lines[0].xs.back(), 20 + pl.lines[0].hyphen()->width);
    EXPECT_FALSE(pl.lines[1].hyphen());
}

TEST_F(Lines, JustifiedLinesCompressUnderCompatMode15) {
    auto p = para10("aaaa bbbb cccc dddd");
    p.props.mut().align = doc::props::Align::justify;
    // 16 letters and 3 spaces: 87.5 pt; an 86 pt line may take it by shrinking its spaces by a fifth.
    auto pl = lay(p, 86);
    ASSERT_EQ(pl.lines.size(), 1u);
    EXPECT_FLOAT_EQ(pl.lines[0].xs.back(), 86) << "1.5 pt taken from 7.5 pt of spaces";
    d.settings.compatMode = 14;
    EXPECT_EQ(lay(p, 86).lines.size(), 2u);
}

TEST_F(Lines, CaretQueriesOnAPlainLine) {
    auto pl = lay(para10("abc"), 100);
    EXPECT_EQ(pl.line_offsets(0), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(*pl.x_of(0, 1), 5);
    EXPECT_EQ(pl.off_at_x(0, 7.4f), 1u);
    EXPECT_EQ(pl.off_at_x(0, 7.5f), 1u) << "a tie goes to the earlier position";
    EXPECT_EQ(pl.off_at_x(0, 7.6f), 2u);
    EXPECT_EQ(pl.off_at_x(5, 7.6f), 3u);
    EXPECT_FALSE(pl.x_of(5, 0));
    EXPECT_EQ(pl.x_spans(0, 1, 3), (std::vector<std::pair<float, float>>{{5, 15}}));
    auto wrapped = lay(para10("aa bb"), 15);
    EXPECT_EQ(wrapped.line_offsets(0), (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(wrapped.line_offsets(1), (std::vector<std::size_t>{3, 4, 5}));
    auto br = lay(para10("a\nb"), 100);
    EXPECT_EQ(br.line_offsets(0), (std::vector<std::size_t>{0, 1}));
    auto empty = lay(para10(""), 100);
    EXPECT_EQ(empty.line_offsets(0), (std::vector<std::size_t>{0}));
    EXPECT_EQ(empty.off_at_x(0, 50), 0u);
}

TEST_F(Lines, CaretQueriesOnAMixedLine) {
    // "ab אב cd": the Hebrew word is shown reversed.
    auto pl = lay(para10("ab \xD7\x90\xD7\x91 cd"), 100);
    const Line& l = pl.lines[0];
    ASSERT_FALSE(l.extras().vis.empty());
    // Before the Hebrew word (offset 3) the caret stays with the space (level 0 < 1): its leading edge.
    EXPECT_FLOAT_EQ(*pl.x_of(0, 3), 22.5f);
    auto spans = pl.x_spans(0, 3, 5);  // the first Hebrew letter, shown at the right of the word
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_FLOAT_EQ(spans[0].first, 17.5f);
    EXPECT_FLOAT_EQ(spans[0].second, 22.5f);
    EXPECT_EQ(l.spans(pl.clusters, 0, 9).size(), 1u) << "the whole line is one stretch";
}

TEST_F(Lines, RightToLeftLinesAreMirrored) {
    auto p = para10("abc");
    p.props.mut().bidi = true;
    auto pl = lay(p, 400);
    const Line& l = pl.lines[0];
    EXPECT_FLOAT_EQ(l.left, 0);
    EXPECT_FLOAT_EQ(l.right, 400);
    // Latin in a right-to-left paragraph: level 2, at the right end in reading order.
    EXPECT_FLOAT_EQ(l.extras().vis[0].x, 385);
    EXPECT_FLOAT_EQ(l.extras().vis[2].x, 395);
}

// A right-to-left paragraph mirrors a line that ends short of the width: 0 to 100 of 400
// becomes 300 to 400, the last cluster in reading order leftmost.
TEST_F(Lines, ShortRightToLeftLinesAreMirroredAcrossTheWidth) {
    auto p = para10("\xD7\x90\xD7\x91\xD7\x92");  // three Hebrew letters
    p.props.mut().bidi = true;
    p.props.mut().indentRight = 300;
    auto pl = lay(p, 400);
    const Line& l = pl.lines.at(0);
    EXPECT_FLOAT_EQ(l.left, 300);
    EXPECT_FLOAT_EQ(l.right, 400);
    ASSERT_EQ(l.extras().vis.size(), 3u);
    EXPECT_FLOAT_EQ(l.extras().vis[2].x, 385);
    EXPECT_FLOAT_EQ(l.extras().vis[0].x, 395);
}

// White space takes the paragraph's level where a line ends and before a tab, so that it stays
// on its side of the text instead of joining a right-to-left word.
TEST_F(Lines, WhiteSpaceAtTheLineEndAndBeforeATabTakesTheParagraphLevel) {
    // "ab אב  גדהו": the line breaks after the two spaces between the Hebrew words.
    auto wrapped = lay(para10("ab \xD7\x90\xD7\x91  \xD7\x92\xD7\x93\xD7\x94\xD7\x95"), 40);
    ASSERT_GE(wrapped.lines.size(), 2u);
    const auto& vis = wrapped.lines[0].extras().vis;
    ASSERT_EQ(vis.size(), 7u);
    EXPECT_FLOAT_EQ(vis[3].x, 17.5f) << "the Hebrew word is reversed in place";
    EXPECT_FLOAT_EQ(vis[4].x, 12.5f);
    EXPECT_FLOAT_EQ(vis[5].x, 22.5f) << "the trailing spaces stay after it";
    EXPECT_EQ(vis[5].level, 0);
    EXPECT_EQ(vis[6].level, 0);

    // "אב ⇥ג" with a tab: the space before the tab stays before it.
    auto p = para10("\xD7\x90\xD7\x91 \t\xD7\x92");
    auto pl = lay(p, 300);
    const auto& line = pl.lines.at(0).extras().vis;
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line[2].level, 0);
    EXPECT_FLOAT_EQ(line[2].x, 10);
    EXPECT_FLOAT_EQ(line[0].x, 5);
    EXPECT_FLOAT_EQ(line[1].x, 0);
}

TEST_F(Lines, BandsAroundExclusions) {
    auto p = para10("aa bb cc dd ee ff gg hh");
    ParaEnv env = env_of(d, 100);
    struct Case {
        doc::para::WrapText side;
        float left, right;
        std::size_t segments;
        float first_left;
    } cases[] = {{doc::para::WrapText::bothSides, 40, 60, 2, 0},
                 {doc::para::WrapText::largest, 60, 80, 1, 0},
                 {doc::para::WrapText::largest, 20, 40, 1, 40},
                 {doc::para::WrapText::largest, 40, 60, 1, 0}};
    for (const Case& c : cases) {
        std::vector<Exclusion> ex{{0, 5, c.left, c.right, false, nullptr, c.side}};
        env.exclusions = ex;
        auto pl = layout_para(p, env);
        std::size_t on_first = 0;
        for (const auto& l : pl.lines) on_first += l.top == 0;
        EXPECT_EQ(on_first, c.segments) << c.left;
        EXPECT_FLOAT_EQ(pl.lines[0].left, c.first_left) << c.left;
    }
    // A free stretch of 19.9 pt is not used, one of 20 pt is.
    for (float edge : {80.1f, 80.0f}) {
        std::vector<Exclusion> ex{{0, 5, 0, edge, false, nullptr, doc::para::WrapText::bothSides}};
        env.exclusions = ex;
        auto pl = layout_para(p, env);
        EXPECT_EQ(pl.lines[0].top == 0, edge == 80.0f) << edge;
    }
    // A band fully blocked until y = 300 moves there.
    std::vector<Exclusion> block{{0, 300, 0, 100, false, nullptr, doc::para::WrapText::bothSides}};
    env.exclusions = block;
    EXPECT_FLOAT_EQ(layout_para(p, env).lines[0].top, 300);
    // An object that keeps text above and below it moves the band to its bottom even with room
    // beside it.
    std::vector<Exclusion> top_bottom{{0, 40, 40, 60, true, nullptr, doc::para::WrapText::bothSides}};
    env.exclusions = top_bottom;
    EXPECT_FLOAT_EQ(layout_para(p, env).lines[0].top, 40);
    // The lines beside each other in one band share its top and its height, the later ones
    // marked as beside the first.
    std::vector<Exclusion> middle{{0, 5, 40, 60, false, nullptr, doc::para::WrapText::bothSides}};
    env.exclusions = middle;
    auto banded = layout_para(p, env);
    ASSERT_GE(banded.lines.size(), 3u);
    EXPECT_FALSE(banded.lines[0].beside);
    EXPECT_TRUE(banded.lines[1].beside);
    EXPECT_FLOAT_EQ(banded.lines[1].top, banded.lines[0].top);
    EXPECT_FLOAT_EQ(banded.lines[1].height, banded.lines[0].height);
    EXPECT_FALSE(banded.lines[2].beside);
    EXPECT_FLOAT_EQ(banded.lines[2].top, banded.lines[0].top + banded.lines[0].height);
    // Right-to-left: a Left side blocks as Right would, mirrored.
    auto r = para10("aa bb");
    r.props.mut().bidi = true;
    std::vector<Exclusion> left{{0, 5, 60, 70, false, nullptr, doc::para::WrapText::left}};
    env.exclusions = left;
    auto rl = layout_para(r, env);
    EXPECT_FLOAT_EQ(rl.lines[0].left, 0);
    EXPECT_FLOAT_EQ(rl.lines[0].right, 60);
}

// A line break that clears floating objects sends the text after it below the objects on the
// sides it names that the next line would be beside, and no further (an object lower down stays
// beside the text); a plain break goes on with the next line.
TEST_F(Lines, ClearingBreaksGoBelowFloats) {
    using doc::para::BreakClear;
    using doc::para::WrapText;
    ParaEnv env = env_of(d, 200);
    std::vector<Exclusion> ex{{0, 50, 0, 40, false, nullptr, WrapText::bothSides},
                              {0, 80, 160, 200, false, nullptr, WrapText::bothSides},
                              {100, 150, 0, 40, false, nullptr, WrapText::bothSides}};
    env.exclusions = ex;
    auto plain = layout_para(para10("ab\ncd"), env);
    ASSERT_EQ(plain.lines.size(), 2u);
    const float next = plain.lines[0].top + plain.lines[0].height;
    ASSERT_LT(next, 50);
    EXPECT_FLOAT_EQ(plain.lines[1].top, next);
    EXPECT_FLOAT_EQ(plain.lines[1].left, 40);
    struct Case {
        BreakClear clear;
        float top;  // of the line after the break
    } cases[] = {{BreakClear::left, 50}, {BreakClear::right, 80}, {BreakClear::all, 80}};
    for (const Case& c : cases) {
        auto p = para10("abcd");
        ASSERT_TRUE(p.insert_object(2, doc::para::clearing_break_object(c.clear), test::size10()));
        auto pl = layout_para(p, env);
        ASSERT_EQ(pl.lines.size(), 2u) << static_cast<int>(c.clear);
        EXPECT_EQ(pl.lines[0].end, LineEnd::LineBreak);
        EXPECT_FLOAT_EQ(pl.lines[1].top, c.top) << static_cast<int>(c.clear);
        EXPECT_FLOAT_EQ(pl.lines[1].left, 0) << static_cast<int>(c.clear);
    }
    // Ending the paragraph, the break sends the paragraph's end below the objects.
    auto last = para10("ab");
    ASSERT_TRUE(last.insert_object(2, doc::para::clearing_break_object(BreakClear::all), test::size10()));
    auto pl = layout_para(last, env);
    ASSERT_EQ(pl.lines.size(), 2u);
    EXPECT_FLOAT_EQ(pl.lines[1].top, 80);
}

TEST_F(Lines, ManyLinesAreCapped) {
    std::string text(400100, 'a');  // two letters a line
    auto pl = lay(para10(text), 12);
    EXPECT_EQ(pl.lines.size(), 200001u);
}

// Where alignment puts the text of a line: centred text moves by half the free room (trailing
// spaces not counted), justified text spreads the room over its spaces, a right tab ends the text
// after it at the stop, and the last line of a justified paragraph stays at the left.
TEST_F(Lines, AlignmentSharesTheFreeRoom) {
    using doc::props::Align;
    auto first_xs = [&](std::string_view text, Align align, float width) {
        auto p = para10(text);
        p.props.mut().align = align;
        const auto pl = lay(p, width);
        (void)pl.lines.at(0);
        return pl.line_xs(0);
    };
    // "ab" is 10 wide; two spaces after it do not count: (100 - 10) / 2.
    auto xs = first_xs("ab  ", Align::center, 100);
    EXPECT_FLOAT_EQ(xs[0], 45);
    xs = first_xs("ab", Align::right, 100);
    EXPECT_FLOAT_EQ(xs[0], 90);
    // Four words of one letter and three spaces, 5 * 4 + 2.5 * 3 = 27.5 wide, then a second line:
    // 9 pt of room at a width of 36.5 go 3 pt to each space.
    xs = first_xs("a b c d eeeeeeeeeeeeeee", Align::justify, 36.5f);
    ASSERT_GE(xs.size(), 8u);
    EXPECT_FLOAT_EQ(xs[2], 7.5f + 3);
    EXPECT_FLOAT_EQ(xs[4], 15 + 6);
    EXPECT_FLOAT_EQ(xs[6], 22.5f + 9);
    xs = first_xs("a b", Align::justify, 100);
    EXPECT_FLOAT_EQ(xs[2], 7.5f) << "the last line stays at the left";
    xs = first_xs("a b", Align::distribute, 100);
    EXPECT_GT(xs[2], 50) << "a distributed last line is spread";
    // Three clusters 12.5 wide in 22.5: 10 pt of room in two gaps of 5.
    EXPECT_EQ(first_xs("a b", Align::distribute, 22.5f), (std::vector<float>{0, 10, 17.5f, 22.5f}));
    EXPECT_EQ(first_xs("a", Align::distribute, 15), (std::vector<float>{0, 15})) << "one cluster: the end moves";

    // A right-aligned line with a tab at its start moves only the text after the tab.
    const auto tabbed = first_xs("\tab", Align::right, 100);
    const auto plain_tab = first_xs("\tab", Align::left, 100);
    ASSERT_EQ(tabbed.size(), 4u);
    EXPECT_FLOAT_EQ(tabbed[0], plain_tab[0]);
    EXPECT_FLOAT_EQ(tabbed[1], 90);
    EXPECT_FLOAT_EQ(tabbed[3], 100);

    auto p = para10("x\t123");
    p.props.mut().tabs =
        std::vector<doc::props::TabStop>{{300, doc::props::TabAlign::right, doc::props::TabLeader::none}};
    auto pl = lay(p, 400);
    EXPECT_FLOAT_EQ(pl.lines[0].xs.back(), 300) << "the digits end at the right stop";
}

}  // namespace
}  // namespace quirewell::layout::para
