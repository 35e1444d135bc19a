// The real program under a display: the controls of the merge rule dialogs, Insert Merge Field
// and Find Recipient, found through the rectangles the dialogs report, their first values, and
// what a click or typing in each of them makes the confirming command put into the document.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace {

using namespace quirewell::testing;

constexpr const char* kList = "Name,City,Amount\nAnn,Paris,30\nBob,Lyon,5\nCy,Paris,20";

Json items(Program& p) { return inspect_now(p)["dialogItems"]; }

Json open(Program& p, const std::string& name) {
    const Json r = p.call("ui.dialog", {{"name", name}});
    frames(p, 3);
    return r["result"];
}

void key(Program& p, const std::string& name, bool ctrl = false) {
    Json args{{"key", name}};
    if (ctrl) args["ctrl"] = true;
    ASSERT_EQ(p.call("ui.key", args)["ok"], true);
    frames(p);
}

// Clicks a text field by its reported rectangle and types over what it holds.
void type_into(Program& p, const std::string& item, const std::string& text) {
    click_dialog_item(p, item);
    key(p, "A", true);
    type_text(p, text);
}

// The instructions of the document's fields, in order; the selection collapses afterwards.
std::vector<std::string> instructions(Program& p) {
    std::vector<std::string> out;
    EXPECT_EQ(run(p, "select.all")["ok"], true);
    const Json fields = run(p, "fields.selected")["result"];
    for (const Json& f : fields) out.push_back(f.value("instr", ""));
    EXPECT_EQ(run(p, "select.collapse")["ok"], true);
    return out;
}

TEST(MergeRuleDialogsProgram, IfThenElseSendsTheChosenFieldAndEveryTypedText) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("merge-rule-controls");
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(open(p, "ruleIf"), (Json{{"dialog", "ruleIf"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["rule"], "IF");
    EXPECT_EQ(d["fields"], Json::array({"Name", "City", "Amount"}));
    EXPECT_EQ(d["field"], "Name") << "the first field is proposed";
    for (const char* text : {"value", "then", "els"}) EXPECT_EQ(d[text], "") << text;
    Json drawn = items(p);
    for (const char* control : {"field", "value", "then", "else", "confirm", "cancel"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();

    // The field list offers every recipient field; City is picked from it.
    click_dialog_item(p, "field");
    drawn = items(p);
    for (const char* field : {"field.Name", "field.City", "field.Amount"})
        EXPECT_TRUE(drawn.contains(field)) << field << " in " << drawn.dump();
    click_dialog_item(p, "field.City");
    EXPECT_EQ(dialog_now(p)["field"], "City");
    type_into(p, "value", "Paris");
    type_into(p, "then", "Bonjour");
    type_into(p, "else", "Hello");
    d = dialog_now(p);
    EXPECT_EQ(d["value"], "Paris");
    EXPECT_EQ(d["then"], "Bonjour");
    EXPECT_EQ(d["els"], "Hello");
    ASSERT_TRUE(shots.take(p, "typed"));
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(instructions(p), std::vector<std::string>{"IF { MERGEFIELD City } = \"Paris\" \"Bonjour\" \"Hello\""});
}

TEST(MergeRuleDialogsProgram, SkipRecordIfHasNoThenRowsAndATypedFieldWithoutRecipients) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // No recipients: the field is typed into a text field, and sent trimmed.
    ASSERT_EQ(open(p, "ruleSkipIf"), (Json{{"dialog", "ruleSkipIf"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["rule"], "SKIPIF");
    EXPECT_EQ(d["fields"], Json::array());
    EXPECT_EQ(d["field"], "");
    const Json drawn = items(p);
    EXPECT_TRUE(drawn.contains("field") && drawn.contains("value")) << drawn.dump();
    EXPECT_FALSE(drawn.contains("then")) << "Skip Record If has no Then insert";
    EXPECT_FALSE(drawn.contains("else"));
    // OK with no field keeps the dialog open and inserts nothing.
    click_dialog_item(p, "confirm");
    ASSERT_TRUE(dialog_now(p).is_object());
    EXPECT_TRUE(instructions(p).empty());
    type_into(p, "field", "  Region ");
    type_into(p, "value", "North");
    EXPECT_EQ(dialog_now(p)["field"], "  Region ");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(instructions(p), std::vector<std::string>{"SKIPIF { MERGEFIELD Region } = \"North\""});
}

TEST(MergeRuleDialogsProgram, InsertMergeFieldAndFindRecipientTakeWhatTheirControlsHold) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(open(p, "insertMergeField"), (Json{{"dialog", "insertMergeField"}}));
    EXPECT_EQ(dialog_now(p)["field"], "Name");
    const Json drawn = items(p);
    for (const char* control : {"fields.Name", "fields.City", "fields.Amount", "field", "confirm"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    // A row of the list fills the field box; the box takes a name the list lacks too.
    click_dialog_item(p, "fields.Amount");
    EXPECT_EQ(dialog_now(p)["field"], "Amount");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    ASSERT_EQ(open(p, "insertMergeField"), (Json{{"dialog", "insertMergeField"}}));
    type_into(p, "field", "Title");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(instructions(p), (std::vector<std::string>{"MERGEFIELD Amount", "MERGEFIELD Title"}));

    // Find Recipient: the typed text is searched for; a miss stays with the command's reason.
    ASSERT_EQ(open(p, "findRecipient"), (Json{{"dialog", "findRecipient"}}));
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "findRecipient"}, {"text", ""}, {"message", ""}}));
    type_into(p, "text", "Zed");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "findRecipient"}, {"text", "Zed"}, {"message", "no matching recipient"}}));
    type_into(p, "text", "Lyon");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(run(p, "mailings.preview", {{"value", true}})["result"]["record"], 2) << "Bob lives in Lyon";
}

}  // namespace
