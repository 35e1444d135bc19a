// Paragraphs laid out end to end, compared with readable dumps, and the driver's own rules.
#include "support.hpp"

#include "doc/styles/numbering.hpp"

namespace quirewell::layout {
namespace {

using para::ByteRange;
using para::ClKind;
using para::dump;
using para::Exclusion;
using para::Glyph;
using para::LabelIn;
using para::layout_para;
using para::Line;
using para::LineEnd;
using para::lines_of;
using para::ParaEnv;
using para::shape_para;
using test::env_of;
using test::para10;

struct DumpCase {
    const char* name;
    const char* text;
    float width;
    void (*setup)(doc::para::Paragraph&, ParaEnv&);
};

const doc::numbering::Level& level36() {
    static doc::numbering::Level lv = [] {
        doc::numbering::Level l;
        l.indent = 36;
        l.hanging = 18;
        return l;
    }();
    return lv;
}

const DumpCase kCases[] = {
    {"wrap", "The quick brown fox jumps over the lazy dog", 60, nullptr},
    {"soft-hyphen",
     "an extra\xC2\xAD"
     "ordinary word",
     52, nullptr},
    {"justify", "The quick brown fox jumps over the lazy dog", 60,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.mut().align = doc::props::Align::justify; }},
    {"center", "The quick brown fox jumps", 60,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.mut().align = doc::props::Align::center; }},
    {"distribute", "abc de", 60,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.mut().align = doc::props::Align::distribute; }},
    {"tabs", "a\t12.5\tb\tend", 200,
     [](doc::para::Paragraph& p, ParaEnv&) {
         p.props.mut().tabs =
             std::vector<doc::props::TabStop>{{50, doc::props::TabAlign::decimal, doc::props::TabLeader::none},
                                              {100, doc::props::TabAlign::right, doc::props::TabLeader::dot},
                                              {150, doc::props::TabAlign::center, doc::props::TabLeader::none}};
     }},
    {"line-breaks", "one\ntwo\n", 100, nullptr},
    {"label", "Item text that wraps onto a second line", 100,
     [](doc::para::Paragraph&, ParaEnv& e) {
         static LabelIn label{"1.", level36()};
         e.label = &label;
     }},
    {"rtl", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D", 60,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.mut().bidi = true; }},
    {"mixed", "abc \xD7\x90\xD7\x91\xD7\x92 def", 100, nullptr},
    {"drop-cap", "Once upon a time there was a paragraph", 80,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.mut().dropCap = 3; }},
    {"kinsoku",
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x80\x82\xE3\x80\x8C\xE5\xBC\x95"
     "\xE7\x94\xA8\xE3\x80\x8D\xE3\x81\xA7\xE3\x81\x99",
     60, nullptr},
};

TEST(LayoutPara, DumpsMatchExpectedFiles) {
    doc::Document d;
    for (const DumpCase& c : kCases) {
        auto p = para10(c.text);
        ParaEnv env = env_of(d, c.width);
        if (c.setup) c.setup(p, env);
        auto pl = layout_para(p, env);
        test::expect_dump(c.name, dump(pl, p.text, {.xs = true}));
    }
}

TEST(LayoutPara, OneShapingServesEveryWidthOfAParagraphWithoutObjects) {
    // Table columns are measured at a great width and laid out at their own from one shaping.
    doc::Document d;
    for (const DumpCase& c : kCases) {
        auto p = para10(c.text);
        ParaEnv wide = env_of(d, 100000);
        if (c.setup) c.setup(p, wide);
        ParaEnv narrow = wide;
        narrow.width = c.width;
        std::vector<Exclusion> ex{{0, 25, 10, 30, false, nullptr, doc::para::WrapText::bothSides}};
        for (auto exclusions : {std::span<const Exclusion>(), std::span<const Exclusion>(ex)}) {
            narrow.exclusions = exclusions;
            auto once = lines_of(shape_para(p, wide), narrow);
            EXPECT_EQ(dump(once, p.text, {.xs = true, .clusters = true}),
                      dump(layout_para(p, narrow), p.text, {.xs = true, .clusters = true}))
                << c.name;
        }
    }
}

TEST(LayoutPara, ExclusionsCutBandsIntoSegments) {
    doc::Document d;
    auto p = para10("aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq rr ss tt uu vv");
    ParaEnv env = env_of(d, 100);
    std::vector<Exclusion> ex{{0, 25, 40, 60, false, nullptr, doc::para::WrapText::bothSides},
                              {30, 45, 0, 100, true, nullptr, doc::para::WrapText::bothSides}};
    env.exclusions = ex;
    auto pl = layout_para(p, env);
    test::expect_dump("exclusions", dump(pl, p.text));
}

TEST(LayoutPara, EmptyParagraphHasOneLineOfTheMarkStyle) {
    doc::Document d;
    auto p = para10("");
    auto pl = layout_para(p, env_of(d, 100));
    ASSERT_EQ(pl.lines.size(), 1u);
    EXPECT_EQ(pl.clusters.size(), 0u);
    EXPECT_EQ(pl.text_len, 0u);
    const Line& l = pl.lines[0];
    EXPECT_EQ(l.c0, 0u);
    EXPECT_EQ(l.c1, 0u);
    EXPECT_EQ(l.end, LineEnd::Para);
    EXPECT_FLOAT_EQ(l.height, 10);
    EXPECT_FLOAT_EQ(l.baseline, 7.5f);
    EXPECT_EQ(l.xs.size(), 1u);
    EXPECT_FLOAT_EQ(pl.height, 10);
}

TEST(LayoutPara, EnvironmentLineSpacingOnlyWithinOneToTwo) {
    doc::Document d;
    struct Case {
        float override_;
        float height;
    } cases[] = {{2.5f, 11.5f}, {1.5f, 15}, {0.5f, 11.5f}, {2.0f, 20}};
    for (const Case& c : cases) {
        auto p = para10("abc");
        p.props.mut().lineSpacing.reset();  // the style's 1.15
        ParaEnv env = env_of(d, 100);
        env.line_spacing = c.override_;
        auto pl = layout_para(p, env);
        EXPECT_FLOAT_EQ(pl.lines[0].height, c.height) << c.override_;
    }
}

TEST(LayoutPara, LineHeightAndBaselineFollowTheSpacingRule) {
    doc::Document d;
    using R = doc::props::LineSpacing::Rule;
    struct Case {
        R rule;
        float v;
        float h, base;
    } cases[] = {{R::multiple, 1, 12, 9},
                 {R::multiple, 1.5f, 18, 9},
                 {R::multiple, 0.8f, 9.6f, 7.2f},
                 {R::exactly, 10, 10, 7},
                 {R::atLeast, 20, 20, 17}};
    for (const Case& c : cases) {
        doc::props::CharProps cp;
        cp.size = 12;
        auto p = doc::para::Paragraph::with_text("abc", cp);
        p.mark = cp;
        p.props.mut().lineSpacing = doc::props::LineSpacing{c.rule, c.v};
        auto pl = layout_para(p, env_of(d, 100));
        EXPECT_NEAR(pl.lines[0].height, c.h, 1e-4) << static_cast<int>(c.rule) << " " << c.v;
        EXPECT_NEAR(pl.lines[0].baseline, c.base, 1e-4) << static_cast<int>(c.rule) << " " << c.v;
    }
}

// Lines of 12 pt text (ascent 9, descent 3): a raised or lowered run makes room for its shift, an
// inline picture taller than the text lifts the baseline, and by as much less as its run is
// lowered (the lowered part counts below the baseline), a line grid snaps the height up to
// whole pitches (forgiving 0.001 of one) and centres the text in it, and a line of spaces only
// takes the mark's metrics.
TEST(LayoutPara, ShiftsPicturesAndTheLineGridSetTheLineHeight) {
    doc::Document d;
    struct Case {
        const char* what;
        float size;                   // of the text
        std::optional<float> raised;  // position of the run, pt
        float picture;                // height of an inline picture at its end; 0 for none
        std::optional<float> pitch;   // line grid
        const char* text;
        float h, base;
    } cases[] = {
        {"plain", 12, {}, 0, {}, "abc", 12, 9},
        {"raised 4", 12, 4.0f, 0, {}, "abc", 16, 13},
        {"lowered 3", 12, -3.0f, 0, {}, "abc", 15, 9},
        {"30 pt picture", 12, {}, 30, {}, "abc", 33, 30},
        {"30 pt picture lowered 14", 12, -14.0f, 30, {}, "abc", 33, 16},
        {"30 pt picture raised 5", 12, 5.0f, 30, {}, "abc", 38, 35},
        {"grid 18", 12, {}, 0, 18.0f, "abc", 18, 12},
        {"grid 18, 19 pt text", 19, {}, 0, 18.0f, "abc", 36, 0},
        {"grid 18, 18.0005 pt text", 18.0005f, {}, 0, 18.0f, "abc", 18, 0},
        {"spaces only", 30, {}, 0, {}, "   ", 12, 9},
    };
    for (const Case& c : cases) {
        doc::props::CharProps text, mark;
        text.size = c.size;
        text.position = c.raised;
        mark.size = 12;
        auto p = doc::para::Paragraph::with_text(c.text, text);
        p.mark = mark;
        p.props.mut().lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::multiple, 1};
        if (c.picture > 0) {
            doc::para::obj::Image im;
            im.w = 20;
            im.h = c.picture;
            ASSERT_TRUE(p.insert_object(p.text.size(), im, text));
        }
        auto env = env_of(d, 400);
        env.grid.line_pitch = c.pitch;
        auto pl = layout_para(p, env);
        ASSERT_EQ(pl.lines.size(), 1u) << c.what;
        EXPECT_NEAR(pl.lines[0].height, c.h, 1e-3) << c.what;
        if (c.base > 0) {
            EXPECT_NEAR(pl.lines[0].baseline, c.base, 1e-3) << c.what;
        }
    }
}

// An exact line keeps its height and its text's baseline whatever a lowered picture on it
// reaches below (12 pt text: ascent 9, descent 3).
TEST(LayoutPara, ExactLineKeepsItsBaselineUnderALoweredPicture) {
    doc::Document d;
    for (float shift : {0.0f, -14.0f}) {
        doc::props::CharProps text, run;
        text.size = 12;
        run.size = 12;
        run.position = shift;
        auto p = doc::para::Paragraph::with_text("abc", text);
        p.mark = text;
        p.props.mut().lineSpacing = doc::props::LineSpacing{doc::props::LineSpacing::Rule::exactly, 13};
        doc::para::obj::Image im;
        im.w = 20;
        im.h = 30;
        ASSERT_TRUE(p.insert_object(1, im, run));
        auto pl = layout_para(p, env_of(d, 400));
        ASSERT_EQ(pl.lines.size(), 1u);
        EXPECT_NEAR(pl.lines[0].height, 13, 1e-3) << shift;
        EXPECT_NEAR(pl.lines[0].baseline - pl.lines[0].top, 10, 1e-3) << shift;
    }
}

// Most paragraphs have none of the rarely used lists; they hold no room for them.
TEST(LayoutPara, OnlyParagraphsWithRareListsHoldThem) {
    doc::Document d;
    EXPECT_FALSE(layout_para(para10("plain words and more words"), env_of(d, 100)).has_extras());
    auto hidden_text = para10("ab");
    doc::props::CharProps hidden = test::size10();
    hidden.hidden = true;
    ASSERT_TRUE(hidden_text.insert_text(1, "XY", hidden));
    const auto pl = layout_para(hidden_text, env_of(d, 100));
    ASSERT_TRUE(pl.has_extras());
    ASSERT_EQ(pl.extras().left_out.size(), 1u);
    const para::ParaLayout copy = pl;  // a copy has lists of its own with the same content
    ASSERT_TRUE(copy.has_extras());
    EXPECT_EQ(copy.extras().left_out.get(), pl.extras().left_out.get());
    EXPECT_NE(&copy.extras(), &pl.extras());
    auto drop = para10("Word and more");
    drop.props.mut().dropCap = 3;
    EXPECT_TRUE(layout_para(drop, env_of(d, 200)).has_extras());
}

TEST(LayoutPara, ParagraphsInEqualStylesShareOneListOfThem) {
    doc::Document d;
    const auto plain = layout_para(para10("plain words and more words"), env_of(d, 100));
    const auto other = layout_para(para10("other text, shorter"), env_of(d, 60));
    ASSERT_FALSE(plain.styles.empty());
    EXPECT_TRUE(para::StyleList::same_list(plain.styles, other.styles));
    // A bold run, or another size, makes a list of its own; the plain one reads as it did.
    auto bold = para10("plain words");
    doc::props::CharProps b = test::size10();
    b.bold = true;
    ASSERT_TRUE(bold.insert_text(5, " bold", b));
    const auto with_bold = layout_para(bold, env_of(d, 100));
    EXPECT_FALSE(para::StyleList::same_list(plain.styles, with_bold.styles));
    EXPECT_EQ(with_bold.styles.size(), plain.styles.size() + 1);
    auto big = doc::para::Paragraph::with_text("plain words", doc::props::CharProps{});
    const auto larger = layout_para(big, env_of(d, 100));
    EXPECT_FALSE(para::StyleList::same_list(plain.styles, larger.styles));
    for (const auto& s : plain.styles) EXPECT_EQ(s.size, 10);
    // Lists made alike share; an empty one holds nothing.
    const para::StyleList again = plain.styles.to_vector();
    EXPECT_TRUE(para::StyleList::same_list(again, plain.styles));
    EXPECT_EQ(para::StyleList().heap_bytes(), 0u);
    EXPECT_EQ(para::StyleList(std::vector<para::StyleRun>{}).size(), 0u);
}

TEST(LayoutPara, EachListItemHoldsItsOwnLabel) {
    doc::Document d;
    static LabelIn bullet{"\xE2\x80\xA2", level36()};
    static LabelIn second{"2.", level36()};
    ParaEnv env = env_of(d, 200);
    env.label = &bullet;
    const auto a = layout_para(para10("first item"), env);
    const auto b = layout_para(para10("another item of the list"), env);
    ASSERT_TRUE(a.label);
    ASSERT_TRUE(b.label);
    EXPECT_NE(&*a.label, &*b.label);
    EXPECT_EQ(a.label->text, b.label->text);
    EXPECT_EQ(a.label->x, b.label->x);
    EXPECT_EQ(a.label->width, b.label->width);
    env.label = &second;
    const auto c = layout_para(para10("first item"), env);
    ASSERT_TRUE(c.label);
    EXPECT_EQ(c.label->text, "2.");
    // A copy of a layout holds a copy of its label: writing to it leaves the others as they are.
    para::ParaLayout moved = b;
    const float x = a.label->x;
    moved.label->x = x + 10;
    EXPECT_EQ(a.label->x, x);
    EXPECT_EQ(b.label->x, x);
    EXPECT_EQ(moved.label->x, x + 10);
    EXPECT_EQ(moved.label->text, a.label->text);
}

TEST(LayoutPara, HiddenTextIsLeftOutAsMarkers) {
    doc::Document d;
    auto p = para10("ab");
    doc::props::CharProps hidden = test::size10();
    hidden.hidden = true;
    ASSERT_TRUE(p.insert_text(1, "XY", hidden));
    ASSERT_TRUE(p.insert_text(3, "Z", hidden));  // touches the first hidden run
    auto pl = layout_para(p, env_of(d, 100));
    ASSERT_EQ(pl.extras().left_out.size(), 1u);
    EXPECT_EQ(pl.extras().left_out[0], (ByteRange{1, 4}));
    int markers = 0;
    for (const auto& c : pl.clusters)
        if (c.kind == ClKind::Marker) {
            ++markers;
            EXPECT_EQ(c.adv, 0);
        }
    EXPECT_EQ(markers, 3);
    ParaEnv shown = env_of(d, 100);
    shown.show_hidden = true;
    EXPECT_TRUE(layout_para(p, shown).extras().left_out.empty());
}

TEST(LayoutPara, DropCapSizeAndRoom) {
    doc::Document d;
    doc::props::CharProps cp;
    cp.size = 12;
    auto p = doc::para::Paragraph::with_text("Word and more", cp);
    p.props.mut().dropCap = 3;
    auto pl = layout_para(p, env_of(d, 200));
    ASSERT_TRUE(pl.extras().drop_cap);
    EXPECT_EQ(pl.extras().drop_cap->clusters, 1u);
    EXPECT_EQ(pl.extras().drop_cap->lines, 3);
    // 53.14 pt, one 0.5 em letter.
    EXPECT_NEAR(pl.drop_cap_w(), 0.5f * (14.4f * 2 + 8.4f) / 0.7f, 1e-3);
    EXPECT_NEAR(pl.extras().drop_cap->room, pl.drop_cap_w() + 3.6f, 1e-3);
    EXPECT_EQ(pl.clusters[0].adv, 0);
    // One line of text: the paragraph is three first lines tall, the text starts after the
    // drop cap's room and its glyphs move down by two first lines and back to the left edge.
    ASSERT_EQ(pl.lines.size(), 1u);
    const float first = pl.lines[0].height;
    EXPECT_GE(pl.height, 3 * first + pl.lines[0].top - 1e-3);
    EXPECT_NEAR(pl.line_xs(0)[1], pl.extras().drop_cap->room, 1e-3) << "the text after the drop cap";
    ASSERT_GT(pl.clusters[0].g1, pl.clusters[0].g0);
    const Glyph& cap = pl.glyphs[pl.clusters[0].g0];
    EXPECT_NEAR(cap.dy, -2 * first, 1e-3);
    EXPECT_NEAR(cap.dx, -pl.extras().drop_cap->room, 1e-3);
    // Lines beyond the drop cap's three start at the left edge again.
    auto longer = doc::para::Paragraph::with_text("Word and more words to fill the lines of a narrow column", cp);
    longer.props.mut().dropCap = 2;
    auto pl2 = layout_para(longer, env_of(d, 100));
    ASSERT_GE(pl2.lines.size(), 3u);
    EXPECT_NEAR(pl2.lines[1].left, pl2.extras().drop_cap->room, 1e-3);
    EXPECT_NEAR(pl2.lines[2].left, 0, 1e-3);
    auto one = doc::para::Paragraph::with_text("W", cp);
    one.props.mut().dropCap = 3;
    EXPECT_FALSE(layout_para(one, env_of(d, 200)).extras().drop_cap);
}

TEST(LayoutPara, ListIndentsComeFromTheLevelUnlessSet) {
    doc::Document d;
    LabelIn label{"1.", level36()};
    auto p = para10("text");
    p.props.mut().numbering = doc::props::NumRef{1, 0};
    ParaEnv env = env_of(d, 200);
    env.label = &label;
    auto pl = layout_para(p, env);
    EXPECT_FLOAT_EQ(pl.rp->indentLeft, 36);
    EXPECT_FLOAT_EQ(pl.rp->indentFirst, -18);
    ASSERT_TRUE(pl.label);
    EXPECT_FLOAT_EQ(pl.label->x, 18);
    EXPECT_FLOAT_EQ(pl.line_xs(0)[0], 36);  // text at the next stop after the label: the hanging indent
    p.props.mut().indentFirst = 0;
    pl = layout_para(p, env);
    EXPECT_FLOAT_EQ(pl.rp->indentFirst, 0);
}

// Paragraphs and runs that resolve alike hold one record of their resolved properties; one that
// differs in any member (here only the right indent, or only the colour of a run) has its own.
TEST(LayoutPara, ParagraphsThatResolveAlikeShareTheirPropertyRecords) {
    doc::Document d;
    auto a = layout_para(para10("first paragraph"), env_of(d, 200));
    auto b = layout_para(para10("second paragraph, another text"), env_of(d, 120));
    EXPECT_TRUE(base::Shared<doc::resolve::ResolvedPara>::ptr_eq(a.rp, b.rp));
    ASSERT_FALSE(a.styles.empty());
    ASSERT_FALSE(b.styles.empty());
    EXPECT_TRUE(base::Shared<doc::resolve::ResolvedChar>::ptr_eq(a.styles[0].rc, b.styles[0].rc));

    auto indented = para10("indented on the right");
    indented.props.mut().indentRight = 12;
    auto c = layout_para(indented, env_of(d, 200));
    EXPECT_FALSE(base::Shared<doc::resolve::ResolvedPara>::ptr_eq(a.rp, c.rp));
    EXPECT_FLOAT_EQ(c.rp->indentRight, 12);
    EXPECT_FLOAT_EQ(a.rp->indentRight, 0);

    auto red = para10("red");
    red.runs[0].props.mut().color = doc::props::TextColor{doc::props::Rgb{0xFF, 0, 0}};
    auto r = layout_para(red, env_of(d, 200));
    ASSERT_FALSE(r.clusters.empty());
    ASSERT_FALSE(a.clusters.empty());
    const auto& red_rc = r.styles[r.clusters[0].style].rc;
    const auto& plain_rc = a.styles[a.clusters[0].style].rc;
    EXPECT_FALSE(base::Shared<doc::resolve::ResolvedChar>::ptr_eq(plain_rc, red_rc));
    EXPECT_TRUE(red_rc->color.rgb);
    EXPECT_FALSE(plain_rc->color.rgb);
}

// Labels: one run per style with the text it shows, the level's character properties over the
// mark's, symbol-font bullets as the characters they stand for, capitals under all caps, the
// display order of a right-to-left paragraph; an empty label has nothing and the mark's style.
// On the line: an end-aligned label ends where the text would start, a space after a label is a
// quarter of its size.
TEST(LayoutPara, ListLabelsAndTheirPlaceOnTheLine) {
    doc::Document d;
    auto labelled = [&](std::string text, doc::numbering::Level lv, bool rtl = false) {
        auto p = para10("item");
        p.mark.mut().italic = true;
        p.props.mut().bidi = rtl;
        LabelIn label{std::move(text), std::move(lv)};
        ParaEnv env = env_of(d, 200);
        env.label = &label;
        return layout_para(p, env);
    };
    doc::numbering::Level bold = level36();
    bold.chr.bold = true;
    auto pl = labelled("1.", bold);
    ASSERT_TRUE(pl.label);
    ASSERT_EQ(pl.label->runs.size(), 1u);
    EXPECT_EQ(pl.label->runs[0].text, "1.");
    EXPECT_EQ(pl.label->runs[0].glyphs.second - pl.label->runs[0].glyphs.first, 2u);
    EXPECT_FLOAT_EQ(pl.label->width, 10);
    const auto& rc = *pl.styles.at(pl.label->style).rc;
    EXPECT_TRUE(rc.bold && rc.italic) << "the level's bold over the mark's italic";

    auto rtl = labelled("1.", level36(), true);
    ASSERT_EQ(rtl.label->runs.size(), 1u);
    EXPECT_EQ(rtl.label->runs[0].text, ".1") << "the full stop first";

    doc::numbering::Level caps = level36();
    caps.chr.caps = true;
    EXPECT_EQ(labelled("a)", caps).label->runs.at(0).text, "A)");
    EXPECT_EQ(labelled("a)", caps).label->text, "a)");

    doc::numbering::Level symbol = level36();
    symbol.chr.font = "Symbol";
    auto bullet = labelled("\xEF\x82\xB7", symbol);  // U+F0B7
    EXPECT_EQ(bullet.label->text, "\xE2\x80\xA2");
    EXPECT_EQ(bullet.label->runs.at(0).text, "\xE2\x80\xA2");

    auto empty = labelled("", level36());
    ASSERT_TRUE(empty.label);
    EXPECT_TRUE(empty.label->glyphs.empty());
    EXPECT_TRUE(empty.label->runs.empty());
    EXPECT_FLOAT_EQ(empty.label->width, 0);

    // A 20 pt label ending at the text start (36) stands at 16; the text goes on at the next stop.
    doc::numbering::Level right;
    right.indent = 36;
    right.hanging = 0;
    right.align = doc::props::Align::right;
    auto end = labelled("1234", right);
    EXPECT_FLOAT_EQ(end.label->x, 16);
    EXPECT_FLOAT_EQ(end.line_xs(0)[0], 72);
    // With a space after it, a label of 10 pt text is followed by 2.5 pt.
    doc::numbering::Level spaced = level36();
    spaced.suffix = doc::numbering::LevelSuffix::space;
    auto sp = labelled("1.", spaced);
    EXPECT_FLOAT_EQ(sp.line_xs(0)[0], sp.label->x + sp.label->width + 2.5f);
}

TEST(LayoutPara, ControlCharactersBecomeTheirClusters) {
    doc::Document d;
    auto p = para10(
        "a\x0B"
        "b\rc\td\x0C");
    auto pl = layout_para(p, env_of(d, 200));
    std::vector<ClKind::Tag> kinds;
    for (const auto& c : pl.clusters) kinds.push_back(c.kind.tag);
    using K = ClKind;
    EXPECT_EQ(kinds, (std::vector<ClKind::Tag>{K::Text, K::Text, K::Text, K::LineBreak, K::Text, K::Tab, K::Text,
                                               K::PageBreak}));
}

}  // namespace
}  // namespace quirewell::layout
