// VML drawings: pictures, simple shapes, text boxes, watermarks and embedded objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "doc/drawing/graphic.hpp"
#include "doc/model/block.hpp"
#include "docx/forms/xml_entry.hpp"
#include "docx/read/read.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"
#include "write_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

namespace obj = doc::para::obj;
using doc::para::ShapeKind;
using doc::props::Rgb;

std::string pict(const std::string& inner) { return "<w:p><w:r><w:pict>" + inner + "</w:pict></w:r></w:p>"; }

struct Read {
    doc::Document doc;
    const doc::para::InlineObject* obj = nullptr;  // the first object
};

Read read_pict(const std::string& inner) {
    Read r{read_body(pict(inner))};
    for (const auto& b : r.doc.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects)
                if (!r.obj) r.obj = &o;
    return r;
}

// Every object of a block list, table cells included.
void objects_of(const doc::Blocks& blocks, std::vector<const doc::para::InlineObject*>& out) {
    for (const auto& b : blocks) {
        if (const auto* p = b->para())
            for (const auto& o : p->objects) out.push_back(&o);
        if (const auto* t = b->table())
            for (const auto& row : t->rows)
                for (const auto& cell : row.cells) objects_of(cell.blocks, out);
    }
}

const std::string kBox = "<v:textbox><w:txbxContent><w:p><w:r><w:t>boxed</w:t></w:r></w:p></w:txbxContent></v:textbox>";

TEST(ReadVml, ShapesOutlinesAndFills) {
    EXPECT_EQ(read_pict(R"(<v:shapetype id="_x0000_t202" o:spt="202"/>)").obj, nullptr);

    auto r = read_pict(R"(<v:rect style="WIDTH:10pt;height:5pt;width:20pt"/>)");
    ASSERT_TRUE(r.obj);
    const auto* s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, ShapeKind::rectangle);
    EXPECT_FLOAT_EQ(s->w, 20.0f);
    EXPECT_FLOAT_EQ(s->h, 5.0f);
    EXPECT_EQ(s->stroke, (Rgb{0, 0, 0}));
    EXPECT_FLOAT_EQ(s->stroke_width, 0.75f);
    EXPECT_EQ(s->fill, (Rgb{255, 255, 255}));
    EXPECT_EQ(s->float_.wrap, doc::para::Wrap::inline_);

    EXPECT_EQ(read_pict(R"(<v:rect filled="f" stroked="f"/>)").obj, nullptr);
    r = read_pict(R"(<v:rect filled="f" stroked="f">)" + kBox + "</v:rect>");
    ASSERT_TRUE(r.obj);
    s = r.obj->as<obj::Shape>();
    EXPECT_EQ(s->kind, ShapeKind::textBox);
    ASSERT_TRUE(s->story);
    EXPECT_EQ(r.doc.parts.at(*s->story).blocks[0]->para()->text, "boxed");
    EXPECT_EQ(read_pict("<v:oval>" + kBox + "</v:oval>").obj->as<obj::Shape>()->kind, ShapeKind::ellipse);

    r = read_pict(R"(<v:roundrect fillcolor="#abc" strokecolor="red [10]" strokeweight="2pt"/>)");
    s = r.obj->as<obj::Shape>();
    EXPECT_EQ(s->kind, ShapeKind::roundedRectangle);
    EXPECT_EQ(s->fill, (Rgb{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(s->stroke, (Rgb{255, 0, 0}));
    EXPECT_FLOAT_EQ(s->stroke_width, 2.0f);

    // A colour that does not read leaves no outline; with no fill either, nothing.
    EXPECT_EQ(read_pict(R"(<v:rect strokecolor="#12" filled="false"/>)").obj, nullptr);
}

TEST(ReadVml, LinesAndShapeTypes) {
    auto r = read_pict(
        R"(<v:line from="100pt,50pt" to="20,10" style="position:absolute;left:5pt"><v:stroke endarrow="block" startarrow="none"/></v:line>)");
    const auto* s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, ShapeKind::line);
    EXPECT_FLOAT_EQ(s->w, 80.0f);
    EXPECT_FLOAT_EQ(s->h, 40.0f);
    EXPECT_FLOAT_EQ(s->float_.x, 25.0f);
    EXPECT_FLOAT_EQ(s->float_.y, 10.0f);
    EXPECT_TRUE(s->float_.flipH);
    EXPECT_TRUE(s->float_.flipV);
    EXPECT_FALSE(s->fill);
    EXPECT_TRUE(s->extra.arrowEnd);
    EXPECT_FALSE(s->extra.arrowStart);

    // The type reference names shape type 202, a text box, though no "o:spt" is written.
    r = read_pict(R"(<v:shapetype id="_x0000_t202"/><v:shape type="#_x0000_t202"/>)");
    EXPECT_EQ(r.obj->as<obj::Shape>()->kind, ShapeKind::textBox);
    // Values the shape lacks come from its type.
    r = read_pict(R"(<v:shapetype id="t4" o:spt="4" fillcolor="navy" stroked="f"/><v:shape type="t4"/>)");
    s = r.obj->as<obj::Shape>();
    EXPECT_EQ(s->kind, ShapeKind::diamond);
    EXPECT_EQ(s->fill, (Rgb{0, 0, 0x80}));
    EXPECT_FALSE(s->stroke);
    // A path of its own outdoes the shape type and gives nothing, unless the shape holds a text
    // box; text along a path is a text box.
    EXPECT_FALSE(read_pict(R"(<v:shape path="m0,0l10,10e" o:spt="1"/>)").obj);
    EXPECT_TRUE(read_pict(R"(<v:shape path="m0,0l10,10e">)" + kBox + "</v:shape>").obj);
    auto art = read_pict(R"(<v:shape o:spt="136"><v:textpath on="t" string="x"/></v:shape>)");
    ASSERT_TRUE(art.obj && art.obj->as<obj::Shape>());
    EXPECT_EQ(art.obj->as<obj::Shape>()->kind, ShapeKind::textBox);
}

TEST(ReadVml, Placement) {
    auto flt = [](const std::string& style) {
        auto r = read_pict(R"(<v:rect style=")" + style + R"("/>)");
        EXPECT_TRUE(r.obj);
        return r.obj ? *r.obj->float_() : doc::para::Float{};
    };
    auto f =
        flt("position:absolute;z-index:-5;left:10pt;margin-left:5pt;top:1in;mso-position-horizontal-relative:page;"
            "mso-position-vertical-relative:line;mso-position-horizontal:center;mso-wrap-distance-left:9pt;"
            "mso-wrap-distance-right:12pt;mso-wrap-distance-bottom:3000pt;rotation:5898240fd;flip:y");
    EXPECT_EQ(f.wrap, doc::para::Wrap::behindText);
    EXPECT_FLOAT_EQ(f.x, 15.0f);
    EXPECT_FLOAT_EQ(f.y, 72.0f);
    EXPECT_EQ(f.hRel, doc::para::Anchor::page);
    EXPECT_EQ(f.vRel, doc::para::Anchor::line);
    EXPECT_EQ(f.hAlign, doc::para::FloatAlign::center);
    EXPECT_FLOAT_EQ(f.dist, 12.0f);
    EXPECT_FLOAT_EQ(f.distBottom, 1584.0f);
    EXPECT_FLOAT_EQ(f.rot, 90.0f);
    EXPECT_FALSE(f.flipH);
    EXPECT_TRUE(f.flipV);
    f = flt("position:absolute;rotation:-90;visibility:HIDDEN;mso-position-horizontal-relative:char");
    EXPECT_EQ(f.wrap, doc::para::Wrap::inFrontOfText);
    EXPECT_FLOAT_EQ(f.rot, 270.0f);
    EXPECT_TRUE(f.hidden);
    EXPECT_EQ(f.hRel, doc::para::Anchor::character);
    EXPECT_EQ(f.vRel, doc::para::Anchor::paragraph);
    auto r = read_pict(R"(<v:rect style="position:absolute"><w10:wrap type="tight"/></v:rect>)");
    EXPECT_EQ(r.obj->float_()->wrap, doc::para::Wrap::tight);
    // In line: only rotation, flips and hiding apply.
    f = flt("left:50pt;rotation:30;mso-wrap-distance-left:9pt");
    EXPECT_EQ(f.wrap, doc::para::Wrap::inline_);
    EXPECT_FLOAT_EQ(f.x, 0.0f);
    EXPECT_FLOAT_EQ(f.dist, 0.0f);
    EXPECT_FLOAT_EQ(f.rot, 30.0f);
}

// White space around a shape-type number, a type reference, a rotation, an opacity or a text
// path's font is any Unicode white space.
TEST(ReadVml, ValuesAreTrimmedOfAnyWhiteSpace) {
    auto r = read_pict(R"(<v:shape o:spt="&#xA0;4&#xA0;"/>)");
    ASSERT_TRUE(r.obj);
    EXPECT_EQ(r.obj->as<obj::Shape>()->kind, ShapeKind::diamond);
    r = read_pict(R"(<v:shapetype id="t4" o:spt="4"/><v:shape type="&#xA0;#t4"/>)");
    ASSERT_TRUE(r.obj);
    EXPECT_EQ(r.obj->as<obj::Shape>()->kind, ShapeKind::diamond);
    r = read_pict(R"(<v:rect style="rotation:&#xA0;5898240&#xA0;fd"/>)");
    ASSERT_TRUE(r.obj);
    EXPECT_FLOAT_EQ(r.obj->float_()->rot, 90.0f);
    auto shape =
        parse_ns(std::string("<v:shape") + kNs +
                 R"( id="PowerPlusWaterMarkObject1" fillcolor="red"><v:fill opacity="&#xA0;50&#xA0;%"/>)"
                 R"(<v:textpath string="DRAFT" style="font-family:&quot;&#xA0;Arial&#xA0;&quot;"/></v:shape>)");
    ASSERT_TRUE(shape);
    auto wm = read::story::vml_watermark(xml::Tree::of(*shape).root());
    ASSERT_TRUE(wm);
    EXPECT_TRUE(wm->semitransparent);
    EXPECT_EQ(wm->font, "Arial");
}

TEST(ReadVml, TextBoxBodies) {
    auto body = [](const std::string& textbox_attrs, const std::string& style = "") {
        auto r = read_pict(R"(<v:rect style=")" + style + R"("><v:textbox )" + textbox_attrs +
                           "><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:rect>");
        const auto* s = r.obj ? r.obj->as<obj::Shape>() : nullptr;
        EXPECT_TRUE(s && s->story);
        return s && s->story ? r.doc.parts.at(*s->story).body : doc::TextBody{};
    };
    EXPECT_FALSE(body(R"(o:insetmode="AUTO" inset="0,0,0,0")").inset);
    EXPECT_EQ(body(R"(inset="0,0")").inset, (std::array<std::uint32_t, 4>{0, 0, 91440, 45720}));
    EXPECT_EQ(body(R"(inset="1pt,,-3pt,12700")").inset, (std::array<std::uint32_t, 4>{12700, 45720, 0, 12700}));
    EXPECT_TRUE(body(R"(style="mso-fit-shape-to-text:T")").autoFit);
    // Whether lines wrap is the shape's style, not the text box's.
    EXPECT_TRUE(body("", "mso-wrap-style:none;v-text-anchor:top").noWrap);
    EXPECT_FALSE(body("", "mso-wrap-style:square").noWrap);
    EXPECT_FALSE(body(R"(style="mso-wrap-style:none")").noWrap);
    EXPECT_EQ(body("", "v-text-anchor:middle-center").anchor, doc::props::VAlign::center);
    EXPECT_EQ(body("", "v-text-anchor:bottom").anchor, doc::props::VAlign::bottom);
    EXPECT_EQ(body("", "v-text-anchor:middl").anchor, doc::props::VAlign::top);
}

TEST(ReadVml, PicturesAndEmbeddedObjects) {
    std::string image =
        R"(<w:p><w:r><w:pict><v:shape style="width:30pt;height:20pt" o:title="t"><v:imagedata r:id="rA" o:title="pic"/></v:shape></w:pict></w:r>)"
        R"(<w:r><w:object><v:shape style="width:10pt;height:10pt" alt="formula"><v:imagedata r:id="rA"/></v:shape><o:OLEObject Type="Embed" ProgID="Equation.3" r:id="rO"/></w:object></w:r>)"
        R"(<w:r><w:pict><v:shape><v:imagedata r:id="missing"/></v:shape></w:pict></w:r></w:p>)";
    Pkg p{image,
          {{"rA", "image", "media/image1.wmf"}, {"rO", "oleObject", "embeddings/oleObject1.bin"}},
          {{"word/media/image1.wmf", "WMF"}, {"word/embeddings/oleObject1.bin", "OLE"}},
          ""};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    const auto& objs = d->body[0]->para()->objects;
    ASSERT_EQ(objs.size(), 2u);
    const auto* a = objs[0].as<obj::Image>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->media, "image1.wmf");
    EXPECT_FLOAT_EQ(a->w, 30.0f);
    EXPECT_EQ(a->alt, "pic");
    EXPECT_FALSE(a->ole);
    const auto* b = objs[1].as<obj::Image>();
    ASSERT_TRUE(b && b->ole);
    EXPECT_EQ(b->alt, "formula");
    ASSERT_EQ((*b->ole)->refs.size(), 2u);
    EXPECT_EQ((*b->ole)->refs[1].target, "word/embeddings/oleObject1.bin");
    EXPECT_NE((*b->ole)->xml.find("Equation.3"), std::string::npos);
    EXPECT_TRUE(d->passthrough.count("word/embeddings/oleObject1.bin"));
}

// An embedded object is as large as its preview shape's style says; a side the style leaves out
// is the object's original size (twentieths of a point).
TEST(ReadVml, EmbeddedObjectSizeFallsBackToTheOriginalSize) {
    struct Case {
        const char* style;
        const char* original;
        float w, h;
    } cases[] = {
        {"width:119.25pt;height:32.25pt", R"( w:dxaOrig="2380" w:dyaOrig="639")", 119.25f, 32.25f},
        {"", R"( w:dxaOrig="2380" w:dyaOrig="639")", 119.0f, 31.95f},
        {"height:20pt", R"( w:dxaOrig="2380" w:dyaOrig="639")", 119.0f, 20.0f},
        {"", "", 0, 0},
        {"", R"( w:dxaOrig="junk" w:dyaOrig="-40")", 0, 0},
    };
    for (const Case& c : cases) {
        std::string xml = std::string("<w:p><w:r><w:object") + c.original + R"(><v:shape style=")" + c.style +
                          R"("><v:imagedata r:id="rA"/></v:shape></w:object></w:r></w:p>)";
        Pkg p{xml, {{"rA", "image", "media/image1.wmf"}}, {{"word/media/image1.wmf", "WMF"}}, ""};
        auto d = read::read_opened(p.build());
        ASSERT_TRUE(d);
        const auto& objs = d->body[0]->para()->objects;
        ASSERT_EQ(objs.size(), 1u) << c.style << c.original;
        const auto* img = objs[0].as<obj::Image>();
        ASSERT_TRUE(img);
        EXPECT_FLOAT_EQ(img->w, c.w) << c.style << c.original;
        EXPECT_FLOAT_EQ(img->h, c.h) << c.style << c.original;
    }
}

TEST(ReadVml, RealEmbeddedEquations) {
    auto d = read::read(read_fixture("docx/equation-1.docx"));
    ASSERT_TRUE(d);
    std::size_t images = 0, with_ole = 0;
    std::vector<const doc::para::InlineObject*> objs;
    objects_of(d->body, objs);
    for (const auto* o : objs)
        if (const auto* i = o->as<obj::Image>()) {
            ++images;
            with_ole += i->ole.has_value();
            EXPECT_GT(i->w, 0.0f);
        }
    // 136 embedded objects, each previewed by a VML picture; one picture serves two of them.
    EXPECT_EQ(images, 136u);
    EXPECT_EQ(with_ole, images);
    EXPECT_EQ(d->media.size(), 135u);
}

TEST(ReadVml, WatermarksOfHeaders) {
    auto d = read::read(read_fixture("docx/watermark_chinese.docx"));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->settings.watermark);
    const auto& wm = *d->settings.watermark;
    EXPECT_EQ(wm.text, "\xE4\xBF\x9D\xE5\xAF\x86");  // 保密
    EXPECT_EQ(wm.font, "SimSun-ExtB");
    EXPECT_EQ(wm.color, (Rgb{255, 0, 0}));
    EXPECT_TRUE(wm.diagonal);
    EXPECT_TRUE(wm.semitransparent);
    // The watermark is not left in the header as an object.
    for (const auto& [id, part] : d->parts)
        for (const auto& b : part.blocks) {
            if (const auto* p = b->para()) {
                for (const auto& o : p->objects) EXPECT_FALSE(o.is<obj::Shape>());
            }
        }

    // In the body the same shape is not a watermark but text along a path.
    auto body = read_pict(
        R"(<v:shape id="PowerPlusWaterMarkObject1" o:spt="136" style="position:absolute"><v:textpath string="DRAFT"/></v:shape>)");
    ASSERT_TRUE(body.obj && body.obj->as<obj::Shape>());
    EXPECT_EQ(body.obj->as<obj::Shape>()->kind, ShapeKind::textBox);
    EXPECT_FALSE(body.doc.settings.watermark);
}

// The text effects of older documents (text along a path, shape types 136 to 175) are text boxes
// of the shape's size holding the path's text in its font, centred; other text paths, and a
// path without text or switched off, give no object.
TEST(ReadVml, TextPathsBecomeTextBoxesOfTheirText) {
    struct Case {
        const char* shape;
        const char* text;  // of the box; nullptr: no object
        const char* font;
        std::optional<Rgb> color;
    } cases[] = {
        {R"(<v:shape type="#_x0000_t136" style="width:239.25pt;height:51pt" fillcolor="#c00"><v:textpath style="font-family:&quot;Arial Black&quot;" string="MyTextHere"/></v:shape>)",
         "MyTextHere", "Arial Black", Rgb{0xCC, 0, 0}},
        {R"(<v:shape o:spt="158" style="width:100pt;height:20pt"><v:textpath string="Wave"/></v:shape>)", "Wave", "",
         Rgb{0, 0, 0}},
        {R"(<v:shape o:spt="136" style="width:100pt;height:20pt"><v:textpath on="f" string="Off"/></v:shape>)",
         nullptr,
         "",
         {}},
        {R"(<v:shape o:spt="136" style="width:100pt;height:20pt"><v:textpath string="  "/></v:shape>)",
         nullptr,
         "",
         {}},
        {R"(<v:shape o:spt="202" path="m,l,21600r21600,l21600,xe" filled="f" stroked="f" style="width:100pt;height:20pt"><v:textpath string="Box"/></v:shape>)",
         nullptr,
         "",
         {}},
    };
    for (const Case& c : cases) {
        auto r = read_pict(c.shape);
        SCOPED_TRACE(c.shape);
        if (!c.text) {
            EXPECT_EQ(r.obj, nullptr);
            continue;
        }
        ASSERT_TRUE(r.obj);
        const auto* s = r.obj->as<obj::Shape>();
        ASSERT_TRUE(s && s->story);
        EXPECT_EQ(s->kind, ShapeKind::textBox);
        EXPECT_FALSE(s->fill);
        EXPECT_FALSE(s->stroke);
        ASSERT_TRUE(s->extra.warp);
        const auto& part = r.doc.parts.at(*s->story);
        EXPECT_EQ(part.body.anchor, doc::props::VAlign::center);
        ASSERT_EQ(part.blocks.size(), 1u);
        const auto* p = part.blocks[0]->para();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text, c.text);
        EXPECT_EQ(p->props->align, doc::props::Align::center);
        ASSERT_FALSE(p->runs.empty());
        const auto& run = *p->runs[0].props;
        EXPECT_EQ(run.color ? run.color->rgb : std::nullopt, c.color);
        if (*c.font) {
            ASSERT_TRUE(run.font);
            EXPECT_EQ(*run.font, c.font);
        }
        ASSERT_TRUE(run.size);
        EXPECT_LE(*run.size, s->h);
        EXPECT_GT(*run.size, s->h / 3);
    }

    // The 2003 XML document's text effect, read through its conversion: left out, its text would
    // be lost from the page.
    auto d = read_xml(read_fixture("xml2003/test2003.xml"));
    ASSERT_TRUE(d);
    std::vector<const doc::para::InlineObject*> objs;
    objects_of(d->body, objs);
    std::vector<std::string> texts;
    for (const auto* o : objs)
        if (const auto* s = o->as<obj::Shape>(); s && s->extra.warp && s->story)
            if (const auto* p = d->parts.at(*s->story).blocks.at(0)->para()) texts.push_back(p->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"MyTextHere"}));
}

TEST(ReadVml, FirstWatermarkOfTheDocumentWins) {
    auto header = [](const std::string& text, const std::string& extra) {
        return part_xml(
            "w:hdr",
            R"(<w:p><w:r><w:pict><v:shape style="position:absolute;mso-position-horizontal:CENTER;mso-position-vertical:center" )" +
                extra + R"(><v:textpath style="font-family:&quot;Arial&quot;" string=")" + text +
                R"("/></v:shape></w:pict></w:r></w:p>)");
    };
    Pkg p{
        R"(<w:p/><w:sectPr><w:headerReference w:type="default" r:id="h1"/><w:headerReference w:type="first" r:id="h2"/></w:sectPr>)",
        {{"h1", "header", "header1.xml"}, {"h2", "header", "header2.xml"}},
        {{"word/header1.xml", header("ONE", R"(fillcolor="bogus")")}, {"word/header2.xml", header("TWO", "")}},
        ""};
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d && d->settings.watermark);
    EXPECT_EQ(d->settings.watermark->text, "ONE");
    EXPECT_EQ(d->settings.watermark->font, "Arial");
    EXPECT_EQ(d->settings.watermark->color, (Rgb{0xC0, 0xC0, 0xC0}));
    EXPECT_FALSE(d->settings.watermark->diagonal);
    EXPECT_FALSE(d->settings.watermark->semitransparent);
}

// A watermark's text is its first 200 characters; one that is blank there is no watermark, even
// when more follows.
TEST(ReadVml, WatermarkTextIsItsFirst200Characters) {
    struct Case {
        std::string string;
        std::optional<std::string> text;
    } cases[] = {
        {" \t ", std::nullopt},
        {std::string(200, ' ') + "LATE", std::nullopt},
        {std::string(199, ' ') + "LATE", std::string(199, ' ') + "L"},
        {std::string(250, 'A'), std::string(200, 'A')},
    };
    for (const Case& c : cases) {
        Pkg p{R"(<w:p/><w:sectPr><w:headerReference w:type="default" r:id="h1"/></w:sectPr>)",
              {{"h1", "header", "header1.xml"}},
              {{"word/header1.xml",
                part_xml("w:hdr", R"(<w:p><w:r><w:pict><v:shape id="PowerPlusWaterMarkObject1"><v:textpath string=")" +
                                      c.string + R"("/></v:shape></w:pict></w:r></w:p>)")}},
              ""};
        auto d = read::read_opened(p.build());
        ASSERT_TRUE(d);
        ASSERT_EQ(d->settings.watermark.has_value(), c.text.has_value()) << c.string.size();
        if (c.text) {
            EXPECT_EQ(d->settings.watermark->text, *c.text);
        }
    }
}

// A real file's watermark (watermark_chinese.docx) is read as diagonal.
TEST(ReadVml, ARealWatermarkIsReadAsDiagonal) {
    auto d = read::read(read_fixture("docx/watermark_chinese.docx"));
    ASSERT_TRUE(d && d->settings.watermark);
    EXPECT_TRUE(d->settings.watermark->diagonal);
}

TEST(ReadVml, HorizontalRulesOfARealFile) {
    auto d = read::read(read_fixture("docx/drawing.docx"));
    ASSERT_TRUE(d);
    std::size_t images = 0, rules = 0;
    std::vector<const doc::para::InlineObject*> objs;
    objects_of(d->body, objs);
    for (const auto* o : objs) {
        images += o->is<obj::Image>();
        if (const auto* s = o->as<obj::Shape>()) {
            ++rules;
            EXPECT_EQ(s->kind, ShapeKind::rectangle);
            EXPECT_FALSE(s->stroke);
            EXPECT_TRUE(s->fill);
            EXPECT_EQ(s->extra.rulePct, std::optional<float>(100)) << "o:hr with no o:hrpct spans the width";
        }
    }
    EXPECT_EQ(images, 16u);  // fifteen pictures and the preview of an embedded object
    EXPECT_EQ(rules, 5u);
    EXPECT_EQ(d->media.size(), 10u);  // a spacer picture used many times is stored once
}

// A rectangle marked as a horizontal rule spans o:hrpct tenths of a percent (or a "%" value) of
// the text width; 0, nothing or an unreadable value is the whole width; other shapes are no rules.
TEST(ReadVml, HorizontalRuleWidths) {
    const std::pair<const char*, std::optional<float>> cases[] = {
        {R"(o:hr="t")", 100.0f},
        {R"(o:hr="t" o:hrpct="500")", 50.0f},
        {R"(o:hr="t" o:hrpct="0")", 100.0f},
        {R"(o:hr="t" o:hrpct="25%")", 25.0f},
        {R"(o:hr="t" o:hrpct="2000")", 100.0f},
        {R"(o:hr="t" o:hrpct="-30")", 100.0f},
        {R"(o:hr="t" o:hrpct="wide")", 100.0f},
        {R"(o:hr="f" o:hrpct="500")", std::nullopt},
        {R"(o:hrpct="500")", std::nullopt},
    };
    for (const auto& [attrs, pct] : cases) {
        auto r = read_pict(std::string(R"(<v:rect style="width:0;height:1.5pt" fillcolor="#aca899" stroked="f" )") +
                           attrs + "/>");
        ASSERT_TRUE(r.obj) << attrs;
        const auto* s = r.obj->as<obj::Shape>();
        ASSERT_TRUE(s) << attrs;
        EXPECT_EQ(s->extra.rulePct, pct) << attrs;
    }
    auto oval = read_pict(R"(<v:oval o:hr="t" style="width:10pt;height:5pt"/>)");
    ASSERT_TRUE(oval.obj);
    EXPECT_FALSE(oval.obj->as<obj::Shape>()->extra.rulePct);
}

// The z-index of a VML shape gives its stacking number in its layer, as `relativeHeight` does
// for DrawingML: a larger z-index is drawn over a smaller one, behind the text and in front.
TEST(ReadVml, StackingNumbersFromZIndex) {
    auto stacking = [](const std::string& style) -> std::optional<std::uint32_t> {
        auto r = read_pict(R"(<v:rect style=")" + style + R"("/>)");
        return r.obj && r.obj->float_() ? r.obj->float_()->relativeHeight : std::nullopt;
    };
    struct Case {
        const char* style;
        std::optional<std::uint32_t> want;
    } cases[] = {
        {"position:absolute;z-index:251659264", 251659264u},
        {"position:absolute;z-index:2", 2u},
        {"position:absolute;z-index:0", 0u},
        {"position:absolute;z-index:-251650048", 251666432u},  // Word's pair for the same object
        {"position:absolute;z-index:-251650049", 251666431u},  // further back, lower
        {"position:absolute;z-index:-600000000", 0u},          // beyond Word's range: at the bottom
        {"position:absolute;z-index:99999999999", 4294967295u},
        {"position:absolute;z-index:high", std::nullopt},
        {"position:absolute", std::nullopt},
        {"z-index:5", std::nullopt},  // in line: not stacked
    };
    for (const auto& c : cases) EXPECT_EQ(stacking(c.style), c.want) << c.style;
}

// A flat package with every alternate content's first choice taken out, so that the VML
// fallbacks are what is read (as in the file's twin saved in the 2003 single-file XML, which has
// only the VML).
std::string vml_fallbacks_of(const std::string& flat) {
    std::string vml_only;
    for (std::size_t at = 0;;) {
        std::size_t open = flat.find("<mc:Choice", at);
        if (open == std::string::npos) {
            vml_only += flat.substr(at);
            break;
        }
        vml_only += flat.substr(at, open - at);
        // Drawings hold alternate content of their own (wp14 positions): skip to the matching end.
        std::size_t pos = open + 1;
        for (int depth = 1; depth > 0;) {
            std::size_t inner = flat.find("<mc:Choice", pos), close = flat.find("</mc:Choice>", pos);
            if (close == std::string::npos) return {};
            depth += inner < close ? 1 : -1;
            pos = (inner < close ? inner : close) + 1;
            if (depth == 0) at = close + std::string_view("</mc:Choice>").size();
        }
    }
    return vml_only;
}

// A document Word wrote with DrawingML objects and their VML fallbacks: reading only the
// fallbacks gives every floating object the same layer and stacking number.
TEST(ReadVml, FallbacksStackAsTheirDrawings) {
    std::string flat = read_fixture("docx-flat/test_2006ml.xml");
    std::string vml_only = vml_fallbacks_of(flat);
    ASSERT_FALSE(vml_only.empty());
    using Stack = std::pair<std::optional<std::uint32_t>, doc::para::Wrap>;
    auto stacks = [](const doc::Document& d) {
        std::vector<const doc::para::InlineObject*> objs;
        objects_of(d.body, objs);
        std::vector<Stack> out;
        for (const auto* o : objs)
            if (const auto* f = o->float_(); f && f->is_floating()) out.emplace_back(f->relativeHeight, f->wrap);
        return out;
    };
    auto drawings = read_xml(flat);
    auto fallbacks = read_xml(vml_only);
    ASSERT_TRUE(drawings && fallbacks);
    auto want = stacks(*drawings);
    ASSERT_EQ(want.size(), 9u);
    EXPECT_EQ(std::count(want.begin(), want.end(), Stack{251666432u, doc::para::Wrap::behindText}), 1);
    auto got = stacks(*fallbacks);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << i;
        EXPECT_EQ(got[i].second == doc::para::Wrap::behindText, want[i].second == doc::para::Wrap::behindText) << i;
    }
}

TEST(ReadVml, WhatIsNotReadIsCountedInTheLosses) {
    struct Case {
        std::string pict;
        std::size_t drawings, pictures, boxes;
    };
    const Case cases[] = {
        // Groups, polylines, curves, arcs and shapes drawn by paths of their own are not drawn.
        {R"(<v:group style="width:10pt;height:10pt" coordsize="10,10"><v:rect style="width:5;height:5"/>)"
         R"(<v:oval style="width:5;height:5"/></v:group>)",
         1, 0, 0},
        {R"(<v:rect style="width:10pt;height:10pt"/>)", 0, 0, 0},
        {R"(<v:polyline points="0,0,10pt,10pt"/>)", 1, 0, 0},
        {R"(<v:curve from="0,0" to="10pt,10pt" control1="5pt,0" control2="5pt,10pt"/>)", 1, 0, 0},
        {R"(<v:arc style="width:10pt;height:10pt" startangle="0" endangle="90"/>)", 1, 0, 0},
        {R"(<v:shape style="width:10pt;height:10pt" path="m0,0l10,10xe"/>)", 1, 0, 0},
        {R"(<v:shape style="width:10pt;height:10pt"><v:path v="m0,0l10,10xe"/></v:shape>)", 1, 0, 0},
        {R"(<v:shape style="width:10pt;height:10pt"><v:imagedata r:id="rId99"/></v:shape>)", 0, 1, 0},
        // Only the first shape of the element is read; the others are named.
        {R"(<v:rect style="width:10pt;height:10pt"/><v:oval style="width:10pt;height:10pt"/>)", 1, 0, 0},
        {R"(<v:rect style="width:10pt;height:10pt"/><v:shape style="width:10pt;height:10pt" path="m0,0l9,9e"/>)", 1, 0,
         0},
        // Nothing visible is not a loss.
        {R"(<v:rect filled="f" stroked="f" style="width:10pt;height:10pt"/>)", 0, 0, 0},
        {R"(<v:shapetype id="_x0000_t202" o:spt="202"/>)", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pict);
        read::Losses losses;
        auto d = read::read_opened(Pkg{pict(c.pict)}.build(), &losses);
        ASSERT_TRUE(d);
        EXPECT_EQ(losses.count(doc::LeftOut::drawing), c.drawings);
        EXPECT_EQ(losses.count(doc::LeftOut::picture), c.pictures);
        EXPECT_EQ(losses.count(doc::LeftOut::textBox), c.boxes);
    }
}

// Moves the first object of each body paragraph that holds one (a group or a shape) by dx, so
// that a save writes it as the model holds it rather than from its kept markup.
template <class Kind>
void move_first_object(doc::Document& d, float dx) {
    for (std::size_t i = 0; i < d.body.size(); ++i)
        if (const auto* p = d.body.at(i)->para(); p && !p->objects.empty())
            d.body.at(i).make_mut().para()->objects[0].template as<Kind>()->float_.x += dx;
}

struct Stop {
    float pos;
    Rgb color;
    float alpha = 1;
};

void expect_stops(const doc::fill::Gradient& g, const std::vector<Stop>& want) {
    ASSERT_EQ(g.stops.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("stop " + std::to_string(i));
        EXPECT_NEAR(g.stops[i].pos, want[i].pos, 0.01);
        EXPECT_EQ(g.stops[i].color, want[i].color);
        EXPECT_NEAR(g.stops[i].alpha, want[i].alpha, 0.001);
    }
}

const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kLime{0, 255, 0}, kWhite{255, 255, 255};

// A VML gradient fill: its colours, where the blend runs and what "focus", "colors" and the
// opacities make of it. Angles are the model's (degrees clockwise from the +x axis, y down: 270
// runs up the shape, 90 down it, 0 to the right); radial fills count from their focus outward.
TEST(ReadVml, GradientFillsGiveTheirStopsAndDirection) {
    struct Case {
        std::string fill;            // the "v:fill" of a red rectangle
        std::optional<float> angle;  // linear: the direction; none: the rectangle's bands
        std::vector<Stop> stops;     // empty: no gradient, the shape stays red
        std::array<float, 4> focus{50, 50, 50, 50};
    };
    const Case cases[] = {
        // The first colour at the bottom, the second at the top.
        {R"(<v:fill type="gradient" color2="blue"/>)", 270, {{0, kRed}, {100, kBlue}}},
        // A whole focus turns the blend round (as Word writes its top-to-bottom fills).
        {R"(<v:fill type="gradient" color2="blue" focus="100%"/>)", 90, {{0, kRed}, {100, kBlue}}},
        {R"(<v:fill type="gradient" color2="blue" focus="-100%"/>)", 90, {{0, kRed}, {100, kBlue}}},
        // Counter-clockwise degrees: -90 runs to the right, 45 up and to the left.
        {R"(<v:fill type="gradient" color2="blue" angle="-90"/>)", 0, {{0, kRed}, {100, kBlue}}},
        {R"(<v:fill type="Gradient" color2="blue" angle="45"/>)", 225, {{0, kRed}, {100, kBlue}}},
        // Half a focus: there and back, the first colour at both ends, or the second.
        {R"(<v:fill type="gradient" color2="blue" focus="50%"/>)", 270, {{0, kRed}, {50, kBlue}, {100, kRed}}},
        {R"(<v:fill type="gradient" color2="blue" focus="-50%"/>)", 270, {{0, kBlue}, {50, kRed}, {100, kBlue}}},
        {R"(<v:fill type="gradient" color2="blue" focus="25%"/>)", 270, {{0, kRed}, {75, kBlue}, {100, kRed}}},
        // The stops of "colors", in fractions, percentages or 65,536ths; the ends it leaves out
        // are the fill's two colours.
        {R"(<v:fill type="gradient" color2="blue" colors="0 red;.5 lime;1 blue"/>)",
         270,
         {{0, kRed}, {50, kLime}, {100, kBlue}}},
        {R"(<v:fill type="gradient" color2="blue" colors="30% #00ff00"/>)",
         270,
         {{0, kRed}, {30, kLime}, {100, kBlue}}},
        {R"(<v:fill type="gradient" color2="blue" colors="16384f lime;49152f white"/>)",
         270,
         {{0, kRed}, {25, kLime}, {75, kWhite}, {100, kBlue}}},
        {R"(<v:fill type="gradient" color2="blue" colors="0 red;1 lime" focus="50%"/>)",
         270,
         {{0, kRed}, {50, kLime}, {100, kRed}}},
        // The fill's own first colour; the second defaults to white or is the first made lighter.
        {R"(<v:fill type="gradient" color="lime"/>)", 270, {{0, kLime}, {100, kWhite}}},
        {R"x(<v:fill type="gradient" color2="fill lighten(51)"/>)x", 270, {{0, kRed}, {100, Rgb{255, 204, 204}}}},
        {R"x(<v:fill type="gradient" color2="fill darken(128)"/>)x", 270, {{0, kRed}, {100, Rgb{128, 0, 0}}}},
        // Opacities of the first and the second colour.
        {R"(<v:fill type="gradient" color2="blue" opacity=".5" o:opacity2="0"/>)",
         270,
         {{0, kRed, 0.5f}, {100, kBlue, 0}}},
        {R"(<v:fill type="gradient" color2="blue" opacity="32768f" o:opacity2="100%" colors="0 red;.5 lime;1 blue"/>)",
         270,
         {{0, kRed, 0.5f}, {50, kLime, 0.75f}, {100, kBlue, 1}}},
        // Radial fills: from the edges to the focus rectangle, the first colour outside.
        {R"(<v:fill type="gradientRadial" color2="blue" focusposition=".5,.5"/>)",
         std::nullopt,
         {{0, kBlue}, {100, kRed}},
         {50, 50, 50, 50}},
        {R"(<v:fill type="gradientRadial" color2="blue" focusposition="50%,50%" focus="100%"/>)",
         std::nullopt,
         {{0, kRed}, {100, kBlue}},
         {50, 50, 50, 50}},
        {R"(<v:fill type="gradientRadial" color2="blue" focusposition=".25,0" focussize=".5,.25"/>)",
         std::nullopt,
         {{0, kBlue}, {100, kRed}},
         {25, 0, 25, 75}},
        {R"(<v:fill type="gradientRadial" color2="blue"/>)", std::nullopt, {{0, kBlue}, {100, kRed}}, {0, 0, 100, 100}},
        // Other fills leave the colour.
        {R"(<v:fill color2="blue"/>)", std::nullopt, {}},
        {R"(<v:fill type="solid" color2="blue"/>)", std::nullopt, {}},
        {R"(<v:fill type="tile" color2="blue"/>)", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        auto r =
            read_pict(R"(<v:rect style="width:40pt;height:20pt" fillcolor="red" stroked="f">)" + c.fill + "</v:rect>");
        ASSERT_TRUE(r.obj);
        const auto* s = r.obj->as<obj::Shape>();
        ASSERT_TRUE(s);
        const auto& g = s->gradient;
        if (c.stops.empty()) {
            EXPECT_FALSE(g);
            EXPECT_EQ(s->fill, kRed);
            continue;
        }
        ASSERT_TRUE(g);
        expect_stops(**g, c.stops);
        // The shape's colour is the gradient's first.
        EXPECT_EQ(s->fill, c.stops.front().color);
        if (c.angle) {
            EXPECT_EQ((*g)->path, doc::fill::GradientPath::linear);
            ASSERT_TRUE((*g)->angle);
            EXPECT_NEAR(*(*g)->angle, *c.angle, 0.01);
        } else {
            EXPECT_EQ((*g)->path, doc::fill::GradientPath::rect);
            for (int k = 0; k < 4; ++k) EXPECT_NEAR((*g)->focus[k], c.focus[k], 0.01) << k;
        }
    }
}

TEST(ReadVml, GradientFillsOfShapeTypesAndTheirSettings) {
    // A fill the shape lacks comes from its type; Word's scaling and turning settings.
    auto r = read_pict(R"(<v:shapetype id="t1" o:spt="1" fillcolor="red"><v:fill type="gradient" color2="blue"/>)"
                       R"(</v:shapetype><v:shape type="#t1" style="width:40pt;height:20pt"/>)");
    ASSERT_TRUE(r.obj && r.obj->as<obj::Shape>());
    const auto* s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s->gradient);
    expect_stops(**s->gradient, {{0, kRed}, {100, kBlue}});
    EXPECT_TRUE((*s->gradient)->scaled);
    EXPECT_FALSE((*s->gradient)->rotWithShape);

    r = read_pict(R"(<v:rect style="width:40pt;height:20pt" fillcolor="#deeaf6 [660]" stroked="f">)"
                  R"(<v:fill color2="#9cc2e5 [1940]" rotate="t" focus="100%" type="gradient">)"
                  R"(<o:fill v:ext="view" type="gradientUnscaled"/></v:fill></v:rect>)");
    s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s && s->gradient);
    const auto& g = **s->gradient;
    expect_stops(g, {{0, Rgb{0xDE, 0xEA, 0xF6}}, {100, Rgb{0x9C, 0xC2, 0xE5}}});
    EXPECT_NEAR(*g.angle, 90, 0.01);
    EXPECT_FALSE(g.scaled);
    EXPECT_TRUE(g.rotWithShape);

    // Not filled, or a line: no gradient.
    r = read_pict(
        R"(<v:rect style="width:40pt;height:20pt" filled="f"><v:fill type="gradient" color2="blue"/></v:rect>)");
    ASSERT_TRUE(r.obj);
    EXPECT_FALSE(r.obj->as<obj::Shape>()->gradient);
    EXPECT_FALSE(r.obj->as<obj::Shape>()->fill);
    r = read_pict(R"(<v:line from="0,0" to="20pt,0"><v:fill type="gradient" color2="blue"/></v:line>)");
    ASSERT_TRUE(r.obj);
    EXPECT_FALSE(r.obj->as<obj::Shape>()->gradient);
}

// The gradient comes back from a save: from the kept markup while the shape is unchanged, and
// from the model's own drawing once it has moved.
TEST(ReadVml, GradientFillsSurviveASave) {
    const std::string fills[] = {
        R"(<v:fill type="gradient" color2="blue" focus="50%" angle="-45" opacity=".5"/>)",
        R"(<v:fill type="gradientRadial" color2="blue" focusposition=".25,.5" focussize=".5,0"/>)",
    };
    for (const auto& fill : fills)
        for (bool moved : {false, true}) {
            SCOPED_TRACE(fill);
            SCOPED_TRACE(moved ? "moved: saved as the model holds it" : "unchanged: saved from its markup");
            auto r =
                read_pict(R"(<v:rect style="position:absolute;width:40pt;height:20pt;z-index:1" fillcolor="red">)" +
                          fill + "</v:rect>");
            ASSERT_TRUE(r.obj && r.obj->as<obj::Shape>());
            const obj::Shape before = *r.obj->as<obj::Shape>();
            ASSERT_TRUE(before.gradient);
            if (moved) move_first_object<obj::Shape>(r.doc, 5);
            const doc::Document back = saved_and_reopened(r.doc);
            std::vector<const doc::para::InlineObject*> objects;
            objects_of(back.body, objects);
            ASSERT_EQ(objects.size(), 1u);
            const auto* s = objects[0]->as<obj::Shape>();
            ASSERT_TRUE(s && s->gradient);
            const auto& a = **before.gradient;
            const auto& b = **s->gradient;
            EXPECT_EQ(b.path, a.path);
            ASSERT_EQ(b.stops.size(), a.stops.size());
            for (std::size_t i = 0; i < a.stops.size(); ++i) {
                EXPECT_NEAR(b.stops[i].pos, a.stops[i].pos, 0.01);
                EXPECT_EQ(b.stops[i].color, a.stops[i].color);
                EXPECT_NEAR(b.stops[i].alpha, a.stops[i].alpha, 0.001);
            }
            if (a.path == doc::fill::GradientPath::linear) {
                ASSERT_TRUE(b.angle);
                EXPECT_NEAR(*b.angle, *a.angle, 0.01);
            }
            for (int k = 0; k < 4; ++k) EXPECT_NEAR(b.focus[k], a.focus[k], 0.01);
            EXPECT_EQ(s->fill, before.fill);
        }
}

// The cover page's backdrop of a real file, a rectangle behind the text, is drawn by its VML
// fallback in a gradient from its light fill at the top to the darker blue at the bottom, as its
// DrawingML form draws it (read alone, it would be a flat light blue).
TEST(ReadVml, ARealBackdropKeepsItsGradient) {
    const std::string flat = read_fixture("docx-flat/test_2006ml.xml");
    const std::string vml_only = vml_fallbacks_of(flat);
    ASSERT_FALSE(vml_only.empty());
    auto backdrop = [](const doc::Document& d) -> const obj::Shape* {
        std::vector<const doc::para::InlineObject*> objs;
        objects_of(d.body, objs);
        for (const auto* o : objs)
            if (const auto* s = o->as<obj::Shape>(); s && s->h > 600 && s->float_.wrap == doc::para::Wrap::behindText)
                return s;
        return nullptr;
    };
    auto drawing = read_xml(flat);
    auto fallback = read_xml(vml_only);
    ASSERT_TRUE(drawing && fallback);
    const obj::Shape* want = backdrop(*drawing);
    const obj::Shape* got = backdrop(*fallback);
    ASSERT_TRUE(want && got);
    ASSERT_TRUE(want->gradient);
    ASSERT_TRUE(got->gradient);
    const doc::fill::Gradient& g = got->gradient->get();
    EXPECT_EQ(g.drawn_angle(), 90.0f);
    EXPECT_EQ(g.drawn_angle(), want->gradient->get().drawn_angle());
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops.front().color, (Rgb{0xDE, 0xEA, 0xF6}));
    EXPECT_EQ(g.stops.back().color, (Rgb{0x9C, 0xC2, 0xE5}));
}

}  // namespace
}  // namespace quirewell::docx::testing
