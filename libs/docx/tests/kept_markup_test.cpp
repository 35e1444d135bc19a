// What the model does not hold comes back on saving while the document is unchanged: the drawing
// markup of shapes (alternate content with the drawing older readers show, style references,
// theme fills, text-body settings, relative sizes) and theme colour references of text and
// borders. Once the shape or colour is changed, the model's own form is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "doc/model/block.hpp"
#include "doc/model/clearing_break.hpp"
#include "docx/common/container.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

namespace obj = doc::para::obj;

// A text box as Word writes it: the shape with a gradient fill and style references, and a VML
// fallback holding the same paragraphs.
std::string boxed_paragraphs(const std::string& paragraphs) {
    return R"(<w:p><w:r><mc:AlternateContent xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing"><mc:Choice Requires="wps"><w:drawing>)"
           R"(<wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="251659264" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">)"
           R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="page"><wp:posOffset>914400</wp:posOffset></wp:positionH>)"
           R"(<wp:positionV relativeFrom="page"><wp:posOffset>914400</wp:posOffset></wp:positionV><wp:extent cx="1828800" cy="914400"/>)"
           R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/><wp:docPr id="7" name="Text Box 7"/><wp:cNvGraphicFramePr/>)"
           R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp><wps:cNvSpPr txBox="1"/>)"
           R"(<wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="914400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)"
           R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="accent1"/></a:gs><a:gs pos="100000"><a:schemeClr val="accent2"/></a:gs></a:gsLst></a:gradFill></wps:spPr>)"
           R"(<wps:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef><a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>)"
           R"(<a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></wps:style>)"
           R"(<wps:txbx><w:txbxContent>)" +
           paragraphs +
           R"(</w:txbxContent></wps:txbx>)"
           R"(<wps:bodyPr rot="0" vert="horz" wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720" anchor="t" anchorCtr="0"><a:noAutofit/></wps:bodyPr>)"
           R"(</wps:wsp></a:graphicData></a:graphic><wp14:sizeRelH relativeFrom="margin"><wp14:pctWidth>40000</wp14:pctWidth></wp14:sizeRelH>)"
           R"(<wp14:sizeRelV relativeFrom="margin"><wp14:pctHeight>0</wp14:pctHeight></wp14:sizeRelV></wp:anchor></w:drawing></mc:Choice>)"
           R"(<mc:Fallback><w:pict><v:shape id="Text Box 7" o:spid="_x0000_s1026" type="#_x0000_t202" style="position:absolute;width:144pt;height:72pt" fillcolor="#4472c4">)"
           R"(<v:fill color2="#ed7d31" type="gradient"/><v:textbox><w:txbxContent>)" +
           paragraphs +
           R"(</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>)";
}

std::string boxed_shape(const std::string& text) {
    return boxed_paragraphs("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>");
}

std::string saved_main(const doc::Document& d) {
    auto saved = write::write_as(d, Flavor::Document);
    if (!saved) return {};
    auto p = Package::open(*saved);
    if (!p) return {};
    const std::string* main = p->get("word/document.xml");
    return main ? *main : std::string();
}

std::string part_of_package(const std::string& package, const std::string& name) {
    auto p = Package::open(package);
    if (!p) return {};
    const std::string* bytes = p->get(name);
    return bytes ? *bytes : std::string();
}

std::size_t count(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

obj::Shape* first_shape(doc::Document& d) {
    for (std::size_t i = 0; i < d.body.size(); ++i) {
        const auto* p = d.body.at(i)->para();
        if (!p) continue;
        for (std::size_t k = 0; k < p->objects.size(); ++k)
            if (p->objects[k].is<obj::Shape>()) return d.body.at(i).make_mut().para()->objects[k].as<obj::Shape>();
    }
    return nullptr;
}

std::string box_text(const doc::Document& d, const obj::Shape& s) {
    if (!s.story) return "<no story>";
    auto it = d.parts.find(*s.story);
    if (it == d.parts.end()) return "<no part>";
    std::vector<std::string> lines;
    body_lines(it->second.blocks, lines);
    std::string out;
    for (const auto& l : lines) out += l;
    return out;
}

TEST(KeptShapeMarkup, UnchangedShapeComesBackWithWhatTheModelDoesNotHold) {
    doc::Document d = read_body(boxed_shape("Boxed"));
    obj::Shape* s = first_shape(d);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->source.has_value());
    EXPECT_TRUE((*s->source)->matches(*s));
    EXPECT_EQ(box_text(d, *s), "Boxed");

    std::string main = saved_main(d);
    for (const char* kept : {"<mc:Fallback>", "<v:fill", "<wps:style>", "<a:lnRef idx=\"2\">", "<a:gradFill>",
                             "<wp14:sizeRelH relativeFrom=\"margin\">", "anchorCtr=\"0\"", "<a:noAutofit/>"})
        EXPECT_NE(main.find(kept), std::string::npos) << kept << "\n" << main;
    // The box's text is written in both branches, once each.
    EXPECT_EQ(count(main, "Boxed"), 2u) << main;
    EXPECT_EQ(count(main, "<w:txbxContent>"), 2u) << main;

    // Read again, the shape and its text are as they were, and a second save gives the same part.
    auto again = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(again.has_value());
    obj::Shape* back = first_shape(*again);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(box_text(*again, *back), "Boxed");
    EXPECT_EQ(back->kind, s->kind);
    EXPECT_EQ(saved_main(*again), main);
}

// The main part of a fixture as the file holds it and as it is written back after reading; an
// empty second text when the file does not read or write.
std::pair<std::string, std::string> main_part_read_and_resaved(const char* fixture) {
    const std::string original = read_fixture(fixture);
    std::string after;
    if (auto d = read::read(original)) {
        if (auto saved = write::write_as(*d, Flavor::Document))
            after = part_of_package(*saved, "word/document.xml");
        else
            ADD_FAILURE() << fixture << " does not write";
    } else {
        ADD_FAILURE() << fixture << " does not read";
    }
    return {part_of_package(original, "word/document.xml"), after};
}

// A real file's unchanged drawings go back with their alternate content: the cover page of
// test_2006ml.docx keeps its boxes' fallback branches, so their text is written twice, as read.
TEST(KeptShapeMarkup, RealFileDrawingsKeepTheirFallbacks) {
    const auto [before, after] = main_part_read_and_resaved("docx/test_2006ml.docx");
    for (const char* kept : {"engaging title page", "<mc:AlternateContent>", "<mc:Fallback>", "<v:textbox"})
        EXPECT_EQ(count(after, kept), count(before, kept)) << kept;
}

// Space before and after given in lines only (equation-1.docx's paragraphs) is saved again in
// lines: without it other programs lay the re-saved file out tighter, on four pages instead of five.
TEST(KeptSpacing, SpaceGivenInLinesComesBackInLines) {
    const auto [before, after] = main_part_read_and_resaved("docx/equation-1.docx");
    for (const char* kept : {R"(w:beforeLines="50")", R"(w:afterLines="60")", R"(w:beforeLines="30")"}) {
        EXPECT_GT(count(before, kept), 0u) << kept;
        EXPECT_EQ(count(after, kept), count(before, kept)) << kept;
    }
}

// What the East Asian text of a real file says of itself comes back as the file gave it, or
// other programs draw the re-saved text in other faces: test_various.docx's Japanese line is
// marked Japanese only by its East Asian language; equation-1.docx's hinted runs ("例 13") leave
// their Latin slots to the style and name only the East Asian face, so written with that face in
// the Latin slots their digits come back in the East Asian face.
TEST(KeptFonts, EastAsianTextKeepsItsLanguageHintAndLatinSlots) {
    struct Case {
        const char* fixture;
        const char* markup;
        bool in_original;
    };
    const Case cases[] = {
        {"docx/test_various.docx", R"(w:eastAsia="ja-JP")", true},
        {"docx/equation-1.docx", R"(w:hint="eastAsia")", true},
        {"docx/equation-1.docx", R"(w:eastAsia="黑体")", true},
        {"docx/equation-1.docx", R"(w:ascii="黑体")", false},
    };
    for (const Case& c : cases) {
        const auto [before, after] = main_part_read_and_resaved(c.fixture);
        EXPECT_EQ(count(before, c.markup) > 0, c.in_original) << c.fixture << " " << c.markup;
        // Runs that read the same are merged, so a marking may come back fewer times.
        EXPECT_EQ(count(after, c.markup) > 0, c.in_original) << c.fixture << " " << c.markup;
    }
}

// A shape filled with a percentage pattern shows the pattern's foreground colour, and keeps the
// pattern on saving while unchanged.
TEST(KeptShapeMarkup, PatternFillShowsItsForegroundAndComesBack) {
    std::string xml = boxed_shape("Boxed");
    const std::string gradient =
        xml.substr(xml.find("<a:gradFill>"), xml.find("</a:gradFill>") + 13 - xml.find("<a:gradFill>"));
    const std::string pattern =
        R"(<a:pattFill prst="pct50"><a:fgClr><a:srgbClr val="000080"/></a:fgClr><a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)";
    xml.replace(xml.find(gradient), gradient.size(), pattern);
    doc::Document d = read_body(xml);
    obj::Shape* s = first_shape(d);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fill, (doc::props::Rgb{0, 0, 0x80}));
    EXPECT_EQ(count(saved_main(d), pattern), 1u);
}

TEST(KeptShapeMarkup, EditedBoxTextIsWrittenIntoTheKeptMarkup) {
    doc::Document d = read_body(boxed_shape("Boxed"));
    obj::Shape* s = first_shape(d);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->story);
    doc::Document other = read_body("<w:p><w:r><w:t>Changed text</w:t></w:r></w:p>");
    d.parts.at(*s->story).blocks = other.body;
    std::string main = saved_main(d);
    EXPECT_EQ(count(main, "Changed text"), 2u) << main;
    EXPECT_EQ(count(main, "Boxed"), 0u) << main;
    EXPECT_NE(main.find("<wps:style>"), std::string::npos);
}

TEST(KeptShapeMarkup, ChangedShapeIsWrittenFromTheModel) {
    struct Case {
        const char* what;
        void (*change)(obj::Shape&);
    };
    const Case cases[] = {
        {"fill",
         [](obj::Shape& s) {
             s.fill = doc::props::Rgb{1, 2, 3};
         }},
        {"size", [](obj::Shape& s) { s.w += 10; }},
        {"position", [](obj::Shape& s) { s.float_.x += 10; }},
    };
    for (const Case& c : cases) {
        doc::Document d = read_body(boxed_shape("Boxed"));
        obj::Shape* s = first_shape(d);
        ASSERT_NE(s, nullptr);
        c.change(*s);
        std::string main = saved_main(d);
        EXPECT_EQ(main.find("<mc:Fallback>"), std::string::npos) << c.what;
        EXPECT_EQ(main.find("<wps:style>"), std::string::npos) << c.what;
        EXPECT_EQ(count(main, "Boxed"), 1u) << c.what;
        auto back = read::read(*write::write_as(d, Flavor::Document));
        ASSERT_TRUE(back.has_value());
        obj::Shape* b = first_shape(*back);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(b->w, s->w) << c.what;
        EXPECT_EQ(b->fill, s->fill) << c.what;
    }
}

// A text box whose paragraphs are list items and whose text glows, in a shape that glows too,
// keeps all of it on saving (the theme glow as the colour it gives), as Word writes it (with the older readers' drawing), as a drawing
// alone and as a VML shape alone, whether the shape is unchanged or written from the model.
TEST(KeptShapeMarkup, BoxTextKeepsItsListsAndGlow) {
    const std::string paragraphs =
        R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/></w:numPr></w:pPr><w:r><w:rPr>)"
        R"(<w14:glow w14:rad="38100"><w14:srgbClr w14:val="00FF00"><w14:alpha w14:val="60000"/></w14:srgbClr>)"
        R"(</w14:glow></w:rPr><w:t>Glowing item</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr><w:r><w:rPr>)"
        R"(<w14:glow w14:rad="63500"><w14:schemeClr w14:val="accent2"><w14:alpha w14:val="40000"/>)"
        R"(<w14:satMod w14:val="175000"/></w14:schemeClr></w14:glow></w:rPr><w:t>Theme glow</w:t></w:r></w:p>)";
    std::string word = boxed_paragraphs(paragraphs);
    const std::string shape_glow =
        R"(<a:effectLst><a:glow rad="101600"><a:srgbClr val="FF0000"><a:alpha val="40000"/></a:srgbClr></a:glow>)"
        R"(</a:effectLst>)";
    word.insert(word.find("</wps:spPr>"), shape_glow);
    auto between = [&](const std::string& open, const std::string& close) {
        std::size_t from = word.find(open);
        return word.substr(from, word.find(close, from) + close.size() - from);
    };
    const std::string drawing_only = "<w:p><w:r>" + between("<w:drawing>", "</w:drawing>") + "</w:r></w:p>";
    const std::string vml_only = "<w:p><w:r>" + between("<w:pict>", "</w:pict>") + "</w:r></w:p>";
    const std::string numbering = part_xml(
        "w:numbering",
        R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/>)"
        R"(<w:lvlText w:val="%1."/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/>)"
        R"(<w:lvlText w:val="%2."/></w:lvl></w:abstractNum><w:num w:numId="3"><w:abstractNumId w:val="0"/></w:num>)");
    struct Case {
        const char* what;
        const std::string& body;
        bool shape_glows;
    };
    const Case cases[] = {
        {"drawing with older readers' drawing", word, true},
        {"drawing alone", drawing_only, true},
        {"VML shape alone", vml_only, false},
    };
    for (const Case& c : cases) {
        for (bool moved : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (moved ? ", moved" : ", unchanged"));
            Pkg pkg{c.body, {{"rId9", "numbering", "numbering.xml"}}, {{"word/numbering.xml", numbering}}};
            auto d = read::read_opened(pkg.build());
            ASSERT_TRUE(d.has_value());
            obj::Shape* s = first_shape(*d);
            ASSERT_NE(s, nullptr);
            ASSERT_TRUE(s->story);
            if (moved) s->float_.x += 10;
            const doc::Blocks& box = d->parts.at(*s->story).blocks;
            ASSERT_EQ(box.size(), 2u);
            for (const auto& b : box) {
                ASSERT_TRUE(b->para());
                EXPECT_TRUE(b->para()->props->numbering);
                ASSERT_FALSE(b->para()->runs.empty());
                EXPECT_TRUE(b->para()->runs[0].props->text_effects && b->para()->runs[0].props->text_effects->glow);
            }
            EXPECT_EQ(s->effects.glow.has_value(), c.shape_glows);

            // Every box written holds both list items and both glows; the shape its own glow.
            const std::string main = saved_main(*d);
            const std::size_t boxes = count(main, "<w:txbxContent>");
            EXPECT_GE(boxes, 1u) << main;
            EXPECT_EQ(count(main, "<w:numPr>"), 2 * boxes) << main;
            EXPECT_EQ(count(main, "<w14:glow "), 2 * boxes) << main;
            EXPECT_EQ(count(main, "<w14:srgbClr "), 2 * boxes) << main;
            EXPECT_EQ(count(main, "<a:glow ") > 0, c.shape_glows) << main;

            // Read again: the box's paragraphs and the shape's effects are what was read.
            auto back = read::read(*write::write_as(*d, Flavor::Document));
            ASSERT_TRUE(back.has_value());
            obj::Shape* b = first_shape(*back);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(b->story);
            const doc::Blocks& box_back = back->parts.at(*b->story).blocks;
            ASSERT_EQ(box_back.size(), box.size());
            for (std::size_t i = 0; i < box.size(); ++i) {
                const auto* was = box[i]->para();
                const auto* is = box_back[i]->para();
                ASSERT_TRUE(is);
                EXPECT_EQ(is->props->numbering, was->props->numbering) << i;
                EXPECT_EQ(is->runs, was->runs) << i;
            }
            EXPECT_EQ(b->effects, s->effects);
            EXPECT_EQ(back->numbering, d->numbering);
        }
    }
}

// Strict files hold a text box's paragraphs in the Word 2006 namespace: they are read.
TEST(KeptShapeMarkup, VmlShapesComeBackAsVml) {
    // A horizontal rule of the kind older programs insert: a VML rectangle without a width whose
    // meaning (a rule across the column, centred, unshaded) the model does not hold.
    const std::string rule =
        R"(<w:p><w:r><w:pict><v:rect id="_x0000_i1026" style="width:0;height:1.5pt" o:hralign="center" o:hrstd="t" )"
        R"(o:hrnoshade="t" o:hr="t" fillcolor="#aca899" stroked="f"/></w:pict></w:r></w:p>)";
    doc::Document d = read_body(rule);
    ASSERT_NE(first_shape(d), nullptr);
    std::string main = saved_main(d);
    EXPECT_EQ(count(main, "<w:pict>"), 1u);
    EXPECT_NE(main.find(R"(o:hr="t")"), std::string::npos);
    EXPECT_NE(main.find(R"(o:hrnoshade="t")"), std::string::npos);
    EXPECT_EQ(main.find("<w:drawing>"), std::string::npos);
    // Changed, it is written from the model.
    first_shape(d)->h = 3;
    main = saved_main(d);
    EXPECT_EQ(main.find("o:hr="), std::string::npos);
    EXPECT_NE(main.find("<w:drawing>"), std::string::npos);
}

// A contents building block is dissolved while reading and rebuilt when saving; one whose field
// stays as marks over its paragraphs (its end in a paragraph after the entries) keeps its control.
TEST(KeptContentsBlock, ContentsFieldOverParagraphsKeepsItsBuildingBlock) {
    const std::string toc =
        R"(<w:sdt><w:sdtPr><w:id w:val="192805266"/><w:docPartObj><w:docPartGallery w:val="Table of Contents"/>)"
        R"(<w:docPartUnique/></w:docPartObj></w:sdtPr><w:sdtContent>)"
        R"(<w:p><w:pPr><w:pStyle w:val="TOCHeading"/></w:pPr><w:r><w:t>Contents</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="TOC1"/></w:pPr><w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
        R"(<w:r><w:instrText xml:space="preserve"> TOC \o "1-3" \h \z \u </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Article 1</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="TOC1"/></w:pPr><w:r><w:t>Article 2</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p></w:sdtContent></w:sdt><w:p><w:r><w:t>After</w:t></w:r></w:p>)";
    doc::Document d = read_body(toc);
    ASSERT_EQ(d.body.size(), 5u);
    const auto* first = d.body.at(0)->para();
    ASSERT_TRUE(first && !first->objects.empty());
    const auto* start = first->objects.front().as<obj::ControlStart>();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(std::get<doc::control::ControlKind::Gallery>(start->control->kind.v).gallery, "Table of Contents");
    EXPECT_TRUE(d.body.at(3)->para()->objects.back().is<obj::ControlEnd>());
    std::string main = saved_main(d);
    EXPECT_EQ(count(main, R"(<w:docPartGallery w:val="Table of Contents"/>)"), 1u) << main;
    auto open = main.find("<w:sdt>"), close = main.find("</w:sdtContent></w:sdt>");
    EXPECT_TRUE(open < main.find(">Contents<") && main.find(">Article 2<") < close && close < main.find(">After<"))
        << main;
    auto back = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->body, d.body);
}

// The stacking numbers of the floating shapes of a body paragraph, by size (points, rounded).
std::map<std::pair<int, int>, std::uint32_t> stacking_by_size(const doc::Document& d) {
    std::map<std::pair<int, int>, std::uint32_t> out;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (const auto* s = o.as<obj::Shape>(); s && s->float_.relativeHeight)
                    out.emplace(std::pair{int(std::lround(s->w)), int(std::lround(s->h))}, *s->float_.relativeHeight);
    return out;
}

// Re-saved, the cover page of test_2006ml keeps its stacking: the dark abstract box (226 × 238
// pt) and the author's box (220 × 21 pt) stay in front of the white frame (245 × 554 pt) that the
// file gives after them. Written from the model, each float is numbered in the order of the file,
// and the office suite then draws the frame over both and hides them.
TEST(KeptShapeMarkup, ResavedCoverPageKeepsItsStacking) {
    auto d = read::read(read_fixture("docx/test_2006ml.docx"));
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    for (const auto* doc : {&*d, &*back}) {
        const auto heights = stacking_by_size(*doc);
        const auto frame = heights.find({245, 554});
        ASSERT_NE(frame, heights.end());
        for (std::pair<int, int> front : {std::pair{226, 238}, std::pair{220, 21}}) {
            const auto it = heights.find(front);
            ASSERT_NE(it, heights.end()) << front.first << " x " << front.second;
            EXPECT_GT(it->second, frame->second)
                << front.first << " x " << front.second << (doc == &*d ? " read" : " re-saved");
        }
    }
}

// test_2006ml's contents stand in a "Table of Contents" building block whose field ends in a
// paragraph after the entries; re-saved, the block still holds the heading and the entries and
// ends before the table of figures. Saved without it, the office suite lays the cover page out
// wider than the file it came from.
TEST(KeptContentsBlock, RealContentsKeepTheirBuildingBlockWhenResaved) {
    auto d = read::read(read_fixture("docx/test_2006ml.docx"));
    ASSERT_TRUE(d.has_value());
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    const std::string main = part_of_package(*saved, "word/document.xml");
    EXPECT_EQ(count(main, R"(<w:docPartGallery w:val="Table of Contents"/>)"), 1u);
    const auto gallery = main.find(R"(<w:docPartGallery w:val="Table of Contents"/>)");
    const auto open = main.rfind("<w:sdt>", gallery);
    const auto close = main.find("</w:sdtContent></w:sdt>", gallery);
    const auto heading = main.find(">Contents<");
    const auto figures = main.find(">Table 1: Table1 Caption<");
    ASSERT_NE(open, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    ASSERT_NE(heading, std::string::npos);
    ASSERT_NE(figures, std::string::npos);
    EXPECT_LT(open, heading);
    EXPECT_LT(heading, close);
    EXPECT_LT(close, figures);
}

TEST(KeptShapeMarkup, StrictTextBoxesKeepTheirText) {
    auto d = read::read(read_fixture("docx/Strict01.docx"));
    ASSERT_TRUE(d.has_value());
    std::string boxes;
    for (const auto& [id, part] : d->parts)
        if (part.kind == doc::PartKind::textBox) {
            std::vector<std::string> lines;
            body_lines(part.blocks, lines);
            for (const auto& l : lines) boxes += l + "\n";
        }
    EXPECT_NE(boxes.find("Eric White"), std::string::npos) << boxes;

    // The shapes come back with their theme fills and style references in transitional form:
    // shapes under their transitional names, percentages in thousandths.
    std::string main = saved_main(*d);
    for (const char* kept : {"<wps:wsp>", "<wps:style>", "<a:lumMod val=\"20000\"/>",
                             "<wp14:pctWidth>95000</wp14:pctWidth>", "<a:gs pos=\"100000\">"})
        EXPECT_NE(main.find(kept), std::string::npos) << kept;
    EXPECT_EQ(main.find("<wp:wsp"), std::string::npos);
    EXPECT_EQ(main.find("%\""), std::string::npos);
    EXPECT_NE(main.find("Eric White"), std::string::npos);
}

// A theme part whose twelve colours are all `rgb`.
std::string theme_part(const std::string& rgb) {
    std::string colors;
    for (const char* c : {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                          "hlink", "folHlink"})
        colors += std::string("<a:") + c + "><a:srgbClr val=\"" + rgb + "\"/></a:" + c + ">";
    return R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="T">)"
           R"(<a:themeElements><a:clrScheme name="T">)" +
           colors + "</a:clrScheme></a:themeElements></a:theme>";
}

// Text and border colours that follow the theme are saved as the colours they show, without the
// reference: the text's the colour its reference gives, a border's the colour the file gives
// beside its reference.
TEST(KeptThemeColors, TextAndBorderColoursAreSavedAsTheirColours) {
    const std::string body =
        R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="4" w:space="1" w:color="4472C4" w:themeColor="accent2"/></w:pBdr></w:pPr>)"
        R"(<w:r><w:rPr><w:color w:val="2F5496" w:themeColor="accent1" w:themeShade="BF"/></w:rPr><w:t>Themed</w:t></w:r></w:p>)";
    Pkg pkg{body, {{"rIdT", "theme", "theme/theme1.xml"}}};
    pkg.parts.emplace_back("word/theme/theme1.xml", theme_part("4472C4"));
    auto read = read::read_opened(pkg.build());
    ASSERT_TRUE(read.has_value());
    doc::Document d = std::move(*read);
    ASSERT_FALSE(d.body.empty());
    const auto* p = d.body.at(0)->para();
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->runs.empty());
    const auto& props = p->runs[0].props;
    EXPECT_EQ(props->color, doc::props::TextColor::of(doc::props::Rgb{0x2F, 0x54, 0x96}));
    ASSERT_TRUE(p->props->borders && p->props->borders->bottom);
    EXPECT_EQ(p->props->borders->bottom->color, (doc::props::Rgb{0x44, 0x72, 0xC4}));

    std::string main = saved_main(d);
    EXPECT_NE(main.find(R"(<w:color w:val="2F5496"/>)"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<w:bottom w:val="single" w:sz="4" w:space="1" w:color="4472C4"/>)"), std::string::npos)
        << main;
    EXPECT_EQ(count(main, "w:themeColor"), 0u) << main;

    // A new colour set directly is saved as it is.
    auto& run = d.body.at(0).make_mut().para()->runs[0];
    run.props.mut().color = doc::props::TextColor::of(doc::props::Rgb{1, 2, 3});
    main = saved_main(d);
    EXPECT_EQ(main.find("w:themeShade"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(w:val="010203")"), std::string::npos) << main;
}

// A shaded theme colour is saved as the colour the theme gives it, not the file's stand-in value;
// the shading's too, as a plain fill.
TEST(KeptThemeColors, TintedThemeColourIsSavedAsTheThemeGivesIt) {
    const std::string body =
        R"(<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="4" w:space="1" w:color="17365D" w:themeColor="text2" w:themeShade="BF"/></w:pBdr>)"
        R"(<w:shd w:val="clear" w:color="auto" w:fill="C6D9F1" w:themeFill="text2" w:themeFillTint="33"/></w:pPr>)"
        R"(<w:r><w:rPr><w:color w:val="17365D" w:themeColor="text2" w:themeShade="BF"/></w:rPr><w:t>Themed</w:t></w:r></w:p>)";
    Pkg pkg{body, {{"rIdT", "theme", "theme/theme1.xml"}}};
    pkg.parts.emplace_back("word/theme/theme1.xml", theme_part("1F497D"));
    auto read = read::read_opened(pkg.build());
    ASSERT_TRUE(read.has_value());
    std::string main = saved_main(*read);
    EXPECT_NE(main.find(R"(<w:color w:val="17375E"/>)"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(w:color="17365D"/></w:pBdr>)"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<w:shd w:val="clear" w:color="auto" w:fill="C6D9F1"/>)"), std::string::npos) << main;
    EXPECT_EQ(main.find("w:themeFill"), std::string::npos) << main;
    EXPECT_EQ(main.find(R"(<w:color w:val="17365D"/>)"), std::string::npos) << main;
}

// A patterned shading is saved as a plain fill of the colour it shows, in a paragraph as in a
// table, a cell and a run; once the colour is changed, a plain fill of the new one is written.
TEST(KeptShading, APatternIsSavedAsThePlainColourItShows) {
    struct Case {
        const char* shd;
        const char* saved;  // in the saved table, cell, paragraph and run properties
    };
    const Case cases[] = {
        {R"(<w:shd w:val="pct25" w:color="808000" w:fill="FFFFFF"/>)",
         R"(<w:shd w:val="clear" w:color="auto" w:fill="DFDFBF"/>)"},
        {R"(<w:shd w:val="solid" w:color="C0C0C0" w:fill="FFFFFF"/>)",
         R"(<w:shd w:val="clear" w:color="auto" w:fill="C0C0C0"/>)"},
        {R"(<w:shd w:val="pct20" w:color="auto" w:fill="auto"/>)",
         R"(<w:shd w:val="clear" w:color="auto" w:fill="CCCCCC"/>)"},
        {R"(<w:shd w:val="diagStripe" w:color="FF0000"/>)", R"(<w:shd w:val="clear" w:color="auto" w:fill="FFAAAA"/>)"},
        {R"(<w:shd w:val="clear" w:color="auto" w:fill="00FF00"/>)",
         R"(<w:shd w:val="clear" w:color="auto" w:fill="00FF00"/>)"},
    };
    auto shaded = [](const std::string& shd) {
        return "<w:tbl><w:tblPr>" + shd +
               R"(</w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:tcPr>)" + shd +
               "</w:tcPr><w:p><w:pPr>" + shd + "</w:pPr><w:r><w:rPr>" + shd +
               "</w:rPr><w:t>Shaded</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>";
    };
    for (const auto& c : cases) {
        auto read = read::read_opened(Pkg{shaded(c.shd)}.build());
        ASSERT_TRUE(read.has_value()) << c.shd;
        doc::Document d = std::move(*read);
        std::string main = saved_main(d);
        EXPECT_EQ(count(main, c.saved), 4u) << c.shd << "\n" << main;
        for (const char* before : {"<w:rPr>", "<w:pPr>", R"(<w:tblPr><w:tblW w:w="0" w:type="auto"/>)",
                                   R"(<w:tcPr><w:tcW w:w="0" w:type="auto"/>)"})
            EXPECT_NE(main.find(std::string(before) + c.saved), std::string::npos) << before << c.shd << "\n" << main;
    }
    // A new colour is saved as a plain fill of it.
    auto read = read::read_opened(Pkg{shaded(R"(<w:shd w:val="pct25" w:color="808000" w:fill="FFFFFF"/>)")}.build());
    ASSERT_TRUE(read.has_value());
    doc::Document d = std::move(*read);
    ASSERT_FALSE(d.body.empty());
    doc::table::Table& table = *d.body.at(0).make_mut().table();
    table.props.mut().shading = doc::props::Rgb{1, 2, 3};
    doc::table::Cell& cell = table.rows.at(0).cells.at(0);
    cell.props.mut().shading = doc::props::Rgb{1, 2, 3};
    cell.blocks.at(0).make_mut().para()->props.mut().shading = doc::props::Rgb{1, 2, 3};
    std::string main = saved_main(d);
    EXPECT_EQ(count(main, "pct25"), 0u) << main;
    EXPECT_EQ(count(main, R"(<w:shd w:val="clear" w:color="auto" w:fill="010203"/>)"), 3u) << main;
}

// A border keyword the line styles only approximate is written back while the style is still the
// one it reads as: bib-chernigovka_17459.docx's raised ("outset") cell borders and its picture
// page border would otherwise come back as plain single lines, which the office suite draws
// differently and a page shorter.
TEST(KeptBorderMarkup, RealFileKeepsTheBorderKeywordsItsLinesOnlyApproximate) {
    const std::string original = read_fixture("docx/bib-chernigovka_17459.docx");
    auto read = read::read(original);
    ASSERT_TRUE(read.has_value());
    auto saved = write::write_as(*read, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    const std::string before = part_of_package(original, "word/document.xml");
    const std::string after = part_of_package(*saved, "word/document.xml");
    for (const char* keyword : {R"(w:val="outset")", R"(w:val="mapleMuffins")"}) {
        EXPECT_GT(count(before, keyword), 0u) << keyword;
        EXPECT_EQ(count(after, keyword), count(before, keyword)) << keyword;
    }
}

// A line break that clears floating objects keeps the side it clears (as text a line break);
// one that clears nothing, or a page break, is read as before.
TEST(KeptRunContent, ClearingLineBreaksComeBack) {
    const std::string body =
        R"(<w:p><w:r><w:t>a</w:t><w:br w:type="textWrapping" w:clear="all"/><w:t>b</w:t><w:br w:clear="left"/>)"
        R"(<w:br w:clear="none"/><w:br w:type="page" w:clear="all"/><w:t>c</w:t></w:r></w:p>)";
    doc::Document d = read_body(body);
    ASSERT_FALSE(d.body.empty());
    const auto* p = d.body.at(0)->para();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text,
              "a\uFFFCb\uFFFC\n\x0C"
              "c");
    ASSERT_EQ(p->objects.size(), 2u);
    using doc::para::BreakClear;
    const BreakClear want[] = {BreakClear::all, BreakClear::left};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto* o = p->objects[i].as<obj::Opaque>();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(doc::para::clearing_break_of(*o), want[i]);
        EXPECT_EQ(p->objects[i].plain_text(), "\n");
    }
    std::string main = saved_main(d);
    EXPECT_NE(main.find(R"(<w:br w:type="textWrapping" w:clear="all"/>)"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<w:br w:type="textWrapping" w:clear="left"/>)"), std::string::npos) << main;
    auto again = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->body.at(0)->para()->objects, p->objects);
}

// The runs of a smart tag are ordinary content with their own formatting; the tag itself is not
// kept (nothing draws it), nested tags alike.
TEST(KeptRunContent, SmartTagsAreReadAsTheirRuns) {
    const std::string tagged =
        R"(<w:smartTag w:uri="urn:schemas-microsoft-com:office:smarttags" w:element="metricconverter">)"
        R"(<w:smartTagPr><w:attr w:name="ProductID" w:val="2003 &#1075;"/></w:smartTagPr>)"
        R"(<w:r><w:rPr><w:b/></w:rPr><w:t>2003</w:t></w:r></w:smartTag>)";
    const std::string nested = R"(<w:smartTag w:uri="urn:schemas-microsoft-com:office:smarttags" w:element="place">)"
                               R"(<w:smartTag w:uri="urn:schemas-microsoft-com:office:smarttags" w:element="City">)"
                               R"(<w:r><w:t xml:space="preserve">Omsk</w:t></w:r></w:smartTag></w:smartTag>)";
    doc::Document d = read_body("<w:p><w:r><w:t xml:space=\"preserve\">In </w:t></w:r>" + tagged +
                                "<w:r><w:t xml:space=\"preserve\">, </w:t></w:r>" + nested + "</w:p>");
    ASSERT_FALSE(d.body.empty());
    const auto* p = d.body.at(0)->para();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->text, "In 2003, Omsk");
    EXPECT_TRUE(p->objects.empty());
    bool bold = false;
    for (const auto& r : p->runs) bold = bold || r.props->bold == true;
    EXPECT_TRUE(bold);

    std::string main = saved_main(d);
    EXPECT_EQ(main.find("w:smartTag"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">2003</w:t></w:r>)"), std::string::npos)
        << main;
}

// A simple field is read as any complex field is: one whose result runs are formatted apart
// collapses into one field holding the whole result, and each is saved as a complex field that
// reads back the same.
TEST(KeptRunContent, SimpleFieldsReadAsComplexFieldsDo) {
    const std::string field =
        R"(<w:fldSimple w:instr=" GREETINGLINE \l 2052 "><w:r><w:rPr><w:noProof/></w:rPr><w:t>&#171;</w:t></w:r>)"
        R"(<w:r><w:rPr><w:rFonts w:hint="eastAsia"/><w:noProof/></w:rPr><w:t>&#38382;&#20505;&#35821;</w:t></w:r>)"
        R"(<w:r><w:rPr><w:noProof/></w:rPr><w:t>&#187;</w:t></w:r></w:fldSimple>)";
    doc::Document d = read_body("<w:p>" + field + "</w:p>");
    ASSERT_FALSE(d.body.empty());
    const auto* p = d.body.at(0)->para();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->objects.size(), 1u);
    const auto* read = p->objects[0].as<obj::Field>();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->instr, "GREETINGLINE \\l 2052");
    EXPECT_EQ(read->result, "\u00AB\u95EE\u5019\u8BED\u00BB");

    std::string main = saved_main(d);
    EXPECT_EQ(main.find("w:fldSimple"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<w:instrText xml:space="preserve"> GREETINGLINE \l 2052 </w:instrText>)"), std::string::npos)
        << main;
    auto again = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->body.at(0)->para()->objects, p->objects);
}

// A simple table of contents or add-in field is read as a range around its result and saved as a
// complex field around it, which reads back as the same range; so is one whose end an edit moved
// to a paragraph of its own.
TEST(KeptRunContent, SimpleTocAndAddinFieldsAreRanges) {
    const std::string toc =
        R"(<w:fldSimple w:instr=" TOC \o &quot;1-3&quot; \h "><w:hyperlink w:anchor="_Toc1"><w:r><w:t>Chapter one</w:t></w:r>)"
        R"(<w:r><w:tab/></w:r><w:r><w:t>1</w:t></w:r></w:hyperlink></w:fldSimple>)";
    const std::string addin =
        R"(<w:fldSimple w:instr=" ADDIN EN.REFLIST "><w:r><w:t xml:space="preserve">[1] A source.</w:t></w:r></w:fldSimple>)";
    doc::Document d = read_body("<w:p>" + toc + "</w:p><w:p>" + addin + "</w:p>");
    ASSERT_EQ(d.body.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto* p = d.body.at(i)->para();
        ASSERT_TRUE(p && p->objects.size() == 2u) << i;
        EXPECT_TRUE(p->objects[0].is<obj::FieldStart>()) << i;
        EXPECT_TRUE(p->objects[1].is<obj::FieldEnd>()) << i;
    }
    EXPECT_EQ(d.body.at(0)->para()->objects[0].as<obj::FieldStart>()->instr, "TOC \\o \"1-3\" \\h");
    EXPECT_EQ(para_line(*d.body.at(0)->para()), "Chapter one\t1");

    std::string main = saved_main(d);
    EXPECT_EQ(main.find("w:fldSimple"), std::string::npos) << main;
    EXPECT_EQ(count(main, R"(w:fldCharType="begin")"), 2u) << main;
    EXPECT_EQ(count(main, R"(w:fldCharType="end")"), 2u) << main;
    auto again = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(again.has_value());
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again->body.at(i)->para()->objects, d.body.at(i)->para()->objects) << i;
        EXPECT_EQ(again->body.at(i)->para()->text, d.body.at(i)->para()->text) << i;
    }

    // The add-in field's end moved to a paragraph of its own.
    auto head = *d.body.at(1)->para();
    auto tail = head.split_off(head.text.rfind("\uFFFC"));
    ASSERT_TRUE(tail.has_value());
    d.body = {d.body.at(0), doc::para_block(std::move(head)), doc::para_block(std::move(*tail))};
    again = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(again.has_value());
    ASSERT_EQ(again->body.size(), 3u);
    EXPECT_EQ(para_line(*again->body.at(1)->para()), "[1] A source.");
    EXPECT_TRUE(again->body.at(1)->para()->objects.at(0).is<obj::FieldStart>());
    EXPECT_TRUE(again->body.at(2)->para()->objects.at(0).is<obj::FieldEnd>());
}

// Run content: a comment's reference mark is not read; a positional tab is read as a tab and saved
// as one; a simple field is a field like any other and is written as a complex field.
TEST(KeptRunContent, ReferenceMarksAreNotReadAndPositionalTabsAreTabs) {
    const std::string body =
        R"(<w:p><w:r><w:t>Left</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:ptab w:relativeTo="margin" w:alignment="right" w:leader="dot"/></w:r>)"
        R"(<w:r><w:annotationRef/></w:r><w:fldSimple w:instr=" MERGEFIELD Name "><w:r><w:t>«Name»</w:t></w:r></w:fldSimple></w:p>)";
    doc::Document d = read_body(body);
    ASSERT_FALSE(d.body.empty());
    const auto* p = d.body.at(0)->para();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(para_line(*p), "Left\t«Name»");
    ASSERT_EQ(p->objects.size(), 1u);
    const auto* field = p->objects[0].as<obj::Field>();
    ASSERT_NE(field, nullptr);

    std::string main = saved_main(d);
    EXPECT_EQ(main.find("w:ptab"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<w:r><w:rPr><w:b/></w:rPr><w:tab/></w:r>)"), std::string::npos) << main;
    EXPECT_EQ(main.find("w:annotationRef"), std::string::npos) << main;
    EXPECT_EQ(main.find("w:fldSimple"), std::string::npos) << main;
    EXPECT_NE(main.find(R"(<w:instrText xml:space="preserve"> MERGEFIELD Name </w:instrText>)"), std::string::npos)
        << main;
    auto again = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(again.has_value());
    const auto& back = again->body.at(0)->para()->objects;
    ASSERT_EQ(back.size(), 1u);
    const auto* field_back = back[0].as<obj::Field>();
    ASSERT_NE(field_back, nullptr);
    EXPECT_EQ(field_back->instr, field->instr);
    EXPECT_EQ(field_back->result, field->result);
    EXPECT_EQ(again->body.at(0)->para()->text, p->text);
}

// A picture as Word writes it: frame locks, an extension, an outline and drawing ids that the
// model does not hold.
std::string kept_picture(const std::string& rid) {
    return R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0" wp14:anchorId="1A2B3C4D" wp14:editId="5E6F7A8B" xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing">)"
           R"(<wp:extent cx="914400" cy="457200"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:docPr id="4" name="Picture 4" descr="a cat"/>)"
           R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
           R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
           R"(<pic:nvPicPr><pic:cNvPr id="0" name="cat.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
           R"(<pic:blipFill><a:blip r:embed=")" +
           rid +
           R"("><a:extLst><a:ext uri="{28A0092B-C50C-407E-A947-70E740481C1C}"><a14:useLocalDpi xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main" val="0"/></a:ext></a:extLst></a:blip>)"
           R"(<a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
           R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)"
           R"(<a:ln w="12700"><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:ln></pic:spPr>)"
           R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
}

doc::Document read_pictures(const std::string& body) {
    Pkg pkg{body, {{"rP", "image", "media/cat.png"}}, {{"word/media/cat.png", "PNG-BYTES"}}};
    auto d = read::read_opened(pkg.build());
    return d ? std::move(*d) : doc::Document();
}

obj::Image* first_image(doc::Document& d) {
    for (std::size_t i = 0; i < d.body.size(); ++i) {
        const auto* p = d.body.at(i)->para();
        if (!p) continue;
        for (std::size_t k = 0; k < p->objects.size(); ++k)
            if (p->objects[k].is<obj::Image>()) return d.body.at(i).make_mut().para()->objects[k].as<obj::Image>();
    }
    return nullptr;
}

// The one relationship of the saved main part that leads to a picture, and the number of
// picture files in the package.
std::pair<std::string, std::size_t> saved_picture(const std::string& package) {
    auto p = Package::open(package);
    if (!p) return {};
    std::size_t files = 0;
    for (const auto& [name, bytes] : p->parts)
        if (name.starts_with("word/media/")) ++files;
    for (const Rel& r : p->rels("word/document.xml").list)
        if (r.kind.ends_with("/image")) return {r.id + " " + r.target, files};
    return {"", files};
}

// A picture is saved from the model, unchanged or not: what the model does not hold (frame locks,
// drawing ids, extensions, the picture's outline) is not written, and the picture is related to
// the one media file written; saved again, the main part is the same.
TEST(KeptPictureMarkup, UnchangedPictureIsWrittenFromTheModel) {
    doc::Document d = read_pictures(kept_picture("rP"));
    obj::Image* img = first_image(d);
    ASSERT_NE(img, nullptr);

    auto saved = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    std::string main = part_of_package(*saved, "word/document.xml");
    for (const char* left : {"graphicFrameLocks", "wp14:anchorId=\"1A2B3C4D\"",
                             "<a:ext uri=\"{28A0092B-C50C-407E-A947-70E740481C1C}\"", "<a:ln"})
        EXPECT_EQ(main.find(left), std::string::npos) << left << "\n" << main;
    // The picture is related to the one media file written.
    auto [rel, files] = saved_picture(*saved);
    EXPECT_EQ(files, 1u);
    ASSERT_FALSE(rel.empty());
    std::string rid = rel.substr(0, rel.find(' '));
    EXPECT_NE(main.find("r:embed=\"" + rid + "\""), std::string::npos) << main;
    EXPECT_EQ(main.find("quirewell"), std::string::npos) << main;

    auto again = read::read(*saved);
    ASSERT_TRUE(again.has_value());
    obj::Image* back = first_image(*again);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->w, img->w);
    EXPECT_EQ(back->alt, "a cat");
    EXPECT_EQ(again->media.at(back->media)->size(), 9u);
    EXPECT_EQ(part_of_package(*write::write_as(*again, Flavor::Document), "word/document.xml"), main);
}

TEST(KeptPictureMarkup, ChangedOrMissingPictureIsWrittenFromTheModel) {
    struct Case {
        const char* what;
        void (*change)(doc::Document&, obj::Image&);
    };
    const Case cases[] = {
        {"size", [](doc::Document&, obj::Image& i) { i.w += 10; }},
        {"crop", [](doc::Document&, obj::Image& i) { i.crop[0] = 0.25f; }},
        {"other picture",
         [](doc::Document& d, obj::Image& i) {
             d.media.emplace("dog.png", doc::Bytes(std::vector<std::uint8_t>{'D'}));
             i.media = "dog.png";
         }},
    };
    for (const Case& c : cases) {
        doc::Document d = read_pictures(kept_picture("rP"));
        obj::Image* img = first_image(d);
        ASSERT_NE(img, nullptr);
        c.change(d, *img);
        auto saved = write::write_as(d, Flavor::Document);
        ASSERT_TRUE(saved.has_value());
        std::string main = part_of_package(*saved, "word/document.xml");
        EXPECT_EQ(main.find("graphicFrameLocks"), std::string::npos) << c.what;
        EXPECT_EQ(main.find("<a:ln"), std::string::npos) << c.what;
        auto back = read::read(*saved);
        ASSERT_TRUE(back.has_value());
        obj::Image* b = first_image(*back);
        ASSERT_NE(b, nullptr) << c.what;
        EXPECT_EQ(b->w, img->w) << c.what;
        EXPECT_EQ(b->crop, img->crop) << c.what;
        EXPECT_EQ(back->media.at(b->media), d.media.at(img->media)) << c.what;
    }
}

// A group of two text boxes: each box is written with its own text, in order.
TEST(KeptGroupMarkup, BoxesOfAGroupTakeTheirOwnText) {
    auto member = [](const std::string& id, const std::string& text) {
        return R"(<wps:wsp><wps:cNvPr id=")" + id +
               R"(" name="Box"/><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="914400" cy="457200"/></a:xfrm>)"
               R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="accent1"/></a:gs></a:gsLst></a:gradFill></wps:spPr>)"
               R"(<wps:txbx><w:txbxContent><w:p><w:r><w:t>)" +
               text + R"(</w:t></w:r></w:p></w:txbxContent></wps:txbx><wps:bodyPr anchorCtr="1"/></wps:wsp>)";
    };
    const std::string body =
        R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1828800" cy="457200"/><wp:docPr id="9" name="Group 9"/>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"><wpg:wgp><wpg:cNvGrpSpPr/>)"
        R"(<wpg:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="457200"/><a:chOff x="0" y="0"/><a:chExt cx="1828800" cy="457200"/></a:xfrm></wpg:grpSpPr>)" +
        member("10", "First box") + member("11", "Second box") +
        R"(</wpg:wgp></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)";
    doc::Document d = read_body(body);
    ASSERT_FALSE(d.body.empty());
    auto* g = d.body.at(0).make_mut().para()->objects.at(0).as<obj::Group>();
    ASSERT_NE(g, nullptr);
    auto stories = doc::para::InlineObject(*g).text_boxes();
    ASSERT_EQ(stories.size(), 2u);

    std::string main = saved_main(d);
    EXPECT_LT(main.find("First box"), main.find("Second box")) << main;
    EXPECT_EQ(count(main, "<w:txbxContent>"), 2u) << main;

    // The second box's new text goes into the second box only.
    doc::Document other = read_body("<w:p><w:r><w:t>Changed</w:t></w:r></w:p>");
    d.parts.at(stories[1]).blocks = other.body;
    main = saved_main(d);
    EXPECT_EQ(count(main, "Second box"), 0u) << main;
    EXPECT_LT(main.find("First box"), main.find("Changed")) << main;

    auto back = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(back.has_value());
    const auto* bg = back->body.at(0)->para()->objects.at(0).as<obj::Group>();
    ASSERT_NE(bg, nullptr);
    auto back_boxes = doc::para::InlineObject(*bg).text_boxes();
    ASSERT_EQ(back_boxes.size(), 2u);
    EXPECT_EQ(box_text(*back, *bg->children[1].obj.as<obj::Shape>()), "Changed");

    // A moved group keeps its boxes' text.
    g = d.body.at(0).make_mut().para()->objects.at(0).as<obj::Group>();
    g->w += 10;
    main = saved_main(d);
    EXPECT_NE(main.find("First box"), std::string::npos) << main;
    EXPECT_NE(main.find("Changed"), std::string::npos) << main;
}

// Shading that follows the theme, a paragraph's as a table's, a cell's and a run's, is saved as a
// plain fill of the colour it gave. What a list part says beyond the levels the lists are
// drawn with is neither read nor written back: restarting after a break, the list style a
// definition defines, template codes, unused-level marks and the id noted at another program's
// last clean-up.
TEST(KeptThemeColors, ShadingIsAPlainFillAndUnreadListSettingsDoNotComeBack) {
    const std::string body =
        R"(<w:p><w:pPr><w:shd w:val="clear" w:color="auto" w:fill="D9E2F3" w:themeFill="accent1" w:themeFillTint="33"/></w:pPr>)"
        R"(<w:r><w:rPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4" w:themeFill="accent1"/></w:rPr><w:t>x</w:t></w:r></w:p>)"
        R"(<w:tbl><w:tblPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4" w:themeFill="accent1"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>)"
        R"(<w:tr><w:tc><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4" w:themeFill="accent1"/></w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:p/>)";
    Pkg pkg{body, {{"rN", "numbering", "numbering.xml"}, {"rIdT", "theme", "theme/theme1.xml"}}};
    pkg.parts.emplace_back("word/theme/theme1.xml", theme_part("4472C4"));
    pkg.parts.emplace_back(
        "word/numbering.xml",
        part_xml(
            "w:numbering",
            R"(<w:abstractNum w:abstractNumId="3" w15:restartNumberingAfterBreak="0"><w:lvl w:ilvl="0"><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>)"
            R"(<w:abstractNum w:abstractNumId="4"><w:styleLink w:val="List11"/><w:lvl w:ilvl="0" w:tplc="04090019" w:tentative="1"><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>)"
            R"(<w:num w:numId="1"><w:abstractNumId w:val="3"/></w:num><w:num w:numId="2"><w:abstractNumId w:val="4"/></w:num>)"
            R"(<w:numIdMacAtCleanup w:val="35"/>)"));
    auto read = read::read_opened(pkg.build());
    ASSERT_TRUE(read.has_value());
    doc::Document d = std::move(*read);
    const auto* p = d.body.at(0)->para();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->props->shading, (doc::props::Rgb{0xDA, 0xE3, 0xF3}));
    ASSERT_EQ(d.numbering.abstracts.size(), 2u);
    EXPECT_EQ(d.numbering.abstracts[1].levels[0], d.numbering.abstracts[0].levels[0]);

    auto saved = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    std::string main = part_of_package(*saved, "word/document.xml");
    EXPECT_EQ(count(main, R"(<w:shd w:val="clear" w:color="auto" w:fill="DAE3F3"/>)"), 1u) << main;
    EXPECT_EQ(count(main, "w:themeFill"), 0u) << main;
    std::string numbering = part_of_package(*saved, "word/numbering.xml");
    for (const char* gone : {"restartNumberingAfterBreak", "styleLink", "tplc", "tentative", "numIdMacAtCleanup"})
        EXPECT_EQ(count(numbering, gone), 0u) << gone << "\n" << numbering;
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->numbering.abstracts, d.numbering.abstracts);
    EXPECT_EQ(back->body.at(0)->para()->props->shading, p->props->shading);
}

// A shading pattern, whose colours may follow the theme, is saved as a plain fill of the colour it
// shows, in a paragraph as in a table, a cell and a run.
TEST(KeptThemeColors, ShadingPatternIsSavedAsThePlainColourItShows) {
    const std::string pct = R"(<w:shd w:val="pct25" w:color="2F5496" w:themeColor="accent1" w:themeShade="BF")"
                            R"( w:fill="D9E2F3" w:themeFill="accent1" w:themeFillTint="33"/>)";
    const std::string solid = R"(<w:shd w:val="solid" w:color="4472C4" w:themeColor="accent1"/>)";
    const std::string body = "<w:p><w:pPr>" + pct + "</w:pPr><w:r><w:rPr>" + solid +
                             "</w:rPr><w:t>x</w:t></w:r></w:p><w:tbl><w:tblPr>" + pct +
                             R"(</w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid><w:tr><w:tc><w:tcPr>)" + solid +
                             "</w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:p/>";
    Pkg pkg{body, {{"rIdT", "theme", "theme/theme1.xml"}}};
    pkg.parts.emplace_back("word/theme/theme1.xml", theme_part("4472C4"));
    auto read = read::read_opened(pkg.build());
    ASSERT_TRUE(read.has_value());
    doc::Document d = std::move(*read);
    // A quarter of the pattern's colour over the fill.
    const doc::props::Rgb quarter{0xAF, 0xBF, 0xDB};
    EXPECT_EQ(d.body.at(0)->para()->props->shading, quarter);

    std::string main = saved_main(d);
    EXPECT_EQ(count(main, pct), 0u) << main;
    EXPECT_EQ(count(main, "accent1"), 0u) << main;
    EXPECT_EQ(count(main, R"(<w:shd w:val="clear" w:color="auto" w:fill="4472C4"/>)"), 2u) << main;
    EXPECT_EQ(count(main, R"(<w:shd w:val="clear" w:color="auto" w:fill="AFBFDB"/>)"), 2u) << main;
    EXPECT_EQ(
        count(main, R"(<w:tblPr><w:tblW w:w="0" w:type="auto"/><w:shd w:val="clear" w:color="auto" w:fill="AFBFDB"/>)"),
        1u)
        << main;
    auto back = read::read(*write::write_as(d, Flavor::Document));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->body.at(0)->para()->props->shading, quarter);
}

// A chart frame written again from the model has exactly the frame's own attributes and drawing
// properties: the anchor and edit ids and the creation id the file's frame carried are not
// written, and what is written parses.
TEST(KeptFrameMarkup, ChartFrameIsWrittenWithItsOwnAttributesOnly) {
    auto read = read::read(read_fixture("docx/test_charts.docx"));
    ASSERT_TRUE(read.has_value());
    const obj::Graphic* chart = nullptr;
    for (std::size_t i = 0; i < read->body.size() && !chart; ++i)
        if (const auto* p = read->body.at(i)->para())
            for (const auto& o : p->objects)
                if (const auto* g = o.as<obj::Graphic>()) chart = g;
    ASSERT_TRUE(chart);

    std::string main = saved_main(*read);
    EXPECT_NE(main.find(R"(<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent )"), std::string::npos)
        << main;
    for (const char* gone : {"wp14:anchorId", "wp14:editId", "a16:creationId"})
        EXPECT_EQ(main.find(gone), std::string::npos) << gone;
    EXPECT_TRUE(xml::parse_ns(main).has_value());
}

// A table style is read into what the model holds of it (layout sees the resolved colours and the
// whole-table region merged into the style) and saved from that alone, changed or not.
TEST(TableStyleMarkup, TableStylesAreWrittenFromTheModel) {
    const std::string table_markup =
        R"(<w:tblPr><w:tblStyleRowBandSize w:val="1"/><w:tblStyleColBandSize w:val="2"/><w:tblCellSpacing w:w="15" w:type="dxa"/>)"
        R"(<w:tblBorders><w:top w:val="single" w:sz="4" w:space="0" w:color="4472C4"/></w:tblBorders></w:tblPr>)"
        R"(<w:trPr><w:cantSplit/></w:trPr><w:tcPr><w:vAlign w:val="center"/></w:tcPr>)"
        R"(<w:tblStylePr w:type="wholeTable"><w:pPr><w:spacing w:after="0"/></w:pPr><w:rPr><w:i/></w:rPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="firstRow"><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:b/></w:rPr><w:trPr><w:tblHeader/></w:trPr>)"
        R"(<w:tcPr><w:tcBorders><w:tl2br w:val="single" w:sz="4" w:space="0" w:color="auto"/></w:tcBorders>)"
        R"(<w:shd w:val="clear" w:color="auto" w:fill="4472C4" w:themeFill="accent1"/></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="band2Horz"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="D9E2F3" w:themeFill="accent1" w:themeFillTint="33"/></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="nwCell"><w:tcPr><w:tcBorders><w:tl2br w:val="nil"/></w:tcBorders></w:tcPr></w:tblStylePr>)";
    const std::string styles = part_xml(
        "w:styles",
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
        R"(<w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/><w:basedOn w:val="TableNormal"/><w:uiPriority w:val="40"/>)"
        R"(<w:pPr><w:spacing w:before="20"/></w:pPr><w:rPr><w:sz w:val="18"/></w:rPr>)" +
            table_markup +
            R"(</w:style>)"
            R"(<w:style w:type="table" w:styleId="Foreign"><w:name w:val="Foreign"/><w:tblPr><w:tblCellSpacing w:w="15" w:type="dxa"/></w:tblPr>)"
            R"(<w:tblStylePr w:type="firstRow" xmlns:d="http://purl.org/dc/elements/1.1/"><w:rPr d:x="1"><w:b/></w:rPr></w:tblStylePr></w:style>)"
            R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/></w:tblPr></w:style>)");
    Pkg pkg{"<w:p/>", {{"rS", "styles", "styles.xml"}, {"rIdT", "theme", "theme/theme1.xml"}}};
    pkg.parts.emplace_back("word/styles.xml", styles);
    pkg.parts.emplace_back("word/theme/theme1.xml", theme_part("4472C4"));
    auto read = read::read_opened(pkg.build());
    ASSERT_TRUE(read.has_value());
    doc::Document d = std::move(*read);

    // Layout sees resolved values: the header fill, the whole-table region merged into the style.
    const auto* grid = d.styles.find("Grid");
    ASSERT_TRUE(grid && grid->table);
    EXPECT_EQ(grid->table->headerFill, std::optional<doc::props::Rgb>(doc::props::Rgb{0x44, 0x72, 0xC4}));
    EXPECT_EQ(grid->table->bandSize, std::optional<std::uint32_t>(1));
    EXPECT_EQ(grid->chr.italic, std::optional<bool>(true));
    EXPECT_EQ(grid->chr.size, std::optional<float>(9.0f));
    const auto* foreign = d.styles.find("Foreign");
    ASSERT_TRUE(foreign && foreign->table);

    // The definition of one style in a styles part.
    auto style_of = [](const std::string& part, const std::string& id) {
        std::size_t at = part.find(R"(w:styleId=")" + id + R"(")");
        if (at == std::string::npos) return std::string();
        return part.substr(at, part.find("</w:style>", at) - at);
    };
    auto saved = write::write_as(d, Flavor::Document);
    ASSERT_TRUE(saved.has_value());
    const std::string spacing = R"(<w:tblCellSpacing w:w="15" w:type="dxa"/>)";
    EXPECT_EQ(style_of(part_of_package(*saved, "word/styles.xml"), "Foreign").find(spacing), std::string::npos)
        << "the style written from the model has no spacing";
    // Unchanged, a table style is written from the model all the same: what the model does not
    // hold (corner cells, second bands, diagonal borders, spacing, column bands) is not written,
    // and the whole-table region is part of the style's own properties.
    std::string out = style_of(part_of_package(*saved, "word/styles.xml"), "Grid");
    for (const char* left : {"nwCell", "band2Horz", "tl2br", "tblCellSpacing", "tblStyleColBandSize", "wholeTable"})
        EXPECT_EQ(out.find(left), std::string::npos) << left << "\n" << out;
    EXPECT_NE(out.find(R"(w:fill="4472C4")"), std::string::npos) << out;
    EXPECT_NE(out.find(R"(<w:tblStyleRowBandSize w:val="1"/><w:tblBorders>)"), std::string::npos) << out;
    auto back = read::read(*saved);
    ASSERT_TRUE(back.has_value());
    const auto* again = back->styles.find("Grid");
    ASSERT_TRUE(again && again->table);
    EXPECT_EQ(again->table->headerFill, grid->table->headerFill);
    EXPECT_EQ(again->table->bandSize, grid->table->bandSize);
    EXPECT_EQ(again->chr, grid->chr);
    EXPECT_EQ(again->para, grid->para);

    // A changed table style is written from the model with its new colour.
    auto& list = d.styles.styles.mut();
    auto changed = std::find_if(list.begin(), list.end(), [](const auto& s) { return s.id == "Grid"; });
    changed->table->headerFill = doc::props::Rgb{1, 2, 3};
    out = style_of(part_of_package(*write::write_as(d, Flavor::Document), "word/styles.xml"), "Grid");
    EXPECT_NE(out.find(R"(w:fill="010203")"), std::string::npos) << out;
    EXPECT_EQ(count(out, "<w:i/>"), 1u) << out;
}

}  // namespace
}  // namespace quirewell::docx::testing
