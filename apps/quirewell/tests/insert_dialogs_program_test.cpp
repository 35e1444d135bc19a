// The real program under a display: the Field and Symbol dialogs of the Insert family opened
// through the control channel, changed with scripted clicks, keys and text, confirmed or
// dismissed, and checked in the document (and in a saved file) and in screenshots.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace insert_dialogs_program_test {

using namespace quirewell::testing;

Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }
Json dialog(Program& p) {
    frames(p);
    return inspect(p)["dialog"];
}
void key(Program& p, const std::string& name, Json mods = Json::object()) {
    mods["key"] = name;
    ASSERT_EQ(p.call("ui.key", mods)["ok"], true);
    frames(p);
}
void type(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}
Json items(Program& p) {
    frames(p);
    return inspect(p)["dialogItems"];
}
// Clicks a control the open dialog drew, `dx` points from its left edge (its middle when
// negative); `count` 2 double-clicks.
void click(Program& p, const std::string& item, int count = 1, float dx = -1) {
    const Json all = items(p);
    ASSERT_TRUE(all.contains(item)) << item << " in " << all.dump();
    const Json r = all[item]["rect"];
    const float x = r[0].get<float>() + (dx < 0 ? r[2].get<float>() / 2 : dx),
                y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", count}})["ok"], true);
    frames(p, 3);
}
Json open_dialog(Program& p, const std::string& name) {
    const Json r = p.call("ui.dialog", {{"name", name}});
    frames(p, 3);
    return r["result"];
}
Json paragraph(Program& p, int index) {
    return run(p, "document.paragraph", {{"path", {index}}})["result"]["paragraph"];
}
std::string body_text(Program& p) { return run(p, "document.text")["result"]["text"].get<std::string>(); }

TEST(InsertDialogsProgram, FieldPicksATypeBuildsItsCodeAndInsertsIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("field-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Page "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);

    // Insert › Field's chord without arguments opens the dialog on DATE.
    key(p, "F9", {{"ctrl", true}});
    Json d = dialog(p);
    EXPECT_EQ(d, (Json{{"dialog", "insert"},
                       {"form", "field"},
                       {"category", "(All)"},
                       {"name", "DATE"},
                       {"dateFormat", "M/d/yyyy"},
                       {"numberFormat", ""},
                       {"target", ""},
                       {"styleSwitches", ""},
                       {"preserve", true},
                       {"codes", false},
                       {"code", "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT"}}))
        << d.dump();
    ASSERT_TRUE(shots.take(p, "opened"));

    // PAGE from the list; its number format; "Preserve formatting" off.
    click(p, "field.name.PAGE");
    d = dialog(p);
    EXPECT_EQ(d["name"], "PAGE");
    ASSERT_TRUE(shots.take(p, "page"));
    click(p, "field.number");
    frames(p);
    ASSERT_TRUE(shots.take(p, "number-open"));
    click(p, "field.number.roman");
    d = dialog(p);
    EXPECT_EQ(d["numberFormat"], "roman");
    EXPECT_EQ(d["code"], "PAGE \\* MERGEFORMAT") << "the code field follows the options only on a new name";
    click(p, "field.preserve");
    EXPECT_EQ(dialog(p)["preserve"], false);

    // OK (Enter) inserts the field and closes the dialog.
    key(p, "Enter");
    EXPECT_TRUE(dialog(p).is_null());
    Json placed = paragraph(p, 0)["objects"];
    ASSERT_EQ(placed.size(), 1u) << placed.dump();
    EXPECT_EQ(placed[0]["instr"], "PAGE \\* roman") << placed.dump();

    // The codes view: a hand-typed instruction is what OK sends; an empty one disables OK.
    ASSERT_EQ(open_dialog(p, "field")["dialog"], "field");
    click(p, "field.codes");
    d = dialog(p);
    EXPECT_EQ(d["codes"], true);
    EXPECT_EQ(d["code"], "DATE \\@ \"M/d/yyyy\" \\* MERGEFORMAT");
    click(p, "field.code");
    key(p, "A", {{"ctrl", true}});
    key(p, "Delete");
    EXPECT_EQ(dialog(p)["code"], "");
    EXPECT_EQ(items(p)["confirm"]["enabled"], false);
    key(p, "Enter");
    EXPECT_FALSE(dialog(p).is_null()) << "Enter does nothing while OK is disabled";
    type(p, "  mergefield  First Name");
    ASSERT_TRUE(shots.take(p, "codes"));
    click(p, "confirm");
    EXPECT_TRUE(dialog(p).is_null());
    placed = paragraph(p, 0)["objects"];
    ASSERT_EQ(placed.size(), 2u) << placed.dump();
    EXPECT_EQ(placed[1]["instr"], "mergefield  First Name") << placed.dump();
    EXPECT_EQ(placed[1]["result"], "\u00ABFirst\u00BB") << placed.dump();

    // Cancel and Escape insert nothing.
    ASSERT_EQ(open_dialog(p, "field")["dialog"], "field");
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
    ASSERT_EQ(open_dialog(p, "field")["dialog"], "field");
    key(p, "Escape");
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(paragraph(p, 0)["objects"].size(), 2u);

    // The saved file holds both instructions.
    const Json saved =
        saved_and_read(p, shots.dir, "print(json.dumps([e.text for e in d.element.body.iter(qn('w:instrText'))]))\n");
    EXPECT_EQ(saved, (Json::array({" PAGE \\* roman ", " mergefield  First Name "}))) << saved.dump();
}

// A click only selects a cell; a double click inserts the cell under the pointer, not the
// character that was selected before it.
TEST(InsertDialogsProgram, SymbolDoubleClickInsertsTheCellClickedNotTheSelection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "x"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 1}}}})["ok"], true);
    ASSERT_EQ(open_dialog(p, "symbol"), (Json{{"dialog", "symbol"}}));
    Json d = dialog(p);
    ASSERT_TRUE(d.is_object());
    ASSERT_EQ(d["selected"], "!");

    click(p, "symbol.cell.0024");
    d = dialog(p);
    EXPECT_EQ(d["selected"], "$");
    EXPECT_EQ(d["code"], "0024");
    EXPECT_EQ(body_text(p), "x") << "a single click inserts nothing";
    // Frames in which the code field is left alone keep the selection.
    frames(p, 3);
    EXPECT_EQ(dialog(p)["selected"], "$");

    click(p, "symbol.cell.0023", 2);
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["selected"], "#");
    EXPECT_EQ(body_text(p), "x#");
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
}

TEST(InsertDialogsProgram, SymbolInsertsTheChosenCharacterInTheChosenFontAndStaysOpen) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("symbol-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "x"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 1}}}})["ok"], true);

    ASSERT_EQ(open_dialog(p, "symbol"), (Json{{"dialog", "symbol"}}));
    Json d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["form"], "symbol");
    EXPECT_EQ(d["tab"], 0);
    EXPECT_EQ(d["font"], "");
    EXPECT_EQ(d["selected"], "!") << "the first character above the space";
    EXPECT_EQ(d["code"], "0021");
    ASSERT_TRUE(shots.take(p, "opened"));

    // A code typed in the code field selects its character; Insert puts it in with the text's
    // own formatting (no font sent) and the dialog stays.
    click(p, "symbol.code");
    key(p, "A", {{"ctrl", true}});
    type(p, "u+00a9");
    d = dialog(p);
    EXPECT_EQ(d["selected"], "\u00A9");
    EXPECT_EQ(d["code"], "u+00a9");
    click(p, "confirm");
    d = dialog(p);
    ASSERT_TRUE(d.is_object()) << "Insert keeps the dialog open";
    EXPECT_EQ(body_text(p), "x\u00A9");
    ASSERT_TRUE(shots.take(p, "recent"));

    // Another font, typed into the font box: Enter commits it, the grid shows its characters and,
    // as the dialog's confirm key, inserts the selection in that font.
    click(p, "symbol.font", 1, 30);
    key(p, "A", {{"ctrl", true}});
    type(p, "DejaVu Serif");
    key(p, "Enter");
    d = dialog(p);
    ASSERT_TRUE(d.is_object()) << "the dialog stays";
    EXPECT_EQ(d["font"], "DejaVu Serif") << d.dump();
    EXPECT_EQ(d["selected"], "\u00A9") << "the selection stays when the font has it";
    EXPECT_EQ(body_text(p), "x\u00A9\u00A9");
    {
        const Json runs = paragraph(p, 0)["runs"];
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back()["props"]["font"], "DejaVu Serif") << runs.dump();
    }
    // A double click on a cell inserts it at once in that font.
    click(p, "symbol.code");
    key(p, "A", {{"ctrl", true}});
    type(p, "2192");
    frames(p, 3);
    ASSERT_TRUE(shots.take(p, "arrow"));
    click(p, "symbol.cell.2192", 2);
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(body_text(p), "x\u00A9\u00A9\u2192");
    const Json runs = paragraph(p, 0)["runs"];
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back()["props"]["font"], "DejaVu Serif") << runs.dump();

    // The recent row holds all three, newest first, the copyright sign once in each font; a click
    // takes its font and character back.
    const Json ui = inspect(p);
    EXPECT_EQ(ui["ui"]["recentSymbols"], (Json::array({{{"ch", "\u2192"}, {"font", "DejaVu Serif"}},
                                                       {{"ch", "\u00A9"}, {"font", "DejaVu Serif"}},
                                                       {{"ch", "\u00A9"}, {"font", ""}}})))
        << ui["ui"].dump();
    click(p, "symbol.recent.2");
    d = dialog(p);
    EXPECT_EQ(d["font"], "");
    EXPECT_EQ(d["selected"], "\u00A9");

    // The Special Characters tab: Ellipsis by a double click, the non-breaking space through its
    // own typing command.
    click(p, "symbol.tab.special");
    EXPECT_EQ(dialog(p)["tab"], 1);
    ASSERT_TRUE(shots.take(p, "special"));
    {
        const Json list = items(p)["special.list"]["rect"];
        ASSERT_TRUE(list.is_array());
        ASSERT_EQ(p.call("ui.wheel", {{"x", list[0].get<float>() + 100},
                                      {"y", list[1].get<float>() + 100},
                                      {"dy", -3},
                                      {"unit", "line"}})["ok"],
                  true);
        frames(p, 3);
    }
    ASSERT_TRUE(shots.take(p, "special-scrolled"));
    click(p, "special.13", 2);
    EXPECT_EQ(body_text(p), "x\u00A9\u00A9\u2192\u2026");
    EXPECT_EQ(dialog(p)["special"], 13);
    click(p, "special.7");
    key(p, "Enter");
    EXPECT_EQ(body_text(p), "x\u00A9\u00A9\u2192\u2026\u00A0");
    EXPECT_EQ(inspect(p)["ui"]["recentSymbols"][0], (Json{{"ch", "\u00A0"}, {"font", ""}}));

    // Saved: the second copyright sign and the arrow are set in their font, the text around them
    // in the text's own.
    const Json saved =
        saved_and_read(p, shots.dir, "print(json.dumps([[r.text, r.font.name] for r in d.paragraphs[0].runs]))\n");
    ASSERT_TRUE(saved.is_array()) << saved.dump();
    std::string in_font, elsewhere;
    for (const Json& r : saved) (r[1] == "DejaVu Serif" ? in_font : elsewhere) += r[0].get<std::string>();
    EXPECT_EQ(in_font, "\u00A9\u2192") << saved.dump();
    EXPECT_EQ(elsewhere, "x\u00A9\u2026\u00A0") << saved.dump();

    // Close (Escape) closes; "specialCharacters" opens on the second tab.
    key(p, "Escape");
    EXPECT_TRUE(dialog(p).is_null());
    ASSERT_EQ(open_dialog(p, "specialCharacters")["dialog"], "symbol");
    d = dialog(p);
    EXPECT_EQ(d["tab"], 1);
    EXPECT_EQ(d["special"], 0);
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
}

}  // namespace insert_dialogs_program_test

namespace insert_dialogs_program_test {

// How far the change reaches: "This section" is offered, and first, only when the document has
// several sections; "Equal column width" is off limits with one column.
TEST(InsertDialogsProgram, ColumnsOffersThisSectionOnlyWithSeveralSections) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "One\nTwo"}})["ok"], true);
    auto offered = [&] {
        click(p, "columns.apply");
        const Json all = items(p);
        std::vector<std::pair<float, std::string>> rows;
        for (const char* v : {"section", "document", "forward"})
            if (all.contains(std::string("columns.apply.") + v))
                rows.emplace_back(all[std::string("columns.apply.") + v]["rect"][1].get<float>(), v);
        std::sort(rows.begin(), rows.end());
        Json out = Json::array();
        for (const auto& r : rows) out.push_back(r.second);
        return out;
    };

    ASSERT_EQ(open_dialog(p, "columns")["dialog"], "columns");
    EXPECT_EQ(items(p)["columns.equal"]["enabled"], false) << "one column";
    EXPECT_EQ(offered(), (Json::array({"document", "forward"})));
    key(p, "Escape");
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());

    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(run(p, "layout.break", {{"kind", "continuous"}})["ok"], true);
    ASSERT_EQ(open_dialog(p, "columns")["dialog"], "columns");
    Json d = dialog(p);
    EXPECT_EQ(d["sections"], true);
    EXPECT_EQ(d["apply"], "section");
    click(p, "columns.preset.two");
    EXPECT_EQ(items(p)["columns.equal"]["enabled"], true);
    EXPECT_EQ(offered(), (Json::array({"section", "document", "forward"})));
    click(p, "columns.apply.forward");
    EXPECT_EQ(dialog(p)["apply"], "forward");
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
}

TEST(InsertDialogsProgram, ColumnsSetsTheSectionFromAPresetOrByWidth) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("columns-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some text to set in columns"}})["ok"], true);
    ASSERT_EQ(open_dialog(p, "columns"), (Json{{"dialog", "columns"}}));
    Json d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["form"], "columns");
    EXPECT_EQ(d["count"], 1);
    EXPECT_EQ(d["equal"], true);
    EXPECT_EQ(d["apply"], "document") << "a single section";
    EXPECT_EQ(d["sections"], false);
    EXPECT_NEAR(d["textWidth"].get<double>(), 6.5, 1e-4) << d.dump();
    ASSERT_TRUE(shots.take(p, "opened"));
    // One column: "Equal column width" is greyed, showing what the form holds.
    EXPECT_EQ(items(p)["columns.equal"]["enabled"], false);
    click(p, "columns.equal");
    EXPECT_EQ(dialog(p)["equal"], true) << "a greyed box takes no click";

    // "Equal column width" with two columns: off leaves the widths, on evens them out at once.
    click(p, "columns.preset.left");
    EXPECT_EQ(items(p)["columns.equal"]["enabled"], true);
    d = dialog(p);
    ASSERT_EQ(d["cols"].size(), 2u) << d.dump();
    EXPECT_EQ(d["equal"], false) << d.dump();
    const Json left = d["cols"];
    EXPECT_LT(left[0][0].get<double>(), left[1][0].get<double>()) << "the left column is the narrower";
    click(p, "columns.equal");
    d = dialog(p);
    EXPECT_EQ(d["equal"], true);
    EXPECT_NEAR(d["cols"][0][0].get<double>(), d["cols"][1][0].get<double>(), 1e-4) << d.dump();
    click(p, "columns.equal");
    d = dialog(p);
    EXPECT_EQ(d["equal"], false);
    EXPECT_NEAR(d["cols"][0][0].get<double>(), d["cols"][1][0].get<double>(), 1e-4) << "switching off keeps them";

    // "Two" with a line between; Enter is OK.
    click(p, "columns.preset.two");
    click(p, "columns.separator");
    d = dialog(p);
    EXPECT_EQ(d["count"], 2);
    EXPECT_EQ(d["separator"], true);
    ASSERT_EQ(d["cols"].size(), 2u);
    EXPECT_NEAR(d["cols"][0][0].get<double>(), 3.0, 1e-4);
    EXPECT_NEAR(d["cols"][0][1].get<double>(), 0.5, 1e-4);
    ASSERT_TRUE(shots.take(p, "two"));
    key(p, "Enter");
    EXPECT_TRUE(dialog(p).is_null());
    Json columns = run(p, "document.inspect")["result"]["sections"].back()["props"]["columns"];
    EXPECT_EQ(columns["count"], 2) << columns.dump();
    EXPECT_EQ(columns["separator"], true) << columns.dump();
    EXPECT_EQ(columns["space"], 36) << columns.dump();

    // "Left" and a wider first column: explicit widths go to the section.
    ASSERT_EQ(open_dialog(p, "columns")["dialog"], "columns");
    d = dialog(p);
    EXPECT_EQ(d["count"], 2) << "the section's columns come back";
    EXPECT_EQ(d["separator"], true);
    click(p, "columns.preset.left");
    // A double click turns the first width into a text field.
    click(p, "columns.width.1", 2);
    key(p, "A", {{"ctrl", true}});
    type(p, "3");
    key(p, "Tab");
    d = dialog(p);
    ASSERT_EQ(d["cols"].size(), 2u) << d.dump();
    EXPECT_NEAR(d["cols"][0][0].get<double>(), 3.0, 1e-4) << d.dump();
    EXPECT_NEAR(d["cols"][1][0].get<double>(), 3.0, 1e-4) << "the neighbour gives way";
    ASSERT_TRUE(shots.take(p, "left-edited"));
    click(p, "confirm");
    EXPECT_TRUE(dialog(p).is_null());
    columns = run(p, "document.inspect")["result"]["sections"].back()["props"]["columns"];
    EXPECT_EQ(columns["widths"], (Json::array({{216.0, 36.0}, {216.0, 0.0}}))) << columns.dump();

    const Json saved =
        saved_and_read(p, shots.dir,
                       "c = d.sections[-1]._sectPr.find(qn('w:cols'))\n"
                       "print(json.dumps([c.get(qn('w:num')), c.get(qn('w:sep')), c.get(qn('w:equalWidth')),"
                       " [x.get(qn('w:w')) for x in c.findall(qn('w:col'))]]))\n");
    EXPECT_EQ(saved[0], "2") << saved.dump();
    EXPECT_EQ(saved[1], "1") << saved.dump();
    EXPECT_EQ(saved[3], (Json::array({"4320", "4320"}))) << saved.dump();

    // Cancel changes nothing.
    ASSERT_EQ(open_dialog(p, "columns")["dialog"], "columns");
    click(p, "columns.preset.three");
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(run(p, "document.inspect")["result"]["sections"].back()["props"]["columns"], columns);
}

}  // namespace insert_dialogs_program_test

namespace insert_dialogs_program_test {

// The chart objects of the first paragraph: their types, in order.
Json chart_types(Program& p) {
    Json out = Json::array();
    const Json objects = paragraph(p, 0)["objects"];
    for (const Json& o : objects)
        if (o.contains("graphic") && o["graphic"].contains("chart")) out.push_back(o["graphic"]["chart"]["type"]);
    return out;
}

TEST(InsertDialogsProgram, ChartTypeInsertsAChartChangesItsTypeAndEditDataChangesItsData) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("chart-type-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Sales"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    open_dialog(p, "changeChartType");
    EXPECT_TRUE(dialog(p).is_null()) << "no chart is selected";

    ASSERT_EQ(open_dialog(p, "insertChart"), (Json{{"dialog", "insertChart"}}));
    Json d = dialog(p);
    EXPECT_EQ(d, (Json{{"dialog", "insert"}, {"form", "chartType"}, {"type", "column"}, {"change", false}}));
    ASSERT_TRUE(shots.take(p, "insert"));
    // A double click on a tile inserts that kind at once.
    click(p, "chart.pie", 2);
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(chart_types(p), (Json::array({"pie"}))) << paragraph(p, 0).dump();

    // The chart selected: Change Chart Type opens on its type; a click and OK change it.
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 5}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 8}}}})["ok"],
              true);
    ASSERT_EQ(open_dialog(p, "changeChartType"), (Json{{"dialog", "changeChartType"}}));
    d = dialog(p);
    EXPECT_EQ(d["type"], "pie");
    EXPECT_EQ(d["change"], true);
    frames(p, 3);
    ASSERT_TRUE(shots.take(p, "change"));
    click(p, "chart.barStacked");
    EXPECT_EQ(dialog(p)["type"], "barStacked");
    click(p, "confirm");
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(chart_types(p), (Json::array({"barStacked"})));

    // Insert Chart with the chart selected starts on its type and still inserts a new one.
    ASSERT_EQ(open_dialog(p, "insertChart")["dialog"], "insertChart");
    EXPECT_EQ(dialog(p)["type"], "barStacked");
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(chart_types(p).size(), 1u);

    // Edit Data: the chart's table, a cell retyped, a bad cell refused in the dialog.
    ASSERT_EQ(open_dialog(p, "chartData"), (Json{{"dialog", "chartData"}}));
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["form"], "chartData");
    EXPECT_EQ(d["categories"], (Json::array({"North", "East", "South", "West"}))) << d.dump();
    EXPECT_EQ(d["names"], (Json::array({"Share"})));
    EXPECT_EQ(d["cells"][0], (Json::array({"38"})));
    ASSERT_TRUE(shots.take(p, "data"));
    click(p, "chart.cell.0.0");
    key(p, "A", {{"ctrl", true}});
    type(p, "abc");
    click(p, "confirm");
    d = dialog(p);
    ASSERT_TRUE(d.is_object()) << "a bad cell keeps the dialog open";
    EXPECT_EQ(d["message"], "\u201Cabc\u201D (North, Share) isn't a number.");
    ASSERT_TRUE(shots.take(p, "data-refused"));
    click(p, "chart.cell.0.0");
    key(p, "A", {{"ctrl", true}});
    type(p, "41,5");
    click(p, "chart.addSeries");
    EXPECT_EQ(dialog(p)["names"], (Json::array({"Share", "Series 2"})));
    // With two series each can go; once one has gone, the last one's remove button is greyed out.
    EXPECT_EQ(items(p)["chart.removeSeries.0"]["enabled"], true);
    click(p, "chart.removeSeries.1");
    EXPECT_EQ(dialog(p)["names"], (Json::array({"Share"})));
    EXPECT_EQ(items(p)["chart.removeSeries.0"]["enabled"], false);
    click(p, "chart.removeSeries.0");
    EXPECT_EQ(dialog(p)["names"], (Json::array({"Share"}))) << "the last series stays";
    click(p, "chart.addSeries");
    EXPECT_EQ(dialog(p)["names"], (Json::array({"Share", "Series 2"})));
    click(p, "confirm");
    EXPECT_TRUE(dialog(p).is_null());
    const Json objects = paragraph(p, 0)["objects"];
    ASSERT_FALSE(objects.empty());
    const Json chart = objects[0]["graphic"]["chart"];
    EXPECT_EQ(chart["series"][0]["values"][0], 41.5) << chart.dump();
    EXPECT_EQ(chart["series"].size(), 2u) << chart.dump();
    // Without a chart in the selection, nothing opens.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    open_dialog(p, "chartData");
    EXPECT_TRUE(dialog(p).is_null());
}

// The chart data grid's rows: a category box, the row's remove button and one value box per
// series, each under its series' name box; removing the third row takes out index 2 with its
// values, the last row cannot go, and a row whose category is empty keeps its boxes.
TEST(InsertDialogsProgram, ChartDataRowsStandUnderTheirSeriesAndGoOneByOne) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("chart-data-rows");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Sales"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    ASSERT_EQ(run(p, "insert.chart", {{"type", "pie"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 5}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 8}}}})["ok"],
              true);
    ASSERT_EQ(open_dialog(p, "chartData"), (Json{{"dialog", "chartData"}}));
    click(p, "chart.addSeries");
    Json d = dialog(p);
    ASSERT_EQ(d["categories"], (Json::array({"North", "East", "South", "West"}))) << d.dump();
    ASSERT_EQ(d["names"].size(), 2u);
    const Json cells = d["cells"];
    ASSERT_TRUE(shots.take(p, "two-series"));

    Json all = items(p);
    for (int s = 0; s < 2; ++s) {
        const std::string series = std::to_string(s);
        const Json name = all["chart.name." + series]["rect"], cell = all["chart.cell.3." + series]["rect"];
        ASSERT_TRUE(name.is_array() && cell.is_array()) << all.dump();
        EXPECT_FLOAT_EQ(cell[0].get<float>(), name[0].get<float>()) << "series " << s << " stands under its name";
        EXPECT_FLOAT_EQ(cell[2].get<float>(), 96) << "series " << s;
    }
    EXPECT_FLOAT_EQ(all["chart.category.0"]["rect"][2].get<float>(), 96);
    EXPECT_LT(all["chart.category.0"]["rect"][0].get<float>(), all["chart.removeRow.0"]["rect"][0].get<float>());
    EXPECT_LT(all["chart.removeRow.0"]["rect"][0].get<float>(), all["chart.cell.0.0"]["rect"][0].get<float>());

    click(p, "chart.removeRow.2");
    d = dialog(p);
    EXPECT_EQ(d["categories"], (Json::array({"North", "East", "West"})));
    EXPECT_EQ(d["cells"], (Json::array({cells[0], cells[1], cells[3]}))) << "the row's values went with it";

    // A row with an empty category keeps its remove button and its values.
    click(p, "chart.category.0");
    key(p, "A", {{"ctrl", true}});
    key(p, "Backspace");
    d = dialog(p);
    EXPECT_EQ(d["categories"][0], "") << d.dump();
    all = items(p);
    EXPECT_TRUE(all.contains("chart.removeRow.0"));
    EXPECT_TRUE(all.contains("chart.cell.0.1"));

    click(p, "chart.removeRow.0");
    click(p, "chart.removeRow.0");
    EXPECT_EQ(dialog(p)["categories"], (Json::array({"West"})));
    EXPECT_EQ(items(p)["chart.removeRow.0"]["enabled"], false) << "the last row stays";
    click(p, "chart.removeRow.0");
    EXPECT_EQ(dialog(p)["categories"], (Json::array({"West"})));
    ASSERT_TRUE(shots.take(p, "one-row"));
    shots.keep("", {"two-series", "one-row"});
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
}

// The layouts of the diagrams in the first paragraph, in order.
Json smart_art_layouts(Program& p) {
    Json out = Json::array();
    const Json para = paragraph(p, 0);
    for (const Json& o : para["objects"])
        if (o.contains("graphic") && o["graphic"].contains("smartArt"))
            out.push_back(o["graphic"]["smartArt"]["layout"]);
    return out;
}

TEST(InsertDialogsProgram, SmartArtPicksALayoutByCategoryAndInsertsIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("smart-art-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Plan"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 4}}}})["ok"], true);

    ASSERT_EQ(open_dialog(p, "insertSmartArt"), (Json{{"dialog", "insertSmartArt"}}));
    Json d = dialog(p);
    EXPECT_EQ(d, (Json{{"dialog", "insert"}, {"form", "smartArt"}, {"category", "All"}, {"layout", "basicList"}}));
    for (const char* tile : {"smartArt.basicList", "smartArt.venn", "smartArt.hierarchy"})
        EXPECT_TRUE(items(p).contains(tile)) << tile;
    // The gallery is three 96-point tiles and two 8-point gaps wide; the layout's name stands 6
    // points below the 200 × 150 preview frame.
    {
        const Json drawn = items(p);
        EXPECT_FLOAT_EQ(drawn["smartArt.layouts"]["rect"][2].get<float>(), 304) << drawn["smartArt.layouts"].dump();
        const Json frame = drawn["smartArt.preview"]["rect"], name = drawn["smartArt.name"]["rect"];
        EXPECT_FLOAT_EQ(frame[2].get<float>(), 200);
        EXPECT_FLOAT_EQ(frame[3].get<float>(), 150);
        EXPECT_FLOAT_EQ(name[1].get<float>() - (frame[1].get<float>() + frame[3].get<float>()), 6) << name.dump();
    }
    ASSERT_TRUE(shots.take(p, "all"));

    // A category shows its layouts and moves the selection to the first of them.
    click(p, "smartArt.category.Relationship");
    d = dialog(p);
    EXPECT_EQ(d["category"], "Relationship");
    EXPECT_EQ(d["layout"], "radial");
    EXPECT_FALSE(items(p).contains("smartArt.basicList"));
    EXPECT_TRUE(items(p).contains("smartArt.radial") && items(p).contains("smartArt.venn"));
    ASSERT_TRUE(shots.take(p, "relationship"));
    // Cancel inserts nothing.
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(smart_art_layouts(p), Json::array());

    // A click and OK insert the clicked layout; a double click inserts at once.
    ASSERT_EQ(open_dialog(p, "insertSmartArt")["dialog"], "insertSmartArt");
    click(p, "smartArt.hierarchy");
    EXPECT_EQ(dialog(p)["layout"], "hierarchy");
    click(p, "confirm");
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(smart_art_layouts(p), (Json::array({"hierarchy"})));
    // The new diagram is selected, and a diagram inserted over it would take its place.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 4}}}})["ok"], true);
    ASSERT_EQ(open_dialog(p, "insertSmartArt")["dialog"], "insertSmartArt");
    click(p, "smartArt.venn", 2);
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(smart_art_layouts(p), (Json::array({"venn", "hierarchy"})));

    // The saved file holds the two diagrams' data parts.
    const Json saved = saved_and_read(p, shots.dir, R"(
rels = [r.reltype.rsplit('/', 1)[-1] for r in d.part.rels.values()]
print(json.dumps({"data": rels.count("diagramData"), "layout": rels.count("diagramLayout")}))
)");
    EXPECT_EQ(saved, (Json{{"data", 2}, {"layout", 2}}));
}

}  // namespace insert_dialogs_program_test

namespace insert_dialogs_program_test {

TEST(InsertDialogsProgram, ControlPropertiesEditsTheControlAtTheCaret) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("control-dialog");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Colour: "}})["ok"], true);
    open_dialog(p, "controlProperties");
    EXPECT_TRUE(dialog(p).is_null()) << "the caret is in no control";
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}}})["ok"], true);
    ASSERT_EQ(run(p, "developer.dropDown", {{"title", "Colour"}, {"items", {"Red"}}})["ok"], true);
    ASSERT_EQ(open_dialog(p, "controlProperties"), (Json{{"dialog", "controlProperties"}}));
    Json d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["form"]["kind"], "dropDown");
    EXPECT_EQ(d["form"]["title"], "Colour");
    EXPECT_EQ(d["form"]["items"], (Json::array({{{"display", "Red"}, {"value", "Red"}}}))) << d.dump();

    // A new entry, a tag and a lock; Enter does not confirm, OK does.
    click(p, "control.add");
    click(p, "control.display.1");
    type(p, "Green");
    click(p, "control.value.1");
    type(p, "g");
    click(p, "control.tag");
    type(p, "colour");
    click(p, "control.lockDelete");
    d = dialog(p);
    EXPECT_EQ(d["form"]["items"][1], (Json{{"display", "Green"}, {"value", "g"}})) << d.dump();
    EXPECT_EQ(d["form"]["tag"], "colour");
    EXPECT_EQ(d["form"]["lock_delete"], true);
    ASSERT_TRUE(shots.take(p, "edited"));
    key(p, "Enter");
    EXPECT_FALSE(dialog(p).is_null()) << "Enter does not confirm";
    click(p, "confirm");
    EXPECT_TRUE(dialog(p).is_null());
    const Json control = run(p, "developer.control", {{"control", "colour"}})["result"];
    EXPECT_EQ(control["tag"], "colour") << control.dump();
    EXPECT_EQ(control["lockDelete"], true);
    EXPECT_EQ(control["items"],
              (Json::array({{{"display", "Red"}, {"value", "Red"}}, {{"display", "Green"}, {"value", "g"}}})));

    // Cancel leaves the control as it is.
    ASSERT_EQ(run(p, "caret.set", {{"pos", control["start"]}})["ok"], true);
    ASSERT_EQ(open_dialog(p, "controlProperties")["dialog"], "controlProperties");
    click(p, "control.remove.0");
    EXPECT_EQ(dialog(p)["form"]["items"].size(), 1u);
    click(p, "cancel");
    EXPECT_TRUE(dialog(p).is_null());
    EXPECT_EQ(run(p, "developer.control", {{"control", "colour"}})["result"]["items"].size(), 2u);
}

}  // namespace insert_dialogs_program_test

namespace insert_dialogs_program_test {

// A control inside another: the dialog edits the inner one, where the caret is, and OK leaves the
// one around it as it was.
TEST(InsertDialogsProgram, ControlPropertiesOfAControlInsideAnother) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Pick a colour now"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 7}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 13}}}})["ok"],
              true);
    ASSERT_EQ(run(p, "developer.richText", {{"tag", "outer"}, {"title", "Around"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 12}}}})["ok"], true);
    ASSERT_EQ(run(p, "developer.dropDown", {{"tag", "inner"}, {"items", {"Red", "Green"}}})["ok"], true);
    ASSERT_EQ(open_dialog(p, "controlProperties"), (Json{{"dialog", "controlProperties"}}));
    ASSERT_EQ(dialog(p)["form"]["tag"], "inner");
    click(p, "control.title");
    type(p, "Colour");
    click(p, "control.lockDelete");
    EXPECT_EQ(dialog(p)["form"]["title"], "Colour");
    click(p, "confirm");
    EXPECT_TRUE(dialog(p).is_null());
    const Json inner = run(p, "developer.control", {{"control", "inner"}})["result"];
    EXPECT_EQ(inner["title"], "Colour") << inner.dump();
    EXPECT_EQ(inner["lockDelete"], true);
    const Json found = run(p, "developer.control", {{"control", "outer"}});
    ASSERT_EQ(found["ok"], true) << "the control around it keeps its tag: " << found.dump();
    const Json outer = found["result"];
    EXPECT_EQ(outer["title"], "Around") << outer.dump();
    EXPECT_EQ(outer["lockDelete"], false);
    EXPECT_EQ(outer["type"], "richText");
}

// Every page of the two dialogs in the light and dark themes, in English and German: each stays
// inside the program's window with its controls inside its own. The screenshots are kept for
// looking at with QW_KEEP_SHOTS.
TEST(InsertDialogsProgram, PagesFitInBothThemesAndLanguages) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("insert-dialog-looks");
    // A chart for Edit Data, selected; a drop-down control after it for its properties.
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    ASSERT_EQ(run(p, "insert.chart", {{"type", "column"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 8}}}})["ok"], true);
    ASSERT_EQ(run(p, "developer.dropDown", {{"title", "Colour"}, {"items", {"Red", "Green"}}})["ok"], true);
    const Json in_control = run(p, "developer.control")["result"]["start"];
    const Json chart = {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 5}}},
                        {"focus", {{"story", "body"}, {"path", {0}}, {"off", 8}}}};
    for (const char* language : {"en", "de"}) {
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            for (const char* name : {"field", "symbol", "specialCharacters", "columns", "insertChart", "chartData",
                                     "controlProperties", "insertSmartArt"}) {
                SCOPED_TRACE(std::string(language) + " " + theme + " " + name);
                if (std::string(name) == "chartData") {
                    ASSERT_EQ(run(p, "select.range", chart)["ok"], true);
                }
                if (std::string(name) == "controlProperties") {
                    ASSERT_EQ(run(p, "caret.set", {{"pos", in_control}})["ok"], true);
                }
                ASSERT_TRUE(open_dialog(p, name).is_object());
                EXPECT_EQ(p.call("ui.move", {{"x", 5}, {"y", 5}})["ok"], true);
                frames(p, 6);  // the glyph images come a few a frame
                const Json ui = inspect(p);
                const auto pic = shots.take(p, std::string(language) + "-" + theme + "-" + name);
                ASSERT_TRUE(pic);
                expect_dialog_inside(ui, *pic, {"symbol.cell.", "special.", "chart.", "field.name."});
                if (std::string(name) == "controlProperties") {
                    // OK is the same blue with a white caption in either theme.
                    const Json ok = ui["dialogItems"]["confirm"]["rect"];
                    ASSERT_TRUE(ok.is_array()) << ui["dialogItems"].dump();
                    const float scale = static_cast<float>(pic->width) / ui["window"][0].get<float>();
                    int blue = 0, white = 0, all = 0;
                    for (int y = static_cast<int>(ok[1].get<float>() * scale) + 2;
                         y < static_cast<int>((ok[1].get<float>() + ok[3].get<float>()) * scale) - 2; ++y)
                        for (int x = static_cast<int>(ok[0].get<float>() * scale) + 2;
                             x < static_cast<int>((ok[0].get<float>() + ok[2].get<float>()) * scale) - 2; ++x, ++all) {
                            blue += pic->at(x, y) == 0x3B5BDB;
                            const uint32_t c = pic->at(x, y);  // the caption's smoothed edges are paler
                            white += ((c >> 16) & 0xFF) > 0xD0 && ((c >> 8) & 0xFF) > 0xD0 && (c & 0xFF) > 0xD0;
                        }
                    EXPECT_GT(blue, all / 2) << "filled blue";
                    EXPECT_GT(white, 4) << "a white caption";
                }
                if (std::string(name) == "chartData" && std::string(language) == "de" &&
                    std::string(theme) == "light") {
                    // The rows and series the editor adds are named in the interface language.
                    click(p, "chart.addSeries");
                    click(p, "chart.addRow");
                    const Json d = dialog(p);
                    ASSERT_TRUE(d.is_object());
                    const std::size_t series = d["names"].size(), rows = d["categories"].size();
                    EXPECT_EQ(d["names"].back(), "Reihe " + std::to_string(series)) << d.dump();
                    EXPECT_EQ(d["categories"].back(), "Kategorie " + std::to_string(rows)) << d.dump();
                    frames(p, 3);
                    ASSERT_TRUE(shots.take(p, "de-light-chartData-added"));
                }
                key(p, "Escape");
                EXPECT_TRUE(dialog(p).is_null());
            }
        }
    }
}

// Each page of the family opens centred 40 points above the window's middle: what it shows in
// its first frame, the Field dialog's code line among it, is laid out at the page's own width.
TEST(InsertDialogsProgram, EachPageOpensCentredAboveTheMiddle) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    for (const char* name : {"field", "columns", "symbol", "insertChart", "insertSmartArt"}) {
        ASSERT_TRUE(open_dialog(p, name).is_object()) << name;
        frames(p, 3);
        const Json ui = inspect(p);
        const Json r = ui["dialogRect"], window = ui["window"];
        ASSERT_TRUE(r.is_array()) << name;
        EXPECT_NEAR(r[0].get<float>() + r[2].get<float>() / 2, window[0].get<float>() / 2, 1.5f) << name;
        EXPECT_NEAR(r[1].get<float>() + r[3].get<float>() / 2, window[1].get<float>() / 2 - 40, 1.5f) << name;
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        frames(p, 2);
    }
}

// The Columns, Field and Symbol pages are exactly as wide as their bodies, 420, 620 and 504
// points, the Symbol page on either tab and the Field page with a long code too, and their
// bottom buttons end at the body's right edge; so is the Content Control Properties dialog of a
// date control, with its row of four patterns, 420 points.
TEST(InsertDialogsProgram, ThePagesAreAsWideAsTheirBodies) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Due: "}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    ASSERT_EQ(run(p, "developer.datePicker", {{"title", "Due"}})["ok"], true);
    const Json in_control = run(p, "developer.control")["result"]["start"];
    std::optional<float> frame;  // what the window adds to its body's width
    const std::pair<const char*, float> pages[] = {
        {"columns", 420}, {"field", 620}, {"symbol", 504}, {"specialCharacters", 504}, {"controlProperties", 420}};
    for (const auto& [name, body] : pages) {
        if (std::string_view(name) == "controlProperties") {
            ASSERT_EQ(run(p, "caret.set", {{"pos", in_control}})["ok"], true);
        }
        ASSERT_TRUE(open_dialog(p, name).is_object()) << name;
        frames(p, 3);
        const Json ui = inspect(p);
        const Json r = ui["dialogRect"];
        ASSERT_TRUE(r.is_array()) << name;
        const float width = r[2].get<float>();
        if (!frame) frame = width - body;
        EXPECT_FLOAT_EQ(width - body, *frame) << name;
        const Json button = ui["dialogItems"]["cancel"]["rect"];  // Cancel or Close, at the right
        ASSERT_TRUE(button.is_array()) << name << ": " << ui["dialogItems"].dump();
        EXPECT_NEAR(button[0].get<float>() + button[2].get<float>(), r[0].get<float>() + width - *frame / 2, 0.5f)
            << name;
        if (std::string_view(name) == "field") {
            // A code far longer than a line: the page keeps its width.
            const Json codes = ui["dialogItems"]["field.codes"]["rect"];
            ASSERT_EQ(p.call("ui.click", {{"x", codes[0].get<float>() + 10}, {"y", codes[1].get<float>() + 5}})["ok"],
                      true);
            frames(p, 2);
            const Json code = items(p)["field.code"]["rect"];
            ASSERT_TRUE(code.is_array());
            ASSERT_EQ(p.call("ui.click", {{"x", code[0].get<float>() + 10}, {"y", code[1].get<float>() + 5}})["ok"],
                      true);
            frames(p, 2);
            key(p, "A", Json{{"ctrl", true}});
            ASSERT_EQ(p.call("ui.text", {{"text", "QUOTE " + std::string(150, 'W')}})["ok"], true);
            frames(p, 3);
            EXPECT_EQ(inspect(p)["dialog"]["code"].get<std::string>().size(), 156u);
            EXPECT_FLOAT_EQ(inspect(p)["dialogRect"][2].get<float>(), width) << "the long code";
        }
        for (int i = 0; i < 2 && !dialog(p).is_null(); ++i) {  // the first may leave a text field
            ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
            frames(p, 2);
        }
        ASSERT_TRUE(dialog(p).is_null()) << name;
    }
}

}  // namespace insert_dialogs_program_test
