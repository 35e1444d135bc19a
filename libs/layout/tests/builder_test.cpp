// Style runs, shaping into clusters, atomic and overstruck clusters, and inline objects.
#include "layout/para/builder.hpp"

#include "doc/drawing/shape_look.hpp"
#include "doc/model/paragraph.hpp"
#include "layout/fields.hpp"
#include "layout/para/bidi.hpp"
#include "support.hpp"

namespace quirewell::layout::para {
namespace {

using doc::resolve::ResolvedChar;

// `edit` runs after the size is set, so it may override it. It is a plain function pointer, so a
// lambda passed here cannot capture anything. Two calls with the same arguments give separate but
// equal objects.
RcRef rc_of(float size, void (*edit)(ResolvedChar&) = nullptr) {
    ResolvedChar r;
    r.size = size;
    if (edit) edit(r);
    return RcRef(r);
}

// `d` stands before `env` because members are initialised in that order and `env_of` is given `d`.
// The framework builds a new fixture for each test, so changes to `env` do not reach the next one.
// With the fixture's ordinary font, expected widths count half the font size for a character (5 at
// size 10), and glyph ids equal code points.
struct BuilderFixture : ::testing::Test {
    doc::Document d;
    ParaEnv env = test::env_of(d, 200);
};

// `style` returns an index into `styles`, and equal properties give the index already there, even
// from a separate object. The small form is an entry of its own at 0.8 of the size: 8 for 10.
TEST_F(BuilderFixture, StylesAreDeduplicatedAndSized) {
    Builder b(env);
    RcRef a = rc_of(10);
    EXPECT_EQ(b.style(a, std::nullopt, false), 0u);
    EXPECT_EQ(b.style(a, std::nullopt, false), 0u);
    EXPECT_EQ(b.style(rc_of(10), std::nullopt, false), 0u) << "an equal copy";
    std::uint32_t small = b.style(a, std::nullopt, true);
    EXPECT_EQ(small, 1u);
    EXPECT_FLOAT_EQ(b.styles[small].size, 8);
    struct Case {
        doc::props::VertAlign va;
        bool small;
        float size, shift;
    } cases[] = {{doc::props::VertAlign::superscript, false, 6.5f, 3.3f},
                 {doc::props::VertAlign::subscript, false, 6.5f, -1.4f},
                 {doc::props::VertAlign::superscript, true, 5.2f, 3.3f}};
    // A raised or lowered character is set at 0.65 of its size, 6.5 for 10. With small capitals as
    // well, the factors multiply to 5.2, but the shift remains 3.3, as it is taken from the full
    // size.
    for (const Case& c : cases) {
        ResolvedChar r;
        r.size = 10;
        r.vertAlign = c.va;
        auto i = b.style(RcRef(r), std::nullopt, c.small);
        EXPECT_NEAR(b.styles[i].size, c.size, 1e-5);
        EXPECT_NEAR(b.styles[i].shift, c.shift, 1e-5);
    }
    ResolvedChar bold;
    bold.bold = true;
    // Bold text in a face of weight 700 is bold already; in one of weight 400 the boldness has to
    // be synthesised.
    EXPECT_FALSE(b.styles[b.style(RcRef(bold), FaceRef{1000, nullptr, 7, 700, false}, false)].synth_bold);
    EXPECT_TRUE(b.styles[b.style(RcRef(bold), FaceRef{1000, nullptr, 8, 400, false}, false)].synth_bold);
}

TEST_F(BuilderFixture, CapitalsAndSmallCapitals) {
    ResolvedChar caps;
    caps.caps = true;
    // `caps_char` returns a single character, so it can give only the first of the two capitals;
    // `push_caps` appends both.
    EXPECT_EQ(caps_char(caps, U'\u00DF'), U'S');
    std::string s;
    push_caps(caps, U'\u00DF', s);
    EXPECT_EQ(s, "SS");
    ResolvedChar sc;
    sc.smallCaps = true;
    EXPECT_EQ(caps_char(sc, U'A'), U'A');
    EXPECT_EQ(caps_char(sc, U'1'), U'1');
    EXPECT_EQ(caps_char(sc, U'a'), U'A');

    // Full upper-casing under all caps: ß becomes SS as one cluster over its two bytes.
    Builder b(env);
    // Cluster offsets count bytes of the source text, not of the capitals shown, so the second
    // cluster runs from 1 to 3 while holding two glyphs.
    b.shape_with("a\xC3\x9F", 0, rc_of(10, [](ResolvedChar& r) { r.caps = true; }), false);
    ASSERT_EQ(b.clusters.size(), 2u);
    EXPECT_EQ(b.clusters[1].start, 1u);
    EXPECT_EQ(b.clusters[1].end, 3u);
    EXPECT_EQ(b.clusters[1].g1 - b.clusters[1].g0, 2u);
    EXPECT_EQ(b.glyphs[b.clusters[1].g0].gid, U'S');

    // Small caps: A at full size, b and c at 0.8 in a second segment.
    Builder c(env);
    c.shape_with("Abc", 0, rc_of(10, [](ResolvedChar& r) { r.smallCaps = true; }), false);
    ASSERT_EQ(c.clusters.size(), 3u);
    EXPECT_NE(c.clusters[0].style, c.clusters[1].style);
    // Size 10 becomes 8 for the lowered letters, and half of that is 4.
    EXPECT_FLOAT_EQ(c.clusters[1].adv, 4);
    EXPECT_EQ(c.glyphs[c.clusters[1].g0].gid, U'B');
}

// A run in a symbol font set in capitals: a character that the font's table leaves as it is is
// capitalised like any other text.
TEST_F(BuilderFixture, CapitalsInASymbolFontRaiseWhatItsTableLeavesAlone) {
    Builder b(env);
    b.shape_with("\xD0\xB6", 0,
                 rc_of(10,
                       [](ResolvedChar& r) {
                           r.caps = true;
                           r.font = "Symbol";
                       }),
                 false);
    // One source character must give one glyph; the check also guards the index below.
    ASSERT_EQ(b.glyphs.size(), 1u);
    EXPECT_EQ(b.glyphs[0].gid, 0x416u);  // the capital of U+0436
}

TEST_F(BuilderFixture, ClustersOfText) {
    Builder b(env);
    // The second argument is the offset of the text's first byte, added to the cluster positions:
    // the first starts at 5, not 0.
    b.shape_with("a b\xC2\xAD\xC2\xA0\xE3\x80\x80.", 5, rc_of(10, [](ResolvedChar& r) { r.spacing = 1; }), false);
    std::vector<ClKind::Tag> kinds;
    for (const auto& c : b.clusters) kinds.push_back(c.kind.tag);
    using K = ClKind;
    // The kinds stand one for each character. Only the plain space and the three-byte character
    // count as Space; the two-byte character before the full stop's space stays Text.
    EXPECT_EQ(kinds, (std::vector<ClKind::Tag>{K::Text, K::Space, K::Text, K::Marker, K::Text, K::Space, K::Text}));
    EXPECT_EQ(b.clusters[0].start, 5u);
    EXPECT_FLOAT_EQ(b.clusters[0].adv, 6);  // 5 + letter spacing
    // The marker takes no glyph, and the letter spacing of 1 is not added to it either.
    EXPECT_FLOAT_EQ(b.clusters[3].adv, 0);
    EXPECT_EQ(b.clusters[3].g0, b.clusters[3].g1);
    EXPECT_TRUE(b.clusters[6].dot);
    Builder h(env);
    h.shape_with("ab", 0, rc_of(10, [](ResolvedChar& r) { r.scale = 50; }), false);
    // A scale of 50 is a percentage: half of the usual 5.
    EXPECT_FLOAT_EQ(h.clusters[0].adv, 2.5f);
}

TEST_F(BuilderFixture, NumeralModes) {
    env.numerals = NumeralMode::hindi;
    Builder b(env);
    b.shape_with("2024", 0, rc_of(10), false);
    ASSERT_EQ(b.clusters.size(), 4u);
    // The glyph is that of the Arabic-Indic digit, but the cluster still covers the one byte of
    // the ASCII digit in the source, as its end at 4 shows.
    EXPECT_EQ(b.glyphs[0].gid, 0x0662u);
    EXPECT_EQ(b.clusters[3].start, 3u);
    EXPECT_EQ(b.clusters[3].end, 4u);
    // Context: digits after Arabic become Arabic-Indic, digits after Latin stay ASCII.
    env.numerals = NumeralMode::context;
    Builder c(env);
    std::string text = "\xD8\xB9 12 a 34";
    // The levels are set before shaping, which reads them for text that runs right to left.
    c.bidi_levels = bidi_levels(text, true);
    c.shape_with(text, 0, rc_of(10), true);
    std::vector<std::uint32_t> digits;
    // Gathers the digit glyphs in cluster order, passing over letters and spaces. The result
    // starts with the 1 and 2 although the text is right to left, so clusters follow the text and
    // not the screen.
    for (const auto& cl : c.clusters)
        for (std::uint32_t g = cl.g0; g < cl.g1; ++g)
            if ((c.glyphs[g].gid >= '0' && c.glyphs[g].gid <= '9') ||
                (c.glyphs[g].gid >= 0x660 && c.glyphs[g].gid <= 0x669))
                digits.push_back(c.glyphs[g].gid);
    EXPECT_EQ(digits, (std::vector<std::uint32_t>{0x661, 0x662, '3', '4'}));
}

TEST_F(BuilderFixture, AtomicAndOverstruckClusters) {
    Builder b(env);
    // Atomic text replaces a source range whose length need not match: two characters stand for
    // bytes 10 to 13 as one cluster, 10 wide. `ranges` gives the bytes of each glyph within the
    // shown text, and the second glyph is offset by the first one's width.
    b.shape_atomic("42", 10, 13, rc_of(10));
    ASSERT_EQ(b.clusters.size(), 1u);
    EXPECT_EQ(b.clusters[0].start, 10u);
    EXPECT_EQ(b.clusters[0].end, 13u);
    EXPECT_FLOAT_EQ(b.clusters[0].adv, 10);
    ASSERT_EQ(b.shown.size(), 1u);
    EXPECT_EQ(b.shown[0].ranges, (std::vector<ByteRange>{{0, 1}, {1, 2}}));
    EXPECT_FLOAT_EQ(b.glyphs[1].dx, 5);
    // Empty text still needs a cluster to cover its source bytes; it becomes a marker and adds
    // nothing to `shown`.
    b.shape_atomic("", 13, 16, rc_of(10));
    EXPECT_EQ(b.clusters[1].kind, ClKind::Marker);
    EXPECT_EQ(b.shown.size(), 1u);

    std::vector<std::string> parts{"O", "/"};
    // The parts lie on top of each other, so the cluster is 5 wide and not 10, though the shown
    // text joins both. The return value is the index of the new cluster.
    std::size_t c = b.shape_overstruck(parts, 16, 19, rc_of(10), 0, 0, 1);
    EXPECT_EQ(c, 2u);
    EXPECT_FLOAT_EQ(b.clusters[c].adv, 5);
    EXPECT_EQ(b.shown.back().text, "O/");
    std::vector<std::string> one{"x"};
    // Here the cluster is 12 wide around a glyph of 5, and the spare 7 all goes before the glyph.
    c = b.shape_overstruck(one, 19, 22, rc_of(10), 12, 0, 2);
    EXPECT_FLOAT_EQ(b.clusters[c].adv, 12);
    EXPECT_FLOAT_EQ(b.glyphs[b.clusters[c].g0].dx, 7);
}

// The object goes in at offset 1, between the two letters, which is where `object_cluster` looks
// for it.
doc::para::Paragraph with_object(doc::para::InlineObject o) {
    auto p = test::para10("ab");
    // `ASSERT_TRUE` returns without a value, so it cannot be used in a function that returns one.
    EXPECT_TRUE(p.insert_object(1, std::move(o), test::size10()));
    return p;
}

// Returns a copy, since callers often pass a temporary layout that is gone by the end of their
// statement. If no cluster starts at 1, the first one is returned, and the caller's checks run
// against that.
Cluster object_cluster(const ParaLayout& pl) {
    for (const auto& c : pl.clusters)
        if (c.start == 1) return c;
    return pl.clusters.front();
}

TEST_F(BuilderFixture, InlinePicturesFitTheWidth) {
    doc::para::obj::Image im;
    im.w = 600;
    im.h = 300;
    auto p = with_object(im);
    env.width = 400;
    EXPECT_FLOAT_EQ(object_cluster(layout_para(p, env)).adv, 600);
    // Fitting keeps the proportions: 600 by 300 brought to 400 wide gives a height of 200.
    env.fit_objects = true;
    auto pl = layout_para(p, env);
    EXPECT_FLOAT_EQ(object_cluster(pl).adv, 400);
    EXPECT_FLOAT_EQ(object_cluster(pl).obj_h, 200);
    p.props.mut().indentLeft = 200;
    p.props.mut().indentRight = 200;
    // The indents add up to 400, more than the width of 390, so no room is left. The picture then
    // gets a width of 18 and not a negative one.
    env.width = 390;
    EXPECT_FLOAT_EQ(object_cluster(layout_para(p, env)).adv, 18);
    // A floating picture with text wrapped round it takes no width in the line.
    im.float_.wrap = doc::para::Wrap::square;
    EXPECT_FLOAT_EQ(object_cluster(layout_para(with_object(im), env)).adv, 0);
}

// A horizontal rule (a zero-width rectangle) spans its percent of the width the lines have.
TEST_F(BuilderFixture, HorizontalRulesSpanTheirShareOfTheWidth) {
    doc::para::obj::Shape rule;
    rule.h = 1.5f;
    rule.fill = doc::props::Rgb{0xAC, 0xA8, 0x99};
    rule.extra.rulePct = 100;
    auto p = with_object(rule);
    env.width = 468;
    EXPECT_FLOAT_EQ(object_cluster(layout_para(p, env)).adv, 468);
    EXPECT_FLOAT_EQ(object_cluster(layout_para(p, env)).obj_h, 1.5f);
    p.props.mut().indentLeft = 36;
    p.props.mut().indentRight = 18;
    // The percentage is of what the indents leave: 468 - 36 - 18 = 414, and 50 percent of that is
    // 207 below.
    EXPECT_FLOAT_EQ(object_cluster(layout_para(p, env)).adv, 414);
    rule.extra.rulePct = 50;
    // The paragraph holds its own copy of the object, so a changed `rule` needs a new paragraph.
    auto half = with_object(rule);
    half.props.mut().indentLeft = 36;
    half.props.mut().indentRight = 18;
    EXPECT_FLOAT_EQ(object_cluster(layout_para(half, env)).adv, 207);
    rule.extra.rulePct.reset();
    EXPECT_FLOAT_EQ(object_cluster(layout_para(with_object(rule), env)).adv, 1) << "a plain zero-width shape";
}

TEST_F(BuilderFixture, FieldsShowResultsOrCodes) {
    doc::para::obj::Field f;
    f.instr = " PAGE ";
    f.result = "9";
    FieldCtx fields;
    // The stored result 9, the page 4 and the numbering start 7 all differ, so the text shown
    // tells which one was used.
    fields.page = 4;
    fields.page_starts = {{0, 7}};
    // `env` keeps only a pointer, so `fields` must live as long as layouts are made with it.
    env.fields = &fields;
    auto pl = layout_para(with_object(f), env);
    EXPECT_TRUE(pl.has_page_fields);
    ASSERT_EQ(pl.extras().shown.size(), 1u);
    EXPECT_EQ(pl.extras().shown[0].text, "7");
    f.code = true;
    pl = layout_para(with_object(f), env);
    EXPECT_EQ(pl.extras().shown[0].text, "{ PAGE }");
    EXPECT_EQ(pl.styles[object_cluster(pl).style].rc->shading, (doc::props::Rgb{217, 217, 217}));
    // The field's own switch and that of the environment cancel out: with both set the result is
    // shown again.
    env.field_codes = true;
    EXPECT_EQ(layout_para(with_object(f), env).extras().shown[0].text, "7");
}

// Legacy form fields show their value: a check box its box (ticked or not) at the size its data
// gives, else at the text's size; a drop-down its chosen entry; a text box its result.
TEST_F(BuilderFixture, LegacyFormFieldsShowTheirValue) {
    struct Case {
        const char* instr;
        const char* form;
        const char* text;
        float size;
    };
    const Case cases[] = {
        {"FORMCHECKBOX", R"(<w:ffData><w:checkBox><w:size w:val="32"/><w:checked/></w:checkBox></w:ffData>)", "\u2612",
         16},
        {"FORMCHECKBOX", R"(<w:ffData><w:checkBox><w:sizeAuto/><w:default w:val="0"/></w:checkBox></w:ffData>)",
         "\u2610", 12},
        {"FORMDROPDOWN",
         R"(<w:ffData><w:ddList><w:result w:val="1"/><w:listEntry w:val="Red"/><w:listEntry w:val="Green"/></w:ddList></w:ffData>)",
         "Green", 12},
        {"FORMTEXT", R"(<w:ffData><w:textInput/></w:ffData>)", "typed", 12},
    };
    // The stored result is "typed" in each case, yet only the text box shows it. A size of 32 is
    // in half-points and gives 16; the automatic size takes the 12 of the text. The drop-down's
    // result counts from 0, so 1 picks the second entry, Green.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        doc::props::CharProps cp;
        cp.size = 12;
        auto p = doc::para::Paragraph::with_text("ab", cp);
        ASSERT_TRUE(p.insert_object(1, doc::para::obj::Field{c.instr, "typed", false, false, c.form}, cp));
        auto pl = layout_para(p, env);
        ASSERT_EQ(pl.extras().shown.size(), 1u);
        EXPECT_EQ(pl.extras().shown[0].text, c.text);
        EXPECT_FLOAT_EQ(pl.styles[object_cluster(pl).style].rc->size, c.size);
    }
}

// A legacy check box in a face without the box's glyph takes the glyph from a face that has it,
// yet stands in its line as a control the height of its text: the line is as tall as the text
// alone, ticked or not.
TEST_F(BuilderFixture, ACheckBoxKeepsTheLineHeightOfItsText) {
    test::RealFonts fonts;
    struct Case {
        const char* form;
        float size;
    };
    const Case cases[] = {
        {R"(<w:ffData><w:checkBox><w:sizeAuto/></w:checkBox></w:ffData>)", 10},
        {R"(<w:ffData><w:checkBox><w:sizeAuto/><w:checked/></w:checkBox></w:ffData>)", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        doc::props::CharProps cp;
        cp.size = c.size;
        cp.font = "Liberation Sans";
        auto text = doc::para::Paragraph::with_text("ab", cp);
        // Laid out before the object goes into the same paragraph, as the measure for the line
        // with the box.
        const auto plain = layout_para(text, env);
        ASSERT_TRUE(text.insert_object(1, doc::para::obj::Field{"FORMCHECKBOX", "", false, false, c.form}, cp));
        const auto pl = layout_para(text, env);
        ASSERT_EQ(pl.lines.size(), 1u);
        ASSERT_EQ(plain.lines.size(), 1u);
        EXPECT_FLOAT_EQ(pl.lines[0].height, plain.lines[0].height);
        EXPECT_FLOAT_EQ(pl.lines[0].baseline, plain.lines[0].baseline);
        // The box is drawn all the same, from the face that lends the glyph.
        const Cluster box = object_cluster(pl);
        ASSERT_EQ(box.g1, box.g0 + 1);
        // Glyph 0 is by convention the one for a missing character.
        EXPECT_NE(pl.glyphs[box.g0].gid, 0u);
        ASSERT_EQ(pl.extras().shown.size(), 1u);
        ASSERT_EQ(pl.extras().shown[0].styles.size(), 1u);
        // The cluster's style keeps the face of the text, while the shown text's own style names
        // the face the glyph is drawn from. The two must stay apart, so that the lending face does
        // not set the line's height.
        EXPECT_NE(pl.styles[pl.extras().shown[0].styles[0]].face.id, pl.styles[box.style].face.id);
    }
}

TEST_F(BuilderFixture, NoteReferencesAndSeparators) {
    doc::para::obj::NoteRef n;
    n.id = 5;
    n.custom = "*";
    auto pl = layout_para(with_object(n), env);
    ASSERT_EQ(pl.extras().notes.size(), 1u);
    // The second value of the pair is the note's id. The text shown is the custom mark, or without
    // one the note's number: 1 here, not the id 5.
    EXPECT_EQ(pl.extras().notes[0].second, 5u);
    EXPECT_EQ(pl.extras().shown[0].text, "*");
    EXPECT_EQ(pl.styles[object_cluster(pl).style].rc->vertAlign, doc::props::VertAlign::superscript);
    n.custom.clear();
    EXPECT_EQ(layout_para(with_object(n), env).extras().shown[0].text, "1");
    env.width = 500;
    // The short separator is 144 wide in a line of 500; the other kind fills the width.
    EXPECT_FLOAT_EQ(object_cluster(layout_para(with_object(doc::para::InlineObject::note_separator(false)), env)).adv,
                    144);
    EXPECT_FLOAT_EQ(object_cluster(layout_para(with_object(doc::para::InlineObject::note_separator(true)), env)).adv,
                    500);
}

TEST_F(BuilderFixture, EnclosedCharacter) {
    doc::para::obj::Field f;
    f.instr = "eq \\o\\ac(\xE2\x97\x8B,A)";
    doc::props::CharProps cp;
    cp.size = 12;
    // Built by hand because `with_object` uses size 10 and the expected measures are for size 12:
    // 12.6 is 1.05 times 12, 0.72 is 0.06 times and 1.2 is 0.1 times.
    auto p = doc::para::Paragraph::with_text("ab", cp);
    ASSERT_TRUE(p.insert_object(1, f, cp));
    auto pl = layout_para(p, env);
    ASSERT_EQ(pl.extras().enclosures.size(), 1u);
    const Enclosed& e = pl.extras().enclosures[0].second;
    EXPECT_EQ(e.kind, doc::para::ShapeKind::ellipse);
    EXPECT_NEAR(e.w, 12.6f, 1e-4);
    EXPECT_NEAR(e.h, 12.6f, 1e-4);
    EXPECT_NEAR(e.stroke, 0.72f, 1e-4);
    // The first value of the pair is a cluster index; the cluster is 1.2 wider than the ellipse it
    // holds.
    EXPECT_NEAR(pl.clusters[pl.extras().enclosures[0].first].adv, 12.6f + 1.2f, 1e-4);
}

TEST_F(BuilderFixture, RubyWidensItsBase) {
    doc::para::obj::Ruby r;
    r.base = "a";
    r.ruby = "xyz";
    r.size = 10;
    r.raise = 12;
    auto pl = layout_para(with_object(r), env);
    ASSERT_EQ(pl.extras().rubies.size(), 1u);
    const auto& rb = pl.extras().rubies[0];
    // Three ruby characters of 5 make 15, wider than the base of 5, so the cluster takes 15 and
    // the base moves in by (15 - 5) / 2 = 5.
    EXPECT_FLOAT_EQ(pl.clusters[rb.cluster].adv, 15);
    EXPECT_FLOAT_EQ(pl.glyphs[pl.clusters[rb.cluster].g0].dx, 5);  // centred
    EXPECT_FLOAT_EQ(rb.raise, 12);
    EXPECT_EQ(rb.glyphs.size(), 3u);
}

TEST_F(BuilderFixture, DisplayEquationsStandAlone) {
    doc::para::obj::Equation eq;
    eq.linear = "x+1";
    eq.display = true;
    eq.math.jc = doc::math::MathJc::left;
    auto pl = layout_para(with_object(eq), env);
    ASSERT_EQ(pl.extras().displays.size(), 1u);
    EXPECT_EQ(pl.extras().displays[0].second, doc::math::MathJc::left);
    EXPECT_EQ(pl.extras().maths.size(), 1u);
    ASSERT_EQ(pl.lines.size(), 3u);
    EXPECT_EQ(pl.lines[1].c1 - pl.lines[1].c0, 1u);
    eq.display = false;
    EXPECT_TRUE(layout_para(with_object(eq), env).extras().displays.empty());

    // A display equation keeps its own justification in a centred paragraph.
    eq.display = true;
    // Lays the equation out in a centred paragraph 400 wide and returns the left and right edges
    // of its line. The values are copied into the pair, as `laid` ends with the call; `at(1)`
    // throws if the equation did not get a second line.
    auto at = [&](doc::math::MathJc jc) {
        eq.math.jc = jc;
        auto p = with_object(eq);
        p.props.mut().align = doc::props::Align::center;
        env.width = 400;
        auto laid = layout_para(p, env);
        const auto& line = laid.lines.at(1);
        return std::pair(line.xs.front(), line.xs.back());
    };
    auto [left, left_end] = at(doc::math::MathJc::left);
    EXPECT_NEAR(left, 0, 0.01) << "stays at the left";
    auto [right, right_end] = at(doc::math::MathJc::right);
    EXPECT_NEAR(right_end, 400, 0.01) << "ends at the right";
    auto [centre, centre_end] = at(doc::math::MathJc::center);
    // Centred means equal margins, left = 400 - right, so the two edges add up to 400 whatever the
    // equation's width.
    EXPECT_NEAR(centre + centre_end, 400, 0.01) << "centred";
}

}  // namespace
}  // namespace quirewell::layout::para
