// The real program under a display: the Insert Table, Table Properties and Page Setup dialogs
// opened by name, edited from the keyboard, confirmed and cancelled, and checked in screenshots.
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace table_page_dialogs_program_test {

// The height of a line in the interface's small text style (points).
constexpr double theme_small_line = 10.5;

using namespace quirewell::testing;

Json dialog_of(Program& p) {
    frames(p);
    return p.call("ui.inspect")["result"]["dialog"];
}

// Tabs to the next field of the dialog and types over its value.
void type_in_next_field(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.key", {{"key", "Tab"}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

void key(Program& p, const char* name) {
    ASSERT_EQ(p.call("ui.key", {{"key", name}})["ok"], true);
    frames(p);
}

TEST(TablePageDialogsProgram, InsertTableHoldsItsSizeAndInsertsTheTable) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("insert-table");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "insertTable"}})["result"], (Json{{"dialog", "insertTable"}}));
    EXPECT_EQ(dialog_of(p), (Json{{"dialog", "insertTable"}, {"rows", 2}, {"cols", 5}}));
    ASSERT_TRUE(shots.take(p, "opened"));

    // The columns stop at 63 and the rows at 1000; a typed non-number leaves the value.
    type_in_next_field(p, "100");
    EXPECT_EQ(dialog_of(p)["cols"], 63);
    type_in_next_field(p, "5000");
    EXPECT_EQ(dialog_of(p)["rows"], 1000);
    type_in_next_field(p, "0");
    EXPECT_EQ(dialog_of(p)["cols"], 1);
    type_in_next_field(p, "3");
    type_in_next_field(p, "4");
    EXPECT_EQ(dialog_of(p)["rows"], 3);
    EXPECT_EQ(dialog_of(p)["cols"], 4);

    // OK sends insert.table: the dialog closes and the table stands at the caret.
    key(p, "Enter");
    EXPECT_EQ(dialog_of(p), nullptr);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0]["type"], "table");
    EXPECT_EQ(blocks[0]["rows"], 3);
    EXPECT_EQ(blocks[0]["cols"], 4);
    ASSERT_TRUE(shots.take(p, "inserted"));
}

// A count typed below a field's minimum, a negative one too, is held to the minimum: −1 rows
// gives 1 row, not 1,000, and −5 columns 1, not 63; OK inserts a 1 × 1 table. Page Setup's grid
// counts hold their minimum the same way.
TEST(TablePageDialogsProgram, CountsBelowTheMinimumGiveTheMinimum) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "insertTable"}})["ok"], true);
    frames(p);
    type_in_next_field(p, "-5");
    EXPECT_EQ(dialog_of(p)["cols"], 1);
    type_in_next_field(p, "-1");
    EXPECT_EQ(dialog_of(p)["rows"], 1);
    key(p, "Enter");
    EXPECT_EQ(dialog_of(p), nullptr);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0]["type"], "table");
    EXPECT_EQ(blocks[0]["rows"], 1);
    EXPECT_EQ(blocks[0]["cols"], 1);

    // Page Setup's lines per page and characters per line, with the grid of both chosen.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "pageSetup"}})["ok"], true);
    frames(p);
    click_dialog_item(p, "grid.linesAndChars");
    ASSERT_EQ(dialog_of(p)["grid"][0], 2);
    for (const char* field : {"chars", "lines"}) type_into_number(p, field, "-7");
    const Json grid = dialog_of(p)["grid"];
    EXPECT_EQ(grid[1], 1) << "lines per page: " << grid.dump();
    EXPECT_EQ(grid[2], 1) << "characters per line: " << grid.dump();
    key(p, "Escape");
}

TEST(TablePageDialogsProgram, TablePropertiesOpensInATableAndSendsTheChangedIndent) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", "table-properties");
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("table-properties-shots");
    ASSERT_EQ(run(p, "file.options", {{"units", "centimeters"}})["ok"], true);
    // The second block is a paragraph between the tables: no dialog.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    EXPECT_EQ(p.call("ui.dialog", {{"name", "tableProperties"}})["result"], (Json{{"dialog", nullptr}}));
    EXPECT_EQ(dialog_of(p), nullptr);

    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0, 1, 2, 0}}, {"off", 0}}}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "tableProperties"}})["result"], (Json{{"dialog", "tableProperties"}}));
    Json d = dialog_of(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_FALSE(d.contains("message"));
    const Json opened = d["form"];
    ASSERT_EQ(opened.size(), 14u) << opened.dump();
    EXPECT_EQ(opened["align"], "left");
    ASSERT_TRUE(shots.take(p, "opened"));

    // OK without edits sends nothing and closes.
    key(p, "Enter");
    EXPECT_EQ(dialog_of(p), nullptr);

    // The first field that takes the keyboard is the indent (the table has no preferred width).
    ASSERT_EQ(p.call("ui.dialog", {{"name", "tableProperties"}})["ok"], true);
    frames(p);
    // Typed values stop at the ends of the fields' ranges, 0.1 to 22 inches (-11 to 22 for the
    // indent), shown in centimetres: the indent at -11 in; the column width (the next field that
    // takes input, the row height being off) at 0.1 in.
    const double cm = 72 / 2.54;
    type_in_next_field(p, "-80");
    d = dialog_of(p);
    EXPECT_NEAR(d["form"]["indent"].get<double>(), -11 * 72 / cm, 1e-3) << d.dump();
    type_in_next_field(p, "0");
    EXPECT_NEAR(dialog_of(p)["form"]["columnWidth"].get<double>(), 0.1 * 72 / cm, 1e-4);
    key(p, "Escape");
    EXPECT_EQ(dialog_of(p), nullptr);

    ASSERT_EQ(p.call("ui.dialog", {{"name", "tableProperties"}})["ok"], true);
    frames(p);
    EXPECT_EQ(dialog_of(p)["form"], opened) << "Cancel applied nothing";
    type_in_next_field(p, "1");
    d = dialog_of(p);
    EXPECT_NEAR(d["form"]["indent"].get<double>(), 1.0, 1e-6) << d.dump();
    ASSERT_TRUE(shots.take(p, "indent"));
    key(p, "Enter");
    EXPECT_EQ(dialog_of(p), nullptr) << "OK applied the change and closed";

    // Opened again, the table has the new indent.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "tableProperties"}})["ok"], true);
    d = dialog_of(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_NEAR(d["form"]["indent"].get<double>(), 1.0, 1e-4) << d.dump();
    key(p, "Escape");
    EXPECT_EQ(dialog_of(p), nullptr);
}

TEST(TablePageDialogsProgram, PageSetupChecksTheMarginsAndAppliesThemAsOneStep) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("page-setup");
    ASSERT_EQ(run(p, "document.setText", {{"text", "One\nTwo"}})["ok"], true);
    ASSERT_EQ(run(p, "file.options", {{"units", "centimeters"}})["ok"], true);
    const Json before = run(p, "document.inspect")["result"]["sections"];
    ASSERT_TRUE(before.is_array());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "pageSetup"}})["result"], (Json{{"dialog", "pageSetup"}}));
    Json d = dialog_of(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_NEAR(d["top"].get<double>(), 2.54, 1e-5);
    EXPECT_NEAR(d["paper"][0].get<double>(), 21.59, 1e-4);
    EXPECT_NEAR(d["paper"][1].get<double>(), 27.94, 1e-4);
    EXPECT_EQ(d["paper"], d["paper_was"]);
    EXPECT_EQ(d["landscape"], false);
    EXPECT_EQ(d["valign"], "top");
    ASSERT_TRUE(shots.take(p, "opened"));

    // A typed value that is not a finite number is refused: the margin stays.
    type_in_next_field(p, "1e39");
    EXPECT_NEAR(dialog_of(p)["top"].get<double>(), 2.54, 1e-5);
    key(p, "Escape");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "pageSetup"}})["ok"], true);
    frames(p);

    // A top margin that leaves less than half an inch of the page: the message, no command. It
    // shows between the direction row and the vertical alignment row.
    auto row_top = [&](const char* item) {
        frames(p);
        const Json rect = inspect_now(p)["dialogItems"][item]["rect"];
        return rect.is_array() ? rect[1].get<double>() : -1.0;
    };
    const double direction = row_top("rtl.true"), alignment = row_top("valign");
    ASSERT_GT(alignment, direction);
    type_in_next_field(p, "26");
    EXPECT_NEAR(dialog_of(p)["top"].get<double>(), 26, 1e-5);
    key(p, "Enter");
    d = dialog_of(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["message"], "The margins don't fit on a page this size; make the margins smaller first.");
    EXPECT_EQ(row_top("rtl.true"), direction);
    EXPECT_GT(row_top("valign"), alignment + 10) << "the message pushed the alignment row down";
    // In the small text style: its lines are 10.5 points high, not the body's 12.5.
    const Json message = inspect_now(p)["dialogItems"]["message"]["rect"];
    ASSERT_TRUE(message.is_array());
    const double lines = message[3].get<double>() / theme_small_line;
    EXPECT_NEAR(lines, std::round(lines), 0.05) << message.dump();
    EXPECT_GT(std::abs(message[3].get<double>() / 12.5 - std::round(message[3].get<double>() / 12.5)), 0.05)
        << message.dump();
    ASSERT_TRUE(shots.take(p, "margins"));

    // Cancel drops the edit; opened again, a top margin that fits: the commands run as one
    // step, the dialog closes, and one undo puts the section back.
    key(p, "Escape");
    EXPECT_EQ(dialog_of(p), nullptr);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "pageSetup"}})["ok"], true);
    EXPECT_NEAR(dialog_of(p)["top"].get<double>(), 2.54, 1e-5);
    type_in_next_field(p, "3");
    EXPECT_NEAR(dialog_of(p)["top"].get<double>(), 3, 1e-5);
    key(p, "Enter");
    EXPECT_EQ(dialog_of(p), nullptr);
    const Json after = run(p, "document.inspect")["result"]["sections"];
    ASSERT_EQ(after.size(), before.size());
    EXPECT_NEAR(after.back()["props"]["marginTop"].get<double>(), 3 / 2.54 * 72, 1e-3);
    EXPECT_EQ(after.back()["props"]["marginBottom"], before.back()["props"]["marginBottom"]);
    ASSERT_TRUE(shots.take(p, "applied"));
    ASSERT_EQ(run(p, "edit.undo")["ok"], true);
    EXPECT_EQ(run(p, "document.inspect")["result"]["sections"], before);
}

// A length typed with a unit of its own into a margin box of a centimetre dialog in a region of
// the decimal comma: the box shows it in centimetres with the comma once it is left, and OK sends
// the length in points.
TEST(TablePageDialogsProgram, AMarginTypedInAnotherUnitShowsInTheDialogsUnitAndReachesTheSection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "One"}})["ok"], true);
    ASSERT_EQ(run(p, "file.options", {{"region", "de-DE"}, {"units", "centimeters"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "pageSetup"}})["result"], (Json{{"dialog", "pageSetup"}}));
    frames(p);
    const auto shows = [&](const char* item) { return inspect_now(p)["dialogItems"][item]["label"]; };
    EXPECT_EQ(shows("top"), "2,54 cm");
    EXPECT_EQ(shows("width"), "21,59 cm");
    type_in_next_field(p, "2 in");
    EXPECT_EQ(shows("top"), "2 in") << "the box holds the text as typed while it is typed into";
    EXPECT_NEAR(dialog_of(p)["top"].get<double>(), 5.08, 1e-4) << "taken as typed";
    type_in_next_field(p, "12 pt");
    EXPECT_EQ(shows("top"), "5,08 cm") << "left, the box shows the length in the dialog's unit";
    EXPECT_NEAR(dialog_of(p)["bottom"].get<double>(), 12 / (72 / 2.54), 1e-4);
    type_in_next_field(p, "3,5");
    EXPECT_EQ(shows("bottom"), "0,42 cm") << "at most two decimals";
    type_in_next_field(p, "wide");
    EXPECT_EQ(shows("left"), "3,5 cm") << "a bare number with a comma is in the dialog's unit";
    EXPECT_NEAR(dialog_of(p)["right"].get<double>(), 2.54, 1e-5) << "text that is no length changes nothing";
    key(p, "Tab");
    EXPECT_EQ(shows("right"), "2,54 cm");
    key(p, "Enter");
    EXPECT_EQ(dialog_of(p), nullptr);
    const Json props = run(p, "document.inspect")["result"]["sections"].back()["props"];
    EXPECT_NEAR(props["marginTop"].get<double>(), 144, 1e-3) << props.dump();
    EXPECT_NEAR(props["marginBottom"].get<double>(), 12, 1e-3) << props.dump();
    EXPECT_NEAR(props["marginLeft"].get<double>(), 3.5 * 72 / 2.54, 1e-3) << props.dump();
    EXPECT_NEAR(props["marginRight"].get<double>(), 72, 1e-3) << props.dump();
}

}  // namespace table_page_dialogs_program_test
