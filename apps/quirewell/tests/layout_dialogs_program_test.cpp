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
    EXPECT_EQ(inspect_now(p)["dialogItems"]["lineNumbers.start"]["enabled"], false);
    click_dialog_item(p, "lineNumbers.on");
    click_dialog_item(p, "lineNumbers.continuous");
    d = dialog_now(p);
    EXPECT_EQ(d["on"], true);
    EXPECT_EQ(d["restart"], "continuous");
    ASSERT_TRUE(shots.take(p, "line-numbers"));
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());
    // The next opening reads the section back.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "lineNumbers"}})["ok"], true);
    d = dialog_now(p);
    EXPECT_EQ(d["on"], true);
    EXPECT_EQ(d["restart"], "continuous");
    click_dialog_item(p, "cancel");

    EXPECT_EQ(p.call("ui.dialog", {{"name", "hyphenation"}})["result"], (Json{{"dialog", "hyphenation"}}));
    d = dialog_now(p);
    EXPECT_EQ(d["auto"], false);
    click_dialog_item(p, "hyphenation.auto");
    click_dialog_item(p, "hyphenation.caps");
    d = dialog_now(p);
    EXPECT_EQ(d["auto"], true);
    EXPECT_EQ(d["caps"], false);
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_TRUE(shots.take(p, std::string("hyphenation-") + theme));
    }
    click_dialog_item(p, "confirm");
    EXPECT_TRUE(dialog_now(p).is_null());

    const Json saved = saved_and_read(p, shots.dir, R"(
ln = d.sections[-1]._sectPr.find(qn('w:lnNumType'))
s = d.settings.element
print(json.dumps({"restart": ln.get(qn('w:restart')) if ln is not None else None,
                  "auto": s.find(qn('w:autoHyphenation')) is not None,
                  "noCaps": s.find(qn('w:doNotHyphenateCaps')) is not None}))
)");
    EXPECT_EQ(saved, (Json{{"restart", "continuous"}, {"auto", true}, {"noCaps", true}}));
}

}  // namespace layout_dialogs_program_test
