// Charts, SmartArt diagrams and ink: drawn graphics, editable descriptions and carried markup.
#include <gtest/gtest.h>

#include "charts/chart/chart.hpp"
#include "charts/chart/switches.hpp"
#include "charts/diagram/diagram.hpp"
#include "doc/model/block.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "helpers.hpp"
#include "read_helpers.hpp"

namespace quirewell::docx::testing {
namespace {

namespace obj = doc::para::obj;
using doc::graphic::GraphicKind;

const std::string kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::string kDiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
const std::string kInkUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingInk";

std::string frame(const std::string& data, const std::string& uri,
                  const std::string& extent = R"(cx="1270000" cy="635000")", const std::string& extra = "") {
    return R"(<w:r><w:drawing><wp:inline><wp:extent )" + extent + "/>" + extra +
           R"(<wp:docPr id="1" name="G" descr="about it"/><a:graphic><a:graphicData uri=")" + uri + "\">" + data +
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

std::string chart_frame(const std::string& rid, const std::string& extent = R"(cx="1270000" cy="635000")") {
    return frame(R"(<c:chart r:id=")" + rid + R"("/>)", kChartUri, extent);
}

std::string bar_chart(const std::string& plots) {
    return R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:title><c:tx><c:rich><a:p><a:r><a:t>Sales</a:t></a:r></a:p></c:rich></c:tx></c:title><c:plotArea>)" +
           plots + R"(</c:plotArea><c:legend><c:legendPos val="t"/></c:legend></c:chart></c:chartSpace>)";
}

const std::string kBars =
    R"(<c:barChart><c:barDir val="bar"/><c:grouping val="stacked"/><c:ser><c:tx><c:v>North</c:v></c:tx><c:cat><c:strLit><c:ptCount val="3"/><c:pt idx="0"><c:v>Q1</c:v></c:pt><c:pt idx="2"><c:v>Q3</c:v></c:pt></c:strLit></c:cat>)"
    R"(<c:val><c:numLit><c:ptCount val="3"/><c:pt idx="0"><c:v>1.5</c:v></c:pt><c:pt idx="1"><c:v>x</c:v></c:pt><c:pt idx="2"><c:v>-2</c:v></c:pt></c:numLit></c:val></c:ser></c:barChart>)";

std::vector<const doc::para::InlineObject*> objects(const doc::Document& d) {
    std::vector<const doc::para::InlineObject*> out;
    for (const auto& b : d.body)
        if (const auto* p = b->para())
            for (const auto& o : p->objects) out.push_back(&o);
    return out;
}

TEST(ReadCharts, RealChartIsDrawnAndKept) {
    auto d = read::read(read_fixture("docx/test_charts.docx"));
    ASSERT_TRUE(d);
    std::vector<const obj::Graphic*> graphics;
    for (const auto* o : objects(*d))
        if (const auto* x = o->as<obj::Graphic>()) graphics.push_back(x);
    ASSERT_EQ(graphics.size(), 1u);
    const auto* g = graphics[0];
    EXPECT_EQ(g->graphic->kind, GraphicKind::chart);
    EXPECT_FALSE(g->graphic->items.empty());
    EXPECT_EQ(g->graphic->w, g->w);
    // Its part carries caches, references and settings an editable chart would not write back,
    // so it stays a drawing with its markup and part carried unchanged.
    EXPECT_FALSE(g->graphic->chart);
    EXPECT_TRUE(g->graphic->source);
    EXPECT_TRUE(d->passthrough.count("word/charts/chart1.xml"));
}

// A chart of an Office 2007 package means "off" by the switches it leaves out or writes without a
// value; once saved under our name other programs would read them as on (labels on the pie), so
// its part is carried with them spelled out. Later producers' parts are carried unchanged.
TEST(ReadCharts, SwitchesOfOldProducersAreSpelledOut) {
    const std::string fixture = read_fixture("docx/test_charts.docx");
    const std::string labels = R"(<c:dLbls><c:showLegendKey val="0"/><c:showVal val="0"/>)";
    // Without the later producers' extensions, whose namespaces the part would not keep.
    auto without = [](std::string& text, const std::string& open, const std::string& close) {
        for (std::size_t at; (at = text.find(open)) != std::string::npos;)
            text.erase(at, text.find(close, at) + close.size() - at);
    };
    auto made_by = [&](const std::string& version, bool extensions) {
        auto p = Package::open(fixture);
        EXPECT_TRUE(p);
        std::string& app = p->parts["docProps/app.xml"];
        const std::string from = "<AppVersion>16.0000</AppVersion>";
        app.replace(app.find(from), from.size(), "<AppVersion>" + version + "</AppVersion>");
        std::string& chart = p->parts["word/charts/chart1.xml"];
        chart.replace(chart.find(labels), labels.size(), R"(<c:dLbls><c:showLegendKey val="0"/><c:showVal/>)");
        if (!extensions) {
            without(chart, "<mc:AlternateContent", "</mc:AlternateContent>");
            without(chart, "<c:extLst>", "</c:extLst>");
        }
        return *p;
    };
    for (const auto& [version, extensions] : {std::pair{"12.0000", false}, {"16.0000", false}, {"12.0000", true}}) {
        SCOPED_TRACE(std::string(version) + (extensions ? " with extensions" : ""));
        const Package original = made_by(version, extensions);
        auto d = read::read_opened(original);
        ASSERT_TRUE(d);
        auto saved = write::write_as(*d, Flavor::Document);
        ASSERT_TRUE(saved);
        auto back = Package::open(*saved);
        ASSERT_TRUE(back);
        const std::string* chart = back->get("word/charts/chart1.xml");
        ASSERT_TRUE(chart);
        const auto* g = objects(*d)[0]->as<obj::Graphic>();
        ASSERT_TRUE(g);
        std::size_t labels_drawn = 0;
        for (const auto& item : g->graphic->items)
            if (const auto* t = std::get_if<doc::graphic::TextItem>(&item))
                labels_drawn += t->text.find_first_not_of("0123456789") == std::string::npos;
        if (std::string_view(version) == "16.0000") {
            // Read by the schema's rule: a switch without a value is on.
            EXPECT_EQ(*chart, *original.get("word/charts/chart1.xml"));
            EXPECT_EQ(labels_drawn, 8u);
            continue;
        }
        // As its producer showed it, without labels; a part whose extensions would not come back
        // whole is carried as it was.
        EXPECT_EQ(labels_drawn, 0u);
        if (extensions) {
            EXPECT_EQ(*chart, *original.get("word/charts/chart1.xml"));
            continue;
        }
        EXPECT_NE(chart->find(labels), std::string::npos);
        auto root = parse_ns(*chart);
        ASSERT_TRUE(root);
        // Nothing else of the part is lost, and its workbook and styles are still related.
        auto before = parse_ns(*original.get("word/charts/chart1.xml"));
        charts::chart::spell_out_switches(*before);
        EXPECT_EQ(root->to_xml(), before->to_xml());
        EXPECT_EQ(back->rels("word/charts/chart1.xml").list.size(), 3u);
    }
}

// The axes of an Office 2007 chart say their tick marks only where they differ from what that
// producer drew (major marks outside the axis, no minor marks); saved under our name, each axis
// says them all, so that other programs do not draw crossing marks where there were none.
TEST(ReadCharts, TickMarksOfOldProducersAreSpelledOut) {
    const std::string original = read_fixture("docx/chart.docx");
    auto d = read::read(original);
    ASSERT_TRUE(d);
    auto saved = write::write_as(*d, Flavor::Document);
    ASSERT_TRUE(saved);
    auto before = Package::open(original);
    auto after = Package::open(*saved);
    ASSERT_TRUE(before && after);
    // The tick marks of every axis: from the original, then from the saved part.
    auto ticks = [](const Package& p, const std::string& part) {
        std::vector<std::string> out;
        auto root = p.xml(part);
        if (!root || !*root) return out;
        const El* plot = (*root)->child("c:chart") ? (*root)->child("c:chart")->child("c:plotArea") : nullptr;
        if (!plot) return out;
        for (const El* axis : plot->els()) {
            if (!axis->name.ends_with("Ax")) continue;
            std::string s = axis->name;
            for (const char* mark : {"c:majorTickMark", "c:minorTickMark"}) {
                const El* m = axis->child(mark);
                s += std::string(" ") + mark + "=" + (m ? std::string(m->attr("val").value_or("?")) : "-");
            }
            out.push_back(s);
        }
        return out;
    };
    struct Case {
        const char* part;
        std::vector<std::string> read, saved;
    };
    const Case cases[] = {
        // The line chart: its major marks said "none"; minor marks were never drawn.
        {"word/charts/chart2.xml",
         {"c:catAx c:majorTickMark=none c:minorTickMark=-", "c:valAx c:majorTickMark=none c:minorTickMark=-"},
         {"c:catAx c:majorTickMark=none c:minorTickMark=none", "c:valAx c:majorTickMark=none c:minorTickMark=none"}},
        // The 3-D area chart said neither.
        {"word/charts/chart4.xml",
         {"c:catAx c:majorTickMark=- c:minorTickMark=-", "c:valAx c:majorTickMark=- c:minorTickMark=-"},
         {"c:catAx c:majorTickMark=out c:minorTickMark=none", "c:valAx c:majorTickMark=out c:minorTickMark=none"}},
        // The pie has no axes.
        {"word/charts/chart3.xml", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ticks(*before, c.part), c.read) << c.part;
        EXPECT_EQ(ticks(*after, c.part), c.saved) << c.part;
    }
    // Saved again, the part says the same.
    auto again = read::read(*saved);
    ASSERT_TRUE(again);
    auto twice = write::write_as(*again, Flavor::Document);
    ASSERT_TRUE(twice);
    auto third = Package::open(*twice);
    ASSERT_TRUE(third);
    for (const Case& c : cases) EXPECT_EQ(ticks(*third, c.part), c.saved) << c.part;
}

TEST(ReadCharts, StrictChartsAreDrawn) {
    // The chart part of an ISO 29500 Strict package names its elements in the Strict chart
    // namespace; it is drawn with its axes and labels like a Transitional one. Its title element
    // holds no text, and a chart of three series has no automatic title: none is drawn.
    auto d = read::read(read_fixture("docx/Strict01.docx"));
    ASSERT_TRUE(d);
    const obj::Graphic* chart = nullptr;
    for (const auto* o : objects(*d))
        if (const auto* g = o->as<obj::Graphic>(); g && g->graphic->kind == GraphicKind::chart) chart = g;
    ASSERT_TRUE(chart);
    std::vector<std::string> texts;
    for (const auto& item : chart->graphic->items)
        if (const auto* t = std::get_if<doc::graphic::TextItem>(&item)) texts.push_back(t->text);
    for (const char* want : {"Series 1", "Category 1", "Category 4", "0", "6"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Chart Title"), texts.end());
    for (const auto& item : chart->graphic->items) {
        if (const auto* t = std::get_if<doc::graphic::TextItem>(&item)) {
            EXPECT_NE(t->size, 14) << t->text;
        }
    }
}

TEST(ReadCharts, ChartDescriptionsFromParts) {
    // A part this program writes is editable again.
    auto chart = doc::chart::ChartSpec::sample(doc::chart::ChartType::barStacked);
    chart.title = "Sales";
    auto written = parse_ns(charts::chart_spec::chart_xml(chart));
    ASSERT_TRUE(written);
    EXPECT_EQ(charts::chart_spec::spec_of(*written), chart);
    // One written by hand or another program is drawn but not editable.
    auto root = parse_ns(bar_chart(kBars));
    ASSERT_TRUE(root);
    EXPECT_FALSE(charts::chart_spec::spec_of(*root));
    EXPECT_FALSE(charts::chart::chart_items(*root, {}, 200, 100).empty());
    // Two plots in one chart are not editable, though they can be drawn.
    auto combo = parse_ns(bar_chart(
        kBars +
        R"(<c:lineChart><c:ser><c:val><c:numLit><c:pt idx="0"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart>)"));
    EXPECT_FALSE(charts::chart_spec::spec_of(*combo));
    EXPECT_FALSE(charts::chart::chart_items(*combo, {}, 200, 100).empty());
    // A point count far beyond the limits does not make a list of that size.
    auto huge = parse_ns(
        R"(<c:val xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:numLit><c:ptCount val="4000000000"/><c:pt idx="3999999999"><c:v>1</c:v></c:pt></c:numLit></c:val>)");
    EXPECT_EQ(charts::chart_spec::literal(*huge).size(), 4001u);
    // Nothing to draw in an empty box.
    EXPECT_TRUE(charts::chart::chart_items(*root, {}, 0, 100).empty());
}

Pkg chart_package(const std::string& body, const std::string& chart_xml) {
    return Pkg{
        "<w:p>" + body + "</w:p>",
        {{"rC", "chart", "charts/chart1.xml"},
         {"rX", "chart", "http://example.com/c.xml", "external"},
         {"rI", "image", "media/a.png"}},
        {{"word/charts/chart1.xml", chart_xml},
         {"word/charts/_rels/chart1.xml.rels", rel_xml({{"rW", kRelBase + "package", "../embeddings/book.xlsx"}})},
         {"word/embeddings/book.xlsx", "PK"},
         {"word/media/a.png", "png"}},
        ""};
}

// Frames that show one chart part at one size share one graphic, whatever ids each frame carries
// (the second has an anchor id and a creation id of its own).
TEST(ReadCharts, FramesShareDrawnGraphics) {
    std::string with_ids = chart_frame("rC");
    const std::string inline_open = "<wp:inline>";
    with_ids.replace(
        with_ids.find(inline_open), inline_open.size(),
        R"(<wp:inline xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing" wp14:anchorId="1A2B3C4D" wp14:editId="0F0E0D0C">)");
    const std::string doc_pr = R"(<wp:docPr id="1" name="G" descr="about it"/>)";
    with_ids.replace(
        with_ids.find(doc_pr), doc_pr.size(),
        R"(<wp:docPr id="1" name="G" descr="about it"><a:extLst><a:ext uri="{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}"><a16:creationId xmlns:a16="http://schemas.microsoft.com/office/drawing/2014/main" id="{00000000-0008-0000-0000-000002000000}"/></a:ext></a:extLst></wp:docPr>)");
    Pkg p = chart_package(chart_frame("rC") + with_ids + chart_frame("rC", R"(cx="2540000" cy="635000")") +
                              chart_frame("rX") + chart_frame("rI"),
                          charts::chart_spec::chart_xml(doc::chart::ChartSpec::sample(doc::chart::ChartType::line)));
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    auto objs = objects(*d);
    ASSERT_EQ(objs.size(), 5u);
    const auto& a = objs[0]->as<obj::Graphic>()->graphic;
    const auto& b = objs[1]->as<obj::Graphic>()->graphic;
    const auto& c = objs[2]->as<obj::Graphic>()->graphic;
    EXPECT_TRUE(base::Shared<doc::graphic::Graphic>::ptr_eq(a, b));
    EXPECT_FALSE(base::Shared<doc::graphic::Graphic>::ptr_eq(a, c));
    EXPECT_FALSE(a->items.empty());
    ASSERT_TRUE(a->chart);
    EXPECT_EQ(a->chart->get(), doc::chart::ChartSpec::sample(doc::chart::ChartType::line));
    EXPECT_EQ(objs[0]->as<obj::Graphic>()->alt, "about it");
    // The chart's workbook travels with it.
    EXPECT_TRUE(d->passthrough.count("word/embeddings/book.xlsx"));
    // External or mistyped relationships: no drawing, no description, the markup kept.
    for (std::size_t i : {3u, 4u}) {
        const auto& g = objs[i]->as<obj::Graphic>()->graphic;
        EXPECT_EQ(g->kind, GraphicKind::chart);
        EXPECT_TRUE(g->items.empty());
        EXPECT_FALSE(g->chart);
        ASSERT_TRUE(g->source) << i;
        EXPECT_NE(g->source->get().xml.find("c:chart"), std::string::npos);
    }
}

// A document draws at most about two million drawing items (a path counts one more per segment):
// a chart whose drawing costs some 100,000 is drawn at twenty sizes, and at the next new size it
// is left undrawn with its markup; a size drawn before still shares that drawing. (Its 104,000
// values are more than an editable chart holds, so no description is looked for.)
TEST(ReadCharts, DrawingStopsOnceTheItemBudgetIsSpent) {
    std::string points;
    for (int i = 0; i < 4000; ++i)
        points += R"(<c:pt idx=")" + std::to_string(i) + R"("><c:v>)" + std::to_string(i % 7) + "</c:v></c:pt>";
    std::string series;
    for (int s = 0; s < 26; ++s)
        series += R"(<c:ser><c:idx val=")" + std::to_string(s) + R"("/><c:val><c:numLit><c:ptCount val="4000"/>)" +
                  points + "</c:numLit></c:val></c:ser>";
    const std::string chart =
        R"(<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea><c:lineChart><c:grouping val="standard"/>)" +
        series +
        R"(<c:axId val="1"/><c:axId val="2"/></c:lineChart><c:catAx><c:axId val="1"/><c:crossAx val="2"/></c:catAx><c:valAx><c:axId val="2"/><c:crossAx val="1"/></c:valAx></c:plotArea></c:chart></c:chartSpace>)";
    auto extent = [](int i) { return R"(cx=")" + std::to_string(2540000 + 12700 * i) + R"(" cy="2540000")"; };
    std::string frames;
    for (int i = 0; i <= 20; ++i) frames += chart_frame("rC", extent(i));
    frames += chart_frame("rC", extent(0));
    auto d = read::read_opened(chart_package(frames, chart).build());
    ASSERT_TRUE(d);
    auto objs = objects(*d);
    ASSERT_EQ(objs.size(), 22u);
    std::uint64_t spent = 0;
    for (int i = 0; i < 20; ++i) {
        const auto& g = objs[i]->as<obj::Graphic>()->graphic;
        ASSERT_FALSE(g->items.empty()) << i;
        for (const auto& item : g->items) {
            spent += 1;
            if (const auto* path = std::get_if<doc::graphic::PathItem>(&item)) spent += path->segs.size();
        }
    }
    ASSERT_GE(spent, 2'000'000u) << "the fixture no longer spends the budget";
    const auto& late = objs[20]->as<obj::Graphic>()->graphic;
    EXPECT_TRUE(late->items.empty());
    EXPECT_FALSE(late->chart);
    ASSERT_TRUE(late->source);
    EXPECT_NE(late->source->get().xml.find("c:chart"), std::string::npos);
    EXPECT_TRUE(base::Shared<doc::graphic::Graphic>::ptr_eq(objs[21]->as<obj::Graphic>()->graphic,
                                                            objs[0]->as<obj::Graphic>()->graphic));
}

TEST(ReadCharts, DrawnButNotEditableKeepsMarkup) {
    Pkg p = chart_package(
        chart_frame("rC"),
        bar_chart(
            kBars +
            R"(<c:lineChart><c:ser><c:val><c:numLit><c:pt idx="0"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart>)"));
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    const auto& g = objects(*d)[0]->as<obj::Graphic>()->graphic;
    EXPECT_FALSE(g->items.empty());
    EXPECT_FALSE(g->chart);
    ASSERT_TRUE(g->source);
    ASSERT_EQ(g->source->get().refs.size(), 1u);
    EXPECT_EQ(g->source->get().refs[0].target, "word/charts/chart1.xml");
}

const std::string kDataModel =
    R"(<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram"><dgm:ptLst>)"
    R"(<dgm:pt modelId="0" type="doc"><dgm:prSet loTypeId="urn:microsoft.com/office/officeart/2005/8/layout/hierarchy1" csTypeId="urn:microsoft.com/office/officeart/2005/8/colors/accent3_2"/></dgm:pt>)"
    R"(<dgm:pt modelId="1"><dgm:t><a:p><a:r><a:t>Top</a:t></a:r></a:p></dgm:t></dgm:pt>)"
    R"(<dgm:pt modelId="2"><dgm:t><a:p><a:r><a:t>Child</a:t></a:r></a:p></dgm:t></dgm:pt>)"
    R"(<dgm:pt modelId="3"><dgm:t><a:p><a:r><a:t>Second</a:t></a:r></a:p></dgm:t></dgm:pt>)"
    R"(<dgm:pt modelId="9" type="pres"/></dgm:ptLst><dgm:cxnLst>)"
    R"(<dgm:cxn modelId="c1" srcId="0" destId="3" srcOrd="1"/><dgm:cxn modelId="c2" srcId="0" destId="1" srcOrd="0"/>)"
    R"(<dgm:cxn modelId="c3" srcId="1" destId="2" srcOrd="0"/><dgm:cxn modelId="c4" type="presOf" srcId="1" destId="9"/>)"
    R"(</dgm:cxnLst>EXT</dgm:dataModel>)";

const std::string kDiagramDrawing =
    R"(<dsp:drawing xmlns:dsp="http://schemas.microsoft.com/office/drawing/2008/diagram" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><dsp:spTree>)"
    R"(<dsp:sp><dsp:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2540000" cy="1270000"/></a:xfrm><a:prstGeom prst="roundRect"/><a:solidFill><a:srgbClr val="336699"/></a:solidFill></dsp:spPr><dsp:txBody><a:p><a:r><a:rPr sz="1800"/><a:t>Top</a:t></a:r></a:p></dsp:txBody></dsp:sp>)"
    R"(<dsp:sp><dsp:spPr><a:xfrm><a:off x="0" y="1270000"/><a:ext cx="1270000" cy="1270000"/></a:xfrm><a:blipFill><a:blip r:embed="p1"/></a:blipFill></dsp:spPr></dsp:sp>)"
    R"(</dsp:spTree></dsp:drawing>)";

Pkg diagram_package(bool with_ext, const std::string& data_name) {
    std::string data = kDataModel;
    data.replace(data.find("EXT"), 3,
                 with_ext ? R"(<dgm:extLst><a:ext uri="x"><dsp:dataModelExt relId="rD"/></a:ext></dgm:extLst>)" : "");
    return Pkg{
        "<w:p>" + frame(R"(<dgm:relIds r:dm="rM" r:lo="rL"/>)", kDiagramUri, R"(cx="1270000" cy="1270000")") + "</w:p>",
        {{"rM", "diagramData", "diagrams/" + data_name},
         {"rL", "diagramLayout", "diagrams/layout1.xml"},
         {"rD", "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing", "diagrams/drawing2.xml"}},
        {{"word/diagrams/" + data_name, data},
         {"word/diagrams/layout1.xml", "<x/>"},
         {"word/diagrams/drawing2.xml", kDiagramDrawing},
         {"word/diagrams/_rels/drawing2.xml.rels", rel_xml({{"p1", kRelBase + "image", "../media/pic.png"}})},
         {"word/media/pic.png", "PNGDATA"}},
        ""};
}

TEST(ReadDiagrams, DrawnWithTheirOutline) {
    auto d = read::read_opened(diagram_package(true, "data7.xml").build());
    ASSERT_TRUE(d);
    const auto* g = objects(*d)[0]->as<obj::Graphic>();
    ASSERT_TRUE(g);
    const auto& gr = g->graphic.get();
    EXPECT_EQ(gr.kind, GraphicKind::diagram);
    // The drawing is 200 × 200 pt: scaled into the 100 × 100 pt frame.
    ASSERT_EQ(gr.items.size(), 3u);
    const auto* shape = std::get_if<doc::graphic::ShapeItem>(&gr.items[0]);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, doc::para::ShapeKind::roundedRectangle);
    EXPECT_FLOAT_EQ(shape->rect[2], 100.0f);
    EXPECT_EQ(shape->fill, (doc::props::Rgb{0x33, 0x66, 0x99}));
    const auto* text = std::get_if<doc::graphic::TextItem>(&gr.items[1]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Top");
    EXPECT_FLOAT_EQ(text->size, 9.0f);  // 18 pt shrunk with the drawing
    const auto* image = std::get_if<doc::graphic::ImageItem>(&gr.items[2]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->media, "pic.png");
    EXPECT_TRUE(d->media.count("pic.png"));
    // A data part another program wrote is drawn but not editable: its markup is kept.
    EXPECT_FALSE(gr.smartArt);
    EXPECT_TRUE(gr.source);
    // The drawing part travels with the diagram though the frame does not name it.
    EXPECT_TRUE(d->passthrough.count("word/diagrams/drawing2.xml"));
}

TEST(ReadDiagrams, OwnDataPartGivesAnEditableOutline) {
    doc::smart_art::SmartArtSpec art;
    art.layout = doc::smart_art::SmartArtLayout::hierarchy;
    art.colors = doc::smart_art::SmartArtColors::accent3;
    art.items = {{"Top", 0}, {"Child", 1}, {"Second", 0}};
    Pkg p = diagram_package(true, "data7.xml");
    for (auto& part : p.parts)
        if (part.first == "word/diagrams/data7.xml") part.second = charts::smart_art::data_xml(art, "rD");
    auto d = read::read_opened(p.build());
    ASSERT_TRUE(d);
    const auto& gr = objects(*d)[0]->as<obj::Graphic>()->graphic.get();
    EXPECT_EQ(gr.items.size(), 3u);
    ASSERT_TRUE(gr.smartArt);
    EXPECT_EQ(gr.smartArt->get(), art);
    EXPECT_FALSE(gr.source);
    // The drawing part travels with the diagram though the frame does not name it.
    EXPECT_TRUE(d->passthrough.count("word/diagrams/drawing2.xml"));
}

TEST(ReadDiagrams, DrawingPartFoundByItsNumber) {
    // Without the extension the drawing whose file name has the data part's digits is used.
    auto d = read::read_opened(diagram_package(false, "data2.xml").build());
    ASSERT_TRUE(d);
    EXPECT_EQ(objects(*d)[0]->as<obj::Graphic>()->graphic->items.size(), 3u);
    // A data part without digits leaves the frame unresolved: no items, markup kept.
    d = read::read_opened(diagram_package(false, "data.xml").build());
    ASSERT_TRUE(d);
    const auto& g = objects(*d)[0]->as<obj::Graphic>()->graphic.get();
    EXPECT_TRUE(g.items.empty());
    EXPECT_FALSE(g.smartArt);
    ASSERT_TRUE(g.source);
    ASSERT_EQ(g.source->get().refs.size(), 2u);
}

TEST(ReadDiagrams, RealDiagramsWithoutDrawingsKeepTheirMarkup) {
    auto d = read::read(read_fixture("docx/SmartArt.docx"));
    ASSERT_TRUE(d);
    std::size_t diagrams = 0;
    for (const auto* o : objects(*d))
        if (const auto* g = o->as<obj::Graphic>()) {
            ++diagrams;
            EXPECT_EQ(g->graphic->kind, GraphicKind::diagram);
            ASSERT_TRUE(g->graphic->source);
            EXPECT_EQ(g->graphic->source->get().refs.size(), 4u);  // data, layout, style, colours
        }
    EXPECT_EQ(diagrams, 4u);
    EXPECT_TRUE(d->passthrough.count("word/diagrams/data4.xml"));
}

std::string content_types(const std::string& ink_type) {
    return R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Override PartName="/customXml/item1.xml" ContentType=")" +
           ink_type + R"("/></Types>)";
}

Pkg ink_package(const std::string& body, const std::string& ink_type = "application/inkml+xml") {
    return Pkg{"<w:p>" + body + "</w:p>",
               {{"rK", "customXml", "../customXml/item1.xml"}, {"rP", "image", "media/ink.png"}},
               {{"[Content_Types].xml", content_types(ink_type)},
                {"customXml/item1.xml", "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"/>"},
                {"word/media/ink.png", "png"}},
               ""};
}

const std::string kInkFrame =
    frame(R"(<w14:contentPart r:id="rK"><w14:xfrm rot="5400000"/></w14:contentPart>)", kInkUri,
          R"(cx="254000" cy="127000")", R"(<wp:effectExtent l="127000" t="127000" r="0" b="0"/>)");

TEST(ReadInk, ContentPartsOfDrawingsAndRuns) {
    auto d = read::read_opened(ink_package(kInkFrame + R"(<w:r><w:contentPart r:id="rK"/></w:r>)").build());
    ASSERT_TRUE(d);
    auto objs = objects(*d);
    ASSERT_EQ(objs.size(), 2u);
    const auto* a = objs[0]->as<obj::Graphic>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->graphic->kind, GraphicKind::ink);
    EXPECT_FLOAT_EQ(a->float_.rot, 90.0f);
    // Turned a quarter, the 20 × 10 pt box is 5 pt narrower on each side and 5 pt taller: the
    // extents of 10 pt grow across and shrink down.
    EXPECT_FLOAT_EQ(a->float_.effect[0], 15.0f);
    EXPECT_FLOAT_EQ(a->float_.effect[1], 5.0f);
    ASSERT_EQ(a->graphic->items.size(), 1u);
    EXPECT_EQ(std::get<doc::graphic::ImageItem>(a->graphic->items[0]).rect, (doc::graphic::ItemRect{0, 0, 20, 10}));
    ASSERT_TRUE(a->graphic->source);
    EXPECT_TRUE(d->passthrough.count("customXml/item1.xml"));
    const auto* b = objs[1]->as<obj::Graphic>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->graphic->kind, GraphicKind::ink);
    EXPECT_EQ(b->w, 0.0f);
    EXPECT_TRUE(b->graphic->items.empty());
    EXPECT_TRUE(b->alt.empty());
    EXPECT_NE(b->graphic->source->get().xml.find("w:contentPart"), std::string::npos);

    // A content type with parameters is not ink.
    d = read::read_opened(ink_package(kInkFrame, "application/inkml+xml; charset=utf-8").build());
    ASSERT_TRUE(d);
    EXPECT_TRUE(objects(*d).empty());
}

// An ink frame's turn is brought into 0 to 360 degrees: a quarter turn back is three quarters on.
TEST(ReadInk, TheTurnIsBroughtIntoAFullCircle) {
    const std::pair<const char*, float> cases[] = {
        {"5400000", 90}, {"-5400000", 270}, {"27000000", 90}, {"-21600000", 0}, {"0", 0}};
    for (const auto& [rot, want] : cases) {
        SCOPED_TRACE(rot);
        const std::string ink =
            frame(R"(<w14:contentPart r:id="rK"><w14:xfrm rot=")" + std::string(rot) + R"("/></w14:contentPart>)",
                  kInkUri, R"(cx="254000" cy="127000")", "");
        auto d = read::read_opened(ink_package(ink).build());
        ASSERT_TRUE(d);
        auto objs = objects(*d);
        ASSERT_EQ(objs.size(), 1u);
        const auto* g = objs[0]->as<obj::Graphic>();
        ASSERT_TRUE(g);
        EXPECT_FLOAT_EQ(g->float_.rot, want);
    }
}

TEST(ReadInk, AlternateContentWithAPictureFallback) {
    std::string alt =
        R"(<w:r><mc:AlternateContent><mc:Choice Requires="wpi"><w:drawing><wp:inline><wp:extent cx="254000" cy="127000"/><wp:docPr id="3" name="Ink 3"/><a:graphic><a:graphicData uri=")" +
        kInkUri +
        R"("><w14:contentPart r:id="rK"/></a:graphicData></a:graphic></wp:inline></w:drawing></mc:Choice>)"
        R"(<mc:Fallback><w:pict><v:shape style="width:20pt;height:10pt"><v:imagedata r:id="rP"/></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)";
    auto d = read::read_opened(ink_package(alt).build());
    ASSERT_TRUE(d);
    auto objs = objects(*d);
    ASSERT_EQ(objs.size(), 1u);
    const auto* g = objs[0]->as<obj::Graphic>();
    ASSERT_TRUE(g) << static_cast<int>(objs[0]->kind());
    EXPECT_EQ(g->graphic->kind, GraphicKind::ink);
    ASSERT_EQ(g->graphic->items.size(), 1u);
    const auto& item = std::get<doc::graphic::ImageItem>(g->graphic->items[0]);
    EXPECT_EQ(item.media, "ink.png");
    EXPECT_EQ(item.rect, (doc::graphic::ItemRect{0, 0, 20, 10}));
    const auto& xml = g->graphic->source->get().xml;
    ASSERT_NE(xml.find("mc:Fallback"), std::string::npos);
    EXPECT_LT(xml.find("mc:Choice"), xml.find("mc:Fallback"));
}

TEST(ReadCharts, ExtendedChartsShowTheirFallbackPicture) {
    auto alt = [](const std::string& requires_attr, const std::string& fallback) {
        return R"(<w:r><mc:AlternateContent><mc:Choice )" + requires_attr +
               R"(><w:drawing><wp:inline><wp:extent cx="254000" cy="127000"/><wp:docPr id="3" name="Chart 3"/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/drawing/2014/chartex"/></a:graphic></wp:inline></w:drawing></mc:Choice>)" +
               fallback + "</mc:AlternateContent></w:r>";
    };
    std::string picture =
        R"(<mc:Fallback><w:drawing><wp:inline><wp:extent cx="254000" cy="127000"/><wp:docPr id="4" name="P" descr="histogram"/><a:graphic><a:graphicData uri="p"><pic:pic><pic:blipFill><a:blip r:embed="rP"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></mc:Fallback>)";
    auto d = read::read_opened(ink_package(alt(R"(Requires="cx1")", picture)).build());
    ASSERT_TRUE(d);
    auto objs = objects(*d);
    ASSERT_EQ(objs.size(), 1u);
    const auto* g = objs[0]->as<obj::Graphic>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->graphic->kind, GraphicKind::chart);
    EXPECT_EQ(g->alt, "histogram");
    EXPECT_EQ(std::get<doc::graphic::ImageItem>(g->graphic->items.at(0)).media, "ink.png");
    EXPECT_TRUE(g->graphic->source);
    // Without "Requires" the chosen branch is read as it stands, and gives nothing.
    d = read::read_opened(ink_package(alt("", picture)).build());
    ASSERT_TRUE(d);
    EXPECT_TRUE(objects(*d).empty());
}

}  // namespace
}  // namespace quirewell::docx::testing

namespace quirewell::docx::testing {
namespace {

using doc::graphic::GraphicItem;
using doc::graphic::PathItem;
using doc::graphic::PathLine;
using doc::graphic::PathMove;
using doc::graphic::TextAlign;
using doc::graphic::TextItem;

// The drawn items of each chart of a real document, in document order.
std::vector<std::vector<GraphicItem>> charts_of(const char* name) {
    auto d = read::read(read_fixture(name));
    EXPECT_TRUE(d) << name;
    std::vector<std::vector<GraphicItem>> out;
    if (!d) return out;
    for (const auto* o : objects(*d))
        if (const auto* g = o->as<obj::Graphic>(); g && g->graphic->kind == GraphicKind::chart)
            out.push_back(g->graphic->items);
    return out;
}

// The points of a path: its moves and lines.
std::vector<std::pair<float, float>> points(const PathItem& p) {
    std::vector<std::pair<float, float>> out;
    for (const auto& s : p.segs) {
        if (const auto* m = std::get_if<PathMove>(&s)) out.emplace_back(m->x, m->y);
        if (const auto* l = std::get_if<PathLine>(&s)) out.emplace_back(l->x, l->y);
    }
    return out;
}

struct Plot {
    std::vector<const PathItem*> grid, bars, strokes;
    std::vector<const TextItem*> labels;  // right-aligned value labels and centred ones under the plot
};

// Sorts a chart's items after the plot's drawing order: grid lines first, then filled bars and
// stroked series, then the axis labels (after the legend, whose texts are left-aligned).
Plot plot_of(const std::vector<GraphicItem>& items) {
    Plot p;
    bool grid = true;
    for (const auto& it : items) {
        if (const auto* path = std::get_if<PathItem>(&it)) {
            const bool rule = path->stroke && *path->stroke == doc::props::Rgb{217, 217, 217};
            if (grid && rule) {
                p.grid.push_back(path);
                continue;
            }
            if (!p.grid.empty()) grid = false;
            if (path->fill)
                p.bars.push_back(path);
            else if (!grid)
                p.strokes.push_back(path);
        } else if (const auto* t = std::get_if<TextItem>(&it); t && t->align != TextAlign::left && !p.grid.empty()) {
            p.labels.push_back(t);
        }
    }
    return p;
}

std::vector<std::string> texts_of(const std::vector<const TextItem*>& ts) {
    std::vector<std::string> out;
    for (const auto* t : ts) out.push_back(t->text);
    return out;
}

// A clustered column chart of three series over four categories (gap width 219 %, overlap
// -27 %): its value scale, its bars in their slots and its labels.
TEST(ReadChartsPlot, ClusteredColumnsOfARealChart) {
    auto charts = charts_of("docx/test_2006ml.docx");
    ASSERT_EQ(charts.size(), 1u);
    const Plot p = plot_of(charts[0]);
    EXPECT_EQ(texts_of(p.labels), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "Category 1",
                                                            "Category 2", "Category 3", "Category 4"}));
    ASSERT_EQ(p.grid.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(p.labels[i]->align, TextAlign::right);
        // Each value label is centred on its grid line.
        EXPECT_NEAR(p.labels[i]->rect[1] + p.labels[i]->rect[3] / 2, points(*p.grid[i])[0].second, 0.01f);
    }
    const auto zero = points(*p.grid[0]), six = points(*p.grid[6]);
    const float x0 = zero[0].first, w = zero[1].first - x0, bottom = zero[0].second, h = bottom - six[0].second;
    const float band = w / 4, bw = band / (3 + 2 * 0.27f + 2.19f);
    const double values[3][4] = {{4.3, 2.5, 3.5, 4.5}, {2.4, 4.4, 1.8, 2.8}, {2, 2, 3, 5}};
    ASSERT_EQ(p.bars.size(), 12u);
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t c = 0; c < 4; ++c) {
            const auto pts = points(*p.bars[k * 4 + c]);
            ASSERT_EQ(pts.size(), 4u);
            const float left = pts[0].first, right = pts[1].first, top = pts[0].second, base = pts[2].second;
            SCOPED_TRACE(::testing::Message() << "series " << k << " category " << c);
            EXPECT_NEAR(right - left, bw, 0.01f);
            EXPECT_NEAR(left, x0 + c * band + 2.19f * bw / 2 + k * bw * 1.27f, 0.01f);
            EXPECT_NEAR(base, bottom, 0.01f);
            EXPECT_NEAR(base - top, values[k][c] / 6 * h, 0.01f);
        }
    // The category labels are centred under their bands.
    for (std::size_t c = 0; c < 4; ++c) {
        const auto* l = p.labels[7 + c];
        EXPECT_EQ(l->align, TextAlign::center);
        EXPECT_NEAR(l->rect[0] + l->rect[2] / 2, x0 + (c + 0.5f) * band, 0.01f);
        EXPECT_NEAR(l->rect[1], bottom + 2, 0.01f);
    }
}

// A stacked line chart: the second series stands on the first, and the scale takes the sums.
TEST(ReadChartsPlot, StackedLinesOfARealChart) {
    auto charts = charts_of("docx/chart.docx");
    ASSERT_GE(charts.size(), 2u);
    const Plot p = plot_of(charts[1]);
    EXPECT_EQ(texts_of(p.labels), (std::vector<std::string>{"0.0", "2.5", "5.0", "7.5", "10.0", "12.5", "15.0", "17.5",
                                                            "1", "2", "3", "4"}));
    ASSERT_EQ(p.grid.size(), 8u);
    ASSERT_GE(p.strokes.size(), 2u);
    const auto zero = points(*p.grid[0]), top = points(*p.grid[7]);
    const float x0 = zero[0].first, w = zero[1].first - x0, bottom = zero[0].second, h = bottom - top[0].second;
    const double sums[2][4] = {{4.3, 2.5, 3.5, 4.5}, {7.2, 6.9, 5.3, 14.3}};
    for (std::size_t k = 0; k < 2; ++k) {
        const auto pts = points(*p.strokes[k]);
        ASSERT_EQ(pts.size(), 4u);
        for (std::size_t c = 0; c < 4; ++c) {
            SCOPED_TRACE(::testing::Message() << "series " << k << " category " << c);
            EXPECT_NEAR(pts[c].first, x0 + (c + 0.5f) * w / 4, 0.01f);
            EXPECT_NEAR(bottom - pts[c].second, sums[k][c] / 17.5 * h, 0.01f);
        }
    }
}

// A scatter chart with its line on: a horizontal value scale that leaves zero out, the points
// joined by one line, and no markers.
TEST(ReadChartsPlot, ScatterLineOfARealChart) {
    auto charts = charts_of("docx/chart.docx");
    ASSERT_GE(charts.size(), 5u);
    const Plot p = plot_of(charts[4]);
    EXPECT_EQ(texts_of(p.labels), (std::vector<std::string>{"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5",
                                                            "0.5", "1.0", "1.5", "2.0", "2.5", "3.0"}));
    for (const auto& it : charts[4]) {
        if (const auto* s = std::get_if<doc::graphic::ShapeItem>(&it)) {
            EXPECT_NE(s->kind, doc::para::ShapeKind::ellipse) << "a marker";
        }
    }
    ASSERT_EQ(p.grid.size(), 8u);
    ASSERT_GE(p.strokes.size(), 1u);
    const auto zero = points(*p.grid[0]), top = points(*p.grid[7]);
    const float x0 = zero[0].first, w = zero[1].first - x0, bottom = zero[0].second, h = bottom - top[0].second;
    const auto pts = points(*p.strokes[0]);
    const double xs[3] = {0.7, 1.8, 2.6}, ys[3] = {2.7, 3.2, 0.8};
    ASSERT_EQ(pts.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(pts[i].first, x0 + (xs[i] - 0.5) / 2.5 * w, 0.01f) << i;
        EXPECT_NEAR(bottom - pts[i].second, ys[i] / 3.5 * h, 0.01f) << i;
    }
}

}  // namespace
}  // namespace quirewell::docx::testing
