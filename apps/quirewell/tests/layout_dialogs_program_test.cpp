// The real program under a display: the Line Numbers and Hyphenation dialogs of the page-layout
// family opened through the control channel, changed with scripted clicks, confirmed into the
// section and the document settings and checked in the saved file and in screenshots.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "saved_docx.hpp"
#include "window_shots.hpp"

namespace layout_dialogs_program_test {

using namespace quirewell::testing;

// Both dialogs are confirmed in one run of the program and the document is saved once at the end,
// so the saved file has to hold the section's change and the settings' change together.
TEST(LayoutDialogsProgram, LineNumbersAndHyphenationGoIntoTheSectionAndTheSettings) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("layout-dialogs");
    ASSERT_EQ(run(p, "document.setText", {{"text", "One line\nAnother line"}})["ok"], true);

    EXPECT_EQ(p.call("ui.dialog", {{"name", "lineNumbers"}})["result"], (Json{{"dialog", "lineNumbers"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["on"], false);
    EXPECT_EQ(d["autoDistance"], true);
    // The start number can't be edited while line numbering is off. The item is still listed among
    // the dialog's items, only disabled.
    EXPECT_EQ(inspect_now(p)["dialogItems"]["lineNumbers.start"]["enabled"], false);
    // Numbering is switched on before the restart choice is clicked, as the fields below it depend
    // on it.
    click_dialog_item(p, "lineNumbers.on");
    click_dialog_item(p, "lineNumbers.continuous");
    d = dialog_now(p);
    EXPECT_EQ(d["on"], true);
    EXPECT_EQ(d["restart"], "continuous");
    ASSERT_TRUE(shots.take(p, "line-numbers"));
    click_dialog_item(p, "confirm");
    // A null dialog state means that no dialog is open, so this shows that confirming also closed
    // it.
    EXPECT_TRUE(dialog_now(p).is_null());
    // The next opening reads the section back.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "lineNumbers"}})["ok"], true);
    d = dialog_now(p);
    EXPECT_EQ(d["on"], true);
    EXPECT_EQ(d["restart"], "continuous");
    // Cancelling here must leave the confirmed section alone: the saved file is still expected to
    // say "continuous" at the end.
    click_dialog_item(p, "cancel");

    EXPECT_EQ(p.call("ui.dialog", {{"name", "hyphenation"}})["result"], (Json{{"dialog", "hyphenation"}}));
    d = dialog_now(p);
    EXPECT_EQ(d["auto"], false);
    click_dialog_item(p, "hyphenation.auto");
    // This click clears the box, so caps reads false below. The file stores the opposite sense:
    // caps off in the dialog is saved as a doNotHyphenateCaps element, which the script reports as
    // noCaps true.
    click_dialog_item(p, "hyphenation.caps");
    d = dialog_now(p);
    EXPECT_EQ(d["auto"], true);
    EXPECT_EQ(d["caps"], false);
    // The dialog stays open with its changed values across both themes, so the two pictures differ
    // only in theme and the confirm below still applies those values.
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_TRUE(shots.take(p, std::string("hyphenation-") + theme));
    }
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    // Line numbering belongs to the section and is read from the last section's properties, while
    // both hyphenation switches are read from the document's settings. A missing lnNumType gives a
    // null restart, so the comparison fails with readable JSON instead of an error in the script.
    const Json saved = saved_and_read(p, shots.dir, R"(
ln = d.sections[-1]._sectPr.find(qn('w:lnNumType'))
s = d.settings.element
print(json.dumps({"restart": ln.get(qn('w:restart')) if ln is not None else None,
                  "auto": s.find(qn('w:autoHyphenation')) is not None,
                  "noCaps": s.find(qn('w:doNotHyphenateCaps')) is not None}))
)");
    EXPECT_EQ(saved, (Json{{"restart", "continuous"}, {"auto", true}, {"noCaps", true}}));
}

// The length fields of Line Numbers and Hyphenation move by a hundredth of the unit for each
// point dragged, and the hyphen limit shows "No limit" in its box for 0 while its text box still
// takes a number, held to 0..99.
TEST(LayoutDialogsProgram, LengthFieldsDragByHundredthsAndTheLimitShowsNoLimitForNothing) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("layout-dialog-fields");
    // The unit is set first because the distance is read back in it: 18 points / 72 = 0.25 inches.
    ASSERT_EQ(run(p, "file.options", {{"units", "inches"}})["ok"], true);
    ASSERT_EQ(run(p, "document.setText", {{"text", "One line"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "lineNumbers"}})["ok"], true);
    frames(p, 3);
    click_dialog_item(p, "lineNumbers.on");
    // The distance field takes input only once the automatic distance is off, so this click has to
    // come before the drag.
    click_dialog_item(p, "lineNumbers.auto");
    Json d = dialog_now(p);
    ASSERT_EQ(d["autoDistance"], false);
    ASSERT_NEAR(d["distance"].get<double>(), 0.25, 1e-6) << "18 points in inches";
    // A rect holds left, top, width and height, so adding half the size to the corner gives the
    // middle of the field, where the drag starts.
    const Json r = dialog_items(p)["lineNumbers.distance"]["rect"];
    ASSERT_EQ(dialog_items(p)["lineNumbers.distance"]["enabled"], true);
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    // The drag covers 100 points sideways in 20 steps. At a hundredth of an inch a point that is
    // at most about 1.00 inch, while five hundredths a point would give about 5. The lower bound
    // of 0.5 leaves room for movement that doesn't count towards the value.
    ASSERT_EQ(p.call("ui.drag", {{"x", x}, {"y", y}, {"toX", x + 100}, {"toY", y}, {"steps", 20}})["ok"], true);
    frames(p, 3);
    const double dragged = dialog_now(p)["distance"].get<double>() - 0.25;
    EXPECT_GT(dragged, 0.5) << "about a hundredth of an inch a point";
    EXPECT_LT(dragged, 1.05) << "not five hundredths a point";
    click_dialog_item(p, "cancel");

    ASSERT_EQ(p.call("ui.dialog", {{"name", "hyphenation"}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(dialog_now(p)["limit"], 0);
    ASSERT_TRUE(shots.take(p, "no-limit"));
    const Json limit = dialog_items(p)["hyphenation.limit"]["rect"];
    const float lx = limit[0].get<float>() + limit[2].get<float>() / 2,
                ly = limit[1].get<float>() + limit[3].get<float>() / 2;
    // The values run in this order on one open dialog: 120 is held to 99, 1 is the smallest real
    // limit and gets a picture, and 0 goes back to no limit.
    struct Typed {
        const char* text;
        int want;
    } typed[] = {{"120", 99}, {"1", 1}, {"0", 0}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        ASSERT_EQ(p.call("ui.click", {{"x", lx}, {"y", ly}, {"count", 2}})["ok"], true);
        frames(p, 3);
        // The typed number has to replace the old one, not join it: with 99 still in the box, an
        // added 1 would make 991 or 199, which is held to 99 again instead of giving 1.
        press_key(p, "A", true);
        type_text(p, t.text);
        press_key(p, "Enter");
        frames(p, 3);
        EXPECT_EQ(dialog_now(p)["limit"], t.want);
        if (t.want == 1) {
            ASSERT_TRUE(shots.take(p, "limit-one"));
        }
    }
    click_dialog_item(p, "cancel");
}

// The button rows the page-layout, review and note dialogs draw themselves: the cancelling
// button stands rightmost with the confirming one to its left on the same row, Escape closes
// the dialog even while its confirming button is disabled, and Enter confirms only the Footnote
// and Endnote dialog.
TEST(LayoutDialogsProgram, ButtonRowsCancelOnTheRightEscapeClosesEnterConfirmsOnlyNotes) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Some text to work on"}})["ok"], true);
    struct Case {
        const char* dialog;
        const char* confirm;  // the confirming button's item
        int confirm_enabled;  // when the dialog opens (-1: as the body's fields say)
        bool enter_confirms;
        const char* middle = nullptr;   // a button between the two
        const char* cancel = "cancel";  // the cancelling button's item
    } cases[] = {
        {"lineNumbers", "confirm", 1, false},
        {"hyphenation", "confirm", 1, false},
        {"language", "confirm", 1, false},
        {"compare", "confirm", 0, false},
        {"combine", "confirm", 0, false},
        {"autoCorrect", "confirm", 1, false},
        {"labels", "confirm", -1, false},
        {"envelopes", "confirm", -1, false, "envelopes.newDocument"},
        {"noteOptions", "insert", 1, true, "apply"},
        {"markEntry", "mark.mark", -1, false, "mark.markAll", "mark.close"},
    };
    // Each dialog is opened twice, once for each key, so the layout checks run both times and each
    // key meets a freshly opened dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        for (const char* key : {"Enter", "Escape"}) {
            SCOPED_TRACE(key);
            // Taken anew before each opening, because the note that Enter inserts from noteOptions
            // stays in the document for the rounds after it.
            const std::string before = run(p, "document.inspect")["result"].dump();
            ASSERT_EQ(p.call("ui.dialog", {{"name", c.dialog}})["result"], (Json{{"dialog", c.dialog}}));
            frames(p, 3);
            const Json drawn = inspect_now(p)["dialogItems"];
            ASSERT_TRUE(drawn.contains(c.cancel) && drawn.contains(c.confirm)) << drawn.dump();
            const Json cancel = drawn[c.cancel]["rect"], confirm = drawn[c.confirm]["rect"];
            // The cancelling button's left edge is compared with the confirming one's right edge,
            // with one unit allowed for rounding.
            EXPECT_GT(cancel[0].get<float>(), confirm[0].get<float>() + confirm[2].get<float>() - 1)
                << "the cancelling button stands right of the confirming one";
            // Middles are compared instead of top edges, so buttons of slightly different height
            // still count as one row.
            EXPECT_NEAR(cancel[1].get<float>() + cancel[3].get<float>() / 2,
                        confirm[1].get<float>() + confirm[3].get<float>() / 2, 2)
                << "on one row";
            if (c.confirm_enabled >= 0) {
                EXPECT_EQ(drawn[c.confirm]["enabled"], c.confirm_enabled == 1);
            }
            if (c.middle) {
                ASSERT_TRUE(drawn.contains(c.middle)) << drawn.dump();
                const Json m = drawn[c.middle]["rect"];
                EXPECT_GT(m[0].get<float>(), confirm[0].get<float>()) << c.middle;
                EXPECT_LT(m[0].get<float>(), cancel[0].get<float>()) << c.middle;
            }
            EXPECT_EQ(drawn[c.cancel]["enabled"], true);
            ASSERT_EQ(p.call("ui.key", {{"key", key}})["ok"], true);
            frames(p, 3);
            const bool closed = dialog_now(p).is_null();
            const std::string after = run(p, "document.inspect")["result"].dump();
            // This branch also covers compare and combine, whose confirming button is disabled at
            // this point.
            if (std::string_view(key) == "Escape") {
                EXPECT_TRUE(closed) << "Escape closes";
                EXPECT_EQ(after, before) << "and changes nothing";
            } else if (c.enter_confirms) {
                EXPECT_TRUE(closed) << "Enter confirms";
                EXPECT_NE(after, before) << "a note went in";
            } else {
                EXPECT_FALSE(closed) << "Enter does not confirm";
                EXPECT_EQ(after, before);
                // The dialog is still open after an Enter that didn't confirm, so it is closed
                // here before the next round opens one and takes its snapshot.
                ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
                frames(p, 3);
                ASSERT_TRUE(dialog_now(p).is_null());
            }
        }
    }
}

}  // namespace layout_dialogs_program_test
