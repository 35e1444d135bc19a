// The real program under a display: every general dialog, opened by name, reports the controls
// of its own body to scripts, not just the buttons of its bottom row, and the Insert Table
// dialog's two counts, typed through their reported fields, make the table.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace general_dialog_controls_program_test {

using namespace quirewell::testing;

// Opens general dialogs by name, gives them a few frames to draw, and reads back the controls they
// report. The first test walks one program through a table of dialogs and only looks for control
// names. The second works the reported rectangles with clicks and keys, then asks the engine what
// block came of it. Each test starts its own Program, so neither relies on the other's document.
TEST(GeneralDialogControlsProgram, EveryGeneralDialogReportsTheControlsOfItsBody) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Hello world"}})["ok"], true);
    struct Case {
        const char* name;
        std::vector<const char*> controls;  // some of the controls its body draws
    };
    // A row need not be complete: a dialog may report more controls than its row names, but a name
    // listed here that is not drawn fails the test.
    const Case cases[] = {
        {"font", {"font", "size", "color", "bold", "spacing"}},
        {"paragraph", {"align", "left", "lineSpacing", "tabs"}},
        {"asianTypography", {"kinsoku", "zuvaWrap", "autoSpaceDN"}},
        {"find", {"query", "match_case", "findNext"}},
        {"replace", {"query", "replace", "replaceAll", "replaceOne"}},
        {"goto", {"goto.page", "target", "next"}},
        {"insertTable", {"cols", "rows"}},
        {"pageSetup", {"top", "landscape", "grid.none"}},
        {"link", {"linkTo.place", "text", "url"}},
        {"bookmark", {"name", "add", "sort.location", "hidden"}},
        {"zuvaCount", {"includeTextBoxes"}},
        {"zoom", {"preset.100", "percent", "fit.onePage"}},
        {"watermark", {"text", "diagonal", "horizontal"}},
        {"phonetic", {"ruby", "align", "offset", "size"}},
        {"newStyle", {"name", "basedOn"}},
        {"manageStyles", {"modify", "newStyle", "delete"}},
        {"newTableStyle", {"name", "base", "region", "borders"}},
        {"commands", {"query"}},
        {"icons", {"query", "category.", "category.Arrows"}},
        {"about", {"page.0", "page.1", "page.2"}},
        {"recipientList", {"field.0", "cell.0.0", "newEntry", "addField", "filterSort"}},
        {"insertMergeField", {"field"}},
        {"fieldCode", {"code"}},
        {"findRecipient", {"text"}},
        {"ruleIf", {"field", "value", "then", "else"}},
        {"ruleSkipIf", {"field", "value"}},
        {"encryptPassword", {"password", "confirmation"}},
        {"customizeKeyboard", {"kb_categories.File", "shortcut", "Assign"}},
        {"customizeRibbon", {"page.ribbon", "tree.Home", "New Group"}},
        {"customizeQuickAccess", {"page.quickAccess", "rb_qat.file.save"}},
        {"enclose", {"style.none", "text", "shape.circle"}},
        {"organizer", {"browse", "copy", "delete"}},
        {"renameDocument", {"name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing closes the dialog of the case before, so this call is made while that one may
        // still be up.
        const Json opened = p.call("ui.dialog", {{"name", c.name}});
        // An ASSERT here ends the whole walk, while a missing control below fails alone and the
        // rest are still looked for.
        ASSERT_TRUE(opened["result"]["dialog"].is_string()) << opened.dump();
        // Without these frames the items read next could still be those of the previous dialog.
        frames(p, 2);
        const Json drawn = dialog_items(p);
        for (const char* control : c.controls)
            EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    }
    press_key(p, "Escape");
}

TEST(GeneralDialogControlsProgram, InsertTableMakesTheTypedCounts) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "insertTable"}})["result"], (Json{{"dialog", "insertTable"}}));
    frames(p, 3);
    // The starting counts differ from both typed ones, and 3 and 4 differ from each other, so a
    // value not taken or a swap of the fields shows.
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "insertTable"}, {"rows", 2}, {"cols", 5}}));
    // A double click turns a count field into a text field; Tab takes the typed value.
    for (const auto& [field, typed] : {std::pair{"cols", "3"}, std::pair{"rows", "4"}}) {
        // Read anew for each field, as x, y, width, height; a rect of [100, 40, 60, 20] is clicked
        // at (130, 50).
        const Json r = dialog_items(p)[field]["rect"];
        ASSERT_TRUE(r.is_array()) << field;
        ASSERT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                      {"y", r[1].get<float>() + r[3].get<float>() / 2},
                                      {"count", 2}})["ok"],
                  true);
        frames(p, 3);
        // Selects what the field holds, so that typing 3 replaces the 5 instead of joining it.
        press_key(p, "A", true);
        type_text(p, typed);
        press_key(p, "Tab");
    }
    // Checked before confirming, to tell a count that was not taken from a table made wrongly.
    const Json d = dialog_now(p);
    EXPECT_EQ(d["cols"], 3);
    EXPECT_EQ(d["rows"], 4);
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const Json blocks = run(p, "document.inspect")["result"]["blocks"];
    // Indexing a const Json array past its end is undefined, so an empty list has to stop the test
    // here.
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks[0]["type"], "table");
    EXPECT_EQ(blocks[0]["rows"], 4);
    EXPECT_EQ(blocks[0]["cols"], 3);
}

}  // namespace general_dialog_controls_program_test
