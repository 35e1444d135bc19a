// Charts: inserting one from a sample or given data, the argument rules and their messages, the
// edits of the selected chart, the enabled test, drawing again after a resize, and a chart made
// here surviving a DOCX round trip with its description.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "charts/chart/record.hpp"
#include "charts/chart/switches.hpp"
#include "command_fixture.hpp"
#include "doc/drawing/chart.hpp"
#include "doc/drawing/graphic.hpp"
#include "doc/model/inline_object.hpp"
#include "docx/read/read.hpp"
#include "docx/write/write.hpp"
#include "engine/cmd/chart/chart.hpp"
#include "engine/cmd/records.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/tools.hpp"
#include "xml/tree.hpp"
#include "zip/package.hpp"

namespace quirewell::engine {
namespace chart_command_tests {

using nlohmann::json;
namespace ch = doc::chart;

const std::string kTypes = "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter";
const std::string kShape = R"({"categories": [string], "series": [{"name": string, "values": [number|null]}]})";

class ChartCommands : public testing::CommandTest {
protected:
    // "ab" with a chart inserted between the letters and selected.
    json inserted(const json& args = {{"type", "column"}}) {
        load("ab");
        caret(0, 1);
        return run("insert.chart", args);
    }
    const ch::ChartSpec& chart_def() const { return **cmd::chart::selected_chart(s); }
    const doc::para::obj::Graphic& object_at(uint64_t off) const {
        return *para(0).object_at(off)->as<doc::para::obj::Graphic>();
    }
    const doc::para::obj::Graphic& object_at_of(uint32_t block, uint64_t off) const {
        return *para(block).object_at(off)->as<doc::para::obj::Graphic>();
    }
};

TEST_F(ChartCommands, WithoutATypeOrDataInsertOpensTheTypePickerAndChangesNothing) {
    for (const json& args : {json::object(), json{{"title", "Sales"}}, json{{"type", nullptr}}}) {
        load("ab");
        caret(0, 1);
        const json r = run("insert.chart", args);
        EXPECT_EQ(r["anchor"], r["focus"]) << args.dump();
        ASSERT_FALSE(s.ui_requests.empty());
        EXPECT_EQ(*s.ui_requests.back(), (json{{"open", "insertChart"}}));
        EXPECT_EQ(para(0).text, "ab") << args.dump();
    }
}

TEST_F(ChartCommands, InsertDrawsTheSampleOfTheTypeAtTheDefaultSizeAndSelectsIt) {
    const json r = inserted({{"type", "  PIE "}});
    EXPECT_EQ(r["width"].get<double>(), 425.19683837890625);
    EXPECT_EQ(r["height"].get<double>(), 212.59841918945312);
    EXPECT_EQ(r["chart"]["type"], "pie");
    EXPECT_EQ(chart_def(), ch::ChartSpec::sample(ch::ChartType::pie));
    EXPECT_EQ(chart_def().legend, ch::LegendPos::bottom);
    EXPECT_EQ(s.selection.anchor.off, 1u);
    EXPECT_EQ(s.selection.focus.off, 4u);
    const auto& g = object_at(1);
    EXPECT_EQ(g.graphic->kind, doc::graphic::GraphicKind::chart);
    EXPECT_FALSE(g.graphic->items.empty()) << "drawn from its chart part";
    EXPECT_FALSE(g.graphic->source);

    // Sizes: clamped to 36–2,000 pt and then to the text width; a size that is no finite float
    // or not a number takes the default.
    load("ab");
    float text_width = 468;
    if (const auto sections = s.doc.sections(); !sections.empty()) {
        const auto& sec = *sections.front().second;
        text_width = sec.pageW - sec.marginLeft - sec.marginRight - sec.gutter;
    }
    const struct {
        json width;
        float expected;
    } widths[] = {{5000, text_width}, {10, 36}, {1e300, 425.19684f}, {"300", 425.19684f}};
    for (const auto& c : widths) {
        load("ab");
        const json got = run("insert.chart", {{"type", "line"}, {"width", c.width}});
        EXPECT_EQ(got["width"].get<float>(), c.expected) << c.width.dump();
    }
}

TEST_F(ChartCommands, GivenDataIsReadAsTheRulesSayAndSanitised) {
    inserted({{"data", {{"series", {{{"name", 7}, {"values", {1, "2", nullptr, "abc", " +4.5e1 "}}}}}}}});
    ASSERT_EQ(chart_def().series.size(), 1u);
    EXPECT_EQ(chart_def().type, ch::ChartType::column) << "data without a type starts from the column sample";
    EXPECT_EQ(chart_def().series[0].name, "7");
    EXPECT_EQ(chart_def().series[0].values, (std::vector<std::optional<double>>{1, 2, std::nullopt, std::nullopt, 45}));
    EXPECT_EQ(chart_def().categories, std::vector<std::string>(5, "")) << "filled up to the longest series";

    inserted({{"type", "bar"},
              {"data",
               {{"categories", {true, std::string(300, 'x'), "a\tb"}},
                {"series", {{{"name", "S"}, {"values", {1, 2, 3}}}}}}},
              {"title", "  Sales  "},
              {"legend", "left "},
              {"dataLabels", true}});
    EXPECT_EQ(chart_def().categories, (std::vector<std::string>{"true", std::string(255, 'x'), "a b"}));
    EXPECT_EQ(chart_def().title, "Sales");
    EXPECT_EQ(chart_def().legend, ch::LegendPos::left);
    EXPECT_TRUE(chart_def().dataLabels);

    inserted({{"type", "area"}, {"legend", "NONE"}});
    EXPECT_FALSE(chart_def().legend);
    inserted({{"type", "area"}, {"legend", false}});
    EXPECT_EQ(chart_def().legend, ch::LegendPos::bottom) << "a legend that is no string keeps the sample's";

    // Bounds: 255 series; 4,000 categories; series × categories at most 100,000.
    json many = json::array();
    for (int i = 0; i < 300; ++i) many.push_back({{"name", "s"}, {"values", {1}}});
    inserted({{"data", {{"series", many}}}});
    EXPECT_EQ(chart_def().series.size(), 255u);
    json wide = json::array();
    for (int i = 0; i < 5000; ++i) wide.push_back("c");
    inserted({{"data", {{"categories", wide}, {"series", many}}}});
    EXPECT_EQ(chart_def().categories.size(), 4000u);
    EXPECT_EQ(chart_def().series.size(), 25u);
}

TEST_F(ChartCommands, ArgumentErrorsAreReportedInTheirOrderBeforeAnythingChanges) {
    const struct {
        const char* id;
        json args;
        std::string error;
    } cases[] = {
        {"insert.chart", {{"type", "radar"}}, "unknown chart type `radar`: " + kTypes},
        {"insert.chart", {{"type", 3}}, "`type`: " + kTypes},
        {"insert.chart", {{"data", json::object()}}, "`data.series` needs at least one series: " + kShape},
        {"insert.chart", {{"data", nullptr}}, "`data.series` needs at least one series: " + kShape},
        {"insert.chart", {{"data", {{"categories", "Q1"}, {"series", 1}}}}, "`categories`: an array of strings"},
        {"insert.chart", {{"data", {{"series", "x"}}}}, "`series`: " + kShape},
        {"insert.chart", {{"data", {{"series", {{{"values", 5}}}}}}}, "`values`: an array of numbers (null for none)"},
        {"insert.chart", {{"type", "line"}, {"legend", " none"}}, "`legend`: right|left|top|bottom|none"},
        {"insert.chart", {{"type", "x"}, {"legend", "y"}}, "unknown chart type `x`: " + kTypes},
        {"chart.type", json::object(), "`type` is required: " + kTypes},
        {"chart.editData", {{"data", {{"other", 1}}}}, "`data` is required: " + kShape},
        {"chart.title", {{"text", 5}}, "`text`: a string, or null for no title"},
        {"chart.legend", {{"pos", "middle"}}, "`pos`: right|left|top|bottom|none"},
    };
    for (const auto& c : cases) {
        inserted();
        const ch::ChartSpec before = chart_def();
        const std::string text = para(0).text;
        EXPECT_EQ(fails(c.id, c.args), "bad parameters: " + c.error) << c.id << " " << c.args.dump();
        EXPECT_EQ(chart_def(), before);
        EXPECT_EQ(para(0).text, text);
    }
}

TEST_F(ChartCommands, EditsChangeOnlyTheirPartAndKeepTheObjectsSize) {
    inserted({{"type", "column"}, {"width", 300}, {"height", 150}});
    const auto* before = &*object_at(1).graphic;

    json r = run("chart.type", {{"type", "Doughnut"}});
    EXPECT_EQ(r["chart"]["type"], "doughnut");
    EXPECT_EQ(chart_def().series, ch::ChartSpec::sample(ch::ChartType::column).series) << "the data stays";
    EXPECT_EQ(object_at(1).w, 300);
    EXPECT_EQ(object_at(1).h, 150);
    EXPECT_NE(&*object_at(1).graphic, before) << "a new drawing in place of the old";

    run("chart.editData", {{"data", {{"series", json::array()}}}});
    EXPECT_TRUE(chart_def().series.empty());
    EXPECT_EQ(chart_def().categories.size(), 4u) << "the categories not given stay";
    run("chart.editData", {{"categories", {"A"}}, {"series", {{{"name", "N"}, {"values", {2}}}}}});
    EXPECT_EQ(chart_def().categories, std::vector<std::string>{"A"});

    // The title switches on as "Chart Title" and off; null and blank remove it.
    run("chart.title");
    EXPECT_EQ(chart_def().title, "Chart Title");
    run("chart.title");
    EXPECT_FALSE(chart_def().title);
    run("chart.title", {{"text", "T"}});
    EXPECT_EQ(chart_def().title, "T");
    run("chart.title", {{"text", "   "}});
    EXPECT_FALSE(chart_def().title);
    run("chart.title", {{"text", "T"}});
    run("chart.title", {{"text", nullptr}});
    EXPECT_FALSE(chart_def().title);

    // The legend: "pos", else "position"; switching gives a bottom legend or none.
    run("chart.legend", {{"pos", 4}, {"position", "top"}});
    EXPECT_EQ(chart_def().legend, ch::LegendPos::top);
    run("chart.legend");
    EXPECT_FALSE(chart_def().legend);
    run("chart.legend");
    EXPECT_EQ(chart_def().legend, ch::LegendPos::bottom);
    run("chart.legend", {{"pos", "None"}});
    EXPECT_FALSE(chart_def().legend);

    // Data labels: "on", else "value"; anything else switches.
    run("chart.dataLabels", {{"on", "yes"}});
    EXPECT_TRUE(chart_def().dataLabels);
    run("chart.dataLabels", {{"on", "yes"}, {"value", true}});
    EXPECT_TRUE(chart_def().dataLabels);
    run("chart.dataLabels", {{"on", false}});
    EXPECT_FALSE(chart_def().dataLabels);

    // Every edit is one undo step.
    run("edit.undo");
    EXPECT_TRUE(chart_def().dataLabels);
}

TEST_F(ChartCommands, TheEnabledTestNamesWhatIsSelected) {
    load("plain");
    EXPECT_EQ(fails("chart.title"), "not available: chart.title: select a chart first");
    inserted();
    // A chart read from another program's file without a description.
    {
        auto& g = *edit_para(0).object_at_mut(1)->as<doc::para::obj::Graphic>();
        doc::graphic::Graphic drawn;
        drawn.kind = doc::graphic::GraphicKind::chart;
        g.graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
    }
    EXPECT_EQ(fails("chart.legend"),
              "not available: chart.legend: this chart was made in another program: Velmarrow Dore shows it but "
              "can't edit it");
    {
        auto& g = *edit_para(0).object_at_mut(1)->as<doc::para::obj::Graphic>();
        doc::graphic::Graphic drawn;
        drawn.kind = doc::graphic::GraphicKind::diagram;
        g.graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
    }
    EXPECT_EQ(fails("chart.legend"), "not available: chart.legend: select a chart first");
}

TEST_F(ChartCommands, AResizedChartIsDrawnAgainForItsNewBox) {
    inserted({{"type", "column"}, {"width", 300}, {"height", 150}});
    auto& object = *edit_para(0).object_at_mut(1);
    auto& g = *object.as<doc::para::obj::Graphic>();
    g.w = 200;
    g.h = 100;
    cmd::chart::redraw(object, s.doc.settings.themeColors);
    EXPECT_EQ(g.graphic->w, 200) << "the drawing follows the object";
    EXPECT_EQ(g.graphic->h, 100);
    EXPECT_FALSE(g.graphic->items.empty());
    EXPECT_EQ(**g.graphic->chart, ch::ChartSpec::sample(ch::ChartType::column));

    // A graphic without a chart description is left as it is.
    doc::graphic::Graphic ink;
    ink.kind = doc::graphic::GraphicKind::ink;
    ink.w = 5;
    g.graphic = base::Shared<doc::graphic::Graphic>(std::move(ink));
    cmd::chart::redraw(object, s.doc.settings.themeColors);
    EXPECT_EQ(g.graphic->w, 5);
}

TEST_F(ChartCommands, AChartMadeHereKeepsItsDescriptionThroughDocx) {
    inserted({{"type", "line"},
              {"data", {{"categories", {"a", "b"}}, {"series", {{{"name", "S"}, {"values", {1.5, nullptr}}}}}}},
              {"title", "Trend"},
              {"legend", "right"},
              {"dataLabels", true}});
    const ch::ChartSpec made = chart_def();
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    const auto* g = back->para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(1);
    ASSERT_TRUE(g && g->as<doc::para::obj::Graphic>());
    const auto& graphic = *g->as<doc::para::obj::Graphic>()->graphic;
    ASSERT_TRUE(graphic.chart) << "editable after reopening";
    EXPECT_EQ(**graphic.chart, made);

    // Another reader finds the inline chart and its chart part, with the title and the series.
    if (!quirewell::testing::tool_present(quirewell::testing::python_has("docx"), "python3-docx")) return;
    const std::string path = quirewell::testing::temp_file(std::string_view(bytes->data(), bytes->size()), ".docx");
    const std::string script =
        "import docx,sys\n"
        "d=docx.Document(sys.argv[1])\n"
        "uri='http://schemas.openxmlformats.org/drawingml/2006/chart'\n"
        "print(len([g for g in d.inline_shapes if g._inline.graphic.graphicData.uri==uri]))\n"
        "for p in d.part.package.iter_parts():\n"
        "    if p.content_type.endswith('drawingml.chart+xml'):\n"
        "        x=p.blob.decode()\n"
        "        print('Trend' in x, '<c:lineChart>' in x, '<c:v>S</c:v>' in x)\n";
    const std::string script_path = quirewell::testing::temp_file(script, ".py");
    const auto [status, out] = quirewell::testing::run("/usr/bin/python3 '" + script_path + "' '" + path + "'");
    std::filesystem::remove(path);
    std::filesystem::remove(script_path);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "1\nTrue True True\n");
}

// For every chart part of a DOCX: the relationship type and the end of the content type of its
// embedded workbook (none without one), whether each cell
// reference of its series reads, in that workbook, the values the part caches beside it, and
// the cached or literal names, categories and values of its series.
const std::string kWorkbookCheck = R"~(
import io, json, re, sys, zipfile, posixpath
import openpyxl
from xml.etree import ElementTree as ET
C = '{http://schemas.openxmlformats.org/drawingml/2006/chart}'
R = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
P = '{http://schemas.openxmlformats.org/package/2006/relationships}'
z = zipfile.ZipFile(sys.argv[1])
out = []
def cells(ws, f):
    m = re.fullmatch(r"'?([^'!]+)'?!\$?([A-Z]+)\$?(\d+)(?::\$?([A-Z]+)\$?(\d+))?", f)
    a, r0 = m.group(2), int(m.group(3))
    r1 = int(m.group(5) or r0)
    return [ws[a + str(r)].value for r in range(r0, r1 + 1)]
def cache(ref):
    c = ref.find(C + 'strCache')
    if c is None: c = ref.find(C + 'numCache')
    if c is None: c = ref.find(C + 'strLit')
    if c is None: c = ref.find(C + 'numLit')
    n = int(c.find(C + 'ptCount').get('val'))
    pts = [None] * n
    for pt in c.findall(C + 'pt'): pts[int(pt.get('idx'))] = pt.find(C + 'v').text
    return pts
def same(cell, cached):
    if cached is None: return cell is None or cell == ''
    if isinstance(cell, (int, float)): return abs(float(cell) - float(cached)) < 1e-9 * max(1, abs(float(cell)))
    return str(cell) == cached
for name in sorted(n for n in z.namelist() if re.fullmatch(r'word/charts/chart[0-9_]+\.xml', n)):
    root = ET.fromstring(z.read(name))
    ext = root.find(C + 'externalData')
    entry = {'chart': name, 'workbook': None, 'agree': True, 'series': []}
    ws = None
    if ext is not None:
        rels = ET.fromstring(z.read('word/charts/_rels/' + posixpath.basename(name) + '.rels'))
        rel = [r for r in rels.findall(P + 'Relationship') if r.get('Id') == ext.get(R + 'id')][0]
        target = posixpath.normpath(posixpath.join('word/charts', rel.get('Target')))
        types = ET.fromstring(z.read('[Content_Types].xml'))
        T = '{http://schemas.openxmlformats.org/package/2006/content-types}'
        ct = [t.get('ContentType') for t in types.findall(T + 'Override') if t.get('PartName') == '/' + target]
        ct += [t.get('ContentType') for t in types.findall(T + 'Default') if t.get('Extension') == target.rsplit('.', 1)[1]]
        entry['workbook'] = rel.get('Type').rsplit('/', 1)[1] + ' ' + ct[0].rsplit('.', 1)[1]
        ws = openpyxl.load_workbook(io.BytesIO(z.read(target))).worksheets[0]
    for ser in root.iter(C + 'ser'):
        got = {}
        for part in ('tx', 'cat', 'val', 'xVal', 'yVal'):
            el = ser.find(C + part)
            if el is None: continue
            for ref in list(el):
                if ref.tag in (C + 'strRef', C + 'numRef'):
                    got[part] = cache(ref)
                    if ws is None or not all(same(a, b) for a, b in zip(cells(ws, ref.find(C + 'f').text), got[part])):
                        entry['agree'] = False
                elif ref.tag in (C + 'strLit', C + 'numLit'):
                    got[part] = cache(el)
                elif ref.tag == C + 'v':
                    got[part] = [ref.text]
        entry['series'].append(got)
    out.append(entry)
print(json.dumps(out))
)~";

// The charts of a saved DOCX as the check script reads them; empty when the tools are missing.
json saved_charts(const std::string& docx_bytes) {
    if (!quirewell::testing::tool_present(quirewell::testing::python_has("openpyxl"), "python3-openpyxl")) return {};
    const std::string path = quirewell::testing::temp_file(docx_bytes, ".docx");
    const std::string script = quirewell::testing::temp_file(kWorkbookCheck, ".py");
    const auto [status, out] =
        quirewell::testing::run("/usr/bin/python3 -W ignore '" + script + "' '" + path + "' 2>&1");
    std::filesystem::remove(path);
    std::filesystem::remove(script);
    EXPECT_EQ(status, 0) << out;
    return status == 0 ? json::parse(out) : json();
}

std::string written(const doc::Document& d) {
    auto bytes = docx::write::write_as(d, docx::Flavor::Document);
    EXPECT_TRUE(bytes) << bytes.error().message();
    return bytes ? std::string(bytes->data(), bytes->size()) : std::string();
}

// A chart made here holds its data in its part, without a workbook; after its data is edited,
// the saved part's values are the new data.
TEST_F(ChartCommands, EditedDataIsSavedInTheChartPart) {
    inserted({{"type", "line"}});
    run("chart.editData",
        {{"data",
          {{"categories", {"North", "South", "East"}},
           {"series",
            {{{"name", "Wool"}, {"values", {1.25, nullptr, 7}}}, {{"name", "Flax"}, {"values", {2, 3, -4.5}}}}}}}});
    const std::string bytes = written(s.doc);
    auto package = zip::Package::open(bytes);
    ASSERT_TRUE(package);
    for (const auto& [name, part] : package->parts) EXPECT_FALSE(name.ends_with(".xlsx")) << name;
    const json charts = saved_charts(bytes);
    if (charts.is_null()) return;
    ASSERT_EQ(charts.size(), 1u) << charts.dump();
    EXPECT_TRUE(charts[0]["workbook"].is_null()) << charts.dump();
    EXPECT_EQ(charts[0]["agree"], true) << charts.dump();
    const json& series = charts[0]["series"];
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0]["tx"], json({"Wool"}));
    EXPECT_EQ(series[0]["cat"], json({"North", "South", "East"}));
    EXPECT_EQ(series[0]["val"], json({"1.25", nullptr, "7"}));
    EXPECT_EQ(series[1]["val"], json({"2", "3", "-4.5"}));

    // Categories taken away: the series still have three values, under three empty labels.
    run("chart.editData", {{"categories", json::array()}});
    const json unlabelled = saved_charts(written(s.doc));
    ASSERT_EQ(unlabelled.size(), 1u);
    EXPECT_EQ(unlabelled[0]["agree"], true) << unlabelled.dump();
    EXPECT_EQ(unlabelled[0]["series"][0]["cat"], json({nullptr, nullptr, nullptr}));
    EXPECT_EQ(unlabelled[0]["series"][1]["val"], json({"2", "3", "-4.5"}));
    run("chart.editData",
        {{"categories", json::array()}, {"series", {{{"name", "Empty"}, {"values", json::array()}}}}});
    const json bare = saved_charts(written(s.doc));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_TRUE(bare[0]["workbook"].is_null()) << bare.dump();
    EXPECT_EQ(bare[0]["series"][0]["tx"], json({"Empty"}));
}

// Saving a reopened document again writes one workbook per chart that has one, not the one read
// as well: a chart made here has none, each of another program's charts keeps its own.
TEST_F(ChartCommands, AReopenedChartIsSavedWithOneWorkbook) {
    const auto file = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "chart.docx";
    auto opened = docx::read::read(quirewell::testing::file_bytes(file));
    ASSERT_TRUE(opened) << opened.error().message();
    s.set_document(std::move(*opened));
    caret(0, 0);
    run("insert.chart", {{"type", "pie"}});
    std::string bytes = written(s.doc);
    for (int round = 0; round < 2; ++round) {
        auto back = docx::read::read(bytes);
        ASSERT_TRUE(back) << back.error().message();
        bytes = written(*back);
    }
    auto package = zip::Package::open(bytes);
    ASSERT_TRUE(package);
    std::vector<std::string> books;
    for (const auto& [name, part] : package->parts)
        if (name.ends_with(".xlsx")) books.push_back(name);
    EXPECT_EQ(books.size(), 7u) << ::testing::PrintToString(books);
    const json charts = saved_charts(bytes);
    if (charts.is_null()) return;
    ASSERT_EQ(charts.size(), 8u);
    std::size_t without = 0;
    for (const json& c : charts) {
        EXPECT_EQ(c["agree"], true) << c.dump();
        without += c["workbook"].is_null() ? 1 : 0;
    }
    EXPECT_EQ(without, 1u) << charts.dump();
}

// A chart another program made (a 3-D column chart with its workbook) can have its data edited:
// it is then drawn and saved as charts made here, with a workbook of the new data; the charts
// not edited keep their own parts and workbooks.
TEST_F(ChartCommands, AnImportedChartsDataCanBeEditedAndItsWorkbookFollows) {
    const auto file = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "chart.docx";
    auto opened = docx::read::read(quirewell::testing::file_bytes(file));
    ASSERT_TRUE(opened) << opened.error().message();
    s.set_document(std::move(*opened));
    // The first chart of the document.
    std::optional<std::pair<uint32_t, uint64_t>> at;
    for (uint32_t b = 0; b < 400 && !at; ++b)
        if (const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(b)))
            for (std::size_t off = p->text.find(testing::kObjectChar); off != std::string::npos && !at;
                 off = p->text.find(testing::kObjectChar, off + 1))
                if (const auto* g = p->object_at(off)->as<doc::para::obj::Graphic>();
                    g && g->graphic->kind == doc::graphic::GraphicKind::chart)
                    at = {b, off};
    ASSERT_TRUE(at);
    select(at->first, at->second, at->first, at->second + testing::kObjectChar.size());
    ASSERT_FALSE(object_at_of(at->first, at->second).graphic->chart) << "not a part this program wrote";
    EXPECT_EQ(cmd::chart::has_chart(s), std::nullopt);
    const auto before = cmd::chart::selected_chart(s);
    ASSERT_TRUE(before);
    EXPECT_EQ((*before)->type, ch::ChartType::column);
    EXPECT_EQ((*before)->categories, (std::vector<std::string>{"apple", "banana", "pear"}));
    ASSERT_EQ((*before)->series.size(), 3u);
    EXPECT_EQ((*before)->series[0].name, "Series 1");
    EXPECT_EQ((*before)->title, "fruit");

    const json original = saved_charts(written(s.doc));
    const json result = run("chart.editData", {{"series", {{{"name", "Crates"}, {"values", {10, 20, 30}}}}}});
    EXPECT_EQ(result["chart"]["categories"], json({"apple", "banana", "pear"}));
    EXPECT_TRUE(object_at_of(at->first, at->second).graphic->chart) << "drawn from its description now";

    const json charts = saved_charts(written(s.doc));
    if (charts.is_null()) return;
    ASSERT_EQ(charts.size(), original.size()) << charts.dump();
    std::size_t edited = 0;
    for (const json& c : charts) {
        EXPECT_EQ(c["agree"], true) << c.dump();
        EXPECT_FALSE(c["workbook"].is_null()) << c.dump();
        if (c["series"].size() == 1 && c["series"][0]["tx"] == json({"Crates"})) {
            ++edited;
            EXPECT_EQ(c["series"][0]["cat"], json({"apple", "banana", "pear"}));
            EXPECT_EQ(c["series"][0]["val"], json({"10", "20", "30"}));
        }
    }
    EXPECT_EQ(edited, 1u) << charts.dump();
    for (const json& c : original) EXPECT_EQ(c["agree"], true) << "as read: " << c.dump();
}

// The chart parts of a saved package, parsed.
std::vector<xml::El> chart_parts(const std::string& docx_bytes) {
    std::vector<xml::El> out;
    auto package = zip::Package::open(docx_bytes);
    EXPECT_TRUE(package);
    if (!package) return out;
    for (const auto& [name, part] : package->parts)
        if (name.starts_with("word/charts/chart") && name.ends_with(".xml"))
            if (auto root = xml::parse_ns(part)) out.push_back(std::move(*root));
    return out;
}

// A chart another program made keeps, through an edit, everything of its part the edit did not
// touch: the date system, the language, the empty chart title and axis title other programs show
// as placeholders, and the rest of the chart element. The second chart of the file is a line
// chart with both empty titles.
TEST_F(ChartCommands, AnEditedImportedChartKeepsWhatTheEditDidNotTouch) {
    const auto file = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "chart.docx";
    const auto original_bytes = quirewell::testing::file_bytes(file);
    const std::string original_text(original_bytes.begin(), original_bytes.end());
    // The parts as the reader keeps them: this producer's switches spelled out.
    auto originals = chart_parts(original_text);
    for (auto& root : originals) charts::chart::spell_out_switches(root);
    const xml::El* line = nullptr;
    for (const auto& root : originals)
        if (const auto* c = root.child("c:chart"); c && c->find("c:lineChart")) line = &root;
    ASSERT_TRUE(line);

    struct Case {
        std::string command;
        json args;
        std::string plot;  // the plot element saved
        bool axes;         // whether the value axis, with its empty title, is still there
        std::string first_value;
    };
    const std::vector<Case> cases = {
        {"chart.type", {{"type", "column"}}, "c:barChart", true, "4.3"},
        {"chart.type", {{"type", "bar"}}, "c:barChart", true, "4.3"},
        {"chart.type", {{"type", "area"}}, "c:areaChart", true, "4.3"},
        {"chart.type", {{"type", "pie"}}, "c:pieChart", false, "4.3"},
        {"chart.editData",
         {{"series", {{{"name", "Crates"}, {"values", {10, 20, 30, 40}}}}}},
         "c:lineChart",
         true,
         "10"},
        {"chart.legend", {{"pos", "bottom"}}, "c:lineChart", true, "4.3"},
        {"chart.dataLabels", {{"on", true}}, "c:lineChart", true, "4.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.args.dump());
        auto opened = docx::read::read(original_bytes);
        ASSERT_TRUE(opened) << opened.error().message();
        s.set_document(std::move(*opened));
        std::vector<std::pair<uint32_t, uint64_t>> charts;
        for (uint32_t b = 0; b < 400; ++b)
            if (const auto* p = s.doc.para(doc::StoryRef::Body(), doc::Path::top(b)))
                for (std::size_t off = p->text.find(testing::kObjectChar); off != std::string::npos;
                     off = p->text.find(testing::kObjectChar, off + 1))
                    if (const auto* g = p->object_at(off)->as<doc::para::obj::Graphic>();
                        g && g->graphic->kind == doc::graphic::GraphicKind::chart)
                        charts.emplace_back(b, off);
        ASSERT_GE(charts.size(), 2u);
        const auto [b, off] = charts[1];
        select(b, off, b, off + testing::kObjectChar.size());
        ASSERT_EQ((*cmd::chart::selected_chart(s))->type, ch::ChartType::line);
        run(c.command, c.args);

        // The part that no longer matches any part of the file is the edited one.
        const std::string saved_bytes = written(s.doc);
        const xml::El* edited = nullptr;
        const auto saved = chart_parts(saved_bytes);
        ASSERT_EQ(saved.size(), originals.size());
        for (const auto& root : saved)
            if (std::none_of(originals.begin(), originals.end(),
                             [&](const xml::El& o) { return charts::chart_spec::same(o, root); }))
                edited = edited ? nullptr : &root;
        ASSERT_TRUE(edited) << "exactly one part changed";

        for (const char* kept : {"c:date1904", "c:lang", "c:externalData"}) {
            ASSERT_TRUE(edited->child(kept)) << kept;
            EXPECT_TRUE(charts::chart_spec::same(*line->child(kept), *edited->child(kept))) << kept;
        }
        const xml::El& was = *line->child("c:chart");
        const xml::El& now = *edited->child("c:chart");
        for (const xml::El* el : was.els()) {
            if (el->name == "c:plotArea" || (el->name == "c:legend" && c.command == "chart.legend")) continue;
            const xml::El* mine = now.child(el->name);
            ASSERT_TRUE(mine) << el->name;
            EXPECT_TRUE(charts::chart_spec::same(*el, *mine)) << el->name << ": " << mine->to_xml();
        }
        const xml::El* title = now.child("c:title");
        ASSERT_TRUE(title);
        EXPECT_FALSE(title->child("c:tx")) << "the empty title stays empty: " << title->to_xml();
        const xml::El& area = *now.child("c:plotArea");
        ASSERT_TRUE(area.child(c.plot)) << area.to_xml();
        EXPECT_EQ(area.child("c:lineChart") != nullptr, c.plot == "c:lineChart");
        const xml::El* value_axis = area.child("c:valAx");
        EXPECT_EQ(value_axis != nullptr, c.axes);
        if (value_axis) {
            const xml::El* axis_title = value_axis->child("c:title");
            ASSERT_TRUE(axis_title) << value_axis->to_xml();
            EXPECT_FALSE(axis_title->child("c:tx"));
            // The plot names the axes the part has.
            std::vector<std::string> ids;
            for (const xml::El* id : area.child(c.plot)->children("c:axId"))
                ids.emplace_back(id->attr("val").value_or(""));
            EXPECT_EQ(ids, (std::vector<std::string>{"189545856", "189551744"}));
            const xml::El* pos = value_axis->child("c:axPos");
            ASSERT_TRUE(pos);
            EXPECT_EQ(pos->attr("val").value_or(""), c.args.value("type", "") == "bar" ? "b" : "l");
        }
        const xml::El* ser = area.child(c.plot)->child("c:ser");
        ASSERT_TRUE(ser);
        const xml::El* v = ser->find("c:val") ? ser->find("c:val")->find("c:v") : nullptr;
        ASSERT_TRUE(v);
        EXPECT_EQ(v->text(), c.first_value);
        EXPECT_EQ(ser->find("c:f")->text(), "Sheet1!$B$1") << "the series keeps its cells";
        EXPECT_EQ(area.child(c.plot)->child("c:dLbls") != nullptr, c.command == "chart.dataLabels");
        if (c.command == "chart.legend") {
            const xml::El* legend = now.child("c:legend");
            ASSERT_TRUE(legend);
            EXPECT_EQ(legend->child("c:legendPos")->attr("val").value_or(""), "b");
        }
        const json checked = saved_charts(saved_bytes);
        if (!checked.is_null()) {
            for (const json& chart : checked) EXPECT_EQ(chart["agree"], true) << chart.dump();
        }
    }
}

}  // namespace chart_command_tests
}  // namespace quirewell::engine
