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
#include "zip/package.hpp"

namespace quirewell::engine {
namespace chart_command_tests {

using nlohmann::json;
namespace ch = doc::chart;

// Spelled and ordered exactly as the messages print the types, since the tests compare whole
// messages: a new chart type or another order has to be carried over here.
const std::string kTypes = "column|columnStacked|bar|barStacked|line|area|pie|doughnut|scatter";
const std::string kShape = R"({"categories": [string], "series": [{"name": string, "values": [number|null]}]})";

// The helpers read the live session, so they show the state after the latest command. Since
// inserted() loads its text afresh, one test can insert several charts in turn and still find the
// current one at offset 1 of the first paragraph.
class ChartCommands : public testing::CommandTest {
protected:
    // "ab" with a chart inserted between the letters and selected.
    json inserted(const json& args = {{"type", "column"}}) {
        load("ab");
        caret(0, 1);
        return run("insert.chart", args);
    }
    // Dereferences without a check, so a chart with a description must be selected. The result
    // refers to the session's own data, and edits put a new graphic in place of the old: copy the
    // description before a command if it is to be compared afterwards.
    const ch::ChartSpec& chart_def() const { return **cmd::chart::selected_chart(s); }
    // The offset counts bytes of the paragraph's text and must be that of a graphic; nothing here
    // checks for another kind of object or for none.
    const doc::para::obj::Graphic& object_at(uint64_t off) const {
        return *para(0).object_at(off)->as<doc::para::obj::Graphic>();
    }
    const doc::para::obj::Graphic& object_at_of(uint32_t block, uint64_t off) const {
        return *para(block).object_at(off)->as<doc::para::obj::Graphic>();
    }
};

TEST_F(ChartCommands, WithoutATypeOrDataInsertOpensTheTypePickerAndChangesNothing) {
    // A title alone doesn't make a chart, and a null `type` counts as one not given rather than as
    // a wrong one.
    for (const json& args : {json::object(), json{{"title", "Sales"}}, json{{"type", nullptr}}}) {
        load("ab");
        caret(0, 1);
        const json r = run("insert.chart", args);
        // Anchor and focus still coincide because nothing was inserted that could be selected.
        EXPECT_EQ(r["anchor"], r["focus"]) << args.dump();
        ASSERT_FALSE(s.ui_requests.empty());
        EXPECT_EQ(*s.ui_requests.back(), (json{{"open", "insertChart"}}));
        EXPECT_EQ(para(0).text, "ab") << args.dump();
    }
}

TEST_F(ChartCommands, InsertDrawsTheSampleOfTheTypeAtTheDefaultSizeAndSelectsIt) {
    // Spaces around the type and its letter case don't matter.
    const json r = inserted({{"type", "  PIE "}});
    // The long decimals are float values widened to double, so they compare exactly. The default
    // box is twice as wide as it is high.
    EXPECT_EQ(r["width"].get<double>(), 425.19683837890625);
    EXPECT_EQ(r["height"].get<double>(), 212.59841918945312);
    EXPECT_EQ(r["chart"]["type"], "pie");
    EXPECT_EQ(chart_def(), ch::ChartSpec::sample(ch::ChartType::pie));
    EXPECT_EQ(chart_def().legend, ch::LegendPos::bottom);
    EXPECT_EQ(s.selection.anchor.off, 1u);
    // Offsets are in bytes: the object character takes three, so a chart put in after "a" covers 1
    // to 4.
    EXPECT_EQ(s.selection.focus.off, 4u);
    const auto& g = object_at(1);
    EXPECT_EQ(g.graphic->kind, doc::graphic::GraphicKind::chart);
    EXPECT_FALSE(g.graphic->items.empty()) << "drawn from its chart part";
    // A chart made here carries no source, in contrast to one read from another program's file,
    // which has a source and no description.
    EXPECT_FALSE(g.graphic->source);

    // Sizes: clamped to 36–2,000 pt and then to the text width; a size that is no finite float
    // or not a number takes the default.
    load("ab");
    // Serves when the document has no section; otherwise the first section's page width, less
    // margins and gutter, sets the limit.
    float text_width = 468;
    if (const auto sections = s.doc.sections(); !sections.empty()) {
        const auto& sec = *sections.front().second;
        text_width = sec.pageW - sec.marginLeft - sec.marginRight - sec.gutter;
    }
    // 1e300 is finite as a double but too large for a float, and the string "300" is not read as a
    // number here, so both end at the default width. 10 is raised to 36.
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
    // Chart values are read more leniently than sizes: "2" gives 2 and " +4.5e1 " gives 45, while
    // null and "abc" leave gaps instead of failing. Each gap keeps its place, so the series still
    // has five entries.
    inserted({{"data", {{"series", {{{"name", 7}, {"values", {1, "2", nullptr, "abc", " +4.5e1 "}}}}}}}});
    ASSERT_EQ(chart_def().series.size(), 1u);
    EXPECT_EQ(chart_def().type, ch::ChartType::column) << "data without a type starts from the column sample";
    EXPECT_EQ(chart_def().series[0].name, "7");
    EXPECT_EQ(chart_def().series[0].values, (std::vector<std::optional<double>>{1, 2, std::nullopt, std::nullopt, 45}));
    EXPECT_EQ(chart_def().categories, std::vector<std::string>(5, "")) << "filled up to the longest series";

    // Each argument here needs cleaning: a boolean category becomes its text, 300 characters are
    // cut to 255, a tab turns into a space, and the spaces around the title and after the legend
    // position go.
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
    // A legend of the wrong type is passed over, whereas a string that names no position is an
    // error.
    inserted({{"type", "area"}, {"legend", false}});
    EXPECT_EQ(chart_def().legend, ch::LegendPos::bottom) << "a legend that is no string keeps the sample's";

    // Bounds: 255 series; 4,000 categories; series × categories at most 100,000.
    json many = json::array();
    // One value each, so the product limit stays far away and the cap of 255 series is what cuts
    // the 300.
    for (int i = 0; i < 300; ++i) many.push_back({{"name", "s"}, {"values", {1}}});
    inserted({{"data", {{"series", many}}}});
    EXPECT_EQ(chart_def().series.size(), 255u);
    json wide = json::array();
    for (int i = 0; i < 5000; ++i) wide.push_back("c");
    inserted({{"data", {{"categories", wide}, {"series", many}}}});
    EXPECT_EQ(chart_def().categories.size(), 4000u);
    // The categories are cut first, from 5,000 to 4,000, and the series then have to fit the
    // product: 100,000 / 4,000 leaves 25. Limiting the series to 255 first and fitting the
    // categories to them would give another result.
    EXPECT_EQ(chart_def().series.size(), 25u);
}

TEST_F(ChartCommands, ArgumentErrorsAreReportedInTheirOrderBeforeAnythingChanges) {
    // Two rows carry two faults to fix the order of the checks: with "Q1" as categories and 1 as
    // series the categories are named, and with an unknown type and an unknown legend the type is.
    // The legend row with a leading space shows that " none" is not taken for "none", although
    // "left " is accepted as a position.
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
        // A new chart per case gives the chart commands something selected. It also lets the
        // insert cases show that the selected chart isn't replaced when the arguments are wrong.
        inserted();
        // A copy, because chart_def() returns a reference into the session and would otherwise be
        // compared with itself.
        const ch::ChartSpec before = chart_def();
        const std::string text = para(0).text;
        // The prefix tells the kinds of refusal apart: "bad parameters" for arguments, "not
        // available" when the enabled test says no.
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
    // The type changes alone: the doughnut keeps the column sample's series instead of getting the
    // sample of its own type.
    EXPECT_EQ(chart_def().series, ch::ChartSpec::sample(ch::ChartType::column).series) << "the data stays";
    EXPECT_EQ(object_at(1).w, 300);
    EXPECT_EQ(object_at(1).h, 150);
    EXPECT_NE(&*object_at(1).graphic, before) << "a new drawing in place of the old";

    // An empty series list is accepted in an edit, though inserting with data that has no `series`
    // is an error.
    run("chart.editData", {{"data", {{"series", json::array()}}}});
    EXPECT_TRUE(chart_def().series.empty());
    EXPECT_EQ(chart_def().categories.size(), 4u) << "the categories not given stay";
    // The data may also stand directly in the arguments, without the `data` wrapper used above.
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
    // Set again first, so that the null in the next call has a title to remove.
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
    // The labels are already on, so a switch would turn them off; that they stay on shows that
    // `value` was read.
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
        // Puts a chart graphic without a description straight into the document, past the
        // commands. The selection made by inserted() still covers the object, so the enabled test
        // now looks at this graphic.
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
        // A diagram is no chart at all, so the answer goes back to asking for a selection instead
        // of naming another program.
        drawn.kind = doc::graphic::GraphicKind::diagram;
        g.graphic = base::Shared<doc::graphic::Graphic>(std::move(drawn));
    }
    EXPECT_EQ(fails("chart.legend"), "not available: chart.legend: select a chart first");
}

TEST_F(ChartCommands, AResizedChartIsDrawnAgainForItsNewBox) {
    inserted({{"type", "column"}, {"width", 300}, {"height", 150}});
    auto& object = *edit_para(0).object_at_mut(1);
    auto& g = *object.as<doc::para::obj::Graphic>();
    // Only the object's size changes here; the drawing inside keeps its old box until redraw()
    // makes a new one from the chart's description.
    g.w = 200;
    g.h = 100;
    cmd::chart::redraw(object, s.doc.settings.themeColors);
    EXPECT_EQ(g.graphic->w, 200) << "the drawing follows the object";
    EXPECT_EQ(g.graphic->h, 100);
    EXPECT_FALSE(g.graphic->items.empty());
    // Drawing again changes the picture and its box, not the data it is drawn from.
    EXPECT_EQ(**g.graphic->chart, ch::ChartSpec::sample(ch::ChartType::column));

    // A graphic without a chart description is left as it is.
    doc::graphic::Graphic ink;
    ink.kind = doc::graphic::GraphicKind::ink;
    // The object is 200 wide by now, so a redraw that ignored the missing description would bring
    // this 5 up to 200.
    ink.w = 5;
    g.graphic = base::Shared<doc::graphic::Graphic>(std::move(ink));
    cmd::chart::redraw(object, s.doc.settings.themeColors);
    EXPECT_EQ(g.graphic->w, 5);
}

TEST_F(ChartCommands, AChartMadeHereKeepsItsDescriptionThroughDocx) {
    // Sets each part of the description that could get lost in the file, including a gap in the
    // values and labels that are off by default.
    inserted({{"type", "line"},
              {"data", {{"categories", {"a", "b"}}, {"series", {{{"name", "S"}, {"values", {1.5, nullptr}}}}}}},
              {"title", "Trend"},
              {"legend", "right"},
              {"dataLabels", true}});
    // Copied so that the description read back is compared with the one that was written.
    const ch::ChartSpec made = chart_def();
    auto bytes = docx::write::write_as(s.doc, docx::Flavor::Document);
    ASSERT_TRUE(bytes) << bytes.error().message();
    auto back = docx::read::read(*bytes);
    ASSERT_TRUE(back) << back.error().message();
    // The chart has to come back at the same offset, between the two letters.
    const auto* g = back->para(doc::StoryRef::Body(), doc::Path::top(0))->object_at(1);
    ASSERT_TRUE(g && g->as<doc::para::obj::Graphic>());
    const auto& graphic = *g->as<doc::para::obj::Graphic>()->graphic;
    ASSERT_TRUE(graphic.chart) << "editable after reopening";
    EXPECT_EQ(**graphic.chart, made);

    // Another reader finds the inline chart and its chart part, with the title and the series.
    if (!quirewell::testing::tool_present(quirewell::testing::python_has("docx"), "python3-docx")) return;
    const std::string path = quirewell::testing::temp_file(std::string_view(bytes->data(), bytes->size()), ".docx");
    // Prints the number of inline charts, then one line per chart part saying whether the title,
    // the line chart and the series name occur in its XML. The expected output therefore also
    // rules out a second chart part.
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
    // Gives a null value, which callers test with is_null() to leave out the checks that need the
    // script.
    if (!quirewell::testing::tool_present(quirewell::testing::python_has("openpyxl"), "python3-openpyxl")) return {};
    const std::string path = quirewell::testing::temp_file(docx_bytes, ".docx");
    const std::string script = quirewell::testing::temp_file(kWorkbookCheck, ".py");
    // Python's warnings are silenced because the output is parsed as JSON; the error stream is
    // joined in so that a failing script's message appears in the test's report.
    const auto [status, out] =
        quirewell::testing::run("/usr/bin/python3 -W ignore '" + script + "' '" + path + "' 2>&1");
    std::filesystem::remove(path);
    std::filesystem::remove(script);
    EXPECT_EQ(status, 0) << out;
    // The output of a failed run is no JSON, so it isn't parsed. The failure is already recorded,
    // and callers get the same null as when the tool is missing.
    return status == 0 ? json::parse(out) : json();
}

// A failed write is recorded as a test failure and gives an empty string, so the caller's next
// step has to cope with empty bytes.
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
    // Looks into the package directly, so the absence of a workbook is checked even where the
    // Python tools are missing.
    for (const auto& [name, part] : package->parts) EXPECT_FALSE(name.ends_with(".xlsx")) << name;
    const json charts = saved_charts(bytes);
    if (charts.is_null()) return;
    ASSERT_EQ(charts.size(), 1u) << charts.dump();
    EXPECT_TRUE(charts[0]["workbook"].is_null()) << charts.dump();
    // The script sets "agree" to false for a cell reference when there is no workbook to look in.
    // True here thus means that the series hold their data as literals, with no references left.
    EXPECT_EQ(charts[0]["agree"], true) << charts.dump();
    const json& series = charts[0]["series"];
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0]["tx"], json({"Wool"}));
    EXPECT_EQ(series[0]["cat"], json({"North", "South", "East"}));
    // The script reports the text of the points, hence strings, and null for a point that isn't
    // there. The gap keeps its place because the list is as long as the part's point count.
    EXPECT_EQ(series[0]["val"], json({"1.25", nullptr, "7"}));
    EXPECT_EQ(series[1]["val"], json({"2", "3", "-4.5"}));

    // Categories taken away: the series still have three values, under three empty labels.
    run("chart.editData", {{"categories", json::array()}});
    const json unlabelled = saved_charts(written(s.doc));
    ASSERT_EQ(unlabelled.size(), 1u);
    EXPECT_EQ(unlabelled[0]["agree"], true) << unlabelled.dump();
    // The script gives null both for a point left out and for one with empty text.
    EXPECT_EQ(unlabelled[0]["series"][0]["cat"], json({nullptr, nullptr, nullptr}));
    EXPECT_EQ(unlabelled[0]["series"][1]["val"], json({"2", "3", "-4.5"}));
    // The barest case, a series with a name but no values or labels: the part must still be well
    // formed enough for the script to read the name.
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
    // The new chart goes in at the very start of the file's text, before the charts that came with
    // it.
    caret(0, 0);
    run("insert.chart", {{"type", "pie"}});
    std::string bytes = written(s.doc);
    // Together with the write above this makes three saves. A workbook added per save instead of
    // kept would raise the count with each round.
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
    // Seven workbooks for eight charts: the one inserted above has none, which the count of
    // `without` below confirms.
    EXPECT_EQ(books.size(), 7u) << ::testing::PrintToString(books);
    const json charts = saved_charts(bytes);
    if (charts.is_null()) return;
    ASSERT_EQ(charts.size(), 8u);
    std::size_t without = 0;
    for (const json& c : charts) {
        // For a chart with a workbook this compares its cells with the values cached in the part;
        // for the one without, it means that there are no cell references.
        EXPECT_EQ(c["agree"], true) << c.dump();
        without += c["workbook"].is_null() ? 1 : 0;
    }
    EXPECT_EQ(without, 1u) << charts.dump();
}

// The charts of the body, by block and offset.
std::vector<std::pair<uint32_t, uint64_t>> body_charts(const doc::Document& d) {
    // Looks through the top-level blocks that are paragraphs and searches their text for the
    // object character. Other objects use that character too, so the object's type and then the
    // graphic's kind are tested. Offsets are in bytes, as select() takes them.
    std::vector<std::pair<uint32_t, uint64_t>> out;
    for (uint32_t b = 0; b < d.body.size(); ++b)
        if (const auto* p = d.para(doc::StoryRef::Body(), doc::Path::top(b)))
            for (std::size_t off = p->text.find(testing::kObjectChar); off != std::string::npos;
                 off = p->text.find(testing::kObjectChar, off + 1))
                if (const auto* g = p->object_at(off)->as<doc::para::obj::Graphic>();
                    g && g->graphic->kind == doc::graphic::GraphicKind::chart)
                    out.emplace_back(b, off);
    return out;
}

// A chart another program made, whose part is not one written here, is shown and not edited:
// the chart commands are unavailable with the reason, nothing is edited, and the chart is saved
// with its own part and workbook.
TEST_F(ChartCommands, AnotherProgramsChartIsShownAndNotEdited) {
    const auto file = std::filesystem::path(quirewell::testing::testdata_dir()) / "docx" / "chart.docx";
    auto opened = docx::read::read(quirewell::testing::file_bytes(file));
    ASSERT_TRUE(opened) << opened.error().message();
    s.set_document(std::move(*opened));
    const auto charts = body_charts(s.doc);
    ASSERT_FALSE(charts.empty());
    // The first chart stands for the others in the refusals; the saved file is checked for all of
    // them at the end.
    const auto [b, off] = charts[0];
    // Covers exactly the object character, the same selection that inserting a chart leaves
    // behind.
    select(b, off, b, off + testing::kObjectChar.size());
    // Held by reference for the address comparison below: a command that drew the chart again
    // would put another graphic in its place.
    const doc::graphic::Graphic& g = *object_at_of(b, off).graphic;
    ASSERT_FALSE(g.chart) << "not a part this program wrote";
    ASSERT_TRUE(g.source);
    // The chart is selected, yet nothing is returned because it has no description to edit;
    // has_chart() supplies the reason.
    EXPECT_FALSE(cmd::chart::selected_chart(s));
    const std::string reason = "this chart was made in another program: Velmarrow Dore shows it but can't edit it";
    EXPECT_EQ(cmd::chart::has_chart(s), reason);
    const std::string before = written(s.doc);
    // These arguments would be accepted for a chart made here, so the refusal comes from the chart
    // and not from its parameters.
    for (const auto& [id, args] : std::vector<std::pair<std::string, json>>{
             {"chart.type", {{"type", "line"}}},
             {"chart.editData", {{"series", {{{"name", "Crates"}, {"values", {10, 20, 30}}}}}}},
             {"chart.title", json::object()},
             {"chart.legend", {{"pos", "left"}}},
             {"chart.dataLabels", {{"on", true}}}}) {
        EXPECT_EQ(fails(id, args), "not available: " + id + ": " + reason);
        EXPECT_EQ(&object_at_of(b, off).graphic.get(), &g) << id;
    }
    // Asked directly, the change is refused as well.
    EXPECT_EQ(cmd::chart::type(s, json{{"type", "line"}}).error().message(),
              "not available: this chart can't be edited");
    // Byte equality needs the writer to give the same bytes for an unchanged document, so nothing
    // that varies between two saves may enter the file.
    EXPECT_EQ(written(s.doc), before);
    const json saved = saved_charts(before);
    if (saved.is_null()) return;
    for (const json& c : saved) {
        EXPECT_EQ(c["agree"], true) << c.dump();
        // Other programs' charts must keep their workbook, the opposite of what a chart made here
        // is checked for.
        EXPECT_FALSE(c["workbook"].is_null()) << c.dump();
    }
}

}  // namespace chart_command_tests
}  // namespace quirewell::engine
