// The inspection text of laid-out paragraphs and equations and of the property records they carry:
// every field in order, none left out, floats in their shortest exact digits, texts quoted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "doc/drawing/chart.hpp"
#include "doc/drawing/effects.hpp"
#include "doc/drawing/freeform.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/drawing/shape_extra.hpp"
#include "doc/drawing/wordart.hpp"
#include "doc/eq/math_pos.hpp"
#include "doc/model/document.hpp"
#include "doc/model/position.hpp"
#include "doc/styles/resolve.hpp"
#include "geom/geometry.hpp"
#include "interface/canvas/record_text.hpp"
#include "layout/math/math_layout.hpp"
#include "layout/page/records.hpp"
#include "layout/para/types.hpp"

// Steps the code under test keeps to itself, declared here to test them on their own.
namespace quirewell::interface::inspect::detail {
// A text between double quotes, its backslashes, quotes, tabs, line ends, NULs and other
// characters that do not print escaped.
void append_quoted(std::string& out, std::string_view text);
}  // namespace quirewell::interface::inspect::detail
namespace quirewell::interface::inspect {
using detail::append_quoted;
}  // namespace quirewell::interface::inspect

namespace quirewell::interface::inspect {
namespace {

using doc::props::Rgb;

// The text of one value alone.
template <class T>
std::string text_of(const T& v) {
    // Overload resolution on T picks the writer, so the type handed in decides what is tested. The
    // writers add to the end of a string, hence a fresh one for each value.
    std::string out;
    append(out, v);
    return out;
}

TEST(InspectionText, FloatsInTheirShortestDigitsAndTextsQuoted) {
    // The table pins where the notation switches: 0.0001 is written out but 0.00001 becomes 1e-5,
    // and 1e15 is written out but 1e16 becomes 1e16. Whole values keep a ".0", minus zero keeps
    // its sign, and a NaN reads the same with either sign.
    const std::pair<float, const char*> floats[] = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {1.0f, "1.0"},
        {36.0f, "36.0"},
        {0.1f, "0.1"},
        {-2.5f, "-2.5"},
        {12345.678f, "12345.678"},
        {0.0001f, "0.0001"},
        {0.00001f, "1e-5"},
        {1.5e-7f, "1.5e-7"},
        {1e16f, "1e16"},
        {1e15f, "1000000000000000.0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    // The comparison is between texts, not numbers: 0.0f and -0.0f are equal as floats, and a NaN
    // equals nothing, so only the text can tell these cases apart.
    for (const auto& [v, want] : floats) EXPECT_EQ(text_of(v), want) << want;
    // Doubles get the shortest digits of their own precision. A double that had passed through
    // float would read 0.10000000149011612 here instead of 0.1.
    EXPECT_EQ(text_of(0.1), "0.1");
    EXPECT_EQ(text_of(1e16), "1e16");

    std::string quoted;
    // The NUL is added as a single char because a string literal used as an operand ends at its
    // first NUL. The bytes C2 A0 are one UTF-8 character, the no-break space U+00A0.
    append_quoted(quoted, std::string("a\"b\\c\td\re\nf") + '\0' + "g'h\x01" + "\xC2\xA0" + "é");
    EXPECT_EQ(quoted, "\"a\\\"b\\\\c\\td\\re\\nf\\0g'h\\u{1}\\u{a0}é\"");
}

TEST(InspectionText, PropertyRecordsWriteEveryFieldInOrder) {
    EXPECT_EQ(text_of(Rgb{0, 112, 192}), "Rgb(0, 112, 192)");
    EXPECT_EQ(text_of(Rgb{5, 0, 255}), "Rgb(5, 0, 255)");
    EXPECT_EQ(text_of(doc::props::TextColor::automatic()), "Auto");
    // The outer Rgb names the kind of text colour and the inner one is the colour record itself,
    // so an explicit black stays distinct from Auto.
    EXPECT_EQ(text_of(doc::props::TextColor::of(Rgb{0, 0, 0})), "Rgb(Rgb(0, 0, 0))");
    doc::props::Border border;
    border.style = doc::props::BorderStyle::single;
    border.width = 0.5f;
    EXPECT_EQ(text_of(border), "Border { style: Single, width: 0.5, color: None, space: 0.0 }");
    // An optional field goes from None to Some(...) around the value's own text, and the fields
    // after it keep their place.
    border.color = Rgb{0, 112, 192};
    EXPECT_EQ(text_of(border), "Border { style: Single, width: 0.5, color: Some(Rgb(0, 112, 192)), space: 0.0 }");
    EXPECT_EQ(text_of(doc::props::TabStop{36, doc::props::TabAlign::left, doc::props::TabLeader::dot}),
              "TabStop { pos: 36.0, align: Left, leader: Dot }");
    EXPECT_EQ(text_of(doc::props::NumRef{3, 0}), "NumRef { num: 3, level: 0 }");
    // A line spacing is written as its rule with the amount in parentheses, not as a record with
    // named fields. The default is the multiple 1.0.
    EXPECT_EQ(text_of(doc::props::LineSpacing{}), "Multiple(1.0)");
    EXPECT_EQ(text_of(doc::props::LineSpacing{doc::props::LineSpacing::Rule::exactly, 12}), "Exactly(12.0)");

    doc::wordart::TextEffects effects;
    EXPECT_EQ(text_of(effects),
              "TextEffects { fill: None, outline: None, shadow: None, glow: None, reflection: None }");
    // A fill that is present but empty reads Some(None), while an absent one reads None. The two
    // must not collapse into one text, since they are different states of the record.
    effects.fill = doc::wordart::TextFill{};
    EXPECT_EQ(text_of(effects),
              "TextEffects { fill: Some(None), outline: None, shadow: None, glow: None, reflection: None }");
    effects.fill = (doc::wordart::TextFill{doc::wordart::TextFill::Solid{Rgb{255, 0, 0}, 20}});
    EXPECT_NE(text_of(effects).find("fill: Some(Solid { color: Rgb(255, 0, 0), transparency: 20.0 })"),
              std::string::npos);

    doc::resolve::ResolvedPara rp;
    // Only the style differs from the defaults, so the start and end checked below also pin the
    // default values of the fields named there.
    rp.style = "Heading1";
    const std::string para = text_of(rp);
    EXPECT_TRUE(para.starts_with("ResolvedPara { style: \"Heading1\", align: Left, indent_left: 0.0, ")) << para;
    EXPECT_NE(para.find(", tabs: [], "), std::string::npos) << para;
    EXPECT_TRUE(para.ends_with(", snap_to_grid: true, indent_chars: [0.0, 0.0, 0.0] }")) << para;
    const doc::resolve::ResolvedChar rc;
    const std::string chr = text_of(rc);
    EXPECT_TRUE(chr.starts_with("ResolvedChar { font: \"Aptos\", size: 11.0, bold: false, ")) << chr;
    EXPECT_NE(chr.find(", color: Auto, "), std::string::npos) << chr;
    EXPECT_TRUE(chr.ends_with(", size_cs: 11.0, bold_cs: false, italic_cs: false }")) << chr;
    // 34 and 38 fields, whatever their values.
    auto fields = [](const std::string& text) {
        // Counts the ": " pairs at depth 1, directly inside the record's own braces. In "Border {
        // color: Some(Rgb(0, 1, 2)), space: 0.0 }" that gives 2, and fields of nested records, at
        // depth 2 or more, are not counted. Brackets and ": " inside quoted texts would be counted
        // too, so the method suits only records whose texts have neither, such as "Heading1" and
        // "Aptos".
        std::size_t n = 0, depth = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '{' || text[i] == '(' || text[i] == '[') ++depth;
            if (text[i] == '}' || text[i] == ')' || text[i] == ']') --depth;
            if (depth == 1 && text.compare(i, 2, ": ") == 0) ++n;
        }
        return n;
    };
    // These two counts belong to the writers: a field added to or dropped from the text of either
    // record changes its number here, even where the start and end checks still hold.
    EXPECT_EQ(fields(para), 34u);
    EXPECT_EQ(fields(chr), 38u);
}

TEST(InspectionText, AParagraphLayoutWritesEveryFieldAndEveryChange) {
    layout::para::ParaLayout p;
    layout::para::StyleRun run;
    run.size = 11;
    run.rc = base::Shared<doc::resolve::ResolvedChar>(doc::resolve::ResolvedChar{});
    // Both runs are copies of one run and so refer to the same character record, which the count
    // of "rc: ResolvedChar {" below relies on.
    p.styles = std::vector<layout::para::StyleRun>{run, run};
    p.glyphs = layout::para::GlyphList{layout::para::Glyph{36, 0, 0}};
    // Three clusters of different kinds: text over 0 to 1, an object over 1 to 4, and a marker
    // that keeps its default range. The paragraph's text length of 4 set below matches the
    // object's end.
    layout::para::Cluster text;
    text.end = 1;
    text.g1 = 1;
    layout::para::Cluster object;
    object.start = 1;
    object.end = 4;
    object.kind = layout::para::ClKind::object_(3);
    layout::para::Cluster marker;
    marker.kind = layout::para::ClKind::Marker;
    p.clusters = layout::para::ClusterList{text, object, marker};
    layout::para::Line line;
    line.c1 = 3;
    // Four values for three clusters, one more than the line holds. Only the first step, from 0 to
    // 5, has a width; the object and the marker add nothing.
    line.xs = {0.0f, 5.0f, 5.0f, 5.0f};
    p.lines.push_back(line);
    p.text_len = 4;

    const std::string plain = text_of(p);
    // No paragraph record was set on p, so this is the default one, written in full with the style
    // "Normal".
    EXPECT_TRUE(plain.starts_with("ParaLayout { rp: ResolvedPara { style: \"Normal\", ")) << plain;
    EXPECT_NE(plain.find("glyphs: [Glyph { gid: 36, dx: 0.0, dy: 0.0 }]"), std::string::npos) << plain;
    EXPECT_NE(plain.find("kind: Object(3)"), std::string::npos);
    EXPECT_NE(plain.find("kind: Marker"), std::string::npos);
    EXPECT_NE(plain.find(", label: None, "), std::string::npos);
    EXPECT_NE(plain.find(", drop_cap: None, "), std::string::npos);
    // Empty lists are written as [] and not skipped, so a layout with no equations still names
    // each of these fields.
    EXPECT_NE(plain.find(", maths: [], rubies: [], displays: [], "), std::string::npos) << plain;
    EXPECT_TRUE(plain.ends_with(", enclosures: [] }")) << plain;
    // The style runs' properties in full, each time, though both runs share one record.
    std::size_t chars = 0;
    for (std::size_t at = plain.find("rc: ResolvedChar {"); at != std::string::npos;
         at = plain.find("rc: ResolvedChar {", at + 1))
        ++chars;
    EXPECT_EQ(chars, 2u);
    EXPECT_NE(plain.find("face: FontFace(none)"), std::string::npos);

    // Each entry changes a copy of p in one respect, and the text must then differ from the plain
    // one. A field the writer leaves out would give equal texts and fail under the entry's name.
    const std::pair<const char*, std::function<void(layout::para::ParaLayout&)>> changes[] = {
        {"a glyph's dy",
         [](auto& q) {
             q.glyphs = layout::para::GlyphList{layout::para::Glyph{36, 0, 0.5f}};
         }},
        {"a cluster's dot",
         [](auto& q) {
             // The cluster is copied out, changed and stored back with set, so the list itself
             // takes the change.
             layout::para::Cluster c = q.clusters[0];
             c.dot = true;
             q.clusters.set(0, c);
         }},
        {"a line's direction", [](auto& q) { q.lines[0].rtl = true; }},
        {"a line's hyphen",
         [](auto& q) {
             q.lines[0].set_hyphen(layout::para::Hyphen{0, 45, 3});
         }},
        {"a note",
         [](auto& q) {
             q.extras_mut().notes.push_back({1, 7});
         }},
        {"a misspelled word",
         [](auto& q) {
             q.issues = std::vector<layout::para::Issue>{{0, 1, false}};
         }},
        {"a drop cap",
         [](auto& q) {
             q.extras_mut().drop_cap.emplace(layout::para::DropCap{1, 3, 2});
             q.extras_mut().drop_cap_w = 20;
         }},
        {"a hyphenation point", [](auto& q) { q.extras_mut().hyph_after.push_back(1); }},
        {"bidi levels",
         [](auto& q) {
             // Four levels for the paragraph's text length of 4.
             q.extras_mut().bidi_levels = std::vector<std::uint8_t>{1, 1, 1, 1};
         }},
        {"an equation",
         [](auto& q) {
             // The equation is a default, empty one: its mere presence in the list has to show in
             // the text.
             q.extras_mut().maths.push_back({1, base::Shared<layout::math::MathLayout>(layout::math::MathLayout{})});
         }},
        {"a ruby",
         [](auto& q) {
             q.extras_mut().rubies.push_back(layout::para::RubyLayout{0, {}, "x", {}, 4});
         }},
        {"a display equation",
         [](auto& q) {
             q.extras_mut().displays.push_back({1, doc::math::MathJc::left});
         }},
        {"text left out",
         [](auto& q) {
             q.extras_mut().left_out.push_back({0, 1});
         }},
        {"a shown text",
         [](auto& q) {
             q.extras_mut().shown.push_back(layout::para::Shown{1, "1", {{0, 1}}, {}});
         }},
        {"an enclosure",
         [](auto& q) {
             q.extras_mut().enclosures.push_back({0, layout::para::Enclosed{}});
         }},
        {"a style run's colour",
         [](auto& q) {
             // The runs are taken out as a vector, and only the second gets a record of its own.
             // The first keeps the record they shared, so the difference comes from one run's
             // colour alone.
             auto runs = q.styles.to_vector();
             doc::resolve::ResolvedChar red;
             red.color = doc::props::TextColor::of(Rgb{255, 0, 0});
             runs[1].rc = base::Shared<doc::resolve::ResolvedChar>(red);
             q.styles = runs;
         }},
        {"the paragraph's spacing",
         [](auto& q) {
             doc::resolve::ResolvedPara rp;
             rp.spaceAfter = 8;
             q.rp = base::Shared<doc::resolve::ResolvedPara>(rp);
         }},
    };
    for (const auto& [what, change] : changes) {
        // A new copy for each entry keeps the changes from adding up; otherwise an early
        // difference would hide a field missing from a later one.
        layout::para::ParaLayout q = p;
        change(q);
        EXPECT_NE(text_of(q), plain) << what;
    }
    // Copied from p after all the changes above, so this also fails if one of them reached p
    // through storage shared with its copy.
    layout::para::ParaLayout equal = p;
    equal.rp = base::Shared<doc::resolve::ResolvedPara>(doc::resolve::ResolvedPara{});
    EXPECT_EQ(text_of(equal), plain) << "an equal record held apart writes the same";
    // Display equations: each entry its index and its justification's name with a capital initial.
    layout::para::ParaLayout shown = p;
    // Two entries show the separator as well as the form. The enumerator centerGroup is written
    // CenterGroup, with only its first letter changed.
    shown.extras_mut().displays.push_back({0, doc::math::MathJc::centerGroup});
    shown.extras_mut().displays.push_back({12, doc::math::MathJc::right});
    EXPECT_NE(text_of(shown).find(", displays: [(0, CenterGroup), (12, Right)], "), std::string::npos)
        << text_of(shown);
}

TEST(InspectionText, AnEquationWritesItsItemsAndSlots) {
    layout::math::MathLayout m;
    m.width = 10;
    layout::math::Glyphs g;
    g.size = 10;
    // Glyphs of an equation are written as bare triples, (36, 0.0, 0.0), unlike a paragraph's
    // glyphs, which name their fields.
    g.glyphs = {{36, 0, 0}};
    g.text = "x";
    m.items.push_back(g);
    layout::math::Rect hint;
    hint.w = 2;
    // The wrapper stays visible in the text as ScreenOnly(...), so the same rectangle with and
    // without it gives different texts.
    m.items.push_back(layout::math::ScreenOnly(hint));
    m.slots.push_back(layout::math::Slot{{{0, 1}}, 2, 0, 0, 0, 0});
    // The whole text is compared here, which fixes the order of the fields, the separators and the
    // untouched defaults such as the ascent of 0.0.
    EXPECT_EQ(text_of(m),
              "MathLayout { width: 10.0, ascent: 0.0, descent: 0.0, items: [Glyphs { face: FontFace(none), size: "
              "10.0, color: Rgb(0, 0, 0), synth_bold: false, synth_italic: false, glyphs: [(36, 0.0, 0.0)], text: "
              "\"x\" }, ScreenOnly(Rect { x: 0.0, y: 0.0, w: 2.0, h: 0.0, color: Rgb(0, 0, 0) })], slots: [Slot { "
              "path: [(0, 1)], off: 2, x: 0.0, y: 0.0, a: 0.0, d: 0.0 }] }");
}

TEST(InspectionText, PositionsWriteTheirListForms) {
    EXPECT_EQ(text_of(doc::StoryRef::Body()), "Body");
    EXPECT_EQ(text_of(doc::StoryRef::Part(7)), "Part(7)");
    // The largest 32-bit unsigned number: a writer that went through a signed 32-bit integer would
    // give -1.
    EXPECT_EQ(text_of(doc::StoryRef::Part(4294967295u)), "Part(4294967295)");
    EXPECT_EQ(text_of(doc::Path::top(4)), "Path([4])");
    doc::Path cell;
    // A path of several steps is one flat list of numbers, whereas the equation positions below
    // list their steps as pairs.
    cell.ix = {2, 0, 1, 0};
    EXPECT_EQ(text_of(cell), "Path([2, 0, 1, 0])");
    EXPECT_EQ(text_of(doc::math_edit::MathPos{}), "MathPos { path: [], off: 0 }");
    EXPECT_EQ(text_of(doc::math_edit::MathPos{{{0, 1}}, 2}), "MathPos { path: [(0, 1)], off: 2 }");
}

TEST(InspectionText, DrawingObjectsAndThePageBackgroundWriteEveryField) {
    EXPECT_EQ(text_of(geom::Rect{72, 72, 144, 36}), "Rect { x: 72.0, y: 72.0, w: 144.0, h: 36.0 }");
    EXPECT_EQ(text_of(geom::Spin(90)), "Spin { deg: 90.0, flip_h: false, flip_v: false }");
    EXPECT_EQ(text_of(geom::Point{1.5f, 2}), "Point { x: 1.5, y: 2.0 }");
    EXPECT_EQ(text_of(doc::effects::ShapeEffects{}), "ShapeEffects { shadow: None, glow: None, soft_edge: None }");
    doc::para::ShapeExtra extra;
    // Only one end is connected, so Some and None stand side by side and swapped ends would show.
    extra.start = doc::connector::ConnEnd{3, 1};
    const std::string ex = text_of(extra);
    EXPECT_EQ(ex,
              "ShapeExtra { id: 0, warp: None, start: Some(ConnEnd { id: 3, site: 1 }), end: None, "
              "arrow_start: false, arrow_end: false, corner: None }");
    // A rule's width share sizes the shape's own rectangle, which the page key already holds.
    extra.rulePct = 50;
    // The text must stay equal to the one taken before the change, which makes this a field
    // deliberately absent from the record's text.
    EXPECT_EQ(text_of(extra), ex);

    doc::graphic::Graphic g;
    const std::string empty = text_of(g);
    EXPECT_TRUE(empty.starts_with("Graphic { kind: Chart, items: [], ")) << empty;
    EXPECT_NE(empty.find(", source: None, smart_art: None, chart: None"), std::string::npos) << empty;
    doc::graphic::PathItem path;
    // One segment of each of three kinds: a move carries two numbers, a curve six, and a close
    // none, so it is written without parentheses.
    path.segs = {doc::graphic::PathMove{1, 2}, doc::graphic::PathCubic{1, 2, 3, 4, 5, 6}, doc::graphic::PathClose{}};
    g.items.push_back(path);
    doc::graphic::Embedded source;
    // The markup holds quotes and a line end, so it shows that nested texts are escaped just as
    // single ones are.
    source.xml = "<a b=\"1\">\n</a>";
    g.source = base::Shared<doc::graphic::Embedded>(source);
    doc::chart::ChartSpec chart;
    // A missing value keeps its place in the series as None. Dropping it would shift the values
    // after it to other categories.
    chart.series.push_back({"S", {4.5, std::nullopt}});
    g.chart = base::Shared<doc::chart::ChartSpec>(chart);
    const std::string full = text_of(g);
    EXPECT_NE(full.find("items: [Path { segs: [Move(1.0, 2.0), Cubic(1.0, 2.0, 3.0, 4.0, 5.0, 6.0), Close], fill: "
                        "None, stroke: None, stroke_width: 0.0 }]"),
              std::string::npos)
        << full;
    EXPECT_NE(full.find("source: Some(Embedded { xml: \"<a b=\\\"1\\\">\\n</a>\", refs: [] })"), std::string::npos)
        << full;
    EXPECT_NE(full.find("chart: Some(ChartSpec { kind: Column, categories: [], series: [ChartSeries { name: \"S\", "
                        "values: [Some(4.5), None] }], title: None, legend: "),
              std::string::npos)
        << full;

    doc::freeform::Freeform ink;
    // The points of a freeform path are written as plain number pairs in square brackets, not as
    // Point records with named fields.
    ink.paths.push_back({{{0, 0}, {4, 3}}, false});
    ink.ink = doc::freeform::InkTool::highlighter;
    EXPECT_EQ(text_of(ink),
              "Freeform { w: 0.0, h: 0.0, paths: [FreePath { pts: [[0.0, 0.0], [4.0, 3.0]], closed: false }], alpha: "
              "1.0, ink: Some(Highlighter), order: None }");

    doc::Settings settings;
    std::string background;
    append_page_background(background, settings);
    // Three optional values are written one after another with nothing between them. The watermark
    // is the last of the three, as the text further down shows.
    EXPECT_EQ(background, "NoneNoneNone");
    settings.watermark = doc::Watermark{"DRAFT", "Aptos", Rgb{192, 192, 192}, true, true};
    // The function appends, so without this the earlier "NoneNoneNone" would stay in front of the
    // new text.
    background.clear();
    append_page_background(background, settings);
    EXPECT_EQ(background,
              "NoneNoneSome(Watermark { text: \"DRAFT\", font: \"Aptos\", color: Rgb(192, 192, 192), "
              "diagonal: true, semitransparent: true })");
    // The header parts that carry the mark are not written.
    settings.watermark->parts = {2, 3};
    std::string sized;
    append_page_background(sized, settings);
    EXPECT_EQ(sized, background);
}

TEST(InspectionText, PlacedItemsWriteEveryFieldAndNestedGroupsInFull) {
    namespace placed = layout::placed;
    placed::Object frame;
    frame.rect = {1, 2, 3, 4};
    frame.text_box = 5;
    placed::Cell cell;
    cell.covered = true;
    cell.table = doc::Path::top(2);
    // A group within a group: the inner one holds the object, the outer one holds the inner group,
    // the covered cell and the shape, in that order. The expected text has to nest the same way.
    placed::Clip inner;
    inner.items.push_back(frame);
    placed::Clip outer;
    outer.items.push_back(inner);
    outer.items.push_back(cell);
    placed::Shape shape;
    outer.items.push_back(shape);
    // The second group is empty and follows a full one, which checks the separator between
    // top-level items and the [] of a group without items.
    const std::vector<layout::Placed> items{outer, placed::Clip{}};
    // The shape's part is spliced in from its own text instead of being spelled out; the start of
    // that text is checked separately below.
    EXPECT_EQ(text_of(items),
              "[Clip { rect: Rect { x: 0.0, y: 0.0, w: 0.0, h: 0.0 }, spin: Spin { deg: 0.0, flip_h: false, flip_v: "
              "false }, items: [Clip { rect: Rect { x: 0.0, y: 0.0, w: 0.0, h: 0.0 }, spin: Spin { deg: 0.0, flip_h: "
              "false, flip_v: false }, items: [Object { rect: Rect { x: 1.0, y: 2.0, w: 3.0, h: 4.0 }, spin: Spin { "
              "deg: 0.0, flip_h: false, flip_v: false }, story: Body, path: Path([]), off: 0, text_box: Some(5), "
              "wrap: Inline, origin: Point { x: 0.0, y: 0.0 } }] }, Cell { rect: Rect { x: 0.0, y: 0.0, w: 0.0, h: "
              "0.0 }, covered: true, table: Path([2]), row: 0, cell: 0, story: Body, clip: false }, " +
                  text_of(layout::Placed(shape)) +
                  "] }, Clip { rect: Rect { x: 0.0, y: 0.0, w: 0.0, h: 0.0 }, spin: Spin { deg: 0.0, flip_h: false, "
                  "flip_v: false }, items: [] }]");
    const std::string s = text_of(layout::Placed(shape));
    EXPECT_TRUE(
        s.starts_with("Shape { rect: Rect { x: 0.0, y: 0.0, w: 0.0, h: 0.0 }, kind: Rectangle, fill: None, "
                      "stroke: None, stroke_width: 0.0, freeform: None, effects: ShapeEffects { shadow: None, "
                      "glow: None, soft_edge: None }, spin: Spin { deg: 0.0, flip_h: false, flip_v: false }, "
                      "extra: ShapeExtra { id: 0, "))
        << s;

    // A group whose shape changes only its gradient is drawn anew: the gradient takes the fill's place.
    placed::Shape shaded = shape;
    doc::fill::Gradient ramp;
    ramp.stops = {{0, doc::props::Rgb{255, 0, 0}, 1}, {100, doc::props::Rgb{0, 0, 255}, 1}};
    shaded.gradient = base::Shared<doc::fill::Gradient>(ramp);
    placed::Shape reshaded = shaded;
    // Only the last stop's colour changes, from (0, 0, 255) to (0, 128, 0). The first shape must
    // keep the earlier ramp, or the two groups would read alike.
    ramp.stops[1].color = doc::props::Rgb{0, 128, 0};
    reshaded.gradient = base::Shared<doc::fill::Gradient>(ramp);
    // The shape is wrapped in a group so that the comparison covers the text written for nested
    // items, not only that of a shape standing alone.
    auto group_of = [](const placed::Shape& s) {
        placed::Clip c;
        c.items.push_back(s);
        return text_of(layout::Placed(c));
    };
    EXPECT_NE(group_of(shape), group_of(shaded));
    EXPECT_NE(group_of(shaded), group_of(reshaded));
    // A paragraph piece writes the eight fields of its kind, in order, and no others.
    placed::Lines piece;
    piece.l1 = 3;
    piece.x = 72;
    piece.y = 90;
    // This flag is not among the eight fields: the expected end below goes straight from y to turn
    // and closes the record.
    piece.objects_placed = true;
    const std::string lines = text_of(layout::Placed(piece));
    EXPECT_TRUE(lines.starts_with("Lines { story: Body, path: Path([]), para: ParaLayout { ")) << lines;
    EXPECT_TRUE(lines.ends_with(", l0: 0, l1: 3, x: 72.0, y: 90.0, turn: Horizontal }")) << lines;

    std::string plain;
    // The plain form has neither an exponent nor a trailing ".0". 1e20f is written as a 1 and
    // twenty zeros, its shortest digits padded out, although the float's exact value is
    // 100000002004087734272; 1.5e-7f becomes 0.00000015.
    for (float v : {72.0f, 0.5f, 1e20f, -3.25f, 1.5e-7f, 0.0f}) {
        append_plain(plain, v);
        // Each number is appended directly to the last, so the space keeps them apart and also
        // ends the expected text.
        plain += ' ';
    }
    EXPECT_EQ(plain, "72 0.5 100000000000000000000 -3.25 0.00000015 0 ");
}

}  // namespace
}  // namespace quirewell::interface::inspect
