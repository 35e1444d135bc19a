// The real program under a display: the Options page's Display pane. Each formatting-mark box
// changes its own member of the marks preference and leaves Show/Hide ¶ alone, Show/Hide ¶ and
// the rulers follow their boxes, the numerals box lists its four entries and picks the session's
// numeral mode, and the two printing boxes change the interface settings without a command or a
// message.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace options_display_pane_program_test {

using namespace quirewell::testing;

// The marks preference; asked without changes, the command opens the Options page on the pane named.
Json marks(Program& p) { return run(p, "file.options", {{"pane", "display"}})["result"]["marks"]; }
Json view(Program& p) { return inspect_after_frame(p)["view"]; }
Json settings(Program& p) { return inspect_after_frame(p)["ui"]; }

TEST(OptionsDisplayPaneProgram, MarksViewSwitchesNumeralsAndPrinting) {
    REQUIRE_DISPLAY();
    Shots shots("options-display");
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "options"}, {"pane", "display"}})["ok"], true);
    frames(p, 3);
    expect_dialog_items(dialog_items(p), {"markTabs", "markSpaces", "markParagraphs", "markHidden", "showAllMarks",
                                          "showRulers", "numerals", "printBackgrounds", "updateFieldsBeforePrint"});

    // Each mark box turns on its own member only, and Show/Hide ¶ stays as it was.
    const bool all_marks = view(p)["marks"].get<bool>();
    Json want = marks(p);
    for (const auto& [item, member] : {std::pair{"markTabs", "tabs"}, std::pair{"markSpaces", "spaces"},
                                       std::pair{"markParagraphs", "paragraphs"}, std::pair{"markHidden", "hidden"}}) {
        SCOPED_TRACE(item);
        click_dialog_item(p, item);
        want[member] = !want[member].get<bool>();
        EXPECT_EQ(marks(p), want);
    }
    EXPECT_EQ(view(p)["marks"], all_marks);

    // Show/Hide ¶ and the rulers follow their boxes; the mark boxes keep their own values.
    click_dialog_item(p, "showAllMarks");
    EXPECT_EQ(view(p)["marks"], !all_marks);
    EXPECT_EQ(marks(p), want);
    ASSERT_TRUE(shots.take(p, "marks"));
    const bool ruler = view(p)["ruler"].get<bool>();
    click_dialog_item(p, "showRulers");
    EXPECT_EQ(view(p)["ruler"], !ruler);

    // The numerals box offers its four entries in order; a pick sets the session's mode.
    ASSERT_EQ(view(p)["numeral"], "arabic");
    click_dialog_item(p, "numerals");
    expect_entries_in_order(dialog_items(p), "numerals", {"arabic", "hindi", "context", "system"});
    ASSERT_TRUE(shots.take(p, "numerals"));
    click_dialog_item(p, "numerals/hindi");
    EXPECT_EQ(view(p)["numeral"], "hindi");

    // The printing boxes change the interface settings themselves, quietly.
    for (const char* item : {"printBackgrounds", "updateFieldsBeforePrint"}) {
        SCOPED_TRACE(item);
        ASSERT_EQ(settings(p)[item], false);
        click_dialog_item(p, item);
        const Json ui = inspect_after_frame(p);
        EXPECT_EQ(ui["ui"][item], true);
        EXPECT_EQ(ui["status"], nullptr);
    }
    shots.keep("options-display-", {"marks", "numerals"});
}

}  // namespace options_display_pane_program_test
