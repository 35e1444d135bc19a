// The style dialogs in the real program under a display: opened by name, by the engine's request
// and from one another, edited by scripted clicks, keys and typing, confirmed and cancelled, with
// the document's styles checked afterwards and each dialog looked at in a screenshot.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace style_dialogs_program_test {

using namespace quirewell::testing;

Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }
Json dialog(Program& p) { return inspect(p)["dialog"]; }

// Clicks the middle of a rectangle ([x, y, w, h]) with a button ("left" or "right"), `count` times.
void click_at(Program& p, const Json& rect, const char* button = "left", int count = 1) {
    ASSERT_TRUE(rect.is_array());
    const float x = rect[0].get<float>() + rect[2].get<float>() / 2,
                y = rect[1].get<float>() + rect[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"button", button}, {"count", count}})["ok"], true);
    frames(p, 3);
}

// Clicks the middle of a control the open dialog drew (`count` 2 double-clicks).
void click(Program& p, const std::string& item, int count = 1) {
    frames(p);
    const Json items = inspect(p)["dialogItems"];
    ASSERT_TRUE(items.contains(item)) << item << " in " << items.dump();
    click_at(p, items[item]["rect"], "left", count);
}

// Whether the row of a style shows whole inside the Manage Styles list (a row the list's edge
// cuts is drawn, but a click on its middle may land beside the list).
bool row_in_view(const Json& items, const std::string& id) {
    const Json list = items.value("list", Json::object()).value("rect", Json());
    const Json row = items.value("row." + id, Json::object()).value("rect", Json());
    if (!list.is_array() || !row.is_array()) return false;
    return row[1].get<float>() >= list[1].get<float>() &&
           row[1].get<float>() + row[3].get<float>() <= list[1].get<float>() + list[3].get<float>();
}

// Scrolls the Manage Styles list until the row of a style is in view (from the top down).
void reveal(Program& p, const std::string& id) {
    frames(p);
    const Json list = inspect(p)["dialogItems"]["list"]["rect"];
    ASSERT_TRUE(list.is_array());
    const float x = list[0].get<float>() + list[2].get<float>() / 2,
                y = list[1].get<float>() + list[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", 100}, {"unit", "line"}})["ok"], true);
    for (int step = 0; step < 40; ++step) {
        frames(p);
        if (row_in_view(inspect(p)["dialogItems"], id)) return;
        ASSERT_EQ(p.call("ui.wheel", {{"x", x}, {"y", y}, {"dy", -2}, {"unit", "line"}})["ok"], true);
    }
    FAIL() << "no row for " << id;
}

void key(Program& p, const std::string& name, bool cmd = false) {
    Json params{{"key", name}};
    if (cmd) params["cmd"] = true;
    ASSERT_EQ(p.call("ui.key", params)["ok"], true);
    frames(p);
}

// Replaces the text of the field that has the keyboard.
void retype(Program& p, const std::string& text) {
    key(p, "A", true);
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

Json open_dialog(Program& p, Json params) {
    const Json r = p.call("ui.dialog", std::move(params));
    frames(p, 3);
    return r["result"];
}

// Modify Style for a style, as the user reaches it: a double click on its row in Manage Styles.
// Modify Style then returns to Manage Styles when it closes.
void open_modify(Program& p, const std::string& id) {
    EXPECT_EQ(open_dialog(p, {{"name", "manageStyles"}}), (Json{{"dialog", "manageStyles"}}));
    reveal(p, id);
    click(p, "row." + id, 2);
    ASSERT_EQ(dialog(p)["dialog"], "modifyStyle");
}

// Leaves the Manage Styles dialog a Modify Style returned to.
void close_manage(Program& p) {
    EXPECT_EQ(dialog(p)["dialog"], "manageStyles");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
}

// The document's styles by display name, as `styles.list` gives them.
Json style_named(Program& p, const std::string& name) {
    const Json list = run(p, "styles.list")["result"];
    for (const Json& s : list)
        if (s["name"] == name) return s;
    return nullptr;
}

// The Manage Styles entry of a style (reading the list opens Manage Styles; it is closed again).
Json managed(Program& p, const std::string& id) {
    Json found = nullptr;
    const Json list = run(p, "styles.manage")["result"];
    for (const Json& e : list)
        if (e["id"] == id) found = e;
    open_dialog(p, {{"name", ""}});
    return found;
}

TEST(StyleDialogsProgram, CreateNewStyleFromTypedName) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("style-dialogs-new");
    EXPECT_EQ(open_dialog(p, {{"name", "newStyle"}}), (Json{{"dialog", "newStyle"}}));
    EXPECT_EQ(dialog(p), (Json{{"dialog", "newStyle"}, {"name", "Style1"}, {"based_on", "Normal"}}));
    EXPECT_TRUE(shots.take(p, "new-style"));

    // Typed into the name field (a click puts the keyboard there); Enter confirms with it.
    click(p, "name");
    retype(p, "Fancy Body");
    EXPECT_EQ(dialog(p)["name"], "Fancy Body");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    const Json made = style_named(p, "Fancy Body");
    ASSERT_TRUE(made.is_object());
    EXPECT_EQ(made["basedOn"], "Normal");

    // A name that is taken: the dialog closes all the same, the refusal is in the status line
    // and no style was made.
    const std::size_t count = run(p, "styles.list")["result"].size();
    open_dialog(p, {{"name", "newStyle"}});
    click(p, "name");
    retype(p, "fancy body");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(inspect(p)["status"], "a style named `fancy body` already exists");
    EXPECT_TRUE(shots.take(p, "new-style-refused"));
    EXPECT_EQ(run(p, "styles.list")["result"].size(), count);
}

TEST(StyleDialogsProgram, ModifyStyleAppliesOnOkOnly) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("style-dialogs-modify");
    open_modify(p, "Heading1");
    Json form = dialog(p);
    EXPECT_EQ(form["id"], "Heading1");
    EXPECT_EQ(form["name"], "Heading 1");
    const bool italic = form["italic"].get<bool>();
    EXPECT_TRUE(shots.take(p, "modify-style"));

    // Escape drops the edits.
    click(p, "italic");
    EXPECT_EQ(dialog(p)["italic"], !italic);
    key(p, "Escape");
    close_manage(p);
    const Json before = managed(p, "Heading1");
    ASSERT_TRUE(before.is_object());

    // The size typed into its field and the italic box go into the style on Enter.
    open_modify(p, "Heading1");
    click(p, "italic");
    click(p, "size", 2);
    retype(p, "2000");
    EXPECT_EQ(dialog(p)["italic"], !italic);
    key(p, "Enter");
    close_manage(p);
    const Json after = managed(p, "Heading1");
    EXPECT_EQ(after["format"]["size"], 1638) << "the size field stops at its largest size";
    EXPECT_EQ(after["format"]["italic"], !italic);

    // Modify Style has no name of its own to be opened by.
    EXPECT_EQ(open_dialog(p, {{"name", "modifyStyle"}, {"style", "Heading1"}}), (Json{{"dialog", nullptr}}));
}

// A colour typed that does not read is left out of what OK sends: the dialog closes and the style
// keeps its colour; written right, the colour goes into the style.
TEST(StyleDialogsProgram, ModifyStyleLeavesOutAColourThatDoesNotRead) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::string before = managed(p, "Heading1")["format"]["color"];
    open_modify(p, "Heading1");
    const std::string colour = dialog(p)["color"].get<std::string>();
    click(p, "color");
    ASSERT_EQ(p.call("ui.text", {{"text", "8B0000"}})["ok"], true);  // after the colour shown
    frames(p);
    EXPECT_EQ(dialog(p)["color"], colour + "8B0000");
    click(p, "size", 2);
    retype(p, "23");
    click(p, "confirm");
    close_manage(p);
    Json after = managed(p, "Heading1");
    EXPECT_EQ(after["format"]["color"], before);
    EXPECT_EQ(after["format"]["size"], 23);
    open_modify(p, "Heading1");
    click(p, "color");
    retype(p, "8B0000");
    click(p, "confirm");
    close_manage(p);
    EXPECT_EQ(managed(p, "Heading1")["format"]["color"], "8B0000");
}

// OK sends every member of the form, so what the dialog showed becomes the style's own, also on
// an OK with nothing changed and for a character style.
TEST(StyleDialogsProgram, ModifyStyleOkSetsEveryMember) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // A document another program wrote, with a paragraph style on a chain ("Heading" on "Default")
    // and a character style ("Internet Link").
    const fs::path dir = fs::temp_directory_path() / ("qw-modify-style-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "TestTableColumns.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", file);
    ASSERT_EQ(p.call("file.open", {{"path", file.string()}})["ok"], true);
    frames(p, 3);
    for (const std::string id : {"Heading", "InternetLink"}) {
        SCOPED_TRACE(id);
        open_modify(p, id);
        const Json form = dialog(p);
        key(p, "Enter");
        close_manage(p);
        const Json format = managed(p, id)["format"];
        EXPECT_EQ(format["font"], form["font"]) << format.dump();
        EXPECT_EQ(format["size"], form["size"]) << format.dump();
        EXPECT_EQ(format.value("bold", false), form["bold"]) << format.dump();
        EXPECT_EQ(format.value("italic", false), form["italic"]) << format.dump();
        EXPECT_EQ(format["spaceBefore"], form["before"]) << format.dump();
        EXPECT_EQ(format["spaceAfter"], form["after"]) << format.dump();
    }
    EXPECT_EQ(inspect(p)["dirty"], true) << "the unchanged OKs ran their command";
    fs::remove_all(dir);
}

TEST(StyleDialogsProgram, ManageStylesHandsOverAndComesBack) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("style-dialogs-manage");
    ASSERT_EQ(run(p, "styles.create", {{"name", "Custom One"}, {"fromSelection", false}})["ok"], true);
    const std::string custom = style_named(p, "Custom One")["id"];

    // The engine's request opens Manage Styles on the caret's style.
    ASSERT_EQ(run(p, "styles.manage")["ok"], true);
    frames(p, 3);
    EXPECT_EQ(dialog(p), (Json{{"dialog", "manageStyles"}, {"alphabetical", false}, {"selected", custom}}));
    Json items = inspect(p)["dialogItems"];
    EXPECT_EQ(items["delete"]["enabled"], true);
    EXPECT_EQ(items["modify"]["enabled"], true);
    EXPECT_TRUE(shots.take(p, "manage-styles"));

    // A built-in style cannot be deleted; hovering Delete says why.
    reveal(p, "Normal");
    click(p, "row.Normal");
    EXPECT_EQ(dialog(p)["selected"], "Normal");
    items = inspect(p)["dialogItems"];
    EXPECT_EQ(items["delete"]["enabled"], false);
    const Json del = items["delete"]["rect"];
    ASSERT_EQ(p.call("ui.move", {{"x", del[0].get<float>() + 5}, {"y", del[1].get<float>() + 5}})["ok"], true);
    frames(p, 4);
    EXPECT_TRUE(shots.take(p, "manage-styles-builtin-hint"));

    // Double click: Modify Style, and back to Manage Styles after Cancel and after OK.
    reveal(p, "Heading1");
    click(p, "row.Heading1", 2);
    Json form = dialog(p);
    EXPECT_EQ(form["dialog"], "modifyStyle");
    EXPECT_EQ(form["id"], "Heading1");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), (Json{{"dialog", "manageStyles"}, {"alphabetical", false}, {"selected", "Heading1"}}));
    click(p, "modify");
    EXPECT_EQ(dialog(p)["dialog"], "modifyStyle");
    click(p, "name");
    retype(p, "Heading One");
    key(p, "Enter");
    EXPECT_EQ(dialog(p), (Json{{"dialog", "manageStyles"}, {"alphabetical", false}, {"selected", "Heading1"}}));
    EXPECT_EQ(style_named(p, "Heading One")["id"], "Heading1");

    // New Style… starts from the selected style and comes back with the new one selected.
    click(p, "newStyle");
    form = dialog(p);
    EXPECT_EQ(form["dialog"], "newStyle");
    EXPECT_EQ(form["based_on"], "Heading One");
    click(p, "name");
    retype(p, "From Manage");
    key(p, "Enter");
    const Json created = style_named(p, "From Manage");
    ASSERT_TRUE(created.is_object());
    EXPECT_EQ(created["basedOn"], "Heading1");
    EXPECT_EQ(dialog(p)["selected"], created["id"]);
    click(p, "hidden");  // hides the selected, new style

    // Deleting a custom style; the selection moves to the first entry.
    reveal(p, custom);
    click(p, "row." + custom);
    click(p, "delete");
    EXPECT_EQ(style_named(p, "Custom One"), nullptr);
    const Json now = dialog(p);
    EXPECT_NE(now["selected"], custom);
    EXPECT_NE(now["selected"], "");

    // The sort order from its drop-down.
    click(p, "sort");
    click(p, "sort.alphabetical");
    EXPECT_EQ(dialog(p)["alphabetical"], true);
    EXPECT_EQ(dialog(p)["selected"], now["selected"]) << "the selection stays in the new order";
    EXPECT_TRUE(shots.take(p, "manage-styles-alphabetical"));
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(managed(p, created["id"])["hidden"], true);
}

TEST(StyleDialogsProgram, TableStyleDialogsSendTheirRegions) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "TestTableColumns.docx", "table-styles");
    ASSERT_TRUE(p.started());
    Shots shots("style-dialogs-table");
    // Outside the table (its first block): a new style on the grid style, nothing to modify.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {1}}, {"off", 0}}}})["ok"], true);
    EXPECT_EQ(open_dialog(p, {{"name", "modifyTableStyle"}}), (Json{{"dialog", nullptr}}));
    EXPECT_EQ(open_dialog(p, {{"name", "newTableStyle"}}), (Json{{"dialog", "newTableStyle"}}));
    Json form = dialog(p);
    EXPECT_EQ(form["dialog"], "tableStyle");
    EXPECT_EQ(form["id"], nullptr);
    EXPECT_EQ(form["based_on"], "TableGrid");
    const std::string name = form["name"];
    EXPECT_EQ(name.rfind("Table Style ", 0), 0u) << name;
    EXPECT_EQ(style_named(p, name), nullptr);
    EXPECT_TRUE(shots.take(p, "new-table-style"));

    // The header row made bold: the region list, then its box.
    click(p, "region");
    click(p, "region.headerRow");
    EXPECT_EQ(dialog(p)["region"], 1);
    const bool bold = dialog(p)["regions"][1]["bold"].get<bool>();
    click(p, "bold");
    form = dialog(p);
    EXPECT_EQ(form["regions"][1]["bold"], !bold);
    EXPECT_EQ(form["regions"][0], dialog(p)["regions"][0]);
    EXPECT_TRUE(shots.take(p, "new-table-style-header"));
    // OK creates the style on the grid style and closes the dialog; outside a table nothing
    // takes it.
    key(p, "Enter");
    EXPECT_EQ(dialog(p), nullptr);
    const Json made = style_named(p, name);
    ASSERT_TRUE(made.is_object()) << name;
    EXPECT_EQ(made["kind"], "table") << made.dump();
    EXPECT_EQ(made["basedOn"], "TableGrid") << made.dump();
    EXPECT_TRUE(shots.take(p, "new-table-style-made"));

    // In the table: its style is the one modified.
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0, 0, 0, 0}}, {"off", 0}}}})["ok"], true);
    EXPECT_EQ(open_dialog(p, {{"name", "modifyTableStyle"}}), (Json{{"dialog", "modifyTableStyle"}}));
    form = dialog(p);
    EXPECT_EQ(form["id"], "TableGrid");
    EXPECT_EQ(form["name"], style_named(p, "Table Grid").is_object() ? "Table Grid" : form["name"]);
    EXPECT_TRUE(shots.take(p, "modify-table-style"));
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
}

// The Styles pane as last drawn (its buttons and rows), or null.
Json styles_pane(Program& p) {
    const Json panes = inspect(p)["panes"];
    for (const Json& e : panes)
        if (e.contains("newStyleButton")) return e;
    return nullptr;
}

TEST(StyleDialogsProgram, StylesPaneOpensTheStyleDialogs) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "styles.pane")["ok"], true);
    frames(p, 3);
    Json pane = styles_pane(p);
    ASSERT_TRUE(pane.is_object());
    click_at(p, pane["newStyleButton"]);
    EXPECT_EQ(dialog(p)["dialog"], "newStyle");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    click_at(p, styles_pane(p)["manageButton"]);
    EXPECT_EQ(dialog(p)["dialog"], "manageStyles");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    // A row's menu: Modify… opens Modify Style for that style.
    Json row = nullptr;
    const Json rows = styles_pane(p)["rows"];
    for (const Json& r : rows)
        if (r["id"] == "Heading1") row = r;
    ASSERT_TRUE(row.is_object());
    click_at(p, row["rect"], "right");
    click_at(p, styles_pane(p)["modifyItem"]);
    const Json form = dialog(p);
    EXPECT_EQ(form["dialog"], "modifyStyle");
    EXPECT_EQ(form["id"], "Heading1");
}

// A row's menu acts on the style of that row, found by its id: "ABlue" here is one style's name
// and another's id, and Delete on the style named so deletes that style, not the other one (asked
// by name, the command would find the other style's id first and delete it).
TEST(StyleDialogsProgram, AStyleRowsMenuDeletesThatRowsStyle) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const Json first = run(p, "styles.create", {{"name", "A Blue"}});
    ASSERT_EQ(first["ok"], true) << first.dump();
    const Json second = run(p, "styles.create", {{"name", "Red"}});
    ASSERT_EQ(second["ok"], true) << second.dump();
    const std::string first_id = first["result"]["id"].get<std::string>();
    const std::string second_id = second["result"]["id"].get<std::string>();
    ASSERT_EQ(first_id, "ABlue");
    // Renamed, the second style's name is the first one's id (files can hold such names too).
    ASSERT_EQ(run(p, "styles.modify", {{"style", second_id}, {"name", "ABlue"}})["ok"], true);
    ASSERT_EQ(run(p, "styles.pane")["ok"], true);
    frames(p, 3);
    const Json pane = styles_pane(p);
    Json row = nullptr;
    for (const Json& r : pane["rows"])
        if (r["id"] == second_id) row = r;
    ASSERT_TRUE(row.is_object()) << pane.dump();
    EXPECT_EQ(row["name"], "ABlue");
    click_at(p, row["rect"], "right");
    click_at(p, styles_pane(p)["deleteItem"]);
    const Json after = styles_pane(p);
    std::vector<std::string> ids;
    for (const Json& r : after["rows"]) ids.push_back(r["id"].get<std::string>());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), second_id), 0) << "the row's own style is deleted";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), first_id), 1) << "the style whose id is that name stays";
}

}  // namespace style_dialogs_program_test
