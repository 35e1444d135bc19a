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
    const doc::para::InlineObject* obj = nullptr;  // the first drawn object
    const obj::Opaque* kept = nullptr;             // the first drawing kept as markup, not drawn
};

Read read_pict(const std::string& inner) {
    Read r{read_body(pict(inner))};
    for (const auto& b : r.doc.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects) {
                if (const auto* op = o.as<obj::Opaque>()) {
                    if (!r.kept) r.kept = op;
                } else if (!r.obj) {
                    r.obj = &o;
                }
            }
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
    // A path of its own outdoes the shape type; text along a path is a text box.
    r = read_pict(R"(<v:shape path="m0,0l10,10e" o:spt="1"/>)");
    ASSERT_TRUE(r.obj);
    EXPECT_EQ(r.obj->as<obj::Shape>()->kind, ShapeKind::freeform);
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

// A document Word wrote with DrawingML objects and their VML fallbacks: reading only the
// fallbacks gives every floating object the same layer and stacking number.
TEST(ReadVml, FallbacksStackAsTheirDrawings) {
    std::string flat = read_fixture("docx-flat/test_2006ml.xml");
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
            ASSERT_NE(close, std::string::npos);
            depth += inner < close ? 1 : -1;
            pos = (inner < close ? inner : close) + 1;
            if (depth == 0) at = close + std::string_view("</mc:Choice>").size();
        }
    }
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

// An organisation chart as Word keeps it: a group of text boxes and connecting lines in a
// coordinate space of its own, with a nested group.
const std::string kOrgChart =
    R"(<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"/>)"
    R"(<v:group id="_x0000_s1026" editas="orgchart" style="position:absolute;margin-left:10pt;margin-top:20pt;)"
    R"(width:200pt;height:100pt;z-index:1" coordorigin="100,50" coordsize="1000,500">)"
    R"(<o:lock v:ext="edit" aspectratio="t"/>)"
    R"(<v:shape id="_x0000_s1027" type="#_x0000_t202" style="position:absolute;left:100;top:50;width:400;height:200">)"
    R"(<v:textbox><w:txbxContent><w:p><w:r><w:t>Chief</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape>)"
    R"(<v:rect id="_x0000_s1028" style="position:absolute;left:600;top:300;width:300;height:150" fillcolor="#ff0">)"
    R"(<v:textbox><w:txbxContent><w:p><w:r><w:t>Deputy</w:t></w:r></w:p></w:txbxContent></v:textbox></v:rect>)"
    R"(<v:line id="_x0000_s1029" from="750,300" to="300,250" strokecolor="blue"/>)"
    R"(<v:group id="_x0000_s1030" style="position:absolute;left:100;top:300;width:200;height:100" coordsize="20,10">)"
    R"(<v:oval id="_x0000_s1031" style="position:absolute;left:10;top:5;width:10;height:5"/></v:group>)"
    R"(</v:group>)";

TEST(ReadVml, GroupsKeepTheirMembersAndTheirText) {
    auto r = read_pict(kOrgChart);
    ASSERT_TRUE(r.obj);
    const auto* g = r.obj->as<obj::Group>();
    ASSERT_TRUE(g);
    EXPECT_FLOAT_EQ(g->w, 200);
    EXPECT_FLOAT_EQ(g->h, 100);
    EXPECT_FLOAT_EQ(g->ch_w, 1000);
    EXPECT_FLOAT_EQ(g->ch_h, 500);
    EXPECT_EQ(g->float_.wrap, doc::para::Wrap::inFrontOfText);
    EXPECT_FLOAT_EQ(g->float_.x, 10);
    EXPECT_FLOAT_EQ(g->float_.y, 20);
    ASSERT_EQ(g->children.size(), 4u);

    struct Want {
        ShapeKind kind;
        float x, y, w, h;
        const char* text;
    };
    const Want want[] = {
        {ShapeKind::textBox, 0, 0, 400, 200, "Chief"},
        {ShapeKind::textBox, 500, 250, 300, 150, "Deputy"},
        {ShapeKind::line, 200, 200, 450, 50, nullptr},
        // The nested group's space (20 × 10 over 200 × 100 at 100, 300) scales its oval ten times.
        {ShapeKind::ellipse, 100, 300, 100, 50, nullptr},
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const auto& c = g->children[i];
        const auto* s = c.obj.as<obj::Shape>();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->kind, want[i].kind);
        EXPECT_FLOAT_EQ(c.x, want[i].x);
        EXPECT_FLOAT_EQ(c.y, want[i].y);
        EXPECT_FLOAT_EQ(s->w, want[i].w);
        EXPECT_FLOAT_EQ(s->h, want[i].h);
        EXPECT_EQ(s->float_.wrap, doc::para::Wrap::inline_) << "members are placed by their group";
        EXPECT_FLOAT_EQ(s->float_.x, 0);
        if (want[i].text) {
            ASSERT_TRUE(s->story);
            EXPECT_EQ(r.doc.parts.at(*s->story).blocks.at(0)->para()->text, want[i].text);
        } else {
            EXPECT_FALSE(s->story);
        }
    }
    EXPECT_EQ(g->children[1].obj.as<obj::Shape>()->fill, (Rgb{255, 255, 0}));
    const auto* line = g->children[2].obj.as<obj::Shape>();
    EXPECT_EQ(line->stroke, (Rgb{0, 0, 255}));
    EXPECT_TRUE(line->float_.flipH) << "drawn from the lower right to the upper left";
    EXPECT_TRUE(line->float_.flipV);
}

// Moves the first object of each body paragraph that holds one (a group or a shape) by dx, so
// that a save writes it as the model holds it rather than from its kept markup.
template <class Kind>
void move_first_object(doc::Document& d, float dx) {
    for (std::size_t i = 0; i < d.body.size(); ++i)
        if (const auto* p = d.body.at(i)->para(); p && !p->objects.empty())
            d.body.at(i).make_mut().para()->objects[0].template as<Kind>()->float_.x += dx;
}

TEST(ReadVml, GroupsAndTheirTextSurviveASave) {
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved: saved as the model holds it" : "unchanged: saved from its markup");
        auto r = read_pict(kOrgChart);
        ASSERT_TRUE(r.obj && r.obj->as<obj::Group>());
        if (moved) move_first_object<obj::Group>(r.doc, 5);
        const doc::Document back = saved_and_reopened(r.doc);
        std::vector<const doc::para::InlineObject*> objects;
        objects_of(back.body, objects);
        ASSERT_EQ(objects.size(), 1u);
        const auto* g = objects[0]->as<obj::Group>();
        ASSERT_TRUE(g);
        EXPECT_FLOAT_EQ(g->float_.x, moved ? 15 : 10);
        ASSERT_EQ(g->children.size(), 4u);
        std::vector<std::string> texts;
        for (const auto& c : g->children)
            if (const auto* s = c.obj.as<obj::Shape>(); s && s->story)
                texts.push_back(back.parts.at(*s->story).blocks.at(0)->para()->text);
        EXPECT_EQ(texts, (std::vector<std::string>{"Chief", "Deputy"}));
        EXPECT_EQ(g->children[3].obj.as<obj::Shape>()->kind, ShapeKind::ellipse);
    }
}

TEST(ReadVml, PathsOfTheirOwnAreDrawnAsFreeforms) {
    // A rectangle and an ellipse drawn by paths of their own, as other programs write them.
    auto r = read_pict(R"(<v:shape style="width:100pt;height:50pt" coordsize="21600,21600" fillcolor="red" )"
                       R"(path="m,l21600,r,21600l,21600xe"/>)");
    ASSERT_TRUE(r.obj);
    const auto* s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, ShapeKind::freeform);
    EXPECT_EQ(s->fill, (Rgb{255, 0, 0}));
    ASSERT_TRUE(s->freeform);
    const auto& ff = **s->freeform;
    EXPECT_FLOAT_EQ(ff.w, 100);
    EXPECT_FLOAT_EQ(ff.h, 50);
    ASSERT_EQ(ff.paths.size(), 1u);
    EXPECT_TRUE(ff.paths[0].closed);
    const std::vector<geom::Point> corners{{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    EXPECT_EQ(ff.paths[0].pts, corners);

    for (const char* ellipse : {"wa0,0,1000,1000,1000,500,1000,500xe",  // clockwise whole turn
                                "al500,500,500,500,0,23592960xe",       // 360 degrees from angle 0
                                "m500,0qx1000,500qy500,1000qx0,500qy500,0xe",
                                "m500,0c776,0,1000,224,1000,500,1000,776,776,1000,500,1000,224,1000,0,776,0,500,"
                                "0,224,224,0,500,0xe"}) {
        SCOPED_TRACE(ellipse);
        r = read_pict(std::string(R"(<v:shape style="width:100pt;height:100pt" coordsize="1000,1000" path=")") +
                      ellipse + R"("><v:path v="" /></v:shape>)");
        ASSERT_TRUE(r.obj);
        s = r.obj->as<obj::Shape>();
        ASSERT_TRUE(s && s->freeform);
        ASSERT_EQ((*s->freeform)->paths.size(), 1u);
        const auto& pts = (*s->freeform)->paths[0].pts;
        EXPECT_GE(pts.size(), 16u);
        float left = 100, right = 0;
        for (const auto& p : pts) {
            EXPECT_NEAR(std::hypot(p.x - 50, p.y - 50), 50, 0.5) << p.x << "," << p.y;
            left = std::min(left, p.x), right = std::max(right, p.x);
        }
        EXPECT_NEAR(left, 0, 0.5);
        EXPECT_NEAR(right, 100, 0.5);
    }

    // A path referring to formulas the shape does not have is not drawn; a shape of a known
    // type keeps its type.
    EXPECT_EQ(read_pict(R"(<v:shape style="width:10pt;height:10pt" path="m@0,0l@1,@2xe"/>)").obj, nullptr);
    r = read_pict(R"(<v:shape type="#_x0000_t4" style="width:10pt;height:10pt"/>)");
    ASSERT_TRUE(r.obj);
    EXPECT_EQ(r.obj->as<obj::Shape>()->kind, ShapeKind::diamond);
}

// The points of a read freeform placed in its shape's box.
std::vector<geom::Point> placed_points(const obj::Shape& s) {
    std::vector<geom::Point> out;
    for (const auto& p : (*s.freeform)->placed(0, 0, s.w, s.h))
        for (const auto& pt : p.pts) out.push_back(pt);
    return out;
}

TEST(ReadVml, PolylinesCurvesAndArcsAreDrawnAsFreeforms) {
    // A polyline as Word writes it: absolute points in the anchor's coordinates; the shape is
    // placed at their smallest x and y and sized by their bounds.
    auto r = read_pict(R"(<v:polyline style="position:absolute;margin-left:5pt;margin-top:7pt;z-index:1" )"
                       R"(filled="f" strokecolor="blue" points="20pt,10pt,60pt,40pt 100pt,10pt"/>)");
    ASSERT_TRUE(r.obj);
    const auto* s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s && s->freeform);
    EXPECT_EQ(s->kind, ShapeKind::freeform);
    EXPECT_FALSE(s->fill);
    EXPECT_EQ(s->stroke, (Rgb{0, 0, 255}));
    EXPECT_FLOAT_EQ(s->float_.x, 25);
    EXPECT_FLOAT_EQ(s->float_.y, 17);
    EXPECT_FLOAT_EQ(s->w, 80);
    EXPECT_FLOAT_EQ(s->h, 30);
    ASSERT_EQ((*s->freeform)->paths.size(), 1u);
    EXPECT_FALSE((*s->freeform)->paths[0].closed);
    EXPECT_EQ(placed_points(*s), (std::vector<geom::Point>{{0, 0}, {40, 30}, {80, 0}}));

    // Ending where it began, it is a closed outline and keeps its fill.
    r = read_pict(R"(<v:polyline fillcolor="#ff0000" points="0,0,10,0,10,10,0,0"/>)");
    ASSERT_TRUE(r.obj);
    s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s && s->freeform);
    EXPECT_TRUE((*s->freeform)->paths[0].closed);
    EXPECT_EQ(placed_points(*s), (std::vector<geom::Point>{{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(s->fill, (Rgb{255, 0, 0}));

    // A curve from its start to its end, bulging towards its control points.
    r = read_pict(
        R"(<v:curve filled="f" from="10pt,10pt" control1="40pt,70pt" control2="70pt,70pt" to="100pt,10pt"/>)");
    ASSERT_TRUE(r.obj);
    s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s && s->freeform);
    EXPECT_FLOAT_EQ(s->float_.x, 10);
    EXPECT_FLOAT_EQ(s->float_.y, 10);
    EXPECT_FLOAT_EQ(s->w, 90);
    EXPECT_NEAR(s->h, 45, 0.01) << "the curve's own depth, three quarters of the controls'";
    auto pts = placed_points(*s);
    ASSERT_GE(pts.size(), 8u);
    EXPECT_EQ(pts.front(), (geom::Point{0, 0}));
    EXPECT_EQ(pts.back(), (geom::Point{90, 0}));
    EXPECT_NEAR(pts[pts.size() / 2].y, 45, 0.01);

    // An arc on the ellipse of its box, in degrees clockwise from twelve o'clock: 90 to 270 is
    // the lower half, from the right through the bottom to the left.
    r = read_pict(R"(<v:arc style="width:100pt;height:50pt" filled="f" startangle="90" endangle="270"/>)");
    ASSERT_TRUE(r.obj);
    s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s && s->freeform);
    EXPECT_FLOAT_EQ(s->w, 100);
    EXPECT_FLOAT_EQ(s->h, 50);
    pts = placed_points(*s);
    ASSERT_GE(pts.size(), 8u);
    EXPECT_NEAR(pts.front().x, 100, 0.01);
    EXPECT_NEAR(pts.front().y, 25, 0.01);
    EXPECT_NEAR(pts[pts.size() / 2].x, 50, 0.01);
    EXPECT_NEAR(pts[pts.size() / 2].y, 50, 0.01);
    EXPECT_NEAR(pts.back().x, 0, 0.01);
    for (const auto& p : pts) EXPECT_GE(p.y, 24.99) << "below the middle";
    // Without angles the arc is the quarter from twelve to three o'clock.
    r = read_pict(R"(<v:arc style="width:20pt;height:20pt"/>)");
    ASSERT_TRUE(r.obj);
    pts = placed_points(*r.obj->as<obj::Shape>());
    EXPECT_NEAR(pts.front().x, 10, 0.01);
    EXPECT_NEAR(pts.front().y, 0, 0.01);
    EXPECT_NEAR(pts.back().x, 20, 0.01);
    EXPECT_NEAR(pts.back().y, 10, 0.01);

    // A quadratic spline of a path: through the midpoint between two control points.
    r = read_pict(R"(<v:shape style="width:100pt;height:100pt" coordsize="100,100" filled="f" )"
                  R"(path="m0,100qb0,0,100,0,100,100e"/>)");
    ASSERT_TRUE(r.obj);
    s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s && s->freeform);
    pts = placed_points(*s);
    EXPECT_NE(std::find(pts.begin(), pts.end(), geom::Point{50, 0}), pts.end());
    EXPECT_EQ(pts.back(), (geom::Point{100, 100}));
    EXPECT_NE(std::find(pts.begin(), pts.end(), geom::Point{12.5f, 25}), pts.end()) << "halfway along the first piece";
}

TEST(ReadVml, PathsOfFormulasAreDrawnAtTheirValues) {
    // A trapezoid whose top corners stand in by the adjustment: @0 = 5400, @1 = 21600 - 5400.
    const std::string formulas =
        R"(<v:formulas><v:f eqn="val #0"/><v:f eqn="sum width 0 #0"/><v:f eqn="prod @0 1 2"/></v:formulas>)";
    struct Case {
        std::string pict;
        std::vector<geom::Point> corners;  // empty: not drawn
    };
    const Case cases[] = {
        {R"(<v:shape style="width:100pt;height:100pt" coordsize="21600,21600" adj="5400" )"
         R"(path="m@0,l@1,,21600,21600,,21600xe">)" +
             formulas + "</v:shape>",
         {{25, 0}, {75, 0}, {100, 100}, {0, 100}}},
        // Formulas and adjustment of the shape type, the shape's own adjustment first.
        {R"(<v:shapetype id="t" coordsize="21600,21600" adj="5400,99" path="m@0,l@1,,21600,21600,,21600xe">)" +
             formulas + R"(</v:shapetype><v:shape type="#t" style="width:100pt;height:100pt"/>)",
         {{25, 0}, {75, 0}, {100, 100}, {0, 100}}},
        {R"(<v:shapetype id="t" coordsize="21600,21600" adj="5400" path="m@0,l@1,,21600,21600,,21600xe">)" + formulas +
             R"(</v:shapetype><v:shape type="#t" adj="2700" style="width:100pt;height:100pt"/>)",
         {{12.5f, 0}, {87.5f, 0}, {100, 100}, {0, 100}}},
        {R"(<v:shape style="width:100pt;height:100pt" coordsize="21600,21600" adj="5400" )"
         R"(path="m@2,l@1,,21600,21600,,21600xe">)" +
             formulas + "</v:shape>",
         {{12.5f, 0}, {75, 0}, {100, 100}, {0, 100}}},
        {R"(<v:shape style="width:60pt;height:60pt" coordsize="21600,21600" fillcolor="#8064a2" )"
         R"(path="m@0,l@1,21600,,21600xe"><v:formulas><v:f eqn="val #0"/><v:f eqn="sum 21600 0 #0"/>)"
         R"(</v:formulas></v:shape>)",
         {{0, 0}, {60, 60}, {0, 60}}},
        // An operation that is not VML's, or a reference past the formulas, draws nothing.
        {R"(<v:shape style="width:10pt;height:10pt" coordsize="10,10" path="m@0,l10,10xe">)"
         R"(<v:formulas><v:f eqn="twice 5"/></v:formulas></v:shape>)",
         {}},
        {R"(<v:shape style="width:10pt;height:10pt" coordsize="10,10" path="m@1,l10,10xe">)"
         R"(<v:formulas><v:f eqn="val 5"/></v:formulas></v:shape>)",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pict);
        auto r = read_pict(c.pict);
        if (c.corners.empty()) {
            EXPECT_EQ(r.obj, nullptr);
            continue;
        }
        ASSERT_TRUE(r.obj);
        const auto* s = r.obj->as<obj::Shape>();
        ASSERT_TRUE(s && s->freeform);
        const auto pts = placed_points(*s);
        ASSERT_EQ(pts.size(), c.corners.size());
        for (std::size_t i = 0; i < pts.size(); ++i) {
            EXPECT_NEAR(pts[i].x, c.corners[i].x, 0.01);
            EXPECT_NEAR(pts[i].y, c.corners[i].y, 0.01);
        }
    }

    // Word's picture frame, whose path is all formulas, frames its box (from half a pixel outside it).
    auto r = read_pict(R"(<v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" o:preferrelative="t" )"
                       R"(path="m@4@5l@4@11@9@11@9@5xe" filled="f" stroked="f"><v:formulas>)"
                       R"(<v:f eqn="if lineDrawn pixelLineWidth 0"/><v:f eqn="sum @0 1 0"/><v:f eqn="sum 0 0 @1"/>)"
                       R"(<v:f eqn="prod @2 1 2"/><v:f eqn="prod @3 21600 pixelWidth"/>)"
                       R"(<v:f eqn="prod @3 21600 pixelHeight"/><v:f eqn="sum @0 0 1"/><v:f eqn="prod @6 1 2"/>)"
                       R"(<v:f eqn="prod @7 21600 pixelWidth"/><v:f eqn="sum @8 21600 0"/>)"
                       R"(<v:f eqn="prod @7 21600 pixelHeight"/><v:f eqn="sum @10 21600 0"/></v:formulas>)"
                       R"(</v:shapetype><v:shape type="#_x0000_t75" strokecolor="red" stroked="t" )"
                       R"(style="width:72pt;height:72pt"/>)");
    ASSERT_TRUE(r.obj);
    const auto* s = r.obj->as<obj::Shape>();
    ASSERT_TRUE(s && s->freeform);
    EXPECT_FALSE(s->fill);
    const auto pts = placed_points(*s);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_NEAR(pts[0].x, -0.75, 0.01);
    EXPECT_NEAR(pts[2].x, 72, 0.01);
    EXPECT_NEAR(pts[2].y, 72, 0.01);
}

TEST(ReadVml, PolylinesCurvesAndArcsSurviveASave) {
    const std::string drawings[] = {
        R"(<v:polyline style="position:absolute;margin-left:5pt;margin-top:7pt;z-index:1" filled="f" )"
        R"(strokecolor="blue" points="20pt,10pt,60pt,40pt,100pt,10pt"/>)",
        R"(<v:curve style="position:absolute;z-index:1" filled="f" from="10pt,10pt" control1="40pt,70pt" )"
        R"(control2="70pt,70pt" to="100pt,10pt"/>)",
        R"(<v:arc style="position:absolute;width:100pt;height:50pt;z-index:1" filled="f" startangle="90" )"
        R"(endangle="270"/>)",
    };
    for (const auto& drawing : drawings)
        for (bool moved : {false, true}) {
            SCOPED_TRACE(drawing);
            SCOPED_TRACE(moved ? "moved: saved as the model holds it" : "unchanged: saved from its markup");
            auto r = read_pict(drawing);
            ASSERT_TRUE(r.obj && r.obj->as<obj::Shape>());
            const obj::Shape before = *r.obj->as<obj::Shape>();
            if (moved) move_first_object<obj::Shape>(r.doc, 5);
            const doc::Document back = saved_and_reopened(r.doc);
            std::vector<const doc::para::InlineObject*> objects;
            objects_of(back.body, objects);
            ASSERT_EQ(objects.size(), 1u);
            const auto* s = objects[0]->as<obj::Shape>();
            ASSERT_TRUE(s && s->freeform);
            EXPECT_NEAR(s->float_.x, before.float_.x + (moved ? 5 : 0), 0.05);
            EXPECT_NEAR(s->w, before.w, 0.05);
            EXPECT_NEAR(s->h, before.h, 0.05);
            EXPECT_EQ(s->stroke, before.stroke);
            const auto a = placed_points(before), b = placed_points(*s);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_NEAR(a[i].x, b[i].x, 0.05);
                EXPECT_NEAR(a[i].y, b[i].y, 0.05);
            }
        }
}

// The shapes of one drawing element are each read, in order, and each is saved once.
TEST(ReadVml, EveryShapeOfADrawingIsReadAndSavedOnce) {
    const std::string drawing =
        R"(<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"/>)"
        R"(<v:rect style="position:absolute;margin-left:10pt;width:30pt;height:20pt;z-index:1" fillcolor="red"/>)"
        R"(<v:oval style="position:absolute;margin-left:50pt;width:30pt;height:20pt;z-index:2" fillcolor="lime"/>)"
        R"(<v:shape type="#_x0000_t202" style="position:absolute;margin-left:90pt;width:60pt;height:20pt;z-index:3">)" +
        kBox + "</v:shape>";
    auto kinds_of = [](const doc::Document& d) {
        std::vector<const doc::para::InlineObject*> objects;
        objects_of(d.body, objects);
        std::vector<std::pair<ShapeKind, float>> out;
        for (const auto* o : objects)
            if (const auto* s = o->as<obj::Shape>()) out.emplace_back(s->kind, s->float_.x);
        return out;
    };
    const std::vector<std::pair<ShapeKind, float>> want{
        {ShapeKind::rectangle, 10}, {ShapeKind::ellipse, 50}, {ShapeKind::textBox, 90}};
    auto r = read_pict(drawing);
    EXPECT_EQ(kinds_of(r.doc), want);
    for (bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "the oval moved: saved as the model holds it" : "unchanged: saved from its markup");
        doc::Document d = r.doc;
        if (moved)
            for (std::size_t i = 0; i < d.body.size(); ++i)
                if (const auto* p = d.body.at(i)->para(); p && p->objects.size() == 3)
                    d.body.at(i).make_mut().para()->objects[1].as<obj::Shape>()->float_.x += 5;
        const doc::Document back = saved_and_reopened(d);
        auto w = want;
        if (moved) w[1].second += 5;
        EXPECT_EQ(kinds_of(back), w);
        std::vector<const doc::para::InlineObject*> objects;
        objects_of(back.body, objects);
        ASSERT_EQ(objects.size(), 3u);
        const auto* box = objects[2]->as<obj::Shape>();
        ASSERT_TRUE(box && box->story);
        EXPECT_EQ(back.parts.at(*box->story).blocks.at(0)->para()->text, "boxed");
    }
}

TEST(ReadVml, WhatIsNotReadIsCountedInTheLosses) {
    struct Case {
        std::string pict;
        std::size_t drawings, pictures, boxes;
    };
    const Case cases[] = {
        {kOrgChart, 0, 0, 0},
        {R"(<v:rect style="width:10pt;height:10pt"/>)", 0, 0, 0},
        {R"(<v:polyline points="0,0,10pt,10pt"/>)", 0, 0, 0},
        // A drawing that is not drawn here is kept for the next save, unless it refers to another
        // part, which its markup cannot take along.
        {R"(<v:shape style="width:10pt;height:10pt" path="m@0,0l@1,@2xe"/>)", 0, 0, 0},
        {R"(<v:shape style="width:10pt;height:10pt" path="m@0,0l@1,@2xe"><v:fill o:relid="rId7" type="tile"/></v:shape>)",
         1, 0, 0},
        {R"(<v:shape style="width:10pt;height:10pt" path="m@0,0l@1,@2xe"><v:fill r:id="rId7" type="tile"/></v:shape>)",
         1, 0, 0},
        {R"(<v:shape style="width:10pt;height:10pt"><v:imagedata r:id="rId99"/></v:shape>)", 0, 1, 0},
        // Every shape of the element is read; of two, one that is not drawn here is kept or counted.
        {R"(<v:rect style="width:10pt;height:10pt"/><v:oval style="width:10pt;height:10pt"/>)", 0, 0, 0},
        {R"(<v:rect style="width:10pt;height:10pt"/><v:shape style="width:10pt;height:10pt" path="m@5,0l9,9e"/>)", 0, 0,
         0},
        {R"(<v:rect style="width:10pt;height:10pt"/><v:shape style="width:10pt;height:10pt" path="m@5,0l9,9e">)"
         R"(<v:fill o:relid="rId7" type="frame"/></v:shape>)",
         1, 0, 0},
        // Members of a group that are not drawn here are counted one by one.
        {R"(<v:group style="width:10pt;height:10pt" coordsize="10,10"><v:rect style="width:5;height:5"/>)"
         R"(<v:arc style="width:5;height:5"/><v:curve style="width:5;height:5"/>)"
         R"(<v:shape style="width:5;height:5" path="m@0,0l@1,@2xe"/><v:shape style="width:5;height:5" )"
         R"(path="m0,0l@1,5e"/></v:group>)",
         2, 0, 0},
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

}  // namespace
}  // namespace quirewell::docx::testing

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

// The main part of the package a document saves as.
std::string saved_main_part(const doc::Document& d) {
    auto saved = write::write_as(d, Flavor::Document);
    EXPECT_TRUE(saved.has_value());
    if (!saved) return {};
    auto p = Package::open(*saved);
    EXPECT_TRUE(p.has_value());
    const std::string* main = p ? p->get("word/document.xml") : nullptr;
    return main ? *main : std::string();
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A drawing that is not drawn here (its path names a formula it lacks) is kept as it was written:
// a save gives it back, alone or beside the drawn shapes of its element, or with the alternate
// content around it, and saves after that keep it again.
TEST(ReadVml, DrawingsNotDrawnAreSavedAsTheyWere) {
    const std::string undrawn =
        R"(<v:shape id="kept1" style="position:absolute;width:40pt;height:20pt;z-index:1" coordsize="21600,21600" )"
        R"(fillcolor="#f2dcdb" path="m@3,l21600,21600,,21600xe"/>)";
    struct Case {
        std::string run_content;         // inside the paragraph's run
        std::size_t drawn;               // shapes drawn beside it
        std::vector<std::string> saved;  // what the saved main part holds, each once
    };
    const Case cases[] = {
        {"<w:pict>" + undrawn + "</w:pict>", 0, {"<w:pict>" + undrawn + "</w:pict>"}},
        {R"(<w:pict><v:shapetype id="t5" coordsize="21600,21600" o:spt="5"/>)" + undrawn + "</w:pict>",
         0,
         {R"(<v:shapetype id="t5" coordsize="21600,21600" o:spt="5"/>)" + undrawn}},
        {R"(<w:pict><v:rect id="drawn1" style="width:10pt;height:10pt" fillcolor="red"/>)" + undrawn + "</w:pict>",
         1,
         {undrawn, R"(id="drawn1")"}},
        {R"(<mc:AlternateContent><mc:Choice Requires="cx1"><w:unknown/></mc:Choice><mc:Fallback><w:pict>)" + undrawn +
             "</w:pict></mc:Fallback></mc:AlternateContent>",
         0,
         {R"(<mc:AlternateContent><mc:Choice Requires="cx1"><w:unknown/></mc:Choice><mc:Fallback><w:pict>)" + undrawn +
          "</w:pict></mc:Fallback></mc:AlternateContent>"}},
        // A choice naming a namespace no table knows: the drawing alone.
        {R"(<mc:AlternateContent><mc:Choice Requires="wpx"><w:unknown/></mc:Choice><mc:Fallback><w:pict>)" + undrawn +
             "</w:pict></mc:Fallback></mc:AlternateContent>",
         0,
         {"<w:r><w:pict>" + undrawn + "</w:pict></w:r>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run_content);
        read::Losses losses;
        auto d = read::read_opened(Pkg{"<w:p><w:r>" + c.run_content + "</w:r></w:p>"}.build(), &losses);
        ASSERT_TRUE(d);
        EXPECT_EQ(losses.count(doc::LeftOut::drawing), 0u);
        doc::Document doc = std::move(*d);
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE("save " + std::to_string(save));
            std::vector<const doc::para::InlineObject*> objects;
            objects_of(doc.body, objects);
            std::size_t drawn = 0, kept = 0;
            for (const auto* o : objects) (o->is<obj::Opaque>() ? kept : drawn) += 1;
            EXPECT_EQ(drawn, c.drawn);
            EXPECT_EQ(kept, 1u);
            const std::string main = saved_main_part(doc);
            for (const auto& want : c.saved) EXPECT_EQ(occurrences(main, want), 1u) << want << "\nin\n" << main;
            EXPECT_EQ(occurrences(main, R"(id="kept1")"), 1u);
            doc = saved_and_reopened(doc);
        }
    }
}

// The real file's shape whose path names a formula it lacks opens as nothing drawn, is named
// nowhere as lost, and is in the re-saved file as it was written, where python-docx finds it.
TEST(ReadVml, AShapeOfAMissingFormulaComesBackInARealFile) {
    const std::string original = read_fixture("docx/VmlCurvesAndArcs.docx");
    const std::string shape =
        R"(<v:shape id="_x0000_s1067" style="width:40pt;height:20pt" coordsize="21600,21600" fillcolor="#f2dcdb" )"
        R"(path="m@3,l21600,21600,,21600xe"/>)";
    auto opened = Package::open(original);
    ASSERT_TRUE(opened && opened->get("word/document.xml"));
    ASSERT_EQ(occurrences(*opened->get("word/document.xml"), shape), 1u) << "the fixture's own markup";
    read::Losses losses;
    auto d = read::read_opened(*opened, &losses);
    ASSERT_TRUE(d);
    EXPECT_EQ(losses.count(doc::LeftOut::drawing), 0u);
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved);
    auto back = Package::open(*saved);
    ASSERT_TRUE(back && back->get("word/document.xml"));
    EXPECT_EQ(occurrences(*back->get("word/document.xml"), shape), 1u);
    if (tool_present(python_has("docx"), "python3-docx")) {
        const std::string path = temp_file(*saved, ".docx");
        auto [rc, out] =
            run("/usr/bin/python3 -c 'import docx,sys\nbody = docx.Document(sys.argv[1]).element.body\n"
                "for s in body.iter(\"{urn:schemas-microsoft-com:vml}shape\"):\n"
                "    if s.get(\"id\") == \"_x0000_s1067\": print(s.get(\"path\"), s.get(\"fillcolor\"))' '" +
                path + "'");
        std::filesystem::remove(path);
        EXPECT_EQ(rc, 0) << out;
        EXPECT_EQ(out, "m@3,l21600,21600,,21600xe #f2dcdb\n");
    }
}
