// Paragraphs laid out end to end, compared with readable dumps, and the driver's own rules.
#include "support.hpp"

#include "doc/styles/numbering.hpp"

namespace quirewell::layout {
namespace {

using namespace para;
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
    {"soft-hyphen", "an extra\xC2\xAD" "ordinary word", 52, nullptr},
    {"justify", "The quick brown fox jumps over the lazy dog", 60,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.align = doc::props::Align::justify; }},
    {"center", "The quick brown fox jumps", 60,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.align = doc::props::Align::center; }},
    {"distribute", "abc de", 60,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.align = doc::props::Align::distribute; }},
    {"tabs", "a\t12.5\tb\tend", 200,
     [](doc::para::Paragraph& p, ParaEnv&) {
         p.props.tabs = std::vector<doc::props::TabStop>{
             {50, doc::props::TabAlign::decimal, doc::props::TabLeader::none},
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
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.bidi = true; }},
    {"mixed", "abc \xD7\x90\xD7\x91\xD7\x92 def", 100, nullptr},
    {"drop-cap", "Once upon a time there was a paragraph", 80,
     [](doc::para::Paragraph& p, ParaEnv&) { p.props.dropCap = 3; }},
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
        p.props.lineSpacing.reset();  // the style's 1.15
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
    } cases[] = {{R::multiple, 1, 12, 9},    {R::multiple, 1.5f, 18, 9}, {R::multiple, 0.8f, 9.6f, 7.2f},
                 {R::exactly, 10, 10, 7},     {R::atLeast, 20, 20, 17}};
    for (const Case& c : cases) {
        doc::props::CharProps cp;
        cp.size = 12;
        auto p = doc::para::Paragraph::with_text("abc", cp);
        p.mark = cp;
        p.props.lineSpacing = doc::props::LineSpacing{c.rule, c.v};
        auto pl = layout_para(p, env_of(d, 100));
        EXPECT_NEAR(pl.lines[0].height, c.h, 1e-4) << static_cast<int>(c.rule) << " " << c.v;
        EXPECT_NEAR(pl.lines[0].baseline, c.base, 1e-4) << static_cast<int>(c.rule) << " " << c.v;
    }
}

TEST(LayoutPara, HiddenTextIsLeftOutAsMarkers) {
    doc::Document d;
    auto p = para10("ab");
    doc::props::CharProps hidden = test::size10();
    hidden.hidden = true;
    ASSERT_TRUE(p.insert_text(1, "XY", hidden));
    ASSERT_TRUE(p.insert_text(3, "Z", hidden));  // touches the first hidden run
    auto pl = layout_para(p, env_of(d, 100));
    ASSERT_EQ(pl.left_out.size(), 1u);
    EXPECT_EQ(pl.left_out[0], (ByteRange{1, 4}));
    int markers = 0;
    for (const auto& c : pl.clusters)
        if (c.kind == ClKind::Marker) {
            ++markers;
            EXPECT_EQ(c.adv, 0);
        }
    EXPECT_EQ(markers, 3);
    ParaEnv shown = env_of(d, 100);
    shown.show_hidden = true;
    EXPECT_TRUE(layout_para(p, shown).left_out.empty());
}

TEST(LayoutPara, DropCapSizeAndRoom) {
    doc::Document d;
    doc::props::CharProps cp;
    cp.size = 12;
    auto p = doc::para::Paragraph::with_text("Word and more", cp);
    p.props.dropCap = 3;
    auto pl = layout_para(p, env_of(d, 200));
    ASSERT_TRUE(pl.drop_cap);
    EXPECT_EQ(pl.drop_cap->clusters, 1u);
    EXPECT_EQ(pl.drop_cap->lines, 3);
    // 53.14 pt, one 0.5 em letter.
    EXPECT_NEAR(pl.drop_cap_w, 0.5f * (14.4f * 2 + 8.4f) / 0.7f, 1e-3);
    EXPECT_NEAR(pl.drop_cap->room, pl.drop_cap_w + 3.6f, 1e-3);
    EXPECT_EQ(pl.clusters[0].adv, 0);
    auto one = doc::para::Paragraph::with_text("W", cp);
    one.props.dropCap = 3;
    EXPECT_FALSE(layout_para(one, env_of(d, 200)).drop_cap);
}

TEST(LayoutPara, ListIndentsComeFromTheLevelUnlessSet) {
    doc::Document d;
    LabelIn label{"1.", level36()};
    auto p = para10("text");
    p.props.numbering = doc::props::NumRef{1, 0};
    ParaEnv env = env_of(d, 200);
    env.label = &label;
    auto pl = layout_para(p, env);
    EXPECT_FLOAT_EQ(pl.rp.indentLeft, 36);
    EXPECT_FLOAT_EQ(pl.rp.indentFirst, -18);
    ASSERT_TRUE(pl.label);
    EXPECT_FLOAT_EQ(pl.label->x, 18);
    EXPECT_FLOAT_EQ(pl.lines[0].xs[0], 36);  // text at the next stop after the label: the hanging indent
    p.props.indentFirst = 0;
    pl = layout_para(p, env);
    EXPECT_FLOAT_EQ(pl.rp.indentFirst, 0);
}

TEST(LayoutPara, ControlCharactersBecomeTheirClusters) {
    doc::Document d;
    auto p = para10("a\x0B" "b\rc\td\x0C");
    auto pl = layout_para(p, env_of(d, 200));
    std::vector<ClKind::Tag> kinds;
    for (const auto& c : pl.clusters) kinds.push_back(c.kind.tag);
    using K = ClKind;
    EXPECT_EQ(kinds, (std::vector<ClKind::Tag>{K::Text, K::Text, K::Text, K::LineBreak, K::Text, K::Tab, K::Text,
                                               K::PageBreak}));
}

}  // namespace
}  // namespace quirewell::layout
