// The real program under a display: the ribbon's drop-down menus opened by their buttons, their
// items as the window reports them (`menu` of ui.inspect), an item chosen by a click and what it
// did to the document, the ticks that follow the document, items whose command cannot run, and
// screenshots of every menu in both themes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace ribbon_menus_program_test {

using namespace quirewell::testing;

// Switches the ribbon's tab and lets frames pass, so that a later inspection reports the controls
// of the new tab. The ASSERT can only return from this helper, not from the test that called it; a
// caller that must stop on failure wraps the call in ASSERT_NO_FATAL_FAILURE.
void choose_tab(Program& p, const std::string& tab) {
    ASSERT_EQ(p.call("ui.tab", {{"tab", tab}})["ok"], true);
    frames(p, 3);
}

// Selects the object just put in before the caret, as a click on it does (a script's insertion
// leaves the caret after it).
void select_inserted(Program& p) {
    // Builds the range from the caret's own position, so story and path stay as reported and only
    // the offset changes.
    const Json caret = run(p, "document.selection")["result"]["focus"];
    ASSERT_TRUE(caret["off"].is_number()) << caret.dump();
    Json before = caret;
    // An inserted object takes up three offsets. A picture put in at the start of an empty
    // paragraph leaves the caret at 3, so the anchor becomes 0 and the range 0 to 3 covers just
    // that picture. The number check above matters because get<int> throws on anything that is not
    // a number.
    before["off"] = caret["off"].get<int>() - 3;
    ASSERT_EQ(run(p, "select.range", {{"anchor", before}, {"focus", caret}})["ok"], true);
}

// Returns the first control with this id, and with this label too unless the label is empty.
// Several controls can share an id, and some menu buttons report an empty one, so for those the
// label is what tells them apart. The result is a copy, so callers may pass in a temporary ribbon.
Json find_control(const Json& ribbon, const std::string& id, const std::string& label) {
    for (const Json& c : ribbon["controls"])
        if (c["id"] == id && (label.empty() || c["label"] == label)) return c;
    // Becomes a JSON null, which callers detect with is_null or is_object before they read a rect
    // from it.
    return nullptr;
}

// Clicks at a point of the window and lets three frames pass, so that a menu opened or closed by
// the click shows in the next inspection.
void click_at(Program& p, float x, float y) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

// A reported rect is [x, y, width, height]. The click goes to its centre: [100, 40, 34, 22] is
// clicked at (117, 51).
void click_rect(Program& p, const Json& rect) {
    click_at(p, rect[0].get<float>() + rect[2].get<float>() / 2, rect[1].get<float>() + rect[3].get<float>() / 2);
}

// Closes the open ribbon menu: Escape closes the innermost open menu, a sub-menu first, so it is
// pressed until none is left, with the pointer away from them (a sub-menu under the pointer
// opens again as soon as it closes).
void close_menus(Program& p) {
    EXPECT_EQ(p.call("ui.move", {{"x", 4}, {"y", 4}})["ok"], true);
    // The count keeps a menu that refuses to close from looping for ever. The deepest chain these
    // tests open has three levels (Shape Effects, Glow, Glow Colors), so four presses leave one to
    // spare.
    for (int i = 0; i < 4 && !inspect_after_frame(p)["menu"].is_null(); ++i) {
        EXPECT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        frames(p, 2);
    }
    // Looks once more, because the loop also ends when its count runs out with a menu still open.
    EXPECT_TRUE(inspect_after_frame(p)["menu"].is_null()) << "Escape closed the menus";
}

// Opens the menu of the button `id` (`label` picks one of several) on `tab`: a click on a menu
// button, or on a split button's arrow part. The open menu as ui.inspect shows it.
Json open_menu(Program& p, const std::string& tab, const std::string& id, const std::string& label = "") {
    // A click on the button of an open menu would close it.
    if (!inspect_after_frame(p)["menu"].is_null()) close_menus(p);
    choose_tab(p, tab);
    // The ribbon is read only after the tab switch, so the rect belongs to the tab now shown.
    const Json c = find_control(inspect_after_frame(p)["ribbon"], id, label);
    // EXPECT and not ASSERT: gtest's fatal assertions need a function that returns void, and this
    // one returns the menu. The failure is recorded here and the function then leaves by itself.
    EXPECT_FALSE(c.is_null()) << tab << " has no " << id << " " << label;
    if (c.is_null()) return nullptr;
    const Json& r = c["rect"];
    // The main part of a split button runs its command instead of opening the menu, so the click
    // aims at the arrow: 30 points from the left edge and 11 down. For a rect starting at (200,
    // 50) that is (230, 61). The highlight test presses the main part of such a button at 8 points
    // from the left.
    if (c["kind"] == "split")
        click_at(p, r[0].get<float>() + 30, r[1].get<float>() + 11);
    else
        click_rect(p, r);
    Json menu = inspect_after_frame(p)["menu"];
    EXPECT_TRUE(menu.is_object()) << id << " opened no menu";
    // Without a menu the caller gets an object with an empty item list, so the helpers that loop
    // over the items find none and the test goes on to report its own mismatches.
    return menu.is_object() ? menu : Json{{"items", Json::array()}};
}

// Makes the window wide enough for the Home tab's groups beside the style strip, once it is shown
// (a resize before the first frame fails in the window system).
void wide_window(Program& p) {
    choose_tab(p, "Home");
    ASSERT_EQ(p.call("ui.resize", {{"width", 1600}, {"height", 900}})["ok"], true);
    frames(p, 3);
}

// The labels in menu order. Without a kind, everything but the separators is listed, headings and
// sub-menu entries included; with a kind, only the items of that kind. The comparisons below
// therefore check the order of the rows as well as their wording.
std::vector<std::string> labels(const Json& menu, const std::string& kind = "") {
    std::vector<std::string> out;
    for (const Json& item : menu["items"])
        if (kind.empty() ? item["kind"] != "separator" : item["kind"] == kind) out.push_back(item["label"]);
    return out;
}

// The first item whose label matches exactly, spaces and tick marks included. A missing label is
// recorded as a failure and gives an empty object, so reading a member of the result yields null,
// and code that needs a position asks for "rect" first.
Json item(const Json& menu, const std::string& label) {
    for (const Json& i : menu["items"])
        if (i["label"] == label) return i;
    ADD_FAILURE() << "no item " << label << " in " << menu.dump();
    return Json::object();
}

// Clicks the item labelled `label` of the open menu; the menu as the next frames show it.
Json choose_item(Program& p, const Json& menu, const std::string& label) {
    const Json i = item(menu, label);
    // A null result means here that nothing was clicked, while at the end it means that the click
    // closed the menu. The two cannot be confused in a passing test, since item() has already
    // recorded the missing label as a failure.
    if (!i.contains("rect")) return nullptr;
    click_rect(p, i["rect"]);
    return inspect_after_frame(p)["menu"];
}

// The properties of the document's last section, read afresh at each call. With a single section
// that is the whole document; after the page setup test has put in a Next Page break it is the
// section behind the break. There must be at least one section, as back() on an empty array is
// undefined.
Json section(Program& p) { return run(p, "document.inspect")["result"]["sections"].back()["props"]; }

// The labels of the items reported as checked, in menu order. Comparing with true passes over
// items whose value is null or false, so headings and plain commands do not turn up here.
std::vector<std::string> ticked(const Json& menu) {
    std::vector<std::string> out;
    for (const Json& i : menu["items"])
        if (i["checked"] == true) out.push_back(i["label"]);
    return out;
}

// Follows one preset all the way round: the row's label, the arguments it sends, the section after
// the click, and the tick when the menu is opened again. The test starts its own program, so the
// Normal margins ticked at first are those of a new document.
TEST(RibbonMenusProgram, MarginsMenuTicksThePresetAndNarrowChangesTheSection) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    Json menu = open_menu(p, "Layout", "layout.margins");
    ASSERT_TRUE(menu.is_object());
    EXPECT_EQ(menu["button"], "Margins");
    // The whole list is compared, so a row added, renamed or moved in the Margins menu has to be
    // changed here too.
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Normal  1\" all", "Narrow  0.5\" all", "Moderate", "Wide",
                                                      "Mirrored", "Office 2003 Default", "Custom Margins\u2026"}));
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Normal  1\" all"});
    for (const Json& i : menu["items"]) EXPECT_GE(i["rect"][2].get<float>(), 200) << i.dump();
    // The item reports the arguments its command will receive, so they can be checked without
    // running it. The extra parentheses keep the commas inside the braces from being read as
    // separators between the macro's arguments.
    EXPECT_EQ(item(menu, "Narrow  0.5\" all")["args"], (Json{{"preset", "narrow"}}));

    EXPECT_TRUE(choose_item(p, menu, "Narrow  0.5\" all").is_null()) << "the menu closes";
    // The Narrow preset is half an inch on all sides, and at 72 points to the inch 0.5 * 72 = 36
    // points, which the four margins below must show.
    const Json props = section(p);
    for (const char* side : {"marginTop", "marginBottom", "marginLeft", "marginRight"})
        EXPECT_NEAR(props[side].get<double>(), 36, 1e-3) << side << props.dump();
    EXPECT_TRUE(inspect_after_frame(p)["focused"].get<bool>()) << "the pages take the keyboard back";

    menu = open_menu(p, "Layout", "layout.margins");
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Narrow  0.5\" all"});
    // An interface item opens its dialog.
    choose_item(p, menu, "Custom Margins\u2026");
    EXPECT_EQ(inspect_after_frame(p)["dialog"]["dialog"], "pageSetup");
}

// Goes through the Layout tab's menus on one document, so each step starts from what the earlier
// ones left. Orientation and columns are put back to Portrait and One once checked, which keeps
// them out of the steps that follow.
TEST(RibbonMenusProgram, PageSetupMenusRunTheirCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);

    Json menu = open_menu(p, "Layout", "layout.orientation");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Portrait", "Landscape"}));
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Portrait"});
    choose_item(p, menu, "Landscape");
    EXPECT_EQ(section(p)["landscape"], true);
    EXPECT_EQ(ticked(open_menu(p, "Layout", "layout.orientation")), std::vector<std::string>{"Landscape"});
    choose_item(p, open_menu(p, "Layout", "layout.orientation"), "Portrait");

    menu = open_menu(p, "Layout", "layout.size");
    // Counts only the rows that can be ticked. It is an ASSERT because the next line calls
    // front(), which is undefined on an empty vector.
    ASSERT_EQ(labels(menu, "check").size(), 12u);
    EXPECT_EQ(labels(menu, "check").front(), "Letter   8.5\" \u00D7 11\"");
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Letter   8.5\" \u00D7 11\""});
    // The label carries the measurements for the reader, while the command gets only the name of
    // the size.
    EXPECT_EQ(item(menu, "Envelope DL   4.33\" \u00D7 8.66\"")["args"], (Json{{"name", "Envelope DL"}}));
    choose_item(p, menu, "A4   8.27\" \u00D7 11.69\"");
    // A4 is 210 mm wide, and 210 / 25.4 * 72 = 595.276 points, within the tolerance of 0.01. The
    // 8.27 inches of the label are rounded and would give 595.44, so the label's figure cannot be
    // used as the expected width.
    EXPECT_NEAR(section(p)["pageW"].get<double>(), 595.28, 1e-2);

    menu = open_menu(p, "Layout", "layout.columns");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"One", "Two", "Three", "Left", "Right", "More Columns\u2026"}));
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"One"});
    choose_item(p, menu, "Two");
    EXPECT_EQ(ticked(open_menu(p, "Layout", "layout.columns")), std::vector<std::string>{"Two"});
    choose_item(p, open_menu(p, "Layout", "layout.columns"), "One");

    menu = open_menu(p, "Layout", "layout.break");
    EXPECT_EQ(labels(menu, "heading"), (std::vector<std::string>{"Page Breaks", "Section Breaks"}));
    EXPECT_EQ(labels(menu, "command"), (std::vector<std::string>{"Page", "Column", "Text Wrapping", "Next Page",
                                                                 "Continuous", "Even Page", "Odd Page"}));
    // Counted before the break goes in and compared as one more afterwards, so the check does not
    // depend on how many sections the document had.
    const std::size_t sections = run(p, "document.inspect")["result"]["sections"].size();
    choose_item(p, menu, "Next Page");
    EXPECT_EQ(run(p, "document.inspect")["result"]["sections"].size(), sections + 1);

    menu = open_menu(p, "Layout", "layout.lineNumbers");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"None", "Continuous", "Restart Each Page", "Restart Each Section",
                                                      "Line Numbering Options\u2026"}));
    choose_item(p, menu, "Continuous");
    EXPECT_FALSE(section(p)["lineNumbers"].is_null()) << section(p).dump();

    menu = open_menu(p, "Layout", "layout.hyphenation");
    EXPECT_EQ(labels(menu).at(0), "Automatic");
    EXPECT_EQ(labels(menu).at(1), "\u2713 None");
    choose_item(p, menu, "Automatic");
    menu = open_menu(p, "Layout", "layout.hyphenation");
    EXPECT_EQ(labels(menu).at(0), "\u2713 Automatic");
    EXPECT_EQ(labels(menu).at(1), "None");
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);

    menu = open_menu(p, "Layout", "layout.textDirection");
    EXPECT_EQ(labels(menu),
              (std::vector<std::string>{"Horizontal", "Rotate all text 90\u00B0", "Rotate all text 270\u00B0"}));
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Horizontal"});
    // The tab hands the menu the direction it reads at the caret in each frame.
    choose_item(p, menu, "Rotate all text 90\u00B0");
    EXPECT_EQ(ticked(open_menu(p, "Layout", "layout.textDirection")),
              std::vector<std::string>{"Rotate all text 90\u00B0"});
}

// Picks a size in the grid of the Insert Table menu and checks the table that appears. The grid is
// a single menu item with one rect; its cells are not listed, so the point to click is worked out
// from the cell size and the gap.
TEST(RibbonMenusProgram, TableGridInsertsThatTable) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    const Json menu = open_menu(p, "Insert", "insert.table");
    const Json grid = item(menu, "Insert Table");
    ASSERT_EQ(grid["kind"], "grid");
    EXPECT_EQ(labels(menu, "command"), (std::vector<std::string>{"Insert Table\u2026", "Convert Text to Table\u2026"}));
    EXPECT_EQ(labels(menu, "check"), std::vector<std::string>{"Draw Table"});
    EXPECT_EQ(labels(menu, "submenu"), std::vector<std::string>{"Quick Tables"});
    // The cell of row 3, column 4: its centre.
    const float step = grid["cell"].get<float>() + grid["gap"].get<float>();
    const float x = grid["rect"][0].get<float>() + 3 * step + grid["cell"].get<float>() / 2;
    const float y = grid["rect"][1].get<float>() + 2 * step + grid["cell"].get<float>() / 2;
    ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
    // Moving over the grid must leave the menu open; only the click below chooses the size and
    // closes it.
    EXPECT_EQ(item(inspect_after_frame(p)["menu"], "Insert Table")["kind"], "grid");
    click_at(p, x, y);
    EXPECT_TRUE(inspect_after_frame(p)["menu"].is_null());
    const Json doc = run(p, "document.inspect")["result"];
    // Stays null if no block is a table, which the assertion after the loop catches before rows
    // and cols are read. The dump in its message is cut at 2000 characters to keep the output
    // readable.
    Json table;
    for (const Json& b : doc["blocks"])
        if (b["type"] == "table") table = b;
    ASSERT_FALSE(table.is_null()) << doc.dump().substr(0, 2000);
    EXPECT_EQ(table["rows"], 3) << table.dump();
    EXPECT_EQ(table["cols"], 4) << table.dump();
}

// The Table Design › Shading palette lists its swatches for scripts, and a click on a listed
// swatch shades the caret's cell with that colour (the split button then offers it).
TEST(RibbonMenusProgram, TableShadingSwatchesAreListedAndAClickShadesTheCell) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 3}})["ok"], true);
    const Json menu = open_menu(p, "Table Design", "table.shading");
    // Each swatch is a "cell" item labelled with its colour in hexadecimal, which is how the red
    // one is found below.
    const std::vector<std::string> cells = labels(menu, "cell");
    ASSERT_GE(cells.size(), 70u) << menu.dump().substr(0, 2000);
    const Json red = item(menu, "FF0000");
    EXPECT_EQ(red["id"], "table.shading");
    EXPECT_EQ(red["args"], (Json{{"color", "FF0000"}}));
    EXPECT_TRUE(choose_item(p, menu, "FF0000").is_null()) << "the menu closes";
    // On the page: the caret's cell is red, the cell beside it white.
    Shots shots("table-shading-swatch");
    Json tables;
    // The page may not be laid out yet, so this waits until one table is reported with four
    // vertical borders, one more than its three columns. The variable is captured by reference, so
    // the message and the lines below work on the last reading.
    ASSERT_TRUE(until([&] {
        tables = inspect_after_frame(p)["tables"];
        return tables.size() == 1 && tables[0]["borders"].size() == 4;
    })) << tables.dump();
    const auto pic = shots.take(p, "shaded");
    ASSERT_TRUE(pic);
    const Json& borders = tables[0]["borders"];
    const Json& row = tables[0]["rows"][0];
    // The row is given by its top and bottom, and the sample is taken halfway between them.
    const int y = static_cast<int>((row[0].get<float>() + row[1].get<float>()) / 2);
    // A point a quarter of the way from border k to the next, clear of both border lines: borders
    // at 100 and 200 give (300 + 200) / 4 = 125.
    const auto between = [&](int k) { return (borders[k].get<float>() * 3 + borders[k + 1].get<float>()) / 4; };
    // Pixels read as 0xRRGGBB, so the swatch FF0000 must appear as exactly that value. Column 0 is
    // the caret's cell, since inserting the table leaves the caret in its first cell.
    EXPECT_EQ(pic->at(static_cast<int>(between(0)), y), 0xFF0000u);
    // The neighbour has to stay white, which shows that the click shaded one cell and not the row
    // or the table.
    EXPECT_EQ(pic->at(static_cast<int>(between(1)), y), 0xFFFFFFu);
    shots.keep("", {"shaded"});
}

// Runs the Home tab's text and paragraph menus over one selected paragraph. The commands add up on
// the same text, so a new step must allow for the upper-case letters, the spacing and the list
// that the earlier ones leave behind.
TEST(RibbonMenusProgram, HomeMenusRunTheirCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    wide_window(p);
    ASSERT_EQ(run(p, "document.setText", {{"text", "some words here"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);

    Json menu = open_menu(p, "Home", "format.changeCase");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Sentence case.", "lowercase", "UPPERCASE",
                                                      "Capitalize Each Dore", "tOGGLE cASE"}));
    choose_item(p, menu, "UPPERCASE");
    EXPECT_EQ(run(p, "document.text")["result"]["text"], "SOME WORDS HERE") << run(p, "document.text").dump();

    menu = open_menu(p, "Home", "para.lineSpacing");
    EXPECT_EQ(labels(menu, "command"),
              (std::vector<std::string>{"1", "1.15", "1.5", "2", "2.5", "3", "Add Space Before Paragraph",
                                        "Remove Space After Paragraph", "Line Spacing Options\u2026"}));
    // The JSON library compares numbers by value, so 2 and 2.0 count as equal here. The effect
    // menus further down compare dumped text instead, where the two differ.
    EXPECT_EQ(item(menu, "2")["args"], (Json{{"value", 2.0}}));
    choose_item(p, menu, "2");
    const Json para = run(p, "document.paragraph", {{"path", {0}}})["result"];
    // Shows only that the paragraph now carries a line spacing of its own; the value sent is what
    // the check before the click covers.
    EXPECT_NE(para.dump().find("\"lineSpacing\""), std::string::npos) << para.dump();

    menu = open_menu(p, "Home", "para.bullets");
    EXPECT_EQ(labels(menu, "cell"),
              (std::vector<std::string>{"\u2022", "\u25CB", "\u25AA", "\u25C6", "\u27A2", "\u2713", "\u2013"}));
    EXPECT_EQ(labels(menu, "heading"), std::vector<std::string>{"Bullet Library"});
    choose_item(p, menu, "\u25C6");
    choose_tab(p, "Home");
    EXPECT_EQ(find_control(inspect_after_frame(p)["ribbon"], "para.bullets", "")["checked"], true);

    menu = open_menu(p, "Home", "para.multilevel");
    // Levels are numbered from 1 in the label and from 0 in the argument, so Level 3 sends 2.
    EXPECT_EQ(item(menu, "Change to Level 3")["args"], (Json{{"level", 2}}));
    // The multilevel menu was only looked at and is still open here. open_menu closes it first, so
    // a test can go from one menu to the next without choosing anything.
    menu = open_menu(p, "Home", "para.numbering");
    EXPECT_EQ(item(menu, "I. II. III.")["args"], (Json{{"kind", "outline"}}));
    choose_item(p, menu, "A. B. C.");
    choose_tab(p, "Home");
    // The numbering button reports itself checked once the caret's paragraph is a numbered list,
    // as the bullets button did above.
    EXPECT_EQ(find_control(inspect_after_frame(p)["ribbon"], "para.numbering", "")["checked"], true);

    menu = open_menu(p, "Home", "para.borders");
    EXPECT_EQ(labels(menu).size(), 10u);
    choose_item(p, menu, "Top Border");
    EXPECT_NE(run(p, "document.paragraph", {{"path", {0}}})["result"].dump().find("\"top\""), std::string::npos);

    menu = open_menu(p, "Home", "select.all");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Select All", "Select Paragraph", "Select Sentence"}));
    menu = open_menu(p, "Home", "edit.find");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Find", "Advanced Find\u2026", "Go To\u2026"}));
    choose_item(p, menu, "Go To\u2026");
    // Go To has no dialog of its own: the Find dialog opens with its "goTo" tab in front, so both
    // the name and the tab are checked.
    const Json dialog = inspect_after_frame(p)["dialog"];
    EXPECT_EQ(dialog["dialog"], "find");
    EXPECT_EQ(dialog["tab"], "goTo") << dialog.dump();
}

// The colour menus of the Font group list their swatches and entries; a picked colour is what
// the button's main part applies next, while "No Color" and "Automatic" leave it.
TEST(RibbonMenusProgram, HomeColourMenusListTheirEntriesAndRememberThePick) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    wide_window(p);
    ASSERT_EQ(run(p, "document.setText", {{"text", "some words here"}})["ok"], true);
    ASSERT_EQ(run(p, "select.all")["ok"], true);
    // Asks the program again at each call, so the value is that of the moment and not one kept
    // from before a click.
    auto state = [&](const char* member) { return run(p, "format.state")["result"][member]; };

    Json menu = open_menu(p, "Home", "format.highlight");
    const std::vector<std::string> swatches = labels(menu, "cell");
    // Must hold before front() and back() are used, as both are undefined on an empty vector.
    ASSERT_EQ(swatches.size(), 16u) << menu.dump();
    EXPECT_EQ(swatches.front(), "Yellow");
    EXPECT_EQ(swatches.back(), "White");
    // One colour goes by three names here: the row is labelled Teal, the command receives
    // darkCyan, and the format state gives it back as 008080.
    EXPECT_EQ(item(menu, "Teal")["args"], (Json{{"color", "darkCyan"}}));
    EXPECT_EQ(labels(menu, "command"), std::vector<std::string>{"No Color"});
    EXPECT_EQ(item(menu, "No Color")["args"], (Json{{"color", "none"}}));
    choose_item(p, menu, "Teal");
    EXPECT_TRUE(inspect_after_frame(p)["menu"].is_null()) << "a swatch closes the menu";
    EXPECT_EQ(state("highlight"), "008080");
    menu = open_menu(p, "Home", "format.highlight");
    choose_item(p, menu, "No Color");
    // No highlight is reported as null, not as an empty text or as "none", although "none" is the
    // argument that removed it.
    EXPECT_TRUE(state("highlight").is_null()) << state("highlight");
    // The main part applies the swatch picked last, not "No Color".
    choose_tab(p, "Home");
    const Json hl = find_control(inspect_after_frame(p)["ribbon"], "format.highlight", "");
    // Presses the main part of the split button, 8 points from its left edge, well short of the
    // arrow that open_menu clicks at 30.
    click_at(p, hl["rect"][0].get<float>() + 8, hl["rect"][1].get<float>() + 11);
    EXPECT_EQ(state("highlight"), "008080");

    menu = open_menu(p, "Home", "format.color");
    ASSERT_FALSE(labels(menu, "command").empty()) << menu.dump();
    EXPECT_EQ(labels(menu, "command").front(), "Automatic");
    EXPECT_EQ(item(menu, "Automatic")["args"], (Json{{"color", "auto"}}));
    choose_item(p, menu, "Automatic");
    EXPECT_TRUE(inspect_after_frame(p)["menu"].is_null());
    // For Automatic the checks are that the menu closes and that the format state can still be
    // read; the resulting colour itself is not compared.
    EXPECT_EQ(run(p, "format.state")["ok"], true);
}

// The page number, header and footer menus are only read for the arguments of one row each. The
// symbol and shape menus are also used, and the document is inspected afterwards.
TEST(RibbonMenusProgram, InsertMenusRunTheirCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    Json menu = open_menu(p, "Insert", "insert.pageNumber");
    EXPECT_EQ(item(menu, "Page X of Y")["args"], (Json{{"position", "bottom"}, {"format", "x of y"}}));
    menu = open_menu(p, "Insert", "insert.header");
    EXPECT_EQ(item(menu, "Document Title")["args"], (Json{{"preset", "title"}}));
    menu = open_menu(p, "Insert", "insert.footer");
    EXPECT_EQ(item(menu, "Page Number")["args"], (Json{{"preset", "pageNumber"}}));

    menu = open_menu(p, "Insert", "insert.symbol");
    std::vector<std::string> cells = labels(menu, "cell");
    ASSERT_EQ(cells.size(), 30u);
    EXPECT_EQ(cells.front(), "\u00A9");
    EXPECT_EQ(cells.back(), "\u2026");
    choose_item(p, menu, "\u03A9");
    EXPECT_NE(run(p, "document.text")["result"]["text"].get<std::string>().find("\u03A9"), std::string::npos);
    // Opened again to see the order after the pick: the chosen symbol comes first, and the count
    // below shows that it moved there and is not listed twice.
    cells = labels(open_menu(p, "Insert", "insert.symbol"), "cell");
    EXPECT_EQ(cells.front(), "\u03A9") << "the symbol is remembered first";
    EXPECT_EQ(std::count(cells.begin(), cells.end(), "\u03A9"), 1);

    menu = open_menu(p, "Insert", "insert.shape");
    EXPECT_EQ(labels(menu).size(), 16u);
    // Compares the length of the whole inspected document before and after. That proves that the
    // shape changed the document, without tying the test to how a shape is described.
    const std::size_t before = run(p, "document.inspect")["result"].dump().size();
    choose_item(p, menu, "Rectangle");
    EXPECT_NE(run(p, "document.inspect")["result"].dump().size(), before);
}

TEST(RibbonMenusProgram, DesignAndReferencesMenusRunTheirCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    Json menu = open_menu(p, "Design", "design.watermark");
    EXPECT_EQ(labels(menu).front(), "DRAFT");
    EXPECT_EQ(item(menu, "DRAFT")["args"], (Json{{"text", "DRAFT"}}));
    menu = open_menu(p, "Design", "design.themeFonts");
    EXPECT_EQ(labels(menu).front(), "Tolvane: Aptos Display / Aptos");
    // Both fonts in this label are Georgia, so the font read at the caret must be Georgia
    // whichever of the two the text takes.
    choose_item(p, menu, "Studio: Georgia / Georgia");
    const Json state = run(p, "format.state")["result"];
    EXPECT_EQ(state["font"], "Georgia") << state.dump();

    menu = open_menu(p, "References", "references.citationStyle");
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"APA"});
    choose_item(p, menu, "MLA");
    choose_tab(p, "References");
    EXPECT_FALSE(
        find_control(inspect_after_frame(p)["ribbon"], "references.citationStyle", "Citation Style").is_null());
    EXPECT_EQ(ticked(open_menu(p, "References", "references.citationStyle")), std::vector<std::string>{"MLA"});
    // This button has an empty command id and is found by its label alone. The document has no
    // sources yet, so its menu holds just the entry that adds one.
    menu = open_menu(p, "References", "", "Insert Citation");
    EXPECT_EQ(labels(menu), std::vector<std::string>{"Add New Source\u2026"});
}

// Screenshots of every menu built here, light and dark; kept with QW_KEEP_SHOTS for looking at.
TEST(RibbonMenusProgram, ArrangeMenusTickTheSelectedShapeAndRunTheirCommands) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words around a shape"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.shape", {{"kind", "rectangle"}, {"width", 72}, {"height", 36}})["ok"], true);
    // The shape needs no separate selection: the Arrange menus already follow it right after the
    // insertion, as the tick on its inline wrapping shows.
    Json menu = open_menu(p, "Layout", "arrange.wrapText");
    EXPECT_EQ(menu["button"], "Wrap Text");
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"In Line with Text"});
    EXPECT_EQ(item(menu, "In Front of Text")["args"], (Json{{"wrap", "inFrontOfText"}}));
    choose_item(p, menu, "Square");
    menu = open_menu(p, "Layout", "arrange.wrapText");
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Square"});
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p, 2);

    menu = open_menu(p, "Layout", "arrange.rotate");
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Rotate Right 90\u00B0", "Rotate Left 90\u00B0", "Flip Vertical",
                                                      "Flip Horizontal"}));
    // The Rotate menu was opened but nothing in it was chosen, so the change to Square is still
    // the latest step and is what this undo takes back. Choosing a row above would make the undo
    // apply to that instead.
    EXPECT_EQ(run(p, "edit.undo")["ok"], true) << "the wrapping was one undo step";
}

TEST(RibbonMenusProgram, GroupMenusOfLayoutAndPictureFormatOfferGroupAndUngroup) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::string png = std::string(quirewell::testing::testdata_dir()) + "/pictures/testPNG.png";
    // Two floating pictures, the second selected and the first added to it.
    ASSERT_EQ(run(p, "insert.picture", {{"path", png}, {"width", 60}})["ok"], true);
    ASSERT_NO_FATAL_FAILURE(select_inserted(p));
    ASSERT_EQ(run(p, "arrange.wrap", {{"wrap", "square"}})["ok"], true);
    // The first picture takes offsets 0 to 3 and is still selected. Setting the caret behind it
    // makes the second insertion start from a plain caret and not from the selected picture.
    const Json after_first = {{"story", "body"}, {"path", {0}}, {"off", 3}};
    ASSERT_EQ(run(p, "caret.set", {{"pos", after_first}})["ok"], true);
    ASSERT_EQ(run(p, "insert.picture", {{"path", png}, {"width", 60}})["ok"], true);
    ASSERT_NO_FATAL_FAILURE(select_inserted(p));
    ASSERT_EQ(run(p, "arrange.wrap", {{"wrap", "square"}})["ok"], true);
    ASSERT_EQ(run(p, "arrange.position", {{"x", 300}, {"y", 100}})["ok"], true);
    const Json first = {{"story", "body"}, {"path", {0}}, {"off", 0}};
    // Adds the picture at offset 0 to the selection that holds the second one, so that Group has
    // two objects to join.
    ASSERT_EQ(run(p, "select.addObject", {{"pos", first}})["ok"], true);

    const std::vector<std::string> both{"Group", "Ungroup"};
    Json menu = open_menu(p, "Layout", "arrange.group");
    EXPECT_EQ(labels(menu), both);
    close_menus(p);
    menu = open_menu(p, "Picture Format", "arrange.group");
    EXPECT_EQ(menu["button"], "Group");
    EXPECT_EQ(labels(menu), both) << "the picture tab's Group button offers ungrouping too";
    EXPECT_EQ(item(menu, "Ungroup")["id"], "arrange.ungroup");
    // Ungroup is listed even where it cannot run, and is reported as not enabled. A test that
    // looked at the labels alone would miss that.
    EXPECT_EQ(item(menu, "Ungroup")["enabled"], false) << "a picture is no group";
    choose_item(p, menu, "Group");
    // Grouping replaces the two pictures in the first paragraph with a single object, so the count
    // must drop to one and its type must be group.
    const Json objects = run(p, "document.inspect")["result"]["blocks"][0]["objects"];
    ASSERT_TRUE(objects.is_array()) << objects.dump();
    ASSERT_EQ(objects.size(), 1u) << "the two pictures became one group: " << objects.dump();
    EXPECT_EQ(objects[0]["type"], "group");
}

// On the Picture Format and Shape Format tabs, as on the Layout tab, the Rotate and Group menu
// buttons show their icons only (24 by 22 points, 34 with the menu's arrow), named by their tips.
TEST(RibbonMenusProgram, RotateAndGroupShowTheirIconsOnlyOnTheFormatTabs) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::string png = std::string(quirewell::testing::testdata_dir()) + "/pictures/testPNG.png";
    const Json inserted = run(p, "insert.picture", {{"path", png}, {"width", 60}});
    ASSERT_EQ(inserted["ok"], true) << inserted.dump();
    ASSERT_NO_FATAL_FAILURE(select_inserted(p));
    ASSERT_EQ(run(p, "arrange.wrap", {{"wrap", "square"}})["ok"], true);
    // Checks each button by the name and the size it reports. The label must equal the tip
    // although the button draws no text, and the rect must be 34 by 22; a button that showed its
    // label would be wider. The ASSERT inside leaves only the lambda, not the test.
    auto icon_only = [&](const std::string& tab, const std::vector<std::pair<std::string, std::string>>& buttons) {
        choose_tab(p, tab);
        const Json ribbon = inspect_after_frame(p)["ribbon"];
        for (const auto& [id, tip] : buttons) {
            const Json c = find_control(ribbon, id, "");
            ASSERT_TRUE(c.is_object()) << tab << " has no " << id;
            EXPECT_EQ(c["label"], tip) << tab << ": " << c.dump();
            EXPECT_EQ(c["rect"][2].get<float>(), 34) << tab << ": " << c.dump();
            EXPECT_EQ(c["rect"][3].get<float>(), 22) << tab << ": " << c.dump();
        }
    };
    icon_only("Picture Format", {{"arrange.rotate", "Rotate"}, {"arrange.group", "Group"}});
    // Takes the caret away from the selected picture to the end of the document, so that the
    // ellipse is put in there and becomes the object that the Shape Format tab works on.
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(run(p, "insert.shape", {{"kind", "ellipse"}, {"width", 120}, {"height", 80}})["ok"], true);
    icon_only("Shape Format", {{"arrange.rotate", "Rotate"}});
}

// An item whose command cannot run is greyed and does nothing when clicked; resting the pointer
// on it opens nothing beside the menu: what lies below the pointer looks as it did with the
// pointer away.
TEST(RibbonMenusProgram, AGreyedItemShowsNothingUnderThePointer) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("greyed-item");
    const std::string png = std::string(quirewell::testing::testdata_dir()) + "/pictures/testPNG.png";
    ASSERT_EQ(run(p, "insert.picture", {{"path", png}, {"width", 60}})["ok"], true);
    ASSERT_NO_FATAL_FAILURE(select_inserted(p));
    ASSERT_EQ(run(p, "arrange.wrap", {{"wrap", "square"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 3}}}})["ok"], true);
    ASSERT_EQ(run(p, "insert.picture", {{"path", png}, {"width", 60}})["ok"], true);
    ASSERT_NO_FATAL_FAILURE(select_inserted(p));
    ASSERT_EQ(run(p, "arrange.wrap", {{"wrap", "square"}})["ok"], true);
    ASSERT_EQ(run(p, "arrange.position", {{"x", 300}, {"y", 100}})["ok"], true);
    ASSERT_EQ(run(p, "select.addObject", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}})["ok"], true);
    const Json menu = open_menu(p, "Picture Format", "arrange.group");
    const Json ungroup = item(menu, "Ungroup");
    ASSERT_EQ(ungroup["enabled"], false) << "a picture is no group";
    const Json& r = ungroup["rect"];
    // The middle of the greyed row, used twice: to rest the pointer there and later to click. It
    // is computed before the pointer moves, from the menu as it was opened.
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.move", {{"x", 4}, {"y", 4}})["ok"], true);
    frames(p, 3);
    const auto away = shots.take(p, "away");
    ASSERT_EQ(p.call("ui.move", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
    const auto over = shots.take(p, "over");
    shots.keep("greyed-item-", {"away", "over"});
    ASSERT_TRUE(away && over);
    int changed = 0;
    // Compares the area below and to the right of the pointer, where a tip would appear: from 6 to
    // 49 pixels down and 220 across, cut off at the edge of the picture. For y = 100 these are
    // rows 106 to 149. The menu is open in both pictures, so any pixel that differs comes from the
    // pointer's new place.
    for (int py = static_cast<int>(y) + 6; py < static_cast<int>(y) + 50 && py < over->height; ++py)
        for (int px = static_cast<int>(x); px < static_cast<int>(x) + 220 && px < over->width; ++px)
            if (away->at(px, py) != over->at(px, py)) ++changed;
    EXPECT_EQ(changed, 0) << "something was drawn beside the pointer on a greyed item";
    EXPECT_EQ(inspect_after_frame(p)["menu"]["button"], menu["button"]) << "the menu stays open";
    click_at(p, x, y);
    EXPECT_EQ(inspect_after_frame(p)["menu"]["button"], menu["button"]) << "a click on a greyed item does nothing";
}

TEST(RibbonMenusProgram, GalleriesShowRenderedTilesThatApplyAndHoverChangesNothing) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("galleries");
    wide_window(p);
    ASSERT_EQ(run(p, "document.setText", {{"text", "A paragraph to style"}})["ok"], true);
    choose_tab(p, "Home");
    frames(p, 4);  // the pictures come nine a frame
    Json ribbon = inspect_after_frame(p)["ribbon"];
    // The style strip's tiles are controls of their own kind; the id is checked too, as other
    // galleries also consist of tiles. Their labels are style ids, so the tile for Heading 1 is
    // found as "Heading1".
    std::vector<std::string> tiles;
    for (const Json& c : ribbon["controls"])
        if (c["kind"] == "galleryTile" && c["id"] == "para.style") tiles.push_back(c["label"]);
    ASSERT_EQ(tiles.size(), 6u) << ribbon.dump();
    EXPECT_EQ(tiles.front(), "Normal");
    const Json heading = find_control(ribbon, "para.style", "Heading1");
    ASSERT_TRUE(heading.is_object()) << "Heading 1 is among the first six";
    EXPECT_EQ(find_control(ribbon, "para.style", "Normal")["checked"], true);

    // Hovering previews nothing into the document.
    const Json before = run(p, "document.inspect")["result"];
    const Json& r = heading["rect"];
    ASSERT_EQ(p.call("ui.move", {{"x", r[0].get<float>() + 20}, {"y", r[1].get<float>() + 20}})["ok"], true);
    frames(p, 3);
    // Compares the complete inspected document with the one read before the pointer moved, so a
    // preview that changed any reported property would show up.
    EXPECT_EQ(run(p, "document.inspect")["result"], before);
    ASSERT_TRUE(shots.take(p, "light-Home-styles"));
    click_rect(p, r);
    EXPECT_EQ(run(p, "format.state")["result"]["style"], "Heading1");
    EXPECT_EQ(find_control(inspect_after_frame(p)["ribbon"], "para.style", "Heading1")["checked"], true);

    choose_tab(p, "Design");
    frames(p, 3);
    ribbon = inspect_after_frame(p)["ribbon"];
    const Json centered = find_control(ribbon, "design.styleSet", "centered");
    ASSERT_TRUE(centered.is_object()) << ribbon.dump();
    ASSERT_TRUE(shots.take(p, "light-Design-style-sets"));
    click_rect(p, centered["rect"]);
    // An undo that succeeds stands as the sign that the click changed the document. It also takes
    // the style set back before the table is put in.
    EXPECT_EQ(run(p, "edit.undo")["ok"], true) << "the style set was applied";

    // The Table Design tab belongs to a table, so one is inserted first; the caret is then inside
    // it.
    ASSERT_EQ(run(p, "insert.table", {{"rows", 2}, {"cols", 3}})["ok"], true);
    choose_tab(p, "Table Design");
    frames(p, 4);
    ribbon = inspect_after_frame(p)["ribbon"];
    EXPECT_TRUE(find_control(ribbon, "table.style", "TableGrid").is_object()) << ribbon.dump();
    ASSERT_TRUE(shots.take(p, "light-TableDesign-styles"));

    ASSERT_EQ(p.call("ui.theme", {{"value", "dark"}})["ok"], true);
    frames(p, 4);
    ASSERT_TRUE(shots.take(p, "dark-TableDesign-styles"));
    choose_tab(p, "Home");
    frames(p, 4);
    ASSERT_TRUE(shots.take(p, "dark-Home-styles"));
    choose_tab(p, "Design");
    frames(p, 4);
    ASSERT_TRUE(shots.take(p, "dark-Design-style-sets"));

    // The style dialogs' preview.
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "manageStyles"}})["ok"], true);
    frames(p, 4);
    EXPECT_EQ(inspect_after_frame(p)["dialog"]["dialog"], "manageStyles");
    ASSERT_TRUE(shots.take(p, "light-manage-styles-preview"));
}

// The View tab's Interface Theme menu: its three rows in their order, the current setting ticked,
// a click that sets the theme and closes the menu, and the rows in the interface language.
TEST(RibbonMenusProgram, InterfaceThemeMenuTicksTheSettingAndAClickChangesIt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("interface-theme-menu");
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    // The menu button has no command of its own: it is the menu beside Switch Modes in its group,
    // whatever the language calls it.
    const auto theme_button = [&] {
        std::string label;
        // Waits until the button is listed. If the time runs out the label stays empty, and the
        // callers check for that, so the result of the wait is not used here.
        until([&] {
            const Json controls = inspect_after_frame(p)["ribbon"]["controls"];
            // Two passes over the controls: the first finds the group that Switch Modes is in, the
            // second the menu without an id in that same group. The null check keeps menus without
            // a group from matching when Switch Modes is not listed yet.
            Json group;
            for (const Json& c : controls)
                if (c["id"] == "view.darkMode") group = c["group"];
            for (const Json& c : controls)
                if (c["id"] == "" && c["kind"] == "largeMenu" && c["group"] == group && !group.is_null())
                    label = c["label"];
            return !label.empty();
        });
        return label;
    };
    choose_tab(p, "View");
    const std::string label = theme_button();
    ASSERT_EQ(label, "Interface Theme");
    Json menu = open_menu(p, "View", "", label);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Use system setting", "Light", "Dark"}));
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Light"});
    // Moves the pointer off the menu, because a row under it may be framed too and would spoil the
    // check of the rows not chosen.
    ASSERT_EQ(p.call("ui.move", {{"x", 4}, {"y", 4}})["ok"], true);
    frames(p, 2);
    const auto light = shots.take(p, "light");
    ASSERT_TRUE(light);
    // The chosen row is framed in the accent colour down its left edge; a row not chosen and not
    // under the pointer has no frame.
    const auto framed = [&](const Picture& pic, const std::string& row) {
        const Json r = item(menu, row)["rect"];
        const int x0 = static_cast<int>(r[0].get<float>()), y0 = static_cast<int>(r[1].get<float>());
        const int h = static_cast<int>(r[3].get<float>());
        int accent = 0;
        // Counts accent pixels in three columns around the row's left edge, leaving out 3 pixels
        // at the top and bottom. The three columns allow for where the edge falls after rounding.
        // For a height of 28 there are 22 rows, and 14 pixels are enough, so a line one pixel wide
        // passes while a few stray pixels do not.
        for (int y = y0 + 3; y < y0 + h - 3; ++y)
            for (int x = x0 - 1; x <= x0 + 1; ++x) accent += pic.at(x, y) == 0x3B5BDB;
        return accent >= h / 2;
    };
    EXPECT_TRUE(framed(*light, "Light"));
    EXPECT_FALSE(framed(*light, "Dark"));
    EXPECT_TRUE(choose_item(p, menu, "Dark").is_null()) << "the click closes the menu";
    // The setting is what the user chose and "dark" is what is shown now. For "system" only the
    // setting is checked below, since the look then depends on the desktop.
    const Json theme = inspect_after_frame(p)["theme"];
    EXPECT_EQ(theme["setting"], "dark");
    EXPECT_EQ(theme["dark"], true);
    menu = open_menu(p, "View", "", label);
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Dark"}) << "the new setting is ticked";
    ASSERT_TRUE(shots.take(p, "dark"));
    EXPECT_TRUE(choose_item(p, menu, "Use system setting").is_null());
    EXPECT_EQ(inspect_after_frame(p)["theme"]["setting"], "system");

    // In German the rows read in German and still send the same values.
    ASSERT_EQ(p.call("ui.language", {{"value", "de"}})["ok"], true);
    // Starts the German part from the dark theme, so that the tick must be on Dunkel and the later
    // click on Hell makes a real change.
    ASSERT_EQ(p.call("ui.theme", {{"value", "dark"}})["ok"], true);
    // Wide enough that the longer German labels leave the button in view.
    ASSERT_EQ(p.call("ui.resize", {{"width", 1900}, {"height", 1000}})["ok"], true);
    choose_tab(p, "View");
    // Looks the button up again by its place beside Switch Modes, so that its German name need not
    // be written here.
    const std::string de_label = theme_button();
    ASSERT_FALSE(de_label.empty()) << inspect_after_frame(p)["ribbon"]["controls"].dump();
    menu = open_menu(p, "View", "", de_label);
    EXPECT_EQ(labels(menu), (std::vector<std::string>{"Systemeinstellung verwenden", "Hell", "Dunkel"}));
    EXPECT_EQ(ticked(menu), std::vector<std::string>{"Dunkel"});
    ASSERT_TRUE(shots.take(p, "german"));
    EXPECT_TRUE(choose_item(p, menu, "Hell").is_null());
    EXPECT_EQ(inspect_after_frame(p)["theme"]["setting"], "light");
}

TEST(RibbonMenusProgram, ScreenshotsOfTheMenus) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("ribbon-menus");
    wide_window(p);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some words"}})["ok"], true);
    // A menu is named by its tab and its button's command id. An empty id stands for the one
    // button here that has none, and its label is filled in inside the loop.
    struct Menu {
        const char* tab;
        const char* id;
    };
    const Menu menus[] = {
        {"Layout", "layout.textDirection"},
        {"Layout", "layout.margins"},
        {"Layout", "layout.orientation"},
        {"Layout", "layout.size"},
        {"Layout", "layout.columns"},
        {"Layout", "layout.break"},
        {"Layout", "layout.lineNumbers"},
        {"Layout", "layout.hyphenation"},
        {"Home", "edit.paste"},
        {"Home", "format.changeCase"},
        {"Home", "format.underline"},
        {"Home", ""},
        {"Home", "para.bullets"},
        {"Home", "para.numbering"},
        {"Home", "para.multilevel"},
        {"Home", "para.lineSpacing"},
        {"Home", "para.shading"},
        {"Home", "para.borders"},
        {"Home", "edit.find"},
        {"Home", "select.all"},
        {"Insert", "insert.coverPage"},
        {"Insert", "insert.table"},
        {"Insert", "insert.shape"},
        {"Insert", "insert.header"},
        {"Insert", "insert.footer"},
        {"Insert", "insert.pageNumber"},
        {"Insert", "insert.quickParts"},
        {"Insert", "insert.symbol"},
        {"Design", "design.themes"},
        {"Design", "design.themeFonts"},
        {"Design", "design.paragraphSpacing"},
        {"Design", "design.watermark"},
        {"Design", "design.pageColor"},
        {"References", "references.toc"},
        {"References", "references.citationStyle"},
    };
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        for (const Menu& m : menus) {
            const std::string label = std::string(m.id).empty() ? "Text Effects and Typography" : "";
            const Json menu = open_menu(p, m.tab, m.id, label);
            EXPECT_TRUE(menu.is_object()) << m.id;
            // The picture's name is made of theme, tab and id, such as
            // "light-Layout-layout.margins"; the button without an id is saved as
            // "light-Home-effects". The names must differ, or one picture would take the place of
            // another.
            ASSERT_TRUE(shots.take(p, std::string(theme) + "-" + m.tab + "-" + (label.empty() ? m.id : "effects")));
            ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
            frames(p, 2);
        }
    }
}

// The menus of the object tabs: a picture's, a shape's, the ink tools' and an equation's.
TEST(RibbonMenusProgram, ScreenshotsOfTheObjectMenus) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("object-menus");
    // Carries a label as well, since several buttons of these tabs share a command id or have an
    // empty one. An empty label means that the id is enough.
    struct Menu {
        const char* tab;
        const char* id;
        const char* label;
    };
    // Opens each menu, photographs it and closes it again. The object that the menus belong to
    // must be in place and selected before the call, as the lambda only switches tabs. It returns
    // at its first failed ASSERT, and the test then goes on with the next object.
    const auto shoot = [&](const std::string& theme, const std::vector<Menu>& menus) {
        for (const Menu& m : menus) {
            const Json menu = open_menu(p, m.tab, m.id, m.label);
            // The colour grid alone (Icon Color) notes no items.
            if (std::string(m.id) != "picture.iconColor") {
                EXPECT_FALSE(menu["items"].empty()) << m.tab << " " << m.id << " " << m.label;
            }
            ASSERT_TRUE(shots.take(p, theme + "-" + m.tab + "-" + m.id + "-" + m.label));
            ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
            frames(p, 2);
        }
    };
    for (const std::string theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        // Setting the text again clears what the previous theme or object left behind, so each
        // round of pictures starts from a document with one object.
        ASSERT_EQ(run(p, "document.setText", {{"text", "Objects"}})["ok"], true);
        const std::string png = std::string(quirewell::testing::testdata_dir()) + "/pictures/testPNG.png";
        ASSERT_EQ(run(p, "insert.picture", {{"path", png}, {"width", 60}})["ok"], true);
        ASSERT_NO_FATAL_FAILURE(select_inserted(p));
        shoot(theme, {{"Picture Format", "picture.corrections", ""},
                      {"Picture Format", "picture.color", ""},
                      {"Picture Format", "picture.iconColor", ""},
                      {"Picture Format", "picture.transparency", ""},
                      {"Picture Format", "picture.style", ""},
                      {"Picture Format", "picture.border", ""}});
        ASSERT_EQ(run(p, "document.setText", {{"text", "Objects"}})["ok"], true);
        ASSERT_EQ(run(p, "insert.shape", {{"kind", "ellipse"}, {"width", 60}, {"height", 40}})["ok"], true);
        shoot(theme, {{"Shape Format", "shape.fill", ""},
                      {"Shape Format", "shape.outline", ""},
                      {"Shape Format", "shape.effects", ""},
                      {"Shape Format", "", "Text Direction"},
                      {"Shape Format", "arrange.wrapText", ""},
                      {"Shape Format", "arrange.rotate", ""}});
        // The Draw tab's menus need no object, so they are taken with the ellipse still in the
        // document.
        shoot(theme, {{"Draw", "", "Add Pen"}, {"Draw", "draw.pen", "Thickness"}});
        ASSERT_EQ(run(p, "document.setText", {{"text", "Objects"}})["ok"], true);
        ASSERT_EQ(run(p, "insert.equation", {{"linear", "a^2+b^2=c^2"}})["ok"], true);
        shoot(theme, {{"Equation", "equation.convert", ""},
                      {"Equation", "equation.justify", ""},
                      {"Equation", "equation.insertStructure", "Fraction"},
                      {"Equation", "equation.gallery", ""}});
    }
}

}  // namespace ribbon_menus_program_test

namespace ribbon_menus_program_test {

// The Equation tab's controls of `kind` by their labels, as the window reports them.
std::vector<std::string> control_labels(const Json& ribbon, const std::string& kind) {
    // Does for the ribbon's controls what labels() does for a menu's items: the labels of one
    // kind, in the order in which they are reported.
    std::vector<std::string> out;
    for (const Json& c : ribbon["controls"])
        if (c["kind"] == kind) out.push_back(c["label"]);
    return out;
}

TEST(RibbonMenusProgram, TheEquationTabShowsTypesetFacesSymbolsAndGalleries) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("equation-tab");
    wide_window(p);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Objects"}})["ok"], true);

    // Insert › Equation: the lower part opens the built-in equations, the upper inserts.
    choose_tab(p, "Insert");
    Json ribbon = inspect_after_frame(p)["ribbon"];
    // Insert Equation is reported as two controls with the same id, told apart by their kind:
    // "large" is the upper part, and anything else is taken as the lower. The conditional picks
    // which of the two variables the control is assigned to.
    Json top, bottom;
    for (const Json& c : ribbon["controls"])
        if (c["id"] == "insert.equation") (c["kind"] == "large" ? top : bottom) = c;
    ASSERT_TRUE(top.is_object() && bottom.is_object()) << ribbon.dump();
    EXPECT_EQ(top["rect"][3], 34);
    // The lower part starts exactly where the upper one ends, 34 points further down, with no gap
    // and no overlap between the two places to click.
    EXPECT_EQ(bottom["rect"][1].get<float>(), top["rect"][1].get<float>() + 34);
    click_rect(p, bottom["rect"]);
    // At nine a frame, the 14 equations need two frames, so three are enough for the picture taken
    // below.
    frames(p, 3);  // the thumbnails come nine a frame
    Json menu = inspect_after_frame(p)["menu"];
    ASSERT_TRUE(menu.is_object());
    EXPECT_EQ(labels(menu, "cell").size(), 14u);
    EXPECT_TRUE(run(p, "document.inspect")["result"].dump().find("\"math\"") == std::string::npos)
        << "opening the menu inserted nothing";
    ASSERT_TRUE(shots.take(p, "light-Insert-equation-builtins"));
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p, 2);
    // The rect read before the menu opened still holds, as neither the tab nor the window's size
    // has changed. This click inserts an equation and leaves the caret in it, which is why
    // equation.type can write into it next.
    click_rect(p, top["rect"]);
    ASSERT_EQ(run(p, "equation.type", {{"text", "x="}})["ok"], true);

    choose_tab(p, "Equation");
    frames(p, 6);
    ribbon = inspect_after_frame(p)["ribbon"];
    const std::vector<std::string> symbols = control_labels(ribbon, "symbol");
    ASSERT_EQ(symbols.size(), 30u) << ribbon.dump();
    EXPECT_EQ(symbols.front(), "\u00B1");
    ASSERT_TRUE(shots.take(p, "light-Equation-tab"));
    // Holds the button of the infinity sign. It is searched among the symbols only and starts as
    // null, so a missing sign fails the next check before anything is clicked.
    Json root;
    for (const Json& c : ribbon["controls"])
        if (c["kind"] == "symbol" && c["label"] == "\u221E") root = c;
    ASSERT_TRUE(root.is_object());
    click_rect(p, root["rect"]);
    EXPECT_NE(run(p, "equation.get")["result"].dump().find("\u221E"), std::string::npos);

    // The button that opens all symbol sets has an empty id, so it is found by its label in the
    // ribbon read before the symbol was clicked.
    const Json more = find_control(ribbon, "", "All symbol sets");
    ASSERT_TRUE(more.is_object());
    click_rect(p, more["rect"]);
    frames(p, 6);
    menu = inspect_after_frame(p)["menu"];
    EXPECT_EQ(labels(menu, "set").size(), 8u) << menu.dump();
    ASSERT_TRUE(shots.take(p, "light-Equation-all-symbols"));
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p, 2);

    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        for (const char* label : {"Large Operator", "Bracket", "Matrix"}) {
            menu = open_menu(p, "Equation", "equation.insertStructure", label);
            frames(p, 12);
            EXPECT_FALSE(labels(menu, "cell").empty()) << label;
            std::string name = label;
            ASSERT_TRUE(shots.take(p, std::string(theme) + "-Equation-" + name));
            ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
            frames(p, 2);
        }
        ASSERT_TRUE(shots.take(p, std::string(theme) + "-Equation-tab-faces"));
    }
}

// Has two parts. The first opens the gallery on the Insert tab in both themes without choosing
// anything, so the document stays free of art. The second inserts one piece of art and looks at
// the Transform sub-menu of its Text Effects.
TEST(RibbonMenusProgram, ZuvaArtGalleriesPaintTheirPresetsAndApplyThem) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("zuva-art");
    wide_window(p);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Objects"}})["ok"], true);
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        Json menu = open_menu(p, "Insert", "", "ZuvaArt");
        EXPECT_EQ(labels(menu, "cell").size(), 8u) << menu.dump();
        ASSERT_TRUE(shots.take(p, std::string(theme) + "-Insert-zuvaArt-styles"));
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        frames(p, 2);
    }
    ASSERT_EQ(run(p, "insert.zuvaArt", {{"text", "Art"}, {"style", "solid"}})["ok"], true);
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        // Selects the art again in each pass, so that the Shape Format tab works on it whatever
        // the pass before left selected.
        ASSERT_EQ(run(p, "select.objects", {{"index", 0}})["ok"], true);
        Json menu = open_menu(p, "Shape Format", "", "Text Effects");
        const Json transform = item(menu, "Transform");
        ASSERT_TRUE(transform.contains("rect"));
        const Json& r = transform["rect"];
        ASSERT_EQ(
            p.call("ui.move", {{"x", r[0].get<float>() + 20}, {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
            true);
        frames(p, 4);
        // Read again after the pointer has rested on Transform: the items of an open sub-menu are
        // added to the same list as those of the menu. The warps are then picked out by their
        // command id.
        menu = inspect_after_frame(p)["menu"];
        std::vector<Json> warps;
        for (const Json& i : menu["items"])
            if (i["id"] == "zuvaArt.transform") warps.push_back(i);
        // An ASSERT, because a shorter list would make the access to warps[1] below undefined.
        ASSERT_EQ(warps.size(), 13u) << menu.dump();
        ASSERT_TRUE(shots.take(p, std::string(theme) + "-ShapeFormat-transform"));
        // Only the last pass applies a warp. Doing it in the light pass would make the dark
        // picture show art that is already bent.
        if (std::string(theme) == "dark") {
            click_rect(p, warps[1]["rect"]);  // Arch Up
            EXPECT_NE(run(p, "document.inspect")["result"].dump().find("textArchUp"), std::string::npos);
        }
        close_menus(p);
    }
}

}  // namespace ribbon_menus_program_test

namespace ribbon_menus_program_test {

// Points at the sub-menu entry `label` of the open menu; the menu with that sub-menu open.
Json open_submenu(Program& p, const std::string& label) {
    // Works on whatever menu is open now, and the items of open sub-menus are in the same list, so
    // calls can be chained: first "Glow", then "Glow Colors" inside it. Each level has to be
    // opened from the one above.
    const Json entry = item(inspect_after_frame(p)["menu"], label);
    if (!entry.contains("rect")) return Json{{"items", Json::array()}};
    const Json& r = entry["rect"];
    // The pointer only rests on the row, 20 points from its left edge and at half its height;
    // there is no click. Four frames give the sub-menu time to open before the menu is read again.
    EXPECT_EQ(
        p.call("ui.move", {{"x", r[0].get<float>() + 20}, {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
        true);
    frames(p, 4);
    return inspect_after_frame(p)["menu"];
}

// The entries of the sub-menu `in` (separators included) as "label id args".
std::vector<std::string> entries_in(const Json& menu, const std::string& in) {
    // An item names the sub-menu it belongs to in "in"; items without that member belong to the
    // menu itself. A typical line is "5 pt shape.effects {"glow":5.0}". An entry that only opens a
    // further sub-menu has an empty id and null arguments, hence the two spaces in "Glow Colors
    // null".
    std::vector<std::string> out;
    for (const Json& i : menu["items"])
        if (i.value("in", "") == in)
            out.push_back(i["kind"] == "separator" ? std::string("—")
                                                   : i["label"].get<std::string>() + " " + i["id"].get<std::string>() +
                                                         " " + i["args"].dump());
    return out;
}

// The shadow presets in the order of the menu. This list and the labels below are matched by
// position, so an entry added to one needs its partner at the same place in the other.
const char* const kShadowPresets[] = {"offsetBottomRight", "offsetBottom", "offsetBottomLeft",
                                      "offsetRight",       "offsetCenter", "offsetLeft",
                                      "offsetTopRight",    "offsetTop",    "offsetTopLeft"};
const char* const kShadowLabels[] = {"Offset: Bottom Right", "Offset: Bottom", "Offset: Bottom Left",
                                     "Offset: Right",        "Offset: Center", "Offset: Left",
                                     "Offset: Top Right",    "Offset: Top",    "Offset: Top Left"};

std::vector<std::string> shadow_entries(const std::string& command) {
    std::vector<std::string> out{"No Shadow " + command + " {\"shadow\":null}", "—"};
    for (std::size_t i = 0; i < std::size(kShadowPresets); ++i)
        out.push_back(std::string(kShadowLabels[i]) + " " + command + " {\"shadow\":\"" + kShadowPresets[i] + "\"}");
    return out;
}

// The Shape Effects menu and the ZuvaArt Text Effects and Text Outline menus: every preset with
// the arguments its command receives, the glow colours sized by the shape's glow (8 points
// without one), the outline weights keeping the outline's colour; a click applies the preset.
TEST(RibbonMenusProgram, ShapeAndZuvaArtEffectMenusSendTheirPresets) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("effect-menus");
    wide_window(p);
    ASSERT_EQ(run(p, "document.setText", {{"text", "Objects"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.shape", {{"kind", "rectangle"}, {"width", 72}, {"height", 36}})["ok"], true);
    // The same name serves as the id of the menu's button and as the command that its rows run.
    const std::string fx = "shape.effects";
    Json menu = open_menu(p, "Shape Format", fx);
    EXPECT_EQ(labels(menu, "submenu"), (std::vector<std::string>{"Shadow", "Glow", "Soft Edges"}));
    menu = open_submenu(p, "Shadow");
    EXPECT_EQ(entries_in(menu, "Shadow"), shadow_entries(fx));
    menu = open_submenu(p, "Glow");
    EXPECT_EQ(
        entries_in(menu, "Glow"),
        (std::vector<std::string>{"No Glow shape.effects {\"glow\":null}", "—", "5 pt shape.effects {\"glow\":5.0}",
                                  "8 pt shape.effects {\"glow\":8.0}", "11 pt shape.effects {\"glow\":11.0}",
                                  "18 pt shape.effects {\"glow\":18.0}", "—", "Glow Colors  null"}));
    menu = open_submenu(p, "Glow Colors");
    EXPECT_EQ(item(menu, "FF0000")["args"], (Json{{"glow", {{"color", "FF0000"}, {"size", 8}}}})) << "no glow yet";
    ASSERT_TRUE(shots.take(p, "shape-glow-colors"));
    EXPECT_TRUE(choose_item(p, menu, "FF0000").is_null()) << "the menu closes";
    // Called with no arguments, the command changes nothing and reports the effects in force, so
    // it serves here to read back what the click did.
    const Json glow = run(p, fx, Json::object())["result"]["effects"]["glow"];
    // The colour goes in as the text FF0000 and comes back as its red, green and blue parts, 255,
    // 0 and 0.
    EXPECT_EQ(glow["color"], Json::array({255, 0, 0})) << glow.dump();
    EXPECT_EQ(glow["size"], 8) << glow.dump();
    // A plain number sets the glow's size. The colour rows must now send 11 instead of the 8 they
    // used while there was no glow.
    ASSERT_EQ(run(p, fx, {{"glow", 11}})["ok"], true);
    open_menu(p, "Shape Format", fx);
    open_submenu(p, "Glow");
    menu = open_submenu(p, "Glow Colors");
    EXPECT_EQ(item(menu, "FF0000")["args"], (Json{{"glow", {{"color", "FF0000"}, {"size", 11}}}}));
    close_menus(p);
    open_menu(p, "Shape Format", fx);
    menu = open_submenu(p, "Soft Edges");
    std::vector<std::string> soft{"No Soft Edges shape.effects {\"softEdge\":null}", "—"};
    // The expected text follows how the JSON library writes floating-point numbers: a whole value
    // gets ".0", so 5 appears as 5.0, while 2.5 stays as it is.
    for (const char* r : {"1", "2.5", "5", "10", "25", "50"})
        soft.push_back(std::string(r) + " pt shape.effects {\"softEdge\":" + r + (std::string(r) == "2.5" ? "" : ".0") +
                       "}");
    EXPECT_EQ(entries_in(menu, "Soft Edges"), soft);
    choose_item(p, menu, "10 pt");
    EXPECT_EQ(run(p, fx, Json::object())["result"]["effects"]["softEdge"], 10);
    close_menus(p);

    ASSERT_EQ(run(p, "document.setText", {{"text", "Objects"}})["ok"], true);
    ASSERT_EQ(run(p, "insert.zuvaArt", {{"text", "Art"}, {"style", "solid"}})["ok"], true);
    // The menus below belong to the selected object, so the art is selected by its index after the
    // new text has replaced the rectangle.
    ASSERT_EQ(run(p, "select.objects", {{"index", 0}})["ok"], true);
    const std::string text_fx = "format.textEffects";
    menu = open_menu(p, "Shape Format", "", "Text Effects");
    EXPECT_EQ(labels(menu, "submenu"), (std::vector<std::string>{"Shadow", "Glow", "Reflection", "Transform"}));
    menu = open_submenu(p, "Shadow");
    EXPECT_EQ(entries_in(menu, "Shadow"), shadow_entries(text_fx)) << "the shape's presets for the text";
    menu = open_submenu(p, "Glow");
    EXPECT_EQ(entries_in(menu, "Glow"),
              (std::vector<std::string>{
                  "No Glow format.textEffects {\"glow\":null}", "—", "3 pt format.textEffects {\"glow\":3.0}",
                  "5 pt format.textEffects {\"glow\":5.0}", "8 pt format.textEffects {\"glow\":8.0}",
                  "11 pt format.textEffects {\"glow\":11.0}", "—", "Glow Colors  null"}));
    menu = open_submenu(p, "Reflection");
    EXPECT_EQ(entries_in(menu, "Reflection"),
              (std::vector<std::string>{"No Reflection format.textEffects {\"reflection\":null}", "—",
                                        "25% format.textEffects {\"reflection\":{\"size\":25.0}}",
                                        "50% format.textEffects {\"reflection\":{\"size\":50.0}}",
                                        "90% format.textEffects {\"reflection\":{\"size\":90.0}}"}));
    ASSERT_TRUE(shots.take(p, "text-reflection"));
    close_menus(p);
    // The text's glow colours always come with a 5-point glow, whatever glow the text has.
    ASSERT_EQ(run(p, text_fx, {{"glow", 11}})["ok"], true);
    open_menu(p, "Shape Format", "", "Text Effects");
    open_submenu(p, "Glow");
    menu = open_submenu(p, "Glow Colors");
    EXPECT_EQ(item(menu, "FF0000")["args"], (Json{{"glow", {{"color", "FF0000"}, {"size", 5}}}}));
    close_menus(p);

    // The expected Weight sub-menu for an outline colour. A weight without a point gets ".0", as
    // the JSON library writes it: "1" ends in "width":1.0 while "0.25" stays unchanged. Each row
    // sends the colour along with the width, so choosing a weight keeps the colour.
    auto weights = [&](const std::string& colour) {
        std::vector<std::string> out;
        for (const char* w : {"0.25", "0.5", "0.75", "1", "1.5", "2.25", "3"})
            out.push_back(std::string(w) + " pt format.textEffects {\"outline\":{\"color\":\"" + colour +
                          "\",\"width\":" + w + (std::string(w).find('.') == std::string::npos ? ".0" : "") + "}}");
        return out;
    };
    open_menu(p, "Shape Format", "", "Text Outline");
    menu = open_submenu(p, "Weight");
    EXPECT_EQ(entries_in(menu, "Weight"), weights("000000")) << "no outline: black";
    close_menus(p);
    // Gives the text a red outline, so that the second reading can tell a colour that is kept from
    // the black used when there is none.
    ASSERT_EQ(run(p, text_fx, {{"outline", {{"color", "FF0000"}, {"width", 1}}}})["ok"], true);
    open_menu(p, "Shape Format", "", "Text Outline");
    menu = open_submenu(p, "Weight");
    EXPECT_EQ(entries_in(menu, "Weight"), weights("FF0000")) << "a weight keeps the outline's colour";
    choose_item(p, menu, "2.25 pt");
    // The art's text is not in the body but in a story of its own. The body paragraph is read
    // first to learn which story its object holds, then the first paragraph of that story, where
    // the chosen outline width must appear.
    const Json art = run(p, "document.paragraph", {{"path", {0}}})["result"];
    const Json story = art["paragraph"]["objects"][0]["story"];
    const Json text = run(p, "document.paragraph", {{"path", {0}}, {"story", {{"part", story}}}})["result"];
    EXPECT_NE(text.dump().find("\"width\":2.25"), std::string::npos) << text.dump();
    shots.keep("", {"shape-glow-colors", "text-reflection"});
}

}  // namespace ribbon_menus_program_test
