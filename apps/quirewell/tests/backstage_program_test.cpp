// The File view in the real program: the navigation column switches pages, Print Markup is a
// switch above the print page, Escape and the back row close the view, and with no document
// open the entries that need one do nothing and a stored page falls back to Home.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"

namespace backstage_program_test {

using namespace quirewell::testing;

// The navigation column: the back row from 12 to 52, then entries of 38 points from 58.
constexpr float kNavX = 100;
// The middle of an entry: Info, index 3, is at 58 + 114 + 19 = 191.
float entry_y(int index) { return 58 + 38 * index + 19; }
// The values are the rows of the column from the top, so a change of order here moves the clicks:
// Home is clicked at 77 and Options, index 10, at 457.
enum Entry { Home, New, Open, Info, Recover, Save, SaveAs, Print, Export, Close, Options };

// Drives the view by coordinates and reads back what the program reports. It borrows the program,
// which must outlive it.
struct FileView {
    Program& p;
    // Waits for `n` times the settling frames, so that input has taken effect before the state is
    // read. A failed assertion here leaves only this helper; the test itself goes on.
    void frames(int n = 2) {
        ASSERT_TRUE(p.inspect_after_frames(kSettleFrames * static_cast<uint64_t>(n)).is_object());
    }
    Json ui() { return p.call("ui.inspect")["result"]["ui"]; }
    void click(float x, float y) {
        p.call("ui.click", {{"x", x}, {"y", y}});
        frames();
    }
    void entry(Entry e) { click(kNavX, entry_y(e)); }
};

TEST(FileViewProgram, NavigationPagesAndClosing) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Program p;
    ASSERT_TRUE(p.started());
    FileView v{p};
    ASSERT_EQ(p.call("document.setText", {{"text", "Quarterly figures for the board"}})["ok"], true);
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "home"}})["ok"], true);
    v.frames();
    const fs::path shots = fs::temp_directory_path();
    EXPECT_EQ(p.call("ui.screenshot", {{"path", (shots / "qw-fileview-home.png").string()}})["ok"], true);

    // Home comes last because the view opens on it: clicked first, it would pass even if the click
    // did nothing. Each entry here differs from the page before it, so each click has to change
    // something.
    const std::pair<Entry, const char*> pages[] = {{Info, "info"},     {Recover, "recover"}, {SaveAs, "saveAs"},
                                                   {Export, "export"}, {Open, "open"},       {New, "new"},
                                                   {Print, "print"},   {Options, "options"}, {Home, "home"}};
    for (const auto& [e, page] : pages) {
        v.entry(e);
        Json ui = v.ui();
        EXPECT_EQ(ui["backstagePage"], page);
        EXPECT_EQ(ui["backstage"], true) << page;
        // Home's picture was taken before the loop, under the same name.
        if (std::string(page) != "home") {
            EXPECT_EQ(p.call("ui.screenshot",
                             {{"path", (shots / ("qw-fileview-" + std::string(page) + ".png")).string()}})["ok"],
                      true);
        }
    }
    // Save on a document never saved: the Save As page, nothing written.
    v.entry(Save);
    // The loop ended on Home, so finding Save As here shows that the click on Save moved the view.
    EXPECT_EQ(v.ui()["backstagePage"], "saveAs");
    EXPECT_EQ(p.call("ui.inspect")["result"]["dirty"], true);

    // Escape closes the view; so does the back row.
    p.call("ui.key", {{"key", "Escape"}});
    v.frames();
    EXPECT_EQ(v.ui()["backstage"], false);
    p.call("ui.backstage", {{"value", true}});
    v.frames();
    // 32 is the middle of the back row, which runs from 12 to 52.
    v.click(kNavX, 32);
    EXPECT_EQ(v.ui()["backstage"], false);

    // Mod+P opens the view on the Print page.
    p.call("ui.key", {{"key", "P"}, {"ctrl", true}});
    v.frames();
    EXPECT_EQ(v.ui()["backstage"], true);
    EXPECT_EQ(v.ui()["backstagePage"], "print");
}

TEST(FileViewProgram, TypingATitleOnTheInfoPageIsOneUndoStep) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Program p;
    ASSERT_TRUE(p.started());
    FileView v{p};
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "info"}})["ok"], true);
    v.frames();
    v.click(500, 108);  // the Title field
    // Frames pass between the pieces, so the title reaches the field as three separate edits; the
    // single undo below then shows that they were joined into one step.
    for (const char* piece : {"Q", "3 ", "plan"}) {
        p.call("ui.text", {{"text", piece}});
        v.frames();
    }
    EXPECT_EQ(
        p.call("ui.screenshot", {{"path", (fs::temp_directory_path() / "qw-fileview-info-typed.png").string()}})["ok"],
        true);
    // Reads the title from the document's properties through the engine, not from the field on the
    // page, so it tells what was really stored.
    auto title = [&] { return p.call("engine.execute", {{"command", "file.info"}})["result"]["properties"]["title"]; };
    EXPECT_EQ(title(), "Q3 plan");
    ASSERT_EQ(p.call("engine.execute", {{"command", "edit.undo"}})["ok"], true);
    EXPECT_EQ(title(), "") << "one undo takes the whole title back";
    // The field had the focus when the undo ran. These frames give it the chance to store its old
    // text again, which the second check would catch.
    v.frames(3);
    EXPECT_EQ(title(), "") << "the field still holding the focus does not write its text back";
}

TEST(FileViewProgram, PrintMarkupSwitch) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Program p;
    ASSERT_TRUE(p.started());
    FileView v{p};
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "print"}})["ok"], true);
    v.frames();
    // With the switch off, the first toggle reports true and the second puts it back, so the
    // answer is the opposite of the first report: false. Both calls are needed, or reading the
    // state would change it.
    auto markup = [&] {
        // file.printMarkup toggles without a value: read by toggling twice.
        Json first = p.call("engine.execute", {{"command", "file.printMarkup"}})["result"];
        p.call("engine.execute", {{"command", "file.printMarkup"}});
        return !first["value"].get<bool>();
    };
    EXPECT_FALSE(markup());
    // The point is (248, 90).
    v.click(240 + 8, 30 + 34 + 16 + 10);  // the check box below the heading
    EXPECT_TRUE(markup());
    v.click(240 + 8, 30 + 34 + 16 + 10);
    EXPECT_FALSE(markup());
}

TEST(FileViewProgram, WithoutADocumentOnlyHomeNewOpenAndOptionsWork) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Program p;
    ASSERT_TRUE(p.started());
    FileView v{p};
    ASSERT_EQ(p.call("engine.execute", {{"command", "file.close"}})["ok"], true);
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "print"}})["ok"], true);
    v.frames();
    EXPECT_EQ(v.ui()["backstagePage"], "home") << "a page that needs a document falls back to Home";
    // Each click should leave the view on Home, where it already is. That alone would also hold if
    // the clicks missed the column; the clicks on Open and New after the loop, placed by the same
    // `entry_y`, show that they land.
    for (Entry e : {Info, Recover, Save, SaveAs, Print, Export, Close}) {
        v.entry(e);
        EXPECT_EQ(v.ui()["backstagePage"], "home") << "entry " << e << " is dimmed";
    }
    EXPECT_EQ(
        p.call("ui.screenshot", {{"path", (fs::temp_directory_path() / "qw-fileview-closed.png").string()}})["ok"],
        true);
    v.entry(Open);
    EXPECT_EQ(v.ui()["backstagePage"], "open");
    v.entry(New);
    EXPECT_EQ(v.ui()["backstagePage"], "new");
}

// Encrypt with Password (what the Info page's button opens): the first entry has the focus, two
// entries that differ keep the dialog open with a message and no password, equal ones set it.
TEST(FileViewProgram, EncryptWithPasswordTakesTheSamePasswordTwice) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    Program p;
    ASSERT_TRUE(p.started());
    FileView v{p};
    // Null once no dialog is open, which is how the checks below tell that it closed.
    auto dialog = [&] { return p.call("ui.inspect")["result"]["dialog"]; };
    auto encrypted = [&] { return p.call("file.info")["result"]["encrypted"]; };
    ASSERT_EQ(p.call("document.setText", {{"text", "Plans for the launch"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "encryptPassword"}})["result"], (Json{{"dialog", "encryptPassword"}}));
    v.frames();
    EXPECT_EQ(dialog(), (Json{{"dialog", "encryptPassword"}, {"message", ""}}));
    const fs::path shots = fs::temp_directory_path();
    p.call("ui.text", {{"text", "tulip7"}});
    v.frames();
    p.call("ui.key", {{"key", "Tab"}});
    v.frames();
    // Differs from the first entry in its last character only, so a comparison of length or of the
    // beginning would not notice.
    p.call("ui.text", {{"text", "tulip8"}});
    v.frames();
    EXPECT_EQ(p.call("ui.screenshot", {{"path", (shots / "qw-encrypt-typed.png").string()}})["ok"], true);
    // Searches the whole report for the part both passwords share, so either one showing up in any
    // field fails the check.
    EXPECT_EQ(p.call("ui.inspect")["result"].dump().find("tulip"), std::string::npos) << "typed passwords stay hidden";
    p.call("ui.key", {{"key", "Enter"}});
    v.frames();
    EXPECT_EQ(dialog()["message"], "The passwords don't match.");
    // Read while the dialog is still open: the refused confirmation must not have set the first
    // entry as the password.
    EXPECT_EQ(encrypted(), false);
    EXPECT_EQ(p.call("ui.screenshot", {{"path", (shots / "qw-encrypt-mismatch.png").string()}})["ok"], true);
    p.call("ui.key", {{"key", "Escape"}});
    v.frames();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(encrypted(), false) << "Escape sets nothing";

    // The second round relies on empty entries: with the old text kept, typing would give two
    // entries that still differ, and the dialog would stay open.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "encryptPassword"}})["ok"], true);
    v.frames();
    p.call("ui.text", {{"text", "tulip7"}});
    v.frames();
    p.call("ui.key", {{"key", "Tab"}});
    v.frames();
    p.call("ui.text", {{"text", "tulip7"}});
    v.frames();
    p.call("ui.key", {{"key", "Enter"}});
    v.frames();
    EXPECT_EQ(dialog(), nullptr);
    // The document counts as encrypted as soon as the dialog is confirmed, before any save; the
    // status line checked next tells the user that saving is still to be done.
    EXPECT_EQ(encrypted(), true);
    EXPECT_EQ(p.call("ui.inspect")["result"]["status"],
              "The document will be saved with a password. Save it to protect it.");
}

}  // namespace backstage_program_test
