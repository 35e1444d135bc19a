// The real program under a display: the ribbon's Table grid picker, the Footnote and Endnote
// dialog and the Style Organizer, driven by scripted clicks and typing on the controls they
// report, with the document checked through the engine afterwards and screenshots kept for
// looking at (QW_KEEP_SHOTS) in both themes and in German.
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "window_shots.hpp"

namespace general_dialogs_program {

using namespace quirewell::testing;

// Drives the table menu and two dialogs as a user would and checks the outcome through the engine.
// A test opens a dialog, finds a control by its reported name, clicks the middle of its rectangle
// and types into it. The helpers that send input wait for frames afterwards, so the next read sees
// its effect. The grid picker's cells are instead found by their colours in a screenshot. Steps
// within a test build on each other, since the program keeps its document, selection and open
// dialog between them.
Json inspect(Program& p) { return p.call("ui.inspect")["result"]; }
// Gives null when no dialog is open, which the tests compare with nullptr to see that one has
// closed.
Json dialog(Program& p) {
    frames(p);
    return inspect(p)["dialog"];
}

// An ASSERT that fails in a void helper like this returns from the helper only; the calling test
// is marked failed but runs on.
void key(Program& p, const std::string& name, bool ctrl = false) {
    Json args{{"key", name}};
    if (ctrl) args["ctrl"] = true;
    ASSERT_EQ(p.call("ui.key", args)["ok"], true);
    frames(p);
}

void type(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

// A missing control fails the test and gives null rather than ending it, as ASSERT cannot be used
// in a function that returns a value. The null then has no "rect", which stops click before it
// computes a point.
Json item(Program& p, const std::string& name) {
    frames(p);
    const Json items = inspect(p)["dialogItems"];
    EXPECT_TRUE(items.contains(name)) << name << " in " << items.dump();
    return items.contains(name) ? items[name] : Json();
}

void click_at(Program& p, double x, double y, int count = 1) {
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}, {"count", count}})["ok"], true);
    frames(p, 3);
}

// The rectangle is x, y, width, height, so [20, 10, 80, 24] is clicked at (60, 22). It is looked
// up at each click because a dialog may have moved its controls since.
void click(Program& p, const std::string& name, int count = 1) {
    const Json r = item(p, name)["rect"];
    ASSERT_TRUE(r.is_array()) << name;
    click_at(p, r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2, count);
}

Json open(Program& p, const std::string& name) {
    const Json r = p.call("ui.dialog", {{"name", name}});
    frames(p, 3);
    return r["result"];
}

// The top-left corner of the first picker cell in a screenshot: a square whose edges are the
// strong border and whose inside is the page colour, 16 points across.
std::optional<std::pair<int, int>> first_cell(const Picture& pic, uint32_t edge, uint32_t inside) {
    // Goes row by row from the top, so the first match is the topmost cell and the leftmost in
    // that row. The bounds keep the farthest probe, 15 pixels on, inside the picture. The middles
    // of the four edges are probed, not the corners.
    for (int y = 0; y + 16 < pic.height; ++y)
        for (int x = 0; x + 16 < pic.width; ++x)
            if (pic.at(x + 8, y) == edge && pic.at(x, y + 8) == edge && pic.at(x + 15, y + 8) == edge &&
                pic.at(x + 8, y + 15) == edge && pic.at(x + 8, y + 8) == inside && pic.at(x + 3, y + 3) == inside)
                return std::pair{x, y};
    return std::nullopt;
}

// Gives null for an unknown id, so callers check is_object() before they read its rectangle.
Json control(const Json& ribbon, const std::string& id) {
    for (const Json& c : ribbon["controls"])
        if (c["id"] == id) return c;
    return nullptr;
}

TEST(GeneralDialogsProgram, TheTableMenusGridPickerInsertsTheHoveredSize) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("table-picker");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Before"}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Insert"}})["ok"], true);
    frames(p, 3);
    const Json table = control(inspect(p)["ribbon"], "insert.table");
    ASSERT_TRUE(table.is_object()) << inspect(p)["ribbon"].dump();
    const Json& r = table["rect"];
    click_at(p, r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2);
    auto pic = shots.take(p, "menu");
    ASSERT_TRUE(pic);
    // Needs a picture taken before the hover: a lit cell has the tint inside instead of white and
    // would not match.
    const auto cell = first_cell(*pic, 0xC8C8C8u, 0xFFFFFFu);
    ASSERT_TRUE(cell) << "the picker's cells are drawn";
    // Cell (row, column) from 1, 16 points with 2 between.
    auto at = [&](int row, int col) {
        // The step is 16 + 2 = 18 and the 8 leads to the cell's middle: row 3, column 5 lies 4 *
        // 18 + 8 = 80 right of the first cell's corner and 2 * 18 + 8 = 44 below it.
        return std::pair<double, double>{cell->first + (col - 1) * 18 + 8, cell->second + (row - 1) * 18 + 8};
    };
    const auto [hx, hy] = at(3, 5);
    ASSERT_EQ(p.call("ui.move", {{"x", hx}, {"y", hy}})["ok"], true);
    frames(p, 3);
    pic = shots.take(p, "hover-3x5");
    ASSERT_TRUE(pic);
    // Holds pic by reference, so it reads whichever screenshot was taken last, here the hovered
    // one.
    auto inside = [&](int row, int col) {
        const auto [x, y] = at(row, col);
        return pic->at(static_cast<int>(x), static_cast<int>(y));
    };
    // Cells (1, 1) and (3, 5) are opposite corners of the lit block; (4, 5) and (3, 6) lie one
    // step outside it, down and to the right.
    EXPECT_EQ(inside(1, 1), 0xDDE3F8u) << "lit: the accent's tint";
    EXPECT_EQ(inside(3, 5), 0xDDE3F8u);
    EXPECT_EQ(inside(4, 5), 0xFFFFFFu) << "below the size: plain";
    EXPECT_EQ(inside(3, 6), 0xFFFFFFu);
    click_at(p, hx, hy);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    Json found;
    // The document already holds the paragraph "Before", so the table is looked for by type, not
    // by position.
    for (const Json& b : blocks)
        if (b["type"] == "table") found = b;
    ASSERT_TRUE(found.is_object()) << blocks.dump();
    EXPECT_EQ(found["rows"], 3) << found.dump();
    EXPECT_EQ(found["cols"], 5) << found.dump();
}

TEST(GeneralDialogsProgram, FootnoteAndEndnoteAppliesTheChosenKindAndInserts) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("note-options");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Noted text"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.docEnd")["ok"], true);
    ASSERT_EQ(open(p, "noteOptions")["dialog"], "noteOptions");
    Json d = dialog(p);
    ASSERT_EQ(d["dialog"], "noteOptions") << d.dump();
    EXPECT_EQ(d["endnote"], false);
    EXPECT_EQ(item(p, "notes_epos")["enabled"], false) << "the endnotes' place waits for Endnotes";
    ASSERT_TRUE(shots.take(p, "footnotes"));

    // Endnotes, first number 7, Apply: only the endnotes' options change.
    click(p, "endnotes");
    EXPECT_EQ(dialog(p)["endnote"], true);
    EXPECT_EQ(item(p, "notes_epos")["enabled"], true);
    EXPECT_EQ(item(p, "notes_fpos")["enabled"], false);
    click(p, "start", 2);
    key(p, "A", true);
    type(p, "7");
    key(p, "Tab");
    // The pair holds the footnotes' start first and the endnotes' second; only the second follows
    // the typing while Endnotes is chosen.
    EXPECT_EQ(dialog(p)["start"], (Json{1, 7}));
    ASSERT_TRUE(shots.take(p, "endnotes"));
    click(p, "apply");
    EXPECT_EQ(dialog(p), nullptr);
    // The command's answer carries the options of both kinds, so one call shows the 7 applied to
    // endnotes and the 1 kept for footnotes.
    Json options = run(p, "references.noteOptions", {{"footnoteFormat", "decimal"}})["result"];
    EXPECT_EQ(options["endnote"]["numStart"], 7) << options.dump();
    EXPECT_EQ(options["footnote"]["numStart"], 1);

    // A custom mark of eleven characters keeps ten; Enter inserts a footnote with it trimmed.
    ASSERT_EQ(open(p, "noteOptions")["dialog"], "noteOptions");
    click(p, "mark");
    // The space and the star count towards the ten, so the digits up to 9 fit and "a" and "b" are
    // dropped.
    type(p, " *23456789ab");
    EXPECT_EQ(dialog(p)["mark"], " *23456789") << "at most ten characters";
    key(p, "Return");
    EXPECT_EQ(dialog(p), nullptr);
    const Json notes = run(p, "references.notes")["result"];
    ASSERT_EQ(notes.size(), 1u) << notes.dump();
    EXPECT_EQ(notes[0]["kind"], "footnote");
    // The quotes are part of the search: the mark must be the whole string, nine characters once
    // the leading space is gone. With the space kept, the quote would not touch the star.
    EXPECT_NE(run(p, "document.inspect").dump().find("\"*23456789\""), std::string::npos);

    // Escape writes nothing.
    ASSERT_EQ(open(p, "noteOptions")["dialog"], "noteOptions");
    click(p, "endnotes");
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    // Still the one footnote from before, so the escaped dialog added no note.
    EXPECT_EQ(run(p, "references.notes")["result"].size(), 1u);
}

TEST(GeneralDialogsProgram, TheOrganizerCopiesRenamesAndDeletesStyles) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("organizer");
    // The process id keeps test processes that run at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("qw-organizer-file-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A template holding the style Aardvark, which the document then loses.
    ASSERT_EQ(run(p, "styles.create", {{"name", "Aardvark"}})["ok"], true);
    ASSERT_EQ(run(p, "file.saveAs", {{"path", (dir / "Letters.docx").string()}})["ok"], true);
    ASSERT_EQ(run(p, "file.saveAs", {{"path", (dir / "Mine.docx").string()}})["ok"], true);
    // No save follows this, so Letters.docx keeps the style while the open document loses it; the
    // copy below then has something to bring back.
    ASSERT_EQ(run(p, "styles.delete", {{"style", "Aardvark"}})["ok"], true);
    ASSERT_EQ(run(p, "tools.attachTemplate", {{"path", (dir / "Letters.docx").string()}})["ok"], true);

    ASSERT_EQ(open(p, "organizer")["dialog"], "organizer");
    Json d = dialog(p);
    EXPECT_EQ(d["file"], (dir / "Letters.docx").string()) << d.dump();
    EXPECT_EQ(item(p, "copy")["enabled"], false) << "nothing picked on the right";
    ASSERT_TRUE(shots.take(p, "open"));
    const std::string fancy_row = "organizer_other.Aardvark";
    EXPECT_TRUE(inspect(p)["dialogItems"].contains(fancy_row)) << "the name sorts first, in view";
    // Rows on the right side are named organizer_other. and the document's own organizer_mine., so
    // the prefix tells the two Aardvarks apart after the copy.
    click(p, fancy_row);
    EXPECT_EQ(dialog(p)["right"], "Aardvark");
    click(p, "copy");
    d = dialog(p);
    EXPECT_EQ(d["message"], "") << d.dump();
    const Json styles = run(p, "styles.list")["result"];
    EXPECT_NE(styles.dump().find("\"Aardvark\""), std::string::npos) << styles.dump();

    // Rename the copy, then delete it.
    std::string mine;
    const Json drawn = inspect(p)["dialogItems"];
    // Searched by prefix and contained name, so the test does not depend on what else the row's
    // key holds.
    for (const auto& [k, v] : drawn.items())
        if (k.starts_with("organizer_mine.") && k.find("Aardvark") != std::string::npos) mine = k;
    ASSERT_FALSE(mine.empty()) << drawn.dump();
    click(p, mine);
    EXPECT_EQ(item(p, "rename")["enabled"], true);
    click(p, "rename");
    EXPECT_EQ(dialog(p)["rename"], "Aardvark");
    // The field opens with the old name in it; without selecting it first, the typed text would be
    // added to "Aardvark".
    key(p, "A", true);
    type(p, "Abacus");
    ASSERT_TRUE(shots.take(p, "renaming"));
    key(p, "Return");
    d = dialog(p);
    EXPECT_EQ(d["rename"], nullptr);
    EXPECT_EQ(d["message"], "") << d.dump();
    EXPECT_NE(run(p, "styles.list")["result"].dump().find("\"Abacus\""), std::string::npos);
    // Delete acts on the chosen row, and no row is clicked again after the rename, so the choice
    // has to survive it.
    ASSERT_FALSE(d["left"].get<std::string>().empty()) << "the renamed style stays chosen";
    click(p, "delete");
    d = dialog(p);
    EXPECT_EQ(d["left"], "");
    EXPECT_EQ(run(p, "styles.list")["result"].dump().find("\"Abacus\""), std::string::npos);
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    fs::remove_all(dir);
}

// Each dialog in both themes and in English and German: every control it reports lies inside its
// window. The screenshots are for looking at.
TEST(GeneralDialogsProgram, TheDialogsFitTheirControlsInBothThemesAndLanguages) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("general-look");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    for (const char* language : {"en", "de"}) {
        ASSERT_EQ(p.call("ui.language", {{"value", language}})["ok"], true);
        for (const char* theme : {"light", "dark"}) {
            ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
            for (const char* name : {"noteOptions", "organizer"}) {
                // Names the combination in failure messages, as the same checks run for 2
                // languages, 2 themes and 2 dialogs, eight times in all.
                SCOPED_TRACE(std::string(language) + " " + theme + " " + name);
                ASSERT_EQ(open(p, name)["dialog"], name);
                frames(p, 3);
                // The dialog's rectangle and its items come from this one answer, so both describe
                // the same moment.
                const Json ui = inspect(p);
                const auto pic = shots.take(p, std::string(language) + "-" + theme + "-" + name);
                ASSERT_TRUE(pic);
                const Json box = ui["dialogRect"];
                ASSERT_TRUE(box.is_array()) << ui.dump();
                const double right = box[0].get<double>() + box[2].get<double>(),
                             bottom = box[1].get<double>() + box[3].get<double>();
                for (const auto& [k, drawn] : ui["dialogItems"].items()) {
                    const Json& r = drawn["rect"];
                    // The left edge is held exactly, the right and bottom with half a unit to
                    // spare: in a box from 100 that is 400 wide, a control ending at 500.4 passes
                    // and one at 500.6 fails.
                    EXPECT_GE(r[0].get<double>(), box[0].get<double>()) << k;
                    EXPECT_LE(r[0].get<double>() + r[2].get<double>(), right + 0.5) << k;
                    EXPECT_LE(r[1].get<double>() + r[3].get<double>(), bottom + 0.5) << k;
                }
                // Closed before the next round, so that each dialog is opened anew in the language
                // and theme just set.
                key(p, "Escape");
                EXPECT_EQ(dialog(p), nullptr);
            }
        }
    }
}

}  // namespace general_dialogs_program
