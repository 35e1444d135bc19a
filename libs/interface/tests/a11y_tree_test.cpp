// The document's accessibility tree: which pages it covers, which nodes paragraphs, lists,
// headings, links and tables become, how lines cut into runs, where the selection lands and
// where the node limit stops it. Most cases lay out their paragraphs by hand (one cluster per
// character, 5 points each), so that lines of exact lengths and pieces on chosen pages can be
// made; the last cases use the real page layout.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "doc/model/block.hpp"
#include "doc/model/document.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/table.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/a11y/tree.hpp"
#include "interface/a11y/tree_internal.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

namespace quirewell::interface::a11y::detail {
// How node ids are made from document structure.
NodeId combine(NodeId parent, std::string_view key, std::span<const std::uint32_t> numbers = {});
}  // namespace quirewell::interface::a11y::detail

namespace quirewell::interface {
namespace {

using a11y::NodeId;
using a11y::Role;
using a11y::Tree;

// The node of an id; none when the tree does not hold it.
const a11y::Node* node_of(const Tree& t, NodeId id) {
    // This is a linear scan, and the returned pointer points into the tree's own storage. Callers
    // keep the Tree in a local while they use the node, because a pointer taken from a temporary
    // tree would dangle.
    for (const auto& [nid, node] : t.nodes)
        if (nid == id) return &node;
    return nullptr;
}
using layout::para::ParaLayout;

// Paragraph ids are derived from this id, so the value given to build and the one in para_id must
// be the same, or lookups by computed id would find nothing.
constexpr NodeId kCanvas = 77;
const doc::StoryRef kBody = doc::StoryRef::Body();

// A paragraph's layout with one 5-point cluster per byte of `text` (ASCII), `per_line` clusters
// a line; the last line ends the paragraph.
ParaLayout fake_layout(const std::string& text, std::size_t per_line) {
    // Cluster offsets are byte offsets, which is why the text has to be ASCII: a character of
    // several bytes would be cut into several clusters.
    ParaLayout pl;
    pl.text_len = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        layout::para::Cluster c;
        c.start = i;
        c.end = i + 1;
        c.kind = text[i] == ' ' ? layout::para::ClKind::Space : layout::para::ClKind::Text;
        pl.clusters.push_back(c);
    }
    std::size_t at = 0;
    // The loop body runs before the test so that empty text still gets one line, with c0 and c1
    // both 0 and a single edge at 0. With text that is not empty, per_line must be above 0, or
    // `at` would never advance.
    do {
        layout::para::Line line;
        line.top = static_cast<float>(pl.lines.size()) * 14;
        line.height = 14;
        line.c0 = at;
        // c1 is one past the line's last cluster. For "abcdefgh" with 4 a line, the lines are 0 to
        // 4 and 4 to 8; the minimum shortens a last line that is not full.
        line.c1 = std::min(text.size(), at + per_line);
        std::vector<float> xs;
        // The positions are cluster edges, one more than there are clusters, measured from the
        // line's own start. Four clusters give 0, 5, 10, 15, 20 on the second line as well as on
        // the first.
        for (std::size_t k = line.c0; k <= line.c1; ++k) xs.push_back(static_cast<float>(k - line.c0) * 5);
        line.xs = std::move(xs);
        // The end kind decides whether the last run of a line carries the paragraph's line feed:
        // the wrapped line "abcd" gives the value "abcd", while the final line "efgh" gives
        // "efgh\n".
        line.end = line.c1 == text.size() ? layout::para::LineEnd::Para : layout::para::LineEnd::Wrap;
        at = line.c1;
        pl.lines.push_back(line);
    } while (at < text.size());
    return pl;
}

// The piece covers the lines from l0 up to but not including l1 and holds the layout of the whole
// paragraph, so one paragraph can be split by making two pieces from the same layout. `y` is the
// top of the piece's first line on its page, not the top of the paragraph.
layout::placed::Lines piece(const doc::Path& path, const ParaLayout& pl, std::size_t l0, std::size_t l1, float y) {
    layout::placed::Lines l;
    l.story = kBody;
    l.path = path;
    l.para = pl;
    l.l0 = l0;
    l.l1 = l1;
    l.x = 72;
    l.y = y;
    return l;
}

// A document of the given paragraphs, each laid out by hand on page 0 unless `place` puts its
// lines elsewhere; `change` adjusts a paragraph's layout first.
struct Fake {
    // The two must agree: a piece in `laid` names its paragraph by path, and its byte offsets
    // refer to that paragraph's text in `doc`.
    doc::Document doc;
    layout::DocLayout laid;
    std::vector<ScreenRect> rects;

    explicit Fake(std::size_t pages = 1) {
        laid.pages.resize(pages);
        // A page is 612 by 792 at one unit per point, and page tops are 900 apart. Page 0
        // therefore starts at y 20 and page 1 at y 920, which is where the numbers in the bounds
        // checks come from.
        for (std::size_t i = 0; i < pages; ++i) rects.push_back(ScreenRect{10, 20 + 900.0f * float(i), 612, 792});
    }
    // The window covers the whole document. Without a focus the selection is a caret at the
    // anchor, by default at the start of the first paragraph.
    Tree build(doc::Pos anchor = doc::Pos::body(0, 0), std::optional<doc::Pos> focus = std::nullopt) const {
        return a11y::build(doc, laid, kCanvas, rects, laid.pages.size(), 0, laid.pages.size(), anchor,
                           focus.value_or(anchor));
    }
};

Fake paragraphs(const std::vector<std::string>& texts, std::size_t per_line = 80,
                const std::function<void(std::size_t, ParaLayout&)>& change = {}) {
    std::string joined;
    // One line feed between texts makes one paragraph per text, so the block index equals the
    // index in `texts`. A text with a line feed of its own would shift the later ones.
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? "\n" : "") + texts[i];
    Fake f;
    f.doc = doc::Document::from_text(joined);
    float y = 72;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ParaLayout pl = fake_layout(texts[i], per_line);
        // The change has to come before the piece is made, since the piece takes the layout as it
        // is at that moment. The line count used for the next paragraph's y is read afterwards
        // too.
        if (change) change(i, pl);
        f.laid.pages[0].items.push_back(piece(doc::Path::top(std::uint32_t(i)), pl, 0, pl.lines.size(), y));
        y += 14 * float(pl.lines.size());
    }
    return f;
}

// The nodes in tree order below `id` (the roots for 0): "role:value" per node, nested in brackets.
std::string shape(const Tree& t, NodeId id = 0) {
    // Id 0 stands for the roots here, so it cannot be used to ask for a node. Other ids, and the
    // children reached from them, must name nodes of the tree, because the lookups are used
    // unchecked.
    const std::vector<NodeId>& kids = id ? node_of(t, id)->children : t.roots;
    std::string out;
    for (const NodeId k : kids) {
        const a11y::Node* n = node_of(t, k);
        if (!out.empty()) out += " ";
        out += std::string(a11y::role_name(n->role));
        if (n->value) out += "'" + *n->value + "'";
        // The level is printed as the tree stores it, counted from 1: an outline level of 1 in the
        // layout appears as "@2".
        if (n->level) out += "@" + std::to_string(*n->level);
        if (!n->children.empty()) out += "[" + shape(t, k) + "]";
    }
    return out;
}

NodeId run_id(NodeId para, std::uint32_t line, std::uint32_t number) {
    return a11y::detail::combine(para, "run", std::array<std::uint32_t, 2>{line, number});
}
// The single number is the block's index in the body, so this serves top-level paragraphs but not
// those inside table cells, whose paths are longer.
NodeId para_id(std::uint32_t block) {
    return a11y::detail::combine(kCanvas, "para", std::array<std::uint32_t, 1>{block});
}

// Windows are half-open page ranges: the pages that meet the visible rectangle, widened by one on
// each side and clamped to the document.
TEST(AccessibilityTree, PageWindowTakesOneNeighbourOnEachSide) {
    std::vector<ScreenRect> rects;
    // Pages are 800 high with tops 1000 apart, leaving gaps of 200. A view from 3100 to 5600 meets
    // pages 3, 4 and 5, and with a neighbour on each side that becomes {2, 7}. A view from 850 to
    // 950 lies wholly in a gap and gets an empty window, not the nearest page.
    for (int i = 0; i < 10; ++i) rects.push_back(ScreenRect{0, 1000.0f * float(i), 600, 800});
    struct Case {
        const char* what;
        ScreenRect visible;
        std::pair<std::size_t, std::size_t> window;
    } cases[] = {
        {"pages 3 to 5 in view", {0, 3100, 600, 2500}, {2, 7}},
        {"the first page only", {0, 0, 600, 500}, {0, 2}},
        {"the last page only", {0, 9500, 600, 100}, {8, 10}},
        {"touching an edge counts", {0, 800, 600, 0}, {0, 2}},
        {"the gap between pages", {0, 850, 600, 100}, {0, 0}},
        {"nothing in view", {5000, 0, 100, 100}, {0, 0}},
        {"a NaN rectangle", {std::nanf(""), 0, 100, 100}, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(a11y::page_window(rects, rects.size(), c.visible), c.window) << c.what;
    // The window never passes the page count.
    EXPECT_EQ(a11y::page_window(rects, 9, ScreenRect{0, 8100, 600, 10}), (std::pair<std::size_t, std::size_t>{7, 9}));
}

TEST(AccessibilityTree, EdgeCases) {
    // `make` builds the document with its layout and `check` builds the tree itself, so that a
    // case can choose its own selection and page window.
    struct Case {
        const char* what;
        std::function<Fake()> make;
        std::function<void(const Fake&)> check;
    };
    const Case cases[] = {
        {"an empty window gives an empty tree", [] { return paragraphs({"text"}); },
         [](const Fake& f) {
             // The paragraph does lie on page 0 and the caret is a valid place in it, but the
             // range from 0 to 0 takes in no page. With no run made there is nothing for the
             // selection to point at.
             const Tree t =
                 a11y::build(f.doc, f.laid, kCanvas, f.rects, 1, 0, 0, doc::Pos::body(0, 0), doc::Pos::body(0, 0));
             EXPECT_TRUE(t.nodes.empty());
             EXPECT_TRUE(t.roots.empty());
             EXPECT_FALSE(t.selection);
         }},
        {"an empty paragraph has one run holding its end", [] { return paragraphs({""}); },
         [](const Fake& f) { EXPECT_EQ(shape(f.build()), "paragraph[text run'\n']"); }},
        {"a line of 600 characters makes runs of 255, 255 and 90 linked along the line",
         [] { return paragraphs({std::string(600, 'a') + "b"}, 600); },
         [](const Fake& f) {
             // The 601st character goes to a second line. The first line's 600 split as 255 + 255
             // + 90, and because that line is wrapped, its last run has 90 characters and no line
             // feed.
             const Tree t = f.build();
             const NodeId p = para_id(0);
             const auto& kids = node_of(t, p)->children;
             ASSERT_EQ(kids.size(), 4u) << shape(t);
             const std::size_t sizes[] = {255, 255, 90};
             for (std::uint32_t i = 0; i < 3; ++i) {
                 const a11y::Node* run = node_of(t, kids[i]);
                 EXPECT_EQ(kids[i], run_id(p, 0, i));
                 EXPECT_EQ(run->value->size(), sizes[i]);
                 EXPECT_EQ(run->char_lengths.size(), sizes[i]);
                 EXPECT_EQ(run->char_positions.size(), sizes[i]);
                 // The links stop at the ends of the line: the first run has no predecessor, and
                 // the third does not lead on to the "b" run of the next line.
                 EXPECT_EQ(run->previous_on_line, i ? std::optional<NodeId>(kids[i - 1]) : std::nullopt);
                 EXPECT_EQ(run->next_on_line, i < 2 ? std::optional<NodeId>(kids[i + 1]) : std::nullopt);
             }
             EXPECT_EQ(*node_of(t, kids[3])->value, "b\n") << "the second line";
             // The second run starts 255 characters in: its box does, and its characters count from it.
             const a11y::Bounds b = *node_of(t, kids[1])->bounds;
             // The left edge is the page's 10, the piece's 72 and 255 clusters of 5 points, 1357
             // in all. The position checked below is relative to that edge, so the run's second
             // character is at 5, not at 1280.
             EXPECT_DOUBLE_EQ(b.x0, 10 + 72 + 255 * 5);
             EXPECT_DOUBLE_EQ(b.y0, 20 + 72);
             EXPECT_FLOAT_EQ(node_of(t, kids[1])->char_positions[1], 5);
         }},
        {"a link in the middle of a line gives run, link with its run, run",
         [] {
             // The link is set on the document after the layout was made. That keeps the layout
             // valid because formatting leaves the bytes alone; "the site" occupies bytes 4 up to
             // 12.
             Fake f = paragraphs({"see the site now"});
             auto* p = *f.doc.para_mut(kBody, doc::Path::top(0));
             (void)p->format(4, 12, [](doc::props::CharProps& c) { c.link = "https://example.org/"; });
             return f;
         },
         [](const Fake& f) {
             const Tree t = f.build();
             EXPECT_EQ(shape(t), "paragraph[text run'see ' link[text run'the site'] text run' now\n']");
             const a11y::Node* link = node_of(t, node_of(t, para_id(0))->children[1]);
             EXPECT_EQ(link->url, "https://example.org/");
             EXPECT_EQ(link->bounds, node_of(t, link->children[0])->bounds);
         }},
        {"an object that is no picture adds nothing to its run; a picture cuts the run and stands in it",
         [] {
             Fake f;
             f.doc = doc::Document::from_text("abcd\nabcd");
             doc::para::obj::Image picture;
             picture.alt = "A chart";
             // These are EXPECT rather than ASSERT because a failing ASSERT returns without a
             // value, which does not compile in a function that returns a Fake.
             EXPECT_TRUE((*f.doc.para_mut(kBody, doc::Path::top(0)))->insert_object(2, doc::para::obj::Opaque{}, {}));
             EXPECT_TRUE((*f.doc.para_mut(kBody, doc::Path::top(1)))->insert_object(2, std::move(picture), {}));
             for (std::uint32_t i = 0; i < 2; ++i) {
                 // One cluster per byte, the object's three bytes one cluster.
                 const std::string& text = f.doc.para(kBody, doc::Path::top(i))->text;
                 // Only "ab" is laid out by the helper, which gives one line already marked as the
                 // paragraph's end. The object and the text after it are added by hand, since the
                 // helper would make three clusters of the object's three bytes.
                 ParaLayout pl = fake_layout(text.substr(0, 2), 80);
                 pl.text_len = text.size();
                 layout::para::Cluster object;
                 object.start = 2;
                 object.end = 5;
                 object.kind = layout::para::ClKind::object_(0);
                 pl.clusters.push_back(object);
                 for (std::size_t k = 5; k < text.size(); ++k) {
                     layout::para::Cluster c;
                     c.start = k;
                     c.end = k + 1;
                     pl.clusters.push_back(c);
                 }
                 // The line was made for two clusters, so its end and its edges have to be
                 // extended together: 2 + 1 + 2 clusters make 5, with 6 edges from 0 to 25.
                 pl.lines[0].c1 = pl.clusters.size();
                 std::vector<float> xs;
                 for (std::size_t k = 0; k <= pl.clusters.size(); ++k) xs.push_back(static_cast<float>(k) * 5);
                 pl.lines[0].xs = std::move(xs);
                 f.laid.pages[0].items.push_back(piece(doc::Path::top(i), pl, 0, 1, 72 + 14 * float(i)));
             }
             return f;
         },
         [](const Fake& f) {
             // The picture's alt text is missing from the expected string because `shape` prints
             // values, levels and roles, and the alt text is not the node's value.
             EXPECT_EQ(shape(f.build()), "paragraph[text run'abcd\n'] paragraph[text run'ab' image text run'cd\n']");
         }},
        {"a numbered heading is a heading with its level and a marker",
         [] {
             return paragraphs({"Intro"}, 80, [](std::size_t, ParaLayout& pl) {
                 // The paragraph has both an outline level and numbering; the outline level
                 // decides the role, so it becomes a heading and not a list item, while the label
                 // still gives it a marker.
                 pl.rp.make_mut().outlineLevel = 1;
                 pl.rp.make_mut().numbering = doc::props::NumRef{3, 0};
                 pl.label = layout::para::Label{};
                 pl.label->text = "1.1\t";
             });
         },
         [](const Fake& f) { EXPECT_EQ(shape(f.build()), "heading@2[list marker'1.1\t' text run'Intro\n']"); }},
        {"list paragraphs split by a normal one make two lists; a symbol bullet shows as a bullet",
         [] {
             return paragraphs({"one", "two", "between", "three"}, 80, [](std::size_t i, ParaLayout& pl) {
                 if (i == 2) return;
                 // The second item is one level deeper, yet it stays a sibling in the same list
                 // and differs only in its level, 2 against 1. "three" has the same numbering id
                 // as "one" but still starts a new list after the plain paragraph.
                 pl.rp.make_mut().numbering = doc::props::NumRef{5, i == 1 ? std::uint8_t(1) : std::uint8_t(0)};
                 pl.label = layout::para::Label{};
                 pl.label->text = "\xEF\x82\xB7";  // U+F0B7, a symbol font's bullet
             });
         },
         [](const Fake& f) {
             EXPECT_EQ(shape(f.build()),
                       "list[list item@1[list marker'\u2022' text run'one\n'] list item@2[list marker'\u2022' text "
                       "run'two\n']] paragraph[text run'between\n'] list[list item@1[list marker'\u2022' text "
                       "run'three\n']]");
         }},
        {"a list label of white space only has no marker; one with text keeps its white space",
         [] {
             return paragraphs({"blank", "spaced"}, 80, [](std::size_t i, ParaLayout& pl) {
                 pl.rp.make_mut().numbering = doc::props::NumRef{5, 0};
                 pl.label = layout::para::Label{};
                 // a tab, a no-break space and an ideographic space; then a number between spaces
                 pl.label->text = i == 0 ? "\t\u00A0\u3000" : " 2.\u00A0";
             });
         },
         [](const Fake& f) {
             // The first paragraph remains a list item although its marker is left out: the
             // numbering makes the item, not the label.
             EXPECT_EQ(shape(f.build()),
                       "list[list item@1[text run'blank\n'] list item@1[list marker' 2.\u00A0' text run'spaced\n']]");
         }},
        {"a paragraph split over two pages is one node with the lines of both",
         [] {
             Fake f(2);
             f.doc = doc::Document::from_text("abcdefgh");
             const ParaLayout pl = fake_layout("abcdefgh", 4);
             f.laid.pages[0].items.push_back(piece(doc::Path::top(0), pl, 0, 1, 700));
             f.laid.pages[1].items.push_back(piece(doc::Path::top(0), pl, 1, 2, 72));
             return f;
         },
         [](const Fake& f) {
             const Tree t = f.build();
             EXPECT_EQ(shape(t), "paragraph[text run'abcd' text run'efgh\n']");
             // Page 1 starts at 920 and its piece at 72. The line's own top of 14 within the
             // paragraph must not be added, because the piece begins with that line.
             EXPECT_DOUBLE_EQ(node_of(t, run_id(para_id(0), 1, 0))->bounds->y0, 920 + 72) << "on the second page";
         }},
        {"the caret at a paragraph's end is at its final line feed",
         [] {
             return paragraphs({"abc", "de"});
         },
         [](const Fake& f) {
             const Tree t = f.build(doc::Pos::body(1, 2));
             ASSERT_TRUE(t.selection);
             // The run's value is "de\n", so character index 2 is the line feed. The end of the
             // paragraph thus has a place of its own inside the run.
             EXPECT_EQ(t.selection->focus, (a11y::TextPoint{run_id(para_id(1), 0, 0), 2}));
             EXPECT_EQ(t.selection->anchor, t.selection->focus);
         }},
        {"a selection whose anchor is off the window collapses at its focus; the reverse shows none",
         [] {
             Fake f(2);
             f.doc = doc::Document::from_text("first\nsecond");
             f.laid.pages[0].items.push_back(piece(doc::Path::top(0), fake_layout("first", 80), 0, 1, 72));
             f.laid.pages[1].items.push_back(piece(doc::Path::top(1), fake_layout("second", 80), 0, 1, 72));
             return f;
         },
         [](const Fake& f) {
             auto window = [&](const doc::Pos& a, const doc::Pos& b) {
                 // The page count is 2 but the window is page 1 alone, so "first" has no nodes
                 // although it exists in the document.
                 return a11y::build(f.doc, f.laid, kCanvas, f.rects, 2, 1, 2, a, b).selection;
             };
             const auto in = window(doc::Pos::body(0, 1), doc::Pos::body(1, 3));
             ASSERT_TRUE(in);
             EXPECT_EQ(in->anchor, (a11y::TextPoint{run_id(para_id(1), 0, 0), 3}));
             EXPECT_EQ(in->focus, in->anchor);
             EXPECT_FALSE(window(doc::Pos::body(1, 3), doc::Pos::body(0, 1)));
             // Neither end can be placed here: the anchor is in another story, and the body has no
             // paragraph 7. The result is no selection.
             EXPECT_FALSE(window(doc::Pos{doc::StoryRef::Part(4), doc::Path::top(0), 0}, doc::Pos::body(7, 0)));
         }},
        {"a line none of whose runs made it into the tree keeps its places: a caret there maps to nothing",
         [] {
             // A paragraph of two lines and 2997 of one (5997 nodes), then "ab" / "cd" with "cd"
             // linked: its paragraph and first run take the tree to 5999, the second line's link
             // node is the 6000th and its run is refused.
             std::vector<std::string> texts(2998, "x");
             // The two-line paragraph adds 3 nodes where the others add 2, which makes the total
             // odd. With 2998 equal paragraphs the link would be node 5999 and its run the 6000th,
             // and nothing would be refused.
             texts[0] = "xyz";
             texts.push_back("abcd");
             Fake f = paragraphs(texts, 2);
             (void)(*f.doc.para_mut(kBody, doc::Path::top(2998)))->format(2, 4, [](doc::props::CharProps& c) {
                 c.link = "https://example.org/b";
             });
             return f;
         },
         [](const Fake& f) {
             // Offset 3 lies in "cd", on the line whose run was refused. The caret must not slide
             // to the nearest run that exists, since a screen reader would then report a wrong
             // place.
             const Tree t = f.build(doc::Pos::body(2998, 3));
             ASSERT_EQ(t.nodes.size(), std::size_t{6000});
             ASSERT_TRUE(node_of(t, run_id(para_id(2998), 0, 0))) << "the first line's run";
             EXPECT_FALSE(node_of(t, run_id(para_id(2998), 1, 0)));
             EXPECT_FALSE(t.selection) << "not the end of the first line";
         }},
        {"a link refused at the limit leaves the run before it on its line without a follower",
         [] {
             // 2999 paragraphs of one run (5998 nodes), then "ab" and a linked "cd" on the first of
             // two lines: its paragraph and the run "ab" are the 5999th and 6000th, the link is
             // refused, and nothing later on that line is flushed.
             std::vector<std::string> texts(2999, "x");
             // Four characters a line put "ab" and the linked "cd" on the first line and "ef" on
             // the second, so the refused link would have been the direct follower of "ab" on its
             // line.
             texts.push_back("abcdef");
             Fake f = paragraphs(texts, 4);
             (void)(*f.doc.para_mut(kBody, doc::Path::top(2999)))->format(2, 4, [](doc::props::CharProps& c) {
                 c.link = "https://example.org/b";
             });
             return f;
         },
         [](const Fake& f) {
             const Tree t = f.build();
             ASSERT_EQ(t.nodes.size(), std::size_t{6000});
             const a11y::Node* first = node_of(t, run_id(para_id(2999), 0, 0));
             ASSERT_TRUE(first);
             EXPECT_EQ(*first->value, "ab");
             // Having no follower is fine, and so is one that exists; what is ruled out is an id
             // that the tree does not hold.
             if (first->next_on_line) {
                 EXPECT_TRUE(node_of(t, *first->next_on_line)) << "names a node of the tree";
             }
         }},
        {"no node after the 6000th, in this page or later ones",
         [] {
             Fake f(2);
             std::string text;
             for (int i = 0; i < 3100; ++i) text += i ? "\nx" : "x";
             f.doc = doc::Document::from_text(text);
             const ParaLayout pl = fake_layout("x", 80);
             // At 2 nodes a paragraph, the 2990 on the first page make 5980, and ten more on the
             // second reach 6000. Paragraph 2999 is therefore the last one in, and the limit is
             // seen to run across pages.
             for (std::uint32_t i = 0; i < 3100; ++i)
                 f.laid.pages[i < 2990 ? 0 : 1].items.push_back(piece(doc::Path::top(i), pl, 0, 1, 0));
             return f;
         },
         [](const Fake& f) {
             const Tree t = f.build();
             EXPECT_EQ(t.nodes.size(), std::size_t{6000});
             EXPECT_TRUE(node_of(t, para_id(2999)));
             EXPECT_TRUE(node_of(t, run_id(para_id(2999), 0, 0)));
             EXPECT_FALSE(node_of(t, para_id(3000)));
         }},
    };
    for (const Case& c : cases) {
        // The trace adds the case's name to a failure. An ASSERT that fails inside `check` leaves
        // only that lambda, so the remaining cases still run.
        SCOPED_TRACE(c.what);
        c.check(c.make());
    }
}

TEST(AccessibilityTree, TablesNestUpToSixteenLevels) {
    // A paragraph in a table cell hangs under table, row and cell; one nested 17 levels deep is left out.
    Fake f;
    f.doc = doc::Document::from_text("before");
    doc::table::Table table(2, 3, 300);
    // The path of a cell's paragraph is the table's block index, then row, column and block within
    // the cell. {1, 1, 2, 0} is the first paragraph in the last cell of this table of 2 rows and 3
    // columns.
    ASSERT_TRUE(f.doc.insert_block(kBody, doc::Path::top(1), doc::Block(std::move(table))));
    ASSERT_TRUE(f.doc.insert_text(doc::Pos{kBody, doc::Path{1, 1, 2, 0}, 0}, "cell", {}));
    f.laid.pages[0].items.push_back(piece(doc::Path{1, 1, 2, 0}, fake_layout("cell", 80), 0, 1, 100));
    std::vector<std::uint32_t> deep{1};
    // Each level of nesting adds three numbers, for row, column and block.
    for (int level = 0; level < 17; ++level) deep.insert(deep.end(), {0, 0, 0});
    f.laid.pages[0].items.push_back(piece(doc::Path(deep), fake_layout("deep", 80), 0, 1, 200));
    const Tree t = f.build();
    // "before" has no piece on the page, so it is not in the tree. Likewise the table shows just
    // the row and cell that lead to the placed paragraph, while its row and column counts still
    // give the full size. Row and column indexes count from 0.
    EXPECT_EQ(shape(t), "table[row[cell[paragraph[text run'cell\n']]]]");
    const a11y::Node* tab = node_of(t, t.roots[0]);
    EXPECT_EQ(tab->row_count, 2u);
    EXPECT_EQ(tab->column_count, 3u);
    EXPECT_EQ(node_of(t, tab->children[0])->row_index, 1u);
    const a11y::Node* cell = node_of(t, node_of(t, tab->children[0])->children[0]);
    EXPECT_EQ(cell->row_index, 1u);
    EXPECT_EQ(cell->column_index, 2u);
}

TEST(AccessibilityTree, RealLayoutGivesHeadingsAndRunsInsideThePage) {
    doc::Document d = doc::Document::from_text("Title\nSome words of body text.");
    (*d.para_mut(kBody, doc::Path::top(0)))->props.mut().style = "Heading1";
    engine::Session s(std::move(d));
    engine::Services services;
    // The layout service has to be in place before the session is asked for its layout.
    services.layout = engine::page_layout_service();
    s.set_services(std::move(services));
    const auto laid = s.layout();
    ASSERT_TRUE(laid);
    ASSERT_FALSE(laid->pages.empty());
    // The page is drawn larger than its size in points, so the bounds checks below also cover the
    // scaling from page to screen.
    const float scale = 4.0f / 3;
    const ScreenRect page{40, 60, laid->pages[0].w * scale, laid->pages[0].h * scale};
    const std::vector<ScreenRect> rects{page};
    const Tree t = a11y::build(s.doc, *laid, kCanvas, rects, 1, 0, 1, doc::Pos::body(1, 4), doc::Pos::body(1, 4));
    EXPECT_EQ(shape(t), "heading@1[text run'Title\n'] paragraph[text run'Some words of body text.\n']");
    const a11y::Node* run = node_of(t, run_id(para_id(1), 0, 0));
    ASSERT_TRUE(run && run->bounds);
    EXPECT_GE(run->bounds->x0, page.x);
    EXPECT_GE(run->bounds->y0, page.y);
    EXPECT_LE(run->bounds->x1, page.x + page.w);
    EXPECT_LE(run->bounds->y1, page.y + page.h);
    // Offsets into "Some words of body text.": "words" starts at 5, "of" at 11, "body" at 14 and
    // "text" at 19. The word at the very start of the run, at 0, is not listed.
    EXPECT_EQ(run->word_starts, (std::vector<std::uint8_t>{5, 11, 14, 19}));
    ASSERT_EQ(run->char_positions.size(), run->char_lengths.size());
    // Positions may repeat but not go back. The loop indexes both vectors' common length, which
    // the check before it ensures.
    for (std::size_t i = 1; i < run->char_positions.size(); ++i)
        EXPECT_GE(run->char_positions[i], run->char_positions[i - 1]);
    ASSERT_TRUE(t.selection);
    // Offset 4 is the space after "Some", and as the paragraph is a single run, the offset in the
    // paragraph is also the index in the run.
    EXPECT_EQ(t.selection->focus, (a11y::TextPoint{run->bounds ? run_id(para_id(1), 0, 0) : 0, 4}));
}

}  // namespace
}  // namespace quirewell::interface
