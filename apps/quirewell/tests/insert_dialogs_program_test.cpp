// The real program under a display: the Field and Symbol dialogs of the Insert family opened
// through the control channel, changed with scripted clicks, keys and text, confirmed or
// dismissed, and checked in the document (and in a saved file) and in screenshots.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace {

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

    // Another font, typed into the font box: Enter commits it and the grid shows its characters.
    click(p, "symbol.font", 1, 30);
    key(p, "A", {{"ctrl", true}});
    type(p, "DejaVu Serif");
    key(p, "Enter");
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["font"], "DejaVu Serif") << d.dump();
    EXPECT_EQ(d["selected"], "\u00A9") << "the selection stays when the font has it";
    // A double click on a cell inserts it at once in that font.
    click(p, "symbol.code");
    key(p, "A", {{"ctrl", true}});
    type(p, "2192");
    frames(p, 3);
    ASSERT_TRUE(shots.take(p, "arrow"));
    click(p, "symbol.cell.2192", 2);
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(body_text(p), "x\u00A9\u2192");
    const Json runs = paragraph(p, 0)["runs"];
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back()["props"]["font"], "DejaVu Serif") << runs.dump();

    // The recent row holds both, newest first; a click takes its font and character back.
    const Json ui = inspect(p);
    EXPECT_EQ(ui["ui"]["recentSymbols"],
              (Json::array({{{"ch", "\u2192"}, {"font", "DejaVu Serif"}}, {{"ch", "\u00A9"}, {"font", ""}}})))
        << ui["ui"].dump();
    click(p, "symbol.recent.1");
    d = dialog(p);
    EXPECT_EQ(d["font"], "");
    EXPECT_EQ(d["selected"], "\u00A9");

    // The Special Characters tab: Ellipsis by a double click, the non-breaking space through its
    // own typing command.
    click(p, "symbol.tab.special");
    EXPECT_EQ(dialog(p)["tab"], 1);
    ASSERT_TRUE(shots.take(p, "special"));
    click(p, "special.13", 2);
    EXPECT_EQ(body_text(p), "x\u00A9\u2192\u2026");
    EXPECT_EQ(dialog(p)["special"], 13);
    click(p, "special.7");
    key(p, "Enter");
    EXPECT_EQ(body_text(p), "x\u00A9\u2192\u2026\u00A0");
    EXPECT_EQ(inspect(p)["ui"]["recentSymbols"][0], (Json{{"ch", "\u00A0"}, {"font", ""}}));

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

}  // namespace
