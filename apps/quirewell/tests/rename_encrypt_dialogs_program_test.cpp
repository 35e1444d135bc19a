// The real program under a display: the fields of Rename Document and Encrypt with Password,
// found through the rectangles the dialogs report, and what typing into each of them makes the
// confirming command do.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace rename_encrypt_dialogs_program_test {

using namespace quirewell::testing;

TEST(RenameEncryptDialogsProgram, RenameTakesTheTypedNameAndKeepsItToTwoHundredCharacters) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "renameDocument"}})["result"], (Json{{"dialog", "renameDocument"}}));
    frames(p, 3);
    EXPECT_EQ(dialog_now(p)["name"], "Document1");
    const Json drawn = dialog_items(p);
    for (const char* control : {"name", "confirm", "cancel"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    // The field keeps 200 characters of what is typed.
    type_into_dialog_item(p, "name", std::string(205, 'x'));
    EXPECT_EQ(dialog_now(p)["name"], std::string(200, 'x'));
    type_into_dialog_item(p, "name", "Budget 2027");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(inspect_now(p)["title"], "Budget 2027");
}

TEST(RenameEncryptDialogsProgram, EncryptComparesTheTwoFieldsAndSendsThePassword) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    auto encrypted = [&] { return p.call("file.info")["result"]["encrypted"]; };
    ASSERT_EQ(p.call("document.setText", {{"text", "Salaries"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "encryptPassword"}})["result"], (Json{{"dialog", "encryptPassword"}}));
    frames(p, 3);
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "encryptPassword"}, {"message", ""}}));
    const Json drawn = dialog_items(p);
    for (const char* control : {"password", "confirmation", "confirm", "cancel"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    EXPECT_LT(drawn["password"]["rect"][1].get<double>(), drawn["confirmation"]["rect"][1].get<double>())
        << "the password above its confirmation";

    // Entries that differ by a trailing space do not match.
    type_into_dialog_item(p, "password", "tulip");
    type_into_dialog_item(p, "confirmation", "tulip ");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "encryptPassword"}, {"message", "The passwords don't match."}}));
    EXPECT_EQ(encrypted(), false);
    type_into_dialog_item(p, "confirmation", "tulip");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(encrypted(), true);

    // Both fields left empty take the password away.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "encryptPassword"}})["ok"], true);
    frames(p, 3);
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(encrypted(), false);
    EXPECT_EQ(inspect_now(p)["status"], "The password is removed. Save the document to keep the change.");
}

}  // namespace rename_encrypt_dialogs_program_test
