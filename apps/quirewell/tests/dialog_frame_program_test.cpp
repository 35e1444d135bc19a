// The dialog window in the running program: opened by name it sits centred 40 points above the
// middle of the window, stays where the user drags it once it has settled, closes on its ×, on
// Escape and on Cancel, gives the pages their keys back, and opens centred again next time. Every
// kind name opens its own kind, drawn by a body of its own.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_driver.hpp"
#include "window_shots.hpp"

namespace quirewell::testing {
namespace dialog_frame_program_test {

Json shown_now(Program& p) { return p.call("ui.inspect")["result"]; }

TEST(DialogFrameProgram, TheWindowIsCentredThenFreeAndClosesEveryWay) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // The Define New Multilevel List dialog, whose bottom row ends in Cancel.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "defineList"}})["result"], (Json{{"dialog", "defineList"}}));
    frames(p, 3);
    Json now = shown_now(p);
    EXPECT_EQ(now["dialog"]["dialog"], "defineList");
    EXPECT_EQ(now["dialog"]["form"]["levels"].size(), 9u);
    const Json window = now["window"], rect = now["dialogRect"];
    ASSERT_TRUE(rect.is_array()) << now.dump();
    const float x = rect[0], y = rect[1], w = rect[2], h = rect[3];
    EXPECT_GE(w, 340.0f);
    EXPECT_NEAR(x + w / 2, window[0].get<float>() / 2, 1.5f);
    EXPECT_NEAR(y + h / 2, window[1].get<float>() / 2 - 40, 1.5f);

    // Settled, it follows a drag of its title bar.
    const float tx = x + 60, ty = y + 8;
    ASSERT_EQ(p.call("ui.press", {{"x", tx}, {"y", ty}})["ok"], true);
    ASSERT_EQ(p.call("ui.move", {{"x", tx - 150}, {"y", ty - 100}})["ok"], true);
    ASSERT_EQ(p.call("ui.release", {{"x", tx - 150}, {"y", ty - 100}})["ok"], true);
    frames(p, 4);
    const Json moved = shown_now(p)["dialogRect"];
    EXPECT_NEAR(moved[0].get<float>(), x - 150, 2);
    EXPECT_NEAR(moved[1].get<float>(), y - 100, 2);

    // Escape closes it; opened again, it is centred again.
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    frames(p, 2);
    now = shown_now(p);
    EXPECT_EQ(now["dialog"], nullptr);
    EXPECT_EQ(now["dialogRect"], nullptr);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "defineList"}})["ok"], true);
    frames(p, 3);
    EXPECT_NEAR(shown_now(p)["dialogRect"][0].get<float>(), x, 1.5f);

    // The × of its title bar closes it.
    const Json r = shown_now(p)["dialogRect"];
    const float cx = r[0].get<float>() + r[2].get<float>() - 12, cy = r[1].get<float>() + 9;
    ASSERT_EQ(p.call("ui.click", {{"x", cx}, {"y", cy}})["ok"], true);
    frames(p, 2);
    EXPECT_EQ(shown_now(p)["dialog"], nullptr) << "the close box at " << cx << "," << cy;

    // Its Cancel button, at the bottom right, closes it too.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "defineList"}})["ok"], true);
    frames(p, 3);
    const Json c = shown_now(p)["dialogRect"];
    const float bx = c[0].get<float>() + c[2].get<float>() - 30, by = c[1].get<float>() + c[3].get<float>() - 18;
    ASSERT_EQ(p.call("ui.click", {{"x", bx}, {"y", by}})["ok"], true);
    frames(p, 2);
    EXPECT_EQ(shown_now(p)["dialog"], nullptr);
}

TEST(DialogFrameProgram, EveryNameOpensItsKind) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    struct Case {
        const char* name;
        const char* tag;               // the form JSON's "dialog"
        const char* opened = nullptr;  // the kind name of the dialog that opens, when not `name`
    };
    // Names whose dialog opens in a fresh document; the reply names the kind now open.
    const Case cases[] = {
        {"font", "font"},
        {"paragraph", "paragraph"},
        {"asianTypography", "paragraph", "paragraph"},
        {"tabs", "tabs"},
        {"borders", "borders"},
        {"pageBorders", "borders", "borders"},
        {"shading", "borders", "borders"},
        {"find", "find"},
        {"replace", "find"},
        {"goto", "find"},
        {"insertTable", "insertTable"},
        {"pageSetup", "pageSetup"},
        {"link", "link"},
        {"bookmark", "bookmark"},
        {"zuvaCount", "zuvaCount"},
        {"zoom", "zoom"},
        {"watermark", "watermark"},
        {"phonetic", "phonetic"},
        {"newStyle", "newStyle"},
        {"manageStyles", "manageStyles"},
        {"newTableStyle", "tableStyle"},
        {"commands", "commands"},
        {"columns", "insert"},
        {"symbol", "insert"},
        {"specialCharacters", "insert", "symbol"},
        {"field", "insert"},
        {"insertSmartArt", "insert"},
        {"insertChart", "insert"},
        {"caption", "refs"},
        {"crossReference", "refs"},
        {"index", "refs"},
        {"markEntry", "refs"},
        {"toc", "refs"},
        {"sourceManager", "refs"},
        {"createSource", "refs"},
        {"icons", "icons"},
        {"about", "about"},
        {"contributors", "about", "about"},
        {"models", "about", "about"},
        {"recipientList", "recipientList"},
        {"newRecipientList", "recipientList", "recipientList"},
        {"insertMergeField", "insertMergeField"},
        {"fieldCode", "fieldCode"},
        {"findRecipient", "findRecipient"},
        {"ruleIf", "mergeRule"},
        {"ruleSkipIf", "mergeRule"},
        {"encryptPassword", "encryptPassword"},
        {"defineList", "defineList"},
        {"trackChangesOptions", "trackOptions"},
        {"compare", "review"},
        {"combine", "review"},
        {"autoCorrect", "review"},
        {"customizeKeyboard", "customizeKeyboard"},
        {"customizeRibbon", "customizeRibbon"},
        {"customizeQuickAccess", "customizeRibbon", "customizeRibbon"},
        {"enclose", "enclose"},
        {"noteOptions", "noteOptions"},
        {"templates", "templates"},
        {"organizer", "organizer"},
        {"lineNumbers", "layout"},
        {"hyphenation", "layout"},
        {"language", "layout"},
        {"envelopes", "layout"},
        {"labels", "layout"},
        {"renameDocument", "renameDocument"},
    };
    for (const Case& c : cases) {
        const Json reply = p.call("ui.dialog", {{"name", c.name}});
        EXPECT_EQ(reply["result"], (Json{{"dialog", c.opened ? c.opened : c.name}})) << c.name << ": " << reply.dump();
        frames(p, 1);
        const Json now = shown_now(p);
        const Json dialog = now["dialog"];
        EXPECT_EQ(dialog.value("dialog", Json()), c.tag) << c.name << ": " << dialog.dump();
        // Its own body, not a stand-in that only names the dialog above a lone Close button.
        // Scripts reach its own controls by name, besides the buttons along its bottom.
        const Json drawn = now["dialogItems"];
        static const std::set<std::string> kBottom = {"close", "confirm", "cancel", "apply", "ok", "help"};
        std::vector<std::string> own;
        for (const auto& [item, box] : drawn.items())
            if (!kBottom.contains(item)) own.push_back(item);
        EXPECT_FALSE(own.empty()) << c.name << " shows no control of its own: " << drawn.dump();
    }
    // Names that open nothing here close the open dialog.
    for (const char* name : {"tableProperties", "modifyTableStyle", "editFieldCode", "restrictEditing", "Goto"}) {
        EXPECT_EQ(p.call("ui.dialog", {{"name", name}})["result"], (Json{{"dialog", nullptr}})) << name;
        frames(p, 1);
        EXPECT_EQ(shown_now(p)["dialog"], nullptr) << name;
    }
}

}  // namespace dialog_frame_program_test
}  // namespace quirewell::testing
