// Laid-out lines as display commands, on paragraphs of the measuring face: glyph runs with
// their text, decorations at their positions, revision colours, borders, marks and objects.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "base/utf8.hpp"
#include "doc/drawing/shape_extra.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/model/block.hpp"
#include "layout/display/draw_internal.hpp"
#include "layout/display/lines.hpp"
#include "layout/display/objects.hpp"
#include "support.hpp"

namespace quirewell::layout::display {
namespace {

using test::env_of;

template <class T>
std::vector<const T*> all(const DrawList& l) {
    std::vector<const T*> v;
    for (const auto& d : l)
        if (const auto* p = std::get_if<T>(&d)) v.push_back(p);
    return v;
}

struct DisplayLines : ::testing::Test {
    doc::Document d;
    DisplayOptions opt;

    DrawList draw(const doc::para::Paragraph& p, float width = 300) {
        d.body.clear();
        d.body.push_back(doc::Block(p));
        auto pl = para::layout_para(p, env_of(d, width));
        DrawList out;
        lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, 0, 10, 20, 1, pl.lines.size(), opt, out);
        return out;
    }
};

doc::props::CharProps props(float size) {
    doc::props::CharProps c;
    c.size = size;
    return c;
}

TEST_F(DisplayLines, GlyphRunCarriesTextRangesAndPositions) {
    auto out = draw(test::para10("ab cd"));
    auto runs = all<Glyphs>(out);
    ASSERT_EQ(runs.size(), 1u);
    const Glyphs& g = *runs[0];
    EXPECT_EQ(g.text, "ab cd");
    ASSERT_EQ(g.glyphs.size(), 5u);
    ASSERT_EQ(g.ranges.size(), 5u);
    EXPECT_EQ(g.ranges[3], (std::pair<std::size_t, std::size_t>{3, 4}));
    EXPECT_FLOAT_EQ(g.glyphs[0].x, 10);
    EXPECT_FLOAT_EQ(g.glyphs[1].x, 15);
    EXPECT_FLOAT_EQ(g.glyphs[3].x, 22.5f);  // after two letters and a space
    EXPECT_FLOAT_EQ(g.glyphs[0].y, 20 + 7.5f);
    EXPECT_EQ(g.color, (Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(g.size, 10);
}

TEST_F(DisplayLines, UnderlineAndStrikeSitAtTheirPositions) {
    auto c = props(12);
    c.underline = doc::props::Underline::single;
    c.strike = true;
    auto p = doc::para::Paragraph::with_text("word  ", c);
    p.mark = c;
    auto out = draw(p);
    auto ls = all<Line>(out);
    ASSERT_EQ(ls.size(), 2u);
    auto base = all<Glyphs>(out)[0]->glyphs[0].y;
    EXPECT_NEAR(ls[0]->y0, base + 1.44f, 1e-4);
    EXPECT_NEAR(ls[0]->width, 12.0f / 18, 1e-5);
    EXPECT_NEAR(ls[1]->y0, base - 3.36f, 1e-4);
    EXPECT_FLOAT_EQ(ls[0]->x0, 10);
    EXPECT_FLOAT_EQ(ls[0]->x1, 10 + 4 * 6) << "trailing spaces at the line end stay bare";
}

TEST_F(DisplayLines, RevisionsTakeAuthorColoursAndMarks) {
    d.revisions = {{doc::RevisionKind::insert, "Ann", "", std::nullopt},
                   {doc::RevisionKind::delete_, "Bob", "", std::nullopt},
                   {doc::RevisionKind::insert, "Cy", "", std::string("move1")}};
    auto p = test::para10("");
    auto ins = props(10), del = props(10), mv = props(10);
    ins.ins = 0;
    del.del = 1;
    mv.ins = 2;
    ASSERT_TRUE(p.insert_text(0, "aa", ins));
    ASSERT_TRUE(p.insert_text(2, "bb", del));
    ASSERT_TRUE(p.insert_text(4, "cc", mv));
    opt.markup = false;
    auto hidden_out = draw(p);
    ASSERT_EQ(all<Glyphs>(hidden_out).size(), 2u) << "deleted text is not drawn while markup is hidden";
    opt.markup = true;
    auto out = draw(p);
    auto runs = all<Glyphs>(out);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->color, Rgb::from_u32(0xB01E8F));
    EXPECT_EQ(runs[1]->color, Rgb::from_u32(0x1E6EB0));
    EXPECT_EQ(runs[2]->color, Rgb::from_u32(0x1A7F37));
    auto ls = all<Line>(out);
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_EQ(ls[0]->style, LineStyle::solid);  // insertion underlined
    EXPECT_EQ(ls[1]->style, LineStyle::solid);  // deletion struck through
    EXPECT_LT(ls[1]->y0, ls[0]->y0);
    EXPECT_EQ(ls[2]->style, LineStyle::double_);  // moved text: double underline
    opt.markup_options.deleteMark = DeleteMark::hash;
    auto hashed_out = draw(p);
    auto hashed = all<Glyphs>(hashed_out);
    EXPECT_EQ(hashed[1]->text, "bb") << "the deleted text stays the run's text";
    ASSERT_EQ(hashed[1]->glyphs.size(), 2u);
    EXPECT_NE(hashed[1]->glyphs[0].id, std::uint32_t('b'));
}

TEST_F(DisplayLines, AuthorIndexCountsDistinctAuthorsInOrder) {
    std::vector<doc::Revision> r;
    for (const char* a : {"A", "B", "A", "C", "D", "E", "F", "G"}) r.push_back({doc::RevisionKind::insert, a, "", {}});
    EXPECT_EQ(author_index(r, "A"), 0u);
    EXPECT_EQ(author_index(r, "C"), 2u);
    EXPECT_EQ(author_index(r, "G"), 6u);
    EXPECT_EQ(author_index(r, "nobody"), 0u);
    EXPECT_EQ(author_index({}, "A"), 0u);
}

TEST_F(DisplayLines, HighlightFillsAndContrastColour) {
    auto c = props(10);
    c.shading = Rgb{0, 0, 128};
    c.highlight = doc::props::Highlight::yellow;
    auto out = draw(doc::para::Paragraph::with_text("ab", c));
    auto fills = all<Fill>(out);
    ASSERT_EQ(fills.size(), 2u) << "one fill a character";
    const auto glyphs = all<Glyphs>(out);
    ASSERT_EQ(glyphs[0]->glyphs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fills[i]->color, (Rgb{255, 255, 0})) << "the fill takes the highlight first";
        EXPECT_TRUE(fills[i]->bg);
        EXPECT_FLOAT_EQ(fills[i]->rect.x, glyphs[0]->glyphs[i].x) << "each under its own character";
    }
    EXPECT_FLOAT_EQ(fills[0]->rect.x + fills[0]->rect.w, fills[1]->rect.x);
    EXPECT_EQ(all<Glyphs>(out)[0]->color, (Rgb{255, 255, 255})) << "the contrast colour looks at shading first";
}

// Automatic text colour contrasts with the text's own shading, else its highlight, and is black
// without either, whatever the paragraph's shading; a tab leader follows its text.
TEST_F(DisplayLines, AutomaticColourContrastsWithTheTextsOwnBackground) {
    const Rgb white{255, 255, 255}, black{0, 0, 0}, navy{0, 0, 128}, cream{255, 242, 204};
    struct Case {
        std::optional<Rgb> para, own, shading;
        bool highlight;
        Rgb want;
    } cases[] = {
        {navy, {}, {}, false, black},                      // dark paragraph shading only
        {std::nullopt, {}, {}, false, black},              // nothing under the text
        {{}, {}, Rgb{90, 90, 90}, false, white},           // luma 90
        {{}, {}, Rgb{110, 110, 110}, false, black},        // luma 110
        {navy, Rgb{255, 0, 0}, navy, false, {255, 0, 0}},  // a colour of its own
        {navy, {}, cream, false, black},                   // the text's own light shading
        {cream, {}, navy, false, white},                   // the text's own dark shading
        {{}, {}, navy, true, white},                       // dark shading wins over a yellow highlight
        {navy, {}, {}, true, black},                       // a yellow highlight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.para ? c.para->r : -1) << " " << c.shading.has_value() << " " << c.highlight);
        auto cp = props(10);
        if (c.own) cp.color = doc::props::TextColor{*c.own};
        cp.shading = c.shading;
        if (c.highlight) cp.highlight = doc::props::Highlight::yellow;
        auto p = doc::para::Paragraph::with_text("a\tb", cp);
        p.props.mut().tabs =
            std::vector<doc::props::TabStop>{{100, doc::props::TabAlign::left, doc::props::TabLeader::dot}};
        p.props.mut().shading = c.para;
        auto out = draw(p);
        const auto glyphs = all<Glyphs>(out);
        ASSERT_GE(glyphs.size(), 2u);
        for (const auto* g : glyphs) EXPECT_EQ(g->color, c.want) << g->text;
    }
}

TEST_F(DisplayLines, CharacterBordersMergeIntoBoxes) {
    doc::props::Border b{doc::props::BorderStyle::thick, 0.5f, std::nullopt, 1};
    DrawList out;
    char_box(b, out, 10, 30, 0, 12, 1);
    auto ls = all<Line>(out);
    ASSERT_EQ(ls.size(), 4u);
    EXPECT_FLOAT_EQ(ls[0]->width, 1.5f);
    EXPECT_FLOAT_EQ(ls[0]->x0, 9);
    EXPECT_FLOAT_EQ(ls[3]->x0, 31);
    auto c = props(10);
    c.border = doc::props::Border{doc::props::BorderStyle::single, 0.1f, std::nullopt, 0};
    auto boxed = draw(doc::para::Paragraph::with_text("abc", c));
    auto lines_out = all<Line>(boxed);
    ASSERT_EQ(lines_out.size(), 4u) << "three clusters with equal borders give one box";
    EXPECT_FLOAT_EQ(lines_out[0]->width, 0.25f);
    // A border of style none (taking away a style's border) draws no box at all.
    c.border = doc::props::Border{doc::props::BorderStyle::none, 1, std::nullopt, 0};
    EXPECT_TRUE(all<Line>(draw(doc::para::Paragraph::with_text("abc", c))).empty());
}

TEST_F(DisplayLines, FormattingMarks) {
    opt.marks.spaces = true;
    opt.marks.paragraphs = true;
    auto out = draw(test::para10("a b"));
    auto ms = all<Mark>(out);
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[0]->ch, U'\u00B7');
    EXPECT_EQ(ms[1]->ch, U'\u00B6');
    EXPECT_FLOAT_EQ(ms[1]->x, 10 + 12.5f + 1) << "the pilcrow stands 1 pt after the text";
    opt = {};
    opt.marks.hidden = true;
    EXPECT_TRUE(all<Mark>(draw(test::para10("a b"))).empty());
    // Show all draws every mark with the four switches off.
    opt = {};
    opt.show_all = true;
    ms = all<Mark>(draw(test::para10("a b")));
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_EQ(ms[0]->ch, U'\u00B7');
    EXPECT_EQ(ms[1]->ch, U'\u00B6');
}

// The paragraph that ends a section shows the kind of the section after it, centred between
// double dotted rules when the line has room, else alone at the band's start; other paragraphs
// keep their pilcrow.
TEST_F(DisplayLines, SectionBreakLabels) {
    opt.marks.paragraphs = true;
    auto p = test::para10("a");
    p.section = doc::section::SectionProps{};
    d.lastSection.start = doc::section::SectionStart::continuous;
    auto out = draw(p, 300);
    auto labels = all<MarkText>(out);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->text, "Section Break (Continuous)");
    EXPECT_FLOAT_EQ(labels[0]->size, 8) << "0.8 of the 10 pt paragraph";
    EXPECT_TRUE(all<Mark>(out).empty()) << "the label replaces the pilcrow";
    auto rules = all<Line>(out);
    ASSERT_EQ(rules.size(), 4u);
    const float tw = mark_text_width("Section Break (Continuous)", 8), pad = 3.2f;
    const float x0 = 10 + 5 + 2;  // the text's edge (one 5 pt letter after x 10) + 2
    EXPECT_FLOAT_EQ(rules[0]->x0, x0);
    EXPECT_NEAR(rules[0]->x1, labels[0]->x - pad, 1e-3);
    EXPECT_NEAR(rules[2]->x0, labels[0]->x + tw + pad, 1e-3);
    EXPECT_FLOAT_EQ(rules[0]->y0 + 2.4f, rules[1]->y0) << "a double rule 2.4 pt apart";
    for (const auto* r : rules) {
        EXPECT_EQ(r->style, LineStyle::dotted);
        EXPECT_EQ(r->color, (Rgb{0x60, 0x60, 0x60}));
    }
    EXPECT_NEAR(labels[0]->x - rules[0]->x0, rules[3]->x1 - (labels[0]->x + tw), 1e-3) << "centred in the band";

    // Without room for the label and its padding: the label alone, on the baseline at the band's start.
    d.lastSection.start = doc::section::SectionStart::oddPage;
    auto narrow = draw(p, 40);
    auto alone = all<MarkText>(narrow);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0]->text, "Section Break (Odd Page)");
    EXPECT_FLOAT_EQ(alone[0]->x, x0);
    EXPECT_TRUE(all<Line>(narrow).empty());

    // The last paragraph of the document ends no section break: a pilcrow.
    auto last = draw(test::para10("a"), 300);
    EXPECT_TRUE(all<MarkText>(last).empty());
    ASSERT_EQ(all<Mark>(last).size(), 1u);
    EXPECT_EQ(all<Mark>(last)[0]->ch, U'\u00B6');
}

// A dotted leader fills a tab with dots on a page-wide grid of the dot's advance, stopping
// short of the tab's end.
TEST_F(DisplayLines, TabLeadersLineUpOnTheirPitch) {
    test::RealFonts fonts;
    auto c = props(10);
    c.font = "Liberation Sans";
    auto p = doc::para::Paragraph::with_text("a\tb", c);
    p.props.mut().tabs =
        std::vector<doc::props::TabStop>{{100, doc::props::TabAlign::left, doc::props::TabLeader::dot}};
    auto out = draw(p, 300);
    const Glyphs* leader = nullptr;
    for (const auto* g : all<Glyphs>(out))
        if (g->text.empty()) leader = g;
    ASSERT_NE(leader, nullptr);
    ASSERT_GE(leader->glyphs.size(), 2u);
    const float pitch = leader->glyphs[1].x - leader->glyphs[0].x;
    EXPECT_GE(pitch, 1);
    for (const auto& g : leader->glyphs) {
        EXPECT_NEAR(std::remainder(g.x, pitch), 0, 1e-3) << "on the grid of the pitch";
        EXPECT_LT(g.x, 10 + 100 - 1.2f * pitch + 1e-3) << "stops short of the tab's end";
        EXPECT_GT(g.x, 10 + 2) << "starts after the text before the tab";
    }
}

// A bullet level with a picture draws the picture where the label goes, its bottom on the
// baseline, scaled down to the text's height; without the picture in the document the level's
// own text is drawn.
TEST_F(DisplayLines, PictureBulletsDrawTheirPicture) {
    d.media["bullet.gif"] = std::vector<std::uint8_t>{1, 2, 3};
    d.numbering.picBullets.push_back({4, "bullet.gif", 11.25f, 22.5f});
    doc::numbering::Level level;
    level.indent = 36;
    level.hanging = 18;
    level.picBullet = 4;
    level.chr.size = 36;  // the glyph fallback's size: no part of the picture's
    para::LabelIn label{"\xEF\x82\xB7", level};
    auto num = d.numbering.try_add_levels({level}, std::nullopt);
    ASSERT_TRUE(num);
    auto p = test::para10("text");
    p.props.mut().numbering = doc::props::NumRef{*num, 0};
    d.body.clear();
    d.body.push_back(doc::Block(p));
    auto env = env_of(d, 300);
    env.label = &label;
    auto pl = para::layout_para(p, env);
    DrawList out;
    lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, 0, 10, 20, 1, pl.lines.size(), opt, out);
    auto images = all<Image>(out);
    ASSERT_EQ(images.size(), 1u);
    auto glyphs = all<Glyphs>(out);
    ASSERT_EQ(glyphs.size(), 1u) << "only the text; no label glyphs";
    const float baseline = glyphs[0]->glyphs[0].y;
    EXPECT_EQ(images[0]->media, "bullet.gif");
    EXPECT_FLOAT_EQ(images[0]->rect.x, 10 + 18);
    EXPECT_FLOAT_EQ(images[0]->rect.h, 7.5f) << "the text's ascent";
    EXPECT_FLOAT_EQ(images[0]->rect.w, 3.75f) << "the picture's proportions kept";
    EXPECT_FLOAT_EQ(images[0]->rect.y + images[0]->rect.h, baseline);
    EXPECT_FLOAT_EQ(glyphs[0]->glyphs[0].x, 10 + 36);

    d.media.clear();
    pl = para::layout_para(p, env);
    out.clear();
    lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, 0, 10, 20, 1, pl.lines.size(), opt, out);
    EXPECT_TRUE(all<Image>(out).empty());
    EXPECT_EQ(all<Glyphs>(out).size(), 2u) << "the level's text stands in";
}

// A picture of 20 by 30 pt.
doc::para::obj::Image picture(const char* media) {
    doc::para::obj::Image im;
    im.media = media;
    im.w = 20;
    im.h = 30;
    return im;
}

// A cluster without a place on its line (its visual order holds fewer clusters than the line)
// draws no object: it is skipped, not drawn at the line's start.
TEST_F(DisplayLines, AnObjectClusterWithoutAPlaceIsSkipped) {
    auto p = test::para10("a");
    ASSERT_TRUE(p.insert_object(1, picture("pic.png"), props(10)));
    d.body = {doc::Block(p)};
    auto pl = para::layout_para(p, env_of(d, 300));
    ASSERT_EQ(pl.lines.size(), 1u);
    for (bool placed : {true, false}) {
        auto copy = pl;
        if (!placed) copy.lines[0].extras_mut().vis = {para::VisCl{0, 5, 0}};  // the letter only
        DrawList out;
        lines(d, doc::StoryRef::Body(), doc::Path({0}), copy, 0, 10, 20, 1, copy.lines.size(), opt, out);
        EXPECT_EQ(all<Image>(out).size(), placed ? 1u : 0u) << placed;
    }
}

// A picture in a lowered run is drawn that far below the baseline of the text beside it.
TEST_F(DisplayLines, PictureInALoweredRunHangsBelowTheBaseline) {
    auto p = test::para10("ab");
    auto run = props(10);
    run.position = -14;
    ASSERT_TRUE(p.insert_object(1, picture("eq.wmf"), run));
    auto out = draw(p);
    auto images = all<Image>(out);
    auto glyphs = all<Glyphs>(out);
    ASSERT_EQ(images.size(), 1u);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_FLOAT_EQ(images[0]->rect.y + images[0]->rect.h, glyphs[0]->glyphs[0].y + 14);
}

TEST(DisplayInlineRect, RotatedObjectsFitTheirBox) {
    doc::para::obj::Image im;
    im.w = 100;
    im.h = 50;
    im.float_.rot = 90;
    doc::para::InlineObject o(im);
    Rect r = inline_rect(&o, 0, 100, 50, 100);
    EXPECT_NEAR(r.w, 100, 1e-3);
    EXPECT_NEAR(r.h, 50, 1e-3);
    EXPECT_NEAR(r.x, -25, 1e-3);
    EXPECT_NEAR(r.y, 25, 1e-3);
    std::get<doc::para::obj::Image>(o.v).float_.rot = 45;
    EXPECT_NEAR(inline_rect(&o, 0, 100, 50, 100).w, 100 * 50 / (0.70710678f * 150), 1e-2);
    EXPECT_EQ(inline_rect(nullptr, 5, 20, 10, 8), (Rect{5, 12, 10, 8}));
}

// A graphic's shape item with a gradient fill draws as a shape painted with that gradient; a
// reference past the graphic's gradients, or a shape without fill, paints none.
TEST(DisplayObjects, GraphicShapesPaintTheirGradients) {
    doc::fill::Gradient grad;
    grad.stops = {{0, {200, 210, 220}, 1}, {100, {10, 20, 30}, 1}};
    doc::graphic::Graphic g;
    g.w = g.h = 100;
    g.gradients.push_back(grad);
    for (std::uint32_t ref : {1u, 2u, 1u}) {
        doc::graphic::ShapeItem s;
        s.rect = {0, 0, 50, 50};
        s.fill = Rgb{200, 210, 220};
        s.gradient = ref;
        g.items.push_back(s);
    }
    std::get<doc::graphic::ShapeItem>(g.items[2]).fill.reset();
    DrawList out;
    graphic_draws(out, "Aptos", g, {0, 0, 200, 200}, 1);
    auto shapes = all<Shape>(out);
    ASSERT_EQ(shapes.size(), 3u);
    ASSERT_TRUE(shapes[0]->gradient);
    EXPECT_EQ(**shapes[0]->gradient, grad);
    EXPECT_FALSE(shapes[1]->gradient);
    EXPECT_FALSE(shapes[2]->gradient);
}

TEST(DisplayObjects, ConnectorArrowheads) {
    doc::para::ShapeExtra ex;
    ex.arrowEnd = true;
    DrawList out;
    shape_draws({10, 10, 100, 0}, doc::para::ShapeKind::straightConnector, std::nullopt, Rgb{1, 2, 3}, {}, nullptr, 1,
                &ex, false, out);
    ASSERT_EQ(out.size(), 2u);
    const auto& head = std::get<Path>(out[1]);
    ASSERT_EQ(head.segs.size(), 4u);
    auto pt = [&](int i) { return std::get<doc::graphic::PathLine>(head.segs[i]); };
    EXPECT_FLOAT_EQ(std::get<doc::graphic::PathMove>(head.segs[0]).x, 110);
    EXPECT_NEAR(pt(1).x, 103, 1e-4);
    EXPECT_NEAR(std::min(pt(1).y, pt(2).y), 6.85f, 1e-4);
    EXPECT_NEAR(std::max(pt(1).y, pt(2).y), 13.15f, 1e-4);
    EXPECT_EQ(head.fill, (Rgb{1, 2, 3}));
    // The head's length follows the stroke width: 3.5 widths, at least 7, the width at most 200.
    for (const auto& [width, length] : {std::pair{4.0f, 14.0f}, {1000.0f, 700.0f}, {0.1f, 7.0f}}) {
        DrawList heads;
        shape_draws({10, 10, 100, 0}, doc::para::ShapeKind::straightConnector, std::nullopt, Rgb{1, 2, 3}, {}, nullptr,
                    width, &ex, false, heads);
        ASSERT_EQ(heads.size(), 2u);
        const auto& base = std::get<doc::graphic::PathLine>(std::get<Path>(heads[1]).segs[1]);
        EXPECT_NEAR(110 - base.x, length, 1e-3) << width;
    }
    out.clear();
    shape_draws({10, 10, 100, 0}, doc::para::ShapeKind::straightConnector, std::nullopt, std::nullopt, {}, nullptr, 1,
                &ex, false, out);
    EXPECT_EQ(out.size(), 1u) << "no arrowheads without a stroke";
}

// Arrowheads sit on the ends of the line the renderer draws, which for a line as for every
// connector runs from the box's top-left to its bottom-right corner; the base of each head lies
// along the line into it.
TEST(DisplayObjects, ArrowheadsSitOnTheEndsOfTheDrawnLine) {
    using doc::para::ShapeKind;
    struct Case {
        ShapeKind kind;
        Rect rect;
        float start_tip[2], start_base[2], end_tip[2], end_base[2];
    };
    const Case cases[] = {
        // A vertical line: the start at the top, the end at the bottom (L = 7 at width 1).
        {ShapeKind::line, {50, 20, 0, 100}, {50, 20}, {50, 27}, {50, 120}, {50, 113}},
        // A diagonal line down to the right: heads at the two corners the line joins.
        {ShapeKind::line, {0, 0, 30, 40}, {0, 0}, {7 * 0.6f, 7 * 0.8f}, {30, 40}, {30 - 7 * 0.6f, 40 - 7 * 0.8f}},
        {ShapeKind::line, {10, 10, 100, 0}, {10, 10}, {17, 10}, {110, 10}, {103, 10}},
        {ShapeKind::straightConnector, {50, 20, 0, 100}, {50, 20}, {50, 27}, {50, 120}, {50, 113}},
        // An elbow leaves and enters its ends across.
        {ShapeKind::elbowConnector, {0, 0, 40, 20}, {0, 0}, {7, 0}, {40, 20}, {33, 20}},
    };
    doc::para::ShapeExtra ex;
    ex.arrowStart = ex.arrowEnd = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.kind) << " " << c.rect.w << "x" << c.rect.h);
        DrawList out;
        shape_draws(c.rect, c.kind, std::nullopt, Rgb{1, 2, 3}, {}, nullptr, 1, &ex, false, out);
        ASSERT_EQ(out.size(), 3u);
        auto check = [](const Draw& d, const float tip[2], const float base[2]) {
            const auto& head = std::get<Path>(d);
            ASSERT_EQ(head.segs.size(), 4u);
            const auto& m = std::get<doc::graphic::PathMove>(head.segs[0]);
            EXPECT_NEAR(m.x, tip[0], 1e-3);
            EXPECT_NEAR(m.y, tip[1], 1e-3);
            const auto& a = std::get<doc::graphic::PathLine>(head.segs[1]);
            const auto& b = std::get<doc::graphic::PathLine>(head.segs[2]);
            EXPECT_NEAR((a.x + b.x) / 2, base[0], 1e-3);
            EXPECT_NEAR((a.y + b.y) / 2, base[1], 1e-3);
        };
        check(out[1], c.start_tip, c.start_base);
        check(out[2], c.end_tip, c.end_base);
    }
}

// The text of a chart or diagram is one run of glyphs aligned in its rectangle, its size scaled
// with the graphic and kept within 1 to 400 pt.
TEST(DisplayObjects, GraphicTextIsAlignedAndScaled) {
    using doc::graphic::TextAlign;
    using doc::graphic::TextItem;
    auto run = [](TextAlign align, float size, Rect rect) {
        doc::graphic::Graphic g;
        g.w = 100;
        g.h = 50;
        TextItem t;
        t.rect = {10, 10, 80, 20};
        t.text = "Title";
        t.size = size;
        t.align = align;
        t.color = Rgb{9, 8, 7};
        g.items.push_back(t);
        DrawList out;
        graphic_draws(out, "DejaVu Sans", g, rect, 0.5f);
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? Glyphs{} : std::get<Glyphs>(out[0]);
    };
    const Glyphs left = run(TextAlign::left, 10, {0, 0, 200, 100});
    ASSERT_EQ(left.glyphs.size(), 5u);
    EXPECT_EQ(left.text, "Title");
    EXPECT_FLOAT_EQ(left.size, 20) << "twice the graphic's size, twice the text";
    EXPECT_FLOAT_EQ(left.opacity, 0.5f);
    EXPECT_EQ(left.color, (Rgb{9, 8, 7}));
    EXPECT_NEAR(left.glyphs[0].x, 20, 0.01) << "at the mapped rectangle's left";
    for (std::size_t i = 1; i < left.glyphs.size(); ++i) EXPECT_GT(left.glyphs[i].x, left.glyphs[i - 1].x);
    // The band from ascent to descent is centred on the rectangle (20 to 60 once mapped).
    EXPECT_GT(left.glyphs[0].y, 40);
    EXPECT_LT(left.glyphs[0].y, 60);

    const Glyphs right = run(TextAlign::right, 10, {0, 0, 200, 100});
    const Glyphs centre = run(TextAlign::center, 10, {0, 0, 200, 100});
    ASSERT_EQ(right.glyphs.size(), 5u);
    ASSERT_EQ(centre.glyphs.size(), 5u);
    const float shift = right.glyphs[0].x - left.glyphs[0].x;
    EXPECT_GT(shift, 0);
    EXPECT_NEAR(centre.glyphs[0].x - left.glyphs[0].x, shift / 2, 0.01);

    EXPECT_FLOAT_EQ(run(TextAlign::left, 1000, {0, 0, 100, 50}).size, 400) << "at most 400 pt";
    EXPECT_FLOAT_EQ(run(TextAlign::left, 0.1f, {0, 0, 100, 50}).size, 1) << "at least 1 pt";
}

doc::graphic::Graphic text_graphic(std::string text, std::optional<std::string> font = std::nullopt) {
    doc::graphic::Graphic g;
    g.w = 100;
    g.h = 50;
    doc::graphic::TextItem t;
    t.rect = {0, 0, 100, 20};
    t.text = std::move(text);
    t.size = 10;
    t.font = std::move(font);
    g.items.push_back(t);
    return g;
}

// The glyphs of a graphic's text from left to right on the page.
std::vector<GlyphPos> shown_glyphs(const DrawList& out) {
    std::vector<GlyphPos> all;
    for (const auto& d : out)
        if (const auto* g = std::get_if<Glyphs>(&d)) all.insert(all.end(), g->glyphs.begin(), g->glyphs.end());
    std::stable_sort(all.begin(), all.end(), [](const GlyphPos& a, const GlyphPos& b) { return a.x < b.x; });
    return all;
}

// Right-to-left text of a chart or diagram reads from the right: its letters stand right to left,
// while a number or a Latin word inside it keeps its own order.
TEST(DisplayObjects, GraphicTextRightToLeftInVisualOrder) {
    struct Case {
        const char* text;
        std::vector<std::uint32_t> shown;  // code points (glyph ids of the measuring face), left to right
    };
    const Case cases[] = {
        {"\u05D0\u05D1 c", {'c', ' ', 0x05D1, 0x05D0}},
        {"\u05D0 12", {'1', '2', ' ', 0x05D0}},
        {"ab \u05D0\u05D1", {'a', 'b', ' ', 0x05D1, 0x05D0}},
        {"abc", {'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        DrawList out;
        graphic_draws(out, "Aptos", text_graphic(c.text), {0, 0, 100, 50}, 1);
        std::vector<std::uint32_t> ids;
        for (const auto& g : shown_glyphs(out)) ids.push_back(g.id);
        EXPECT_EQ(ids, c.shown) << c.text;
    }
    // Glyphs shown right to left name their characters, so that copied text reads in order.
    DrawList out;
    graphic_draws(out, "Aptos", text_graphic("\u05D0\u05D1"), {0, 0, 100, 50}, 1);
    ASSERT_EQ(out.size(), 1u);
    const auto& run = std::get<Glyphs>(out[0]);
    ASSERT_EQ(run.glyphs.size(), 2u);
    ASSERT_EQ(run.ranges.size(), 2u);
    EXPECT_EQ(run.glyphs[0].id, 0x05D1u);
    EXPECT_EQ(run.ranges[0], (std::pair<std::size_t, std::size_t>{2, 4}));
    EXPECT_EQ(run.ranges[1], (std::pair<std::size_t, std::size_t>{0, 2}));
}

// Characters the text's face lacks are drawn in a face that has them, not as missing glyphs.
TEST(DisplayObjects, GraphicTextFallsBackForCharactersItsFaceLacks) {
    test::RealFonts fonts;
    const auto latin = fontsvc::resolve("DejaVu Sans", false, false).face;
    if (fontsvc::covers(latin, U'\u9500') || !fontsvc::fallback_styled(U'\u9500', latin.id, false, false))
        GTEST_SKIP() << "needs a face without and a face with Han characters";
    DrawList out;
    graphic_draws(out, "DejaVu Sans", text_graphic("ab \u9500\u552E"), {0, 0, 100, 50}, 1);
    std::size_t glyphs = 0, missing = 0;
    std::vector<const void*> faces;
    for (const auto& d : out)
        if (const auto* g = std::get_if<Glyphs>(&d)) {
            faces.push_back(g->face.get());
            for (const auto& p : g->glyphs) {
                ++glyphs;
                if (p.id == 0) ++missing;
            }
        }
    EXPECT_EQ(glyphs, 5u);
    EXPECT_EQ(missing, 0u) << "no character is drawn as the missing glyph";
    ASSERT_EQ(faces.size(), 2u) << "the Latin text and the Han text in faces of their own";
    EXPECT_NE(faces[0], faces[1]);
    const auto shown = shown_glyphs(out);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i].x, shown[i - 1].x) << "one line, in order";
}

TEST(DisplayObjects, GraphicPathsDropSegmentsAfterABadMove) {
    using doc::graphic::PathClose;
    using doc::graphic::PathItem;
    using doc::graphic::PathLine;
    using doc::graphic::PathMove;
    doc::graphic::Graphic g;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    g.items.push_back(PathItem{
        {PathMove{nan, 0}, PathLine{1, 1}, PathClose{}, PathMove{2, 2}, PathLine{3, 3}}, std::nullopt, Rgb{}, 1});
    DrawList out;
    graphic_draws(out, "Aptos", g, {0, 0, 200, 100}, 1);
    ASSERT_EQ(out.size(), 1u);
    const auto& p = std::get<Path>(out[0]);
    ASSERT_EQ(p.segs.size(), 2u);
    EXPECT_EQ(std::get<PathMove>(p.segs[0]).x, 2) << "scale 1 for a graphic without a size";
}

// A group draws its pictures and shapes scaled from its child space into its rectangle; a group
// inside it, a hidden child and every child after the thousandth are left out, and no child is
// wider or taller than 4,000 pt however far the scale stretches it.
TEST(DisplayObjects, GroupDrawsItsPicturesAndShapesWithinLimits) {
    namespace obj = doc::para::obj;
    obj::Group g;
    g.ch_w = 100;
    g.ch_h = 100;
    obj::Image pic;
    pic.media = "p";
    pic.w = 10;
    pic.h = 10;
    obj::Shape wide;
    wide.w = 2500;  // 2,500 × 2 = 5,000 pt at the group's scale
    wide.h = 5;
    wide.fill = Rgb{9, 9, 9};
    obj::Group nested;
    nested.ch_w = 1;
    nested.children.push_back({0, 0, pic});
    obj::Shape hidden = wide;
    hidden.float_.hidden = true;
    g.children = {{5, 10, pic}, {20, 30, wide}, {0, 0, nested}, {0, 0, hidden}};
    DrawList out;
    object_draws(g, {100, 200, 200, 400}, {}, false, out, 1);  // scale 2 across, 4 down
    ASSERT_EQ(out.size(), 2u);
    const auto& im = std::get<Image>(out[0]);
    EXPECT_EQ(im.rect, (Rect{110, 240, 20, 40}));
    const auto& sh = std::get<Shape>(out[1]);
    EXPECT_EQ(sh.rect, (Rect{140, 320, 4000, 20}));

    g.children.assign(1001, {0, 0, pic});
    out.clear();
    object_draws(g, {0, 0, 100, 100}, {}, false, out, 1);
    EXPECT_EQ(out.size(), 1000u);
}

// A drawing canvas paints its background rectangle and then its children clipped to it; a
// rotated canvas is one rotated group around both.
TEST(DisplayObjects, DrawingCanvasIsABackgroundAndAClip) {
    namespace obj = doc::para::obj;
    obj::Group c;
    c.ch_w = 50;
    c.ch_h = 50;
    c.canvas = doc::para::CanvasStyle{Rgb{250, 240, 200}, Rgb{1, 2, 3}, 1.5f};
    obj::Image pic;
    pic.media = "p";
    pic.w = 60;  // reaches past the canvas: the clip cuts it
    pic.h = 10;
    c.children = {{10, 10, pic}};
    const Rect rect{0, 0, 50, 50};
    DrawList out;
    object_draws(c, rect, {}, false, out, 1);
    ASSERT_EQ(out.size(), 2u);
    const auto& bg = std::get<Shape>(out[0]);
    EXPECT_EQ(bg.kind, doc::para::ShapeKind::rectangle);
    EXPECT_EQ(bg.rect, rect);
    EXPECT_EQ(bg.fill, (Rgb{250, 240, 200}));
    EXPECT_EQ(bg.stroke, (Rgb{1, 2, 3}));
    EXPECT_FLOAT_EQ(bg.stroke_width, 1.5f);
    const auto& clip = std::get<Clip>(out[1]);
    EXPECT_EQ(clip.rect, rect);
    ASSERT_EQ(clip.items.size(), 1u);
    EXPECT_EQ(std::get<Image>(clip.items[0]).rect, (Rect{10, 10, 60, 10}));

    c.float_.rot = 90;
    out.clear();
    object_draws(c, rect, {}, false, out, 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<Spun>(out[0]).items.size(), 2u);

    c.canvas.reset();
    c.float_.rot = 0;
    out.clear();
    object_draws(c, rect, {}, false, out, 1);
    ASSERT_EQ(out.size(), 1u) << "a plain group is only its children";
    EXPECT_TRUE(std::holds_alternative<Image>(out[0]));
}

TEST(DisplayObjects, CombinedSpinAndShadowDirection) {
    auto c = combined_spin(raw_spin(30, true), raw_spin(10));
    EXPECT_FLOAT_EQ(c.deg, 20);
    EXPECT_TRUE(c.flip_h);
    EXPECT_NEAR(shadow_angle(45, raw_spin(90)), 315, 1e-3);
}

}  // namespace
}  // namespace quirewell::layout::display

namespace quirewell::layout::display {
namespace {

TEST_F(DisplayLines, DecorationsFollowTheirRunOnLaterLines) {
    auto c = props(10);
    c.strike = true;
    auto p = doc::para::Paragraph::with_text("aaaa bbbb cccc dddd", c);
    p.mark = c;
    auto out = draw(p, 30);  // four lines of one word each
    auto ls = all<Line>(out);
    ASSERT_EQ(ls.size(), 4u);
    for (const Line* l : ls) {
        EXPECT_FLOAT_EQ(l->x0, 10);
        EXPECT_FLOAT_EQ(l->x1, 30) << "the whole word of each line is struck";
    }
}

// A field result mixing Latin quotation marks with Chinese (a mail-merge greeting line) is one
// cluster, but each glyph is drawn in the face it was shaped in: the Chinese characters in a face
// that has them, with the text each run shows.
TEST_F(DisplayLines, FieldResultInTwoFacesDrawsEachGlyphInItsFace) {
    test::RealFonts fonts;
    doc::para::obj::Field f;
    f.instr = " GREETINGLINE ";
    f.result = "\u00AB\u95EE\u5019\u8BED\u00BB";
    doc::props::CharProps cp;
    cp.size = 11;
    cp.font = "Liberation Sans";
    auto p = doc::para::Paragraph::with_text("ab", cp);
    ASSERT_TRUE(p.insert_object(2, f, cp));
    auto out = draw(p);
    std::string all_text;
    std::size_t glyphs = 0;
    for (const Glyphs* g : all<Glyphs>(out)) {
        ASSERT_TRUE(g->face);
        ASSERT_EQ(g->glyphs.size(), g->ranges.size());
        for (std::size_t i = 0; i < g->glyphs.size(); ++i) {
            auto [a, b] = g->ranges[i];
            ASSERT_LT(a, b);
            ASSERT_LE(b, g->text.size());
            char32_t c = base::utf8::decode(g->text, a).cp;
            EXPECT_EQ(g->glyphs[i].id, g->face->glyph_for(c)) << "U+" << std::hex << std::uint32_t(c);
            EXPECT_NE(g->glyphs[i].id, 0u) << "U+" << std::hex << std::uint32_t(c);
        }
        all_text += g->text;
        glyphs += g->glyphs.size();
    }
    EXPECT_EQ(glyphs, 7u);
    std::sort(all_text.begin(), all_text.end());
    std::string want = "ab\u00AB\u95EE\u5019\u8BED\u00BB";
    std::sort(want.begin(), want.end());
    EXPECT_EQ(all_text, want) << "each character is shown once";
}

// A legacy check box whose text's face has no box is drawn with the box of a face that has
// one, on the baseline of the text beside it.
TEST_F(DisplayLines, ACheckBoxIsDrawnInTheFaceThatHasItsBox) {
    test::RealFonts fonts;
    doc::props::CharProps cp;
    cp.size = 10;
    cp.font = "Liberation Sans";
    for (const char* box : {"\u2610", "\u2612"}) {
        SCOPED_TRACE(box);
        const std::string form = std::string("<w:ffData><w:checkBox><w:sizeAuto/>") +
                                 (box == std::string("\u2612") ? "<w:checked/>" : "") + "</w:checkBox></w:ffData>";
        auto p = doc::para::Paragraph::with_text("ab", cp);
        ASSERT_TRUE(p.insert_object(1, doc::para::obj::Field{"FORMCHECKBOX", "", false, false, form}, cp));
        auto out = draw(p);
        const Glyphs* text = nullptr;
        const Glyphs* drawn = nullptr;
        for (const Glyphs* g : all<Glyphs>(out)) {
            if (g->text == box) drawn = g;
            if (g->text == "ab") text = g;
        }
        ASSERT_TRUE(text && drawn);
        ASSERT_EQ(drawn->glyphs.size(), 1u);
        ASSERT_TRUE(drawn->face && text->face);
        EXPECT_NE(drawn->face, text->face);
        EXPECT_NE(drawn->glyphs[0].id, 0u);
        EXPECT_EQ(drawn->glyphs[0].id, drawn->face->glyph_for(base::utf8::decode(box, 0).cp));
        EXPECT_FLOAT_EQ(drawn->glyphs[0].y, text->glyphs[0].y);
        EXPECT_GT(drawn->glyphs[0].x, text->glyphs[0].x);
        EXPECT_LT(drawn->glyphs[0].x, text->glyphs[1].x);
    }
}

}  // namespace
}  // namespace quirewell::layout::display

namespace quirewell::layout::display {
namespace {

// The insertion and deletion marks beyond the defaults: a caret in place of deleted text, bold
// and italic insertions, moves that keep their green double lines whatever the marks say,
// changes switched off, and an explicit underline colour over the revision colour.
TEST_F(DisplayLines, InsertionAndDeletionMarksTheirOptionsChoose) {
    d.revisions = {{doc::RevisionKind::insert, "Ann", "", std::nullopt},
                   {doc::RevisionKind::delete_, "Ann", "", std::nullopt},
                   {doc::RevisionKind::delete_, "Cy", "", std::string("move1")},
                   {doc::RevisionKind::insert, "Cy", "", std::string("move1")}};
    auto p = test::para10("");
    auto ins = props(12), del = props(12), moved_away = props(12), moved_here = props(12);
    ins.ins = 0;
    del.del = 1;
    del.underline = doc::props::Underline::single;
    moved_away.del = 2;
    moved_here.ins = 3;
    ASSERT_TRUE(p.insert_text(0, "aa", ins));
    ASSERT_TRUE(p.insert_text(2, "bb", del));
    ASSERT_TRUE(p.insert_text(4, "cc", moved_away));
    ASSERT_TRUE(p.insert_text(6, "dd", moved_here));
    ASSERT_TRUE(p.insert_text(8, " x", props(12)));

    opt.markup = true;
    opt.markup_options.insertMark = InsertMark::bold;
    opt.markup_options.deleteMark = DeleteMark::caret;
    auto out = draw(p);
    auto runs = all<Glyphs>(out);
    ASSERT_EQ(runs.size(), 4u) << "the caret deletion draws no glyphs";
    EXPECT_EQ(runs[0]->text, "aa");
    EXPECT_TRUE(runs[0]->bold);
    EXPECT_EQ(runs[0]->color, Rgb::from_u32(0xB01E8F));
    for (int k : {1, 2}) EXPECT_EQ(runs[std::size_t(k)]->color, Rgb::from_u32(0x1A7F37)) << k;
    EXPECT_FALSE(runs[2]->bold) << "a move is not marked as an insertion";
    auto ls = all<Line>(out);
    // The caret (two strokes, no underline though the deleted text is underlined), the moved-away
    // text's double strikethrough and the moved text's double underline.
    ASSERT_EQ(ls.size(), 4u);
    const float baseline = ls[0]->y0 - 1;
    EXPECT_FLOAT_EQ(ls[0]->x1, ls[1]->x0) << "the caret's two strokes meet at its tip";
    EXPECT_NEAR(ls[0]->y0 - ls[0]->y1, 0.3f * 12, 1e-4) << "0.3 of the size high";
    EXPECT_NEAR(ls[0]->x1 - ls[0]->x0, 0.6f * 0.3f * 12, 1e-4);
    EXPECT_NEAR(ls[0]->width, 12.0f / 18, 1e-5);
    EXPECT_EQ(ls[0]->color, Rgb::from_u32(0xB01E8F));
    EXPECT_EQ(ls[2]->style, LineStyle::double_);
    EXPECT_NEAR(ls[2]->y0, baseline - 0.28f * 12, 1e-3) << "struck through";
    EXPECT_EQ(ls[3]->style, LineStyle::double_);
    EXPECT_NEAR(ls[3]->y0, baseline + 0.12f * 12, 1e-3) << "underlined";

    opt.markup_options.insertMark = InsertMark::italic;
    opt.markup_options.insertColor = Rgb{1, 2, 3};
    auto italic_out = draw(p);
    auto italic = all<Glyphs>(italic_out);
    EXPECT_TRUE(italic[0]->italic);
    EXPECT_FALSE(italic[0]->bold);
    EXPECT_EQ(italic[0]->color, (Rgb{1, 2, 3}));

    opt = {};
    opt.markup = true;
    opt.markup_options.insertionsDeletions = false;
    auto off = draw(p);
    auto plain = all<Glyphs>(off);
    std::string shown;
    for (const Glyphs* g : plain) {
        shown += g->text;
        EXPECT_EQ(g->color, (Rgb{0, 0, 0})) << "insertions look like their neighbours";
        EXPECT_FALSE(g->bold);
    }
    EXPECT_EQ(shown, "aadd x") << "with changes off deletions are not drawn";
    EXPECT_TRUE(all<Line>(off).empty());

    // An explicit underline colour wins over the revision colour of an underlined insertion.
    opt = {};
    opt.markup = true;
    auto coloured = props(12);
    coloured.ins = 0;
    coloured.underline_color = Rgb{0, 200, 0};
    auto q = test::para10("");
    ASSERT_TRUE(q.insert_text(0, "ee", coloured));
    ASSERT_TRUE(q.insert_text(2, " y", props(12)));
    auto under_out = draw(q);
    auto under = all<Line>(under_out);
    ASSERT_EQ(under.size(), 1u);
    EXPECT_EQ(under[0]->color, (Rgb{0, 200, 0}));
}

// Spelling and grammar issues of the paragraph layout are marked 2.5 pt below the baseline,
// spelling wavy red, grammar double blue; an empty issue is not.
TEST_F(DisplayLines, ProofingIssuesAreMarkedUnderTheirText) {
    auto p = test::para10("wrod is bad x");
    d.body.clear();
    d.body.push_back(doc::Block(p));
    auto pl = para::layout_para(p, env_of(d, 300));
    pl.issues = {{0, 4, false}, {5, 11, true}, {12, 12, false}};
    DrawList out;
    lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, 0, 10, 20, 1, pl.lines.size(), opt, out);
    auto ls = all<Line>(out);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(ls[0]->style, LineStyle::wavy);
    EXPECT_EQ(ls[0]->color, Rgb::from_u32(0xE02424));
    EXPECT_EQ(ls[1]->style, LineStyle::double_);
    EXPECT_EQ(ls[1]->color, Rgb::from_u32(0x2B57C0));
    for (const Line* l : ls) {
        EXPECT_FLOAT_EQ(l->width, 0.8f);
        EXPECT_FALSE(l->bg);
        EXPECT_FLOAT_EQ(l->y0, l->y1);
    }
    EXPECT_FLOAT_EQ(ls[0]->x0, 10) << "from the piece's left";
    EXPECT_LT(ls[0]->x1, ls[1]->x0);
    auto glyphs = all<Glyphs>(out);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_NEAR(ls[0]->y0 - glyphs[0]->glyphs[0].y, 2.5f, 1e-4) << "2.5 pt below the baseline";
}

// Comment ranges are read from their markers: an end without a start shades from the paragraph
// start, a second start inside an open range is ignored (an end after the range closed shades
// from its own start), a start without an end shades to the paragraph end; nothing is shaded
// while markup or comments are hidden.
TEST_F(DisplayLines, CommentRangesShadeTheirText) {
    using doc::para::InlineObject;
    using doc::para::obj::CommentEnd;
    using doc::para::obj::CommentStart;
    const Rgb shade = Rgb::from_u32(0xEFE3F7);
    auto fills = [&](const doc::para::Paragraph& p) {
        std::vector<std::pair<float, float>> out;
        const DrawList drawn = draw(p);
        for (const auto* f : all<Fill>(drawn))
            if (f->color == shade) out.emplace_back(f->rect.x, f->rect.x + f->rect.w);
        return out;
    };
    // "a" [start] "bc" [start] "de" [end] "f": one range from the first start to the end.
    auto nested = test::para10("abcdef");
    ASSERT_TRUE(nested.insert_object(5, InlineObject(CommentEnd{1}), test::size10()));
    ASSERT_TRUE(nested.insert_object(3, InlineObject(CommentStart{2}), test::size10()));
    ASSERT_TRUE(nested.insert_object(1, InlineObject(CommentStart{1}), test::size10()));
    // "ab" [end] "cd": from the paragraph start.
    auto open_end = test::para10("abcd");
    ASSERT_TRUE(open_end.insert_object(2, InlineObject(CommentEnd{1}), test::size10()));
    // "ab" [start] "cd": to the paragraph end.
    auto open_start = test::para10("abcd");
    ASSERT_TRUE(open_start.insert_object(2, InlineObject(CommentStart{1}), test::size10()));
    // "a" [start 1] [start 2] "bc" [end 1] [end 2] "d": a comment and its reply, marked as
    // other programs mark them; the reply's end shades from its own start.
    auto thread = test::para10("abcd");
    ASSERT_TRUE(thread.insert_object(3, InlineObject(CommentEnd{2}), test::size10()));
    ASSERT_TRUE(thread.insert_object(3, InlineObject(CommentEnd{1}), test::size10()));
    ASSERT_TRUE(thread.insert_object(1, InlineObject(CommentStart{2}), test::size10()));
    ASSERT_TRUE(thread.insert_object(1, InlineObject(CommentStart{1}), test::size10()));

    opt.markup = true;
    using Spans = std::vector<std::pair<float, float>>;
    EXPECT_EQ(fills(nested), (Spans{{15, 35}})) << "b c d e, the second start changes nothing";
    EXPECT_EQ(fills(open_end), (Spans{{10, 20}}));
    EXPECT_EQ(fills(open_start), (Spans{{20, 30}}));
    EXPECT_EQ(fills(thread), (Spans{{15, 25}, {15, 25}})) << "the reply from its start, not the paragraph's";
    const DrawList drawn = draw(nested);
    for (const auto* f : all<Fill>(drawn))
        if (f->color == shade) {
            EXPECT_FALSE(f->bg);
        }
    opt.markup_options.comments = false;
    EXPECT_TRUE(fills(nested).empty()) << "comments hidden";
    opt.markup_options.comments = true;
    opt.markup = false;
    EXPECT_TRUE(fills(nested).empty()) << "markup hidden";
}

// A paragraph of many note references with a comment on some of its words, over several lines:
// each comment shades exactly the text between its marks, however many other objects come before
// them, and nothing else is shaded.
TEST_F(DisplayLines, CommentRangesAmongManyNoteReferencesShadeTheirText) {
    using doc::para::InlineObject;
    const Rgb shade = Rgb::from_u32(0xEFE3F7);
    opt.markup = true;
    auto p = test::para10("");
    std::vector<std::pair<std::size_t, std::size_t>> marks;  // where each comment's marks stand
    for (std::uint32_t i = 0; i < 120; ++i) {
        const bool commented = i % 9 == 4 || i == 119;
        if (commented) {
            marks.emplace_back(p.text.size(), 0);
            ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject(doc::para::obj::CommentStart{i}), test::size10()));
        }
        ASSERT_TRUE(p.insert_text(p.text.size(), "w" + std::to_string(i) + " ", test::size10()));
        doc::para::obj::NoteRef ref;
        ref.id = d.add_part(doc::PartKind::footnote, {doc::para_block(test::para10("A note."))});
        ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject(ref), test::size10()));
        if (commented) {
            marks.back().second = p.text.size();
            ASSERT_TRUE(p.insert_object(p.text.size(), InlineObject(doc::para::obj::CommentEnd{i}), test::size10()));
        }
    }
    ASSERT_EQ(marks.size(), 14u);
    d.body = {doc::Block(p)};
    auto pl = para::layout_para(p, env_of(d, 300));
    ASSERT_GT(pl.lines.size(), 3u);
    DrawList out;
    lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, 0, 10, 20, 1, pl.lines.size(), opt, out);
    std::vector<std::tuple<float, float, float>> shaded, expected;  // top, left, right
    for (const auto* f : all<Fill>(out))
        if (f->color == shade) shaded.emplace_back(f->rect.y, f->rect.x, f->rect.x + f->rect.w);
    for (std::size_t li = 0; li < pl.lines.size(); ++li) {
        const auto& ln = pl.lines[li];
        for (auto [a, b] : marks) {
            if (!(b > ln.start && a < ln.stop)) continue;
            for (auto [x0, x1] : pl.x_spans(li, std::max(a, ln.start), std::min(b, ln.stop)))
                if (x1 > x0) expected.emplace_back(20 + ln.top - pl.lines[0].top, 10 + x0, 10 + x1);
        }
    }
    ASSERT_GE(expected.size(), marks.size());
    EXPECT_EQ(shaded, expected);
}

// A piece draws the lines it is given, its first line's top at the piece's y; an empty or
// reversed range draws nothing.
TEST_F(DisplayLines, APieceDrawsItsRangeOfLinesFromItsTop) {
    auto p = test::para10("ab\ncd\nef");
    d.body = {doc::Block(p)};
    auto pl = para::layout_para(p, env_of(d, 300));
    ASSERT_EQ(pl.lines.size(), 3u);
    struct Case {
        std::size_t l0, l1;
        std::vector<std::string> letters;
    } cases[] = {
        {0, 3, {"ab", "cd", "ef"}}, {1, 3, {"cd", "ef"}}, {1, 2, {"cd"}}, {2, 1, {}}, {3, 9, {}}, {1, 99, {"cd", "ef"}},
    };
    for (const Case& c : cases) {
        DrawList out;
        lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, c.l0, 10, 100, 1, c.l1, opt, out);
        const auto runs = all<Glyphs>(out);
        // A line's run holds its line break too: compare the letters.
        std::vector<std::string> letters;
        for (const auto* g : runs) letters.push_back(g->text.substr(0, 2));
        EXPECT_EQ(letters, c.letters) << c.l0 << ".." << c.l1;
        if (!runs.empty()) {
            const float baseline = pl.lines[c.l0].baseline - pl.lines[c.l0].top;
            EXPECT_FLOAT_EQ(runs[0]->glyphs[0].y, 100 + baseline) << "line " << c.l0 << " starts at y";
        }
    }
}

// Text effects draw the run's outline as one art command and keep the text in a glyph run that
// paints nothing; a run shown as a tracked insertion is drawn plainly in its revision colour.
TEST_F(DisplayLines, TextEffectsDrawAsArtOverAnInvisibleRun) {
    test::RealFonts fonts;
    doc::wordart::TextEffects fx;
    fx.shadow = doc::effects::Shadow{};
    auto c = props(10);
    c.text_effects = fx;
    auto out = draw(doc::para::Paragraph::with_text("Art", c));
    ASSERT_EQ(out.size(), 2u);
    ASSERT_TRUE(std::holds_alternative<ZuvaArt>(out[0]));
    ASSERT_TRUE(std::holds_alternative<Glyphs>(out[1]));
    EXPECT_FALSE(std::get<ZuvaArt>(out[0]).path.empty());
    EXPECT_EQ(std::get<Glyphs>(out[1]).text, "Art");
    EXPECT_EQ(std::get<Glyphs>(out[1]).opacity, 0);

    d.revisions = {{doc::RevisionKind::insert, "Ann", "", std::nullopt}};
    c.ins = 0;
    opt.markup = true;
    auto tracked = draw(doc::para::Paragraph::with_text("Art", c));
    EXPECT_TRUE(all<ZuvaArt>(tracked).empty());
    auto runs = all<Glyphs>(tracked);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->opacity, 1);
    EXPECT_EQ(runs[0]->color, Rgb::from_u32(0xB01E8F));
}

// A run carries the text a reader of the page sees: symbol-font letters as their Unicode
// pictures, small capitals as capitals.
TEST_F(DisplayLines, RunTextsAreWhatThePageShows) {
    auto wing = props(10);
    wing.font = "Wingdings";
    auto small = props(10);
    small.small_caps = true;
    struct Case {
        doc::props::CharProps props;
        std::string typed, shown;
    } cases[] = {
        {wing, "J", "\u263A"},  // the Wingdings smiling face
        {small, "Straße", "STRASSE"},
        {props(10), "Straße", "Straße"},
    };
    for (const Case& k : cases) {
        // Small capitals set their small letters in a smaller run of their own.
        const DrawList drawn = draw(doc::para::Paragraph::with_text(k.typed, k.props));
        std::string text;
        for (const auto* g : all<Glyphs>(drawn)) {
            text += g->text;
            for (const auto& r : g->ranges) EXPECT_LE(r.second, g->text.size()) << k.typed;
        }
        EXPECT_EQ(text, k.shown) << k.typed;
    }
}

// The list label stands on the paragraph's first line, or on its second when the first holds
// nothing but a page break; a piece without that line draws no label.
TEST_F(DisplayLines, TheListLabelStandsOnTheFirstLineWithText) {
    doc::numbering::Level level;
    level.indent = 36;
    level.hanging = 18;
    para::LabelIn label{"7.", level};
    auto num = d.numbering.try_add_levels({level}, std::nullopt);
    ASSERT_TRUE(num);
    struct Case {
        std::string_view text;
        std::size_t l0;
        std::optional<std::size_t> label_line;  // the line the label stands on, none: not drawn
    } cases[] = {
        {"ab\ncd", 0, 0}, {"\fcd", 0, 1}, {"\fcd", 1, 1}, {"ab\ncd", 1, std::nullopt}, {"x\fcd", 0, 0},
    };
    for (const Case& c : cases) {
        auto p = test::para10(c.text);
        p.props.mut().numbering = doc::props::NumRef{*num, 0};
        d.body = {doc::Block(p)};
        auto env = env_of(d, 300);
        env.label = &label;
        auto pl = para::layout_para(p, env);
        ASSERT_EQ(pl.lines.size(), 2u) << c.text;
        DrawList out;
        lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, c.l0, 10, 20, 1, pl.lines.size(), opt, out);
        std::vector<const Glyphs*> labels;
        for (const auto* g : all<Glyphs>(out))
            if (g->text == "7.") labels.push_back(g);
        SCOPED_TRACE(::testing::Message() << c.text << " from line " << c.l0);
        if (!c.label_line) {
            EXPECT_TRUE(labels.empty());
            continue;
        }
        ASSERT_EQ(labels.size(), 1u);
        const auto& ln = pl.lines[*c.label_line];
        const float baseline = 20 + (ln.baseline - pl.lines[c.l0].top);
        ASSERT_FALSE(labels[0]->glyphs.empty());
        EXPECT_FLOAT_EQ(labels[0]->glyphs[0].y, baseline);
        EXPECT_FLOAT_EQ(labels[0]->glyphs[0].x, 10 + 18) << "at the number's position";
    }
}

// A phonetic guide is drawn as its own run above its base, carrying its text; it is left out
// with its base when the base is deleted text and markup is hidden. An enclosed character
// draws its enclosure in the text's colour around the character.
TEST_F(DisplayLines, GuidesAndEnclosuresDrawOverTheirCharacters) {
    doc::para::obj::Ruby r;
    r.base = "a";
    r.ruby = "xyz";
    r.size = 5;
    r.raise = 12;
    auto c = props(10);
    auto guided = test::para10("");
    ASSERT_TRUE(guided.insert_object(0, doc::para::InlineObject(r), c));
    DrawList out = draw(guided);
    const Glyphs* base = nullptr;
    const Glyphs* guide = nullptr;
    for (const auto* g : all<Glyphs>(out)) (g->text == "xyz" ? guide : base) = g;
    ASSERT_TRUE(base && guide);
    ASSERT_EQ(guide->glyphs.size(), 3u);
    ASSERT_FALSE(base->glyphs.empty());
    EXPECT_FLOAT_EQ(guide->size, 5);
    EXPECT_NEAR(base->glyphs[0].y - guide->glyphs[0].y, 12, 1e-3) << "raised by the guide's raise";
    EXPECT_EQ(guide->color, (Rgb{0, 0, 0}));

    d.revisions = {{doc::RevisionKind::delete_, "Ann", "", std::nullopt}};
    c.del = 0;
    auto deleted = test::para10("");
    ASSERT_TRUE(deleted.insert_object(0, doc::para::InlineObject(r), c));
    opt.markup = false;
    EXPECT_TRUE(all<Glyphs>(draw(deleted)).empty()) << "neither base nor guide while markup is hidden";
    opt.markup = true;
    const DrawList shown = draw(deleted);
    bool guide_shown = false;
    for (const auto* g : all<Glyphs>(shown)) guide_shown = guide_shown || g->text == "xyz";
    EXPECT_TRUE(guide_shown) << "shown with the deletion while markup shows";

    doc::para::obj::Field f;
    f.instr = "eq \\o\\ac(\xE2\x97\x8B,A)";
    auto red = props(10);
    red.color = doc::props::TextColor::of(Rgb{200, 0, 0});
    auto p = test::para10("b");
    ASSERT_TRUE(p.insert_object(1, f, red));
    opt = {};
    const DrawList enclosed = draw(p);
    const auto shapes = all<Shape>(enclosed);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0]->kind, doc::para::ShapeKind::ellipse);
    EXPECT_EQ(shapes[0]->stroke, std::optional<Rgb>(Rgb{200, 0, 0}));
    EXPECT_FALSE(shapes[0]->fill);
    EXPECT_GT(shapes[0]->rect.w, 0);
    EXPECT_GE(shapes[0]->rect.x, 10 + 5) << "after the b";
}

// A hyphenated line ends in a hyphen drawn right after its last cluster, on its baseline, in
// the text's face and colour; the next line has none.
TEST_F(DisplayLines, AHyphenatedLineEndsInAHyphen) {
    d.settings.autoHyphenation = true;
    auto c = props(10);
    c.color = doc::props::TextColor::of(Rgb{0, 0, 200});
    auto p = doc::para::Paragraph::with_text("see hyphenation", c);
    p.mark = c;
    d.body = {doc::Block(p)};
    auto pl = para::layout_para(p, env_of(d, 60));
    ASSERT_GE(pl.lines.size(), 2u);
    ASSERT_TRUE(pl.lines[0].hyphen());
    DrawList out;
    lines(d, doc::StoryRef::Body(), doc::Path({0}), pl, 0, 10, 20, 1, pl.lines.size(), opt, out);
    std::vector<const Glyphs*> hyphens, text;
    for (const auto* g : all<Glyphs>(out)) (g->text == "-" ? hyphens : text).push_back(g);
    ASSERT_EQ(hyphens.size(), 1u);
    ASSERT_EQ(hyphens[0]->glyphs.size(), 1u);
    ASSERT_FALSE(text.empty());
    const auto& first_line = *text[0];
    EXPECT_EQ(first_line.text, "see hyphen");
    EXPECT_FLOAT_EQ(hyphens[0]->glyphs[0].y, first_line.glyphs[0].y) << "on the first line's baseline";
    // Three 5 pt letters, a 2.5 pt space and six letters: the hyphen stands right after the n.
    EXPECT_FLOAT_EQ(hyphens[0]->glyphs[0].x, 10 + 17.5f + 30);
    EXPECT_EQ(hyphens[0]->color, (Rgb{0, 0, 200}));
    EXPECT_FLOAT_EQ(hyphens[0]->size, 10);
}

}  // namespace
}  // namespace quirewell::layout::display
