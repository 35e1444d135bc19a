// The real program under a display: the controls of the Recipient List with its Filter and Sort
// panel, the merge rule dialogs, Insert Merge Field and Find Recipient, found through the
// rectangles the dialogs report, their first values, and what a click or typing in each of them
// makes the confirming command put into the session or the document.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"

namespace mail_merge_controls_program_test {

using namespace quirewell::testing;

constexpr const char* kList = "Name,City,Amount\nAnn,Paris,30\nBob,Lyon,5\nCy,Paris,20";

// The instructions of the document's fields, in order; the selection collapses afterwards.
std::vector<std::string> instructions(Program& p) {
    std::vector<std::string> out;
    EXPECT_EQ(run(p, "select.all")["ok"], true);
    const Json fields = run(p, "fields.selected")["result"];
    for (const Json& f : fields) out.push_back(f.value("instr", ""));
    EXPECT_EQ(run(p, "select.collapse")["ok"], true);
    return out;
}

// Finish & Merge without a file, clicked on the Mailings tab, puts the merged letters in the
// letter's place once its unsaved changes are answered for: a new, unsaved document with no file,
// the merge fields turned into each recipient's text and the preview off.
TEST(MailMergeControlsProgram, FinishAndMergeReplacesTheLetterWithTheMergedLetters) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "text.insert", {{"text", "Dear "}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.insertField", {{"field", "Name"}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.preview", {{"value", true}})["ok"], true);
    const Json letter = p.call("document.text")["result"]["text"];
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Mailings"}})["ok"], true);
    Json finish;
    ASSERT_TRUE(until([&] {
        const Json ribbon = inspect_after_frame(p)["ribbon"];
        for (const Json& c : ribbon["controls"])
            if (c["id"] == "mailings.finish") finish = c;
        return finish.is_object();
    })) << "the Finish & Merge button";
    const Json& rc = finish["rect"];
    ASSERT_EQ(p.call("ui.click", {{"x", rc[0].get<float>() + rc[2].get<float>() / 2},
                                  {"y", rc[1].get<float>() + rc[3].get<float>() / 2}})["ok"],
              true);
    Json ui;
    ASSERT_TRUE(until([&] {
        ui = inspect_after_frame(p);
        return ui["dialog"].is_object();
    }));
    EXPECT_EQ(ui["dialog"]["dialog"], "saveChanges") << ui["dialog"].dump();
    EXPECT_EQ(p.call("document.text")["result"]["text"], letter) << "nothing is replaced before the answer";
    const Json answered = p.call("ui.saveChanges", {{"answer", "dontSave"}});
    ASSERT_EQ(answered["ok"], true) << answered.dump();
    EXPECT_EQ(answered["result"]["result"]["records"], 3) << answered.dump();
    EXPECT_EQ(p.call("document.text")["result"]["text"], "Dear Ann\f\nDear Bob\f\nDear Cy");
    ui = inspect_after_frame(p);
    EXPECT_EQ(ui["dirty"], true);
    EXPECT_TRUE(ui["dialog"].is_null()) << ui["dialog"].dump();
    EXPECT_EQ(run(p, "mailings.preview")["result"]["preview"], true) << "the preview was off: the toggle turns it on";
}

TEST(MailMergeControlsProgram, IfThenElseSendsTheChosenFieldAndEveryTypedText) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("merge-rule-controls");
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "ruleIf"), (Json{{"dialog", "ruleIf"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["rule"], "IF");
    EXPECT_EQ(d["fields"], Json::array({"Name", "City", "Amount"}));
    EXPECT_EQ(d["field"], "Name") << "the first field is proposed";
    for (const char* text : {"value", "then", "els"}) EXPECT_EQ(d[text], "") << text;
    Json drawn = dialog_items(p);
    for (const char* control : {"field", "value", "then", "else", "confirm", "cancel"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();

    // The field list offers every recipient field; City is picked from it.
    click_dialog_item(p, "field");
    drawn = dialog_items(p);
    for (const char* field : {"field.Name", "field.City", "field.Amount"})
        EXPECT_TRUE(drawn.contains(field)) << field << " in " << drawn.dump();
    click_dialog_item(p, "field.City");
    EXPECT_EQ(dialog_now(p)["field"], "City");
    type_into_dialog_item(p, "value", "Paris");
    type_into_dialog_item(p, "then", "Bonjour");
    type_into_dialog_item(p, "else", "Hello");
    d = dialog_now(p);
    EXPECT_EQ(d["value"], "Paris");
    EXPECT_EQ(d["then"], "Bonjour");
    EXPECT_EQ(d["els"], "Hello");
    ASSERT_TRUE(shots.take(p, "typed"));
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(instructions(p), std::vector<std::string>{"IF { MERGEFIELD City } = \"Paris\" \"Bonjour\" \"Hello\""});
}

TEST(MailMergeControlsProgram, SkipRecordIfHasNoThenRowsAndATypedFieldWithoutRecipients) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    // No recipients: the field is typed into a text field, and sent trimmed.
    ASSERT_EQ(open_dialog_by_name(p, "ruleSkipIf"), (Json{{"dialog", "ruleSkipIf"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["rule"], "SKIPIF");
    EXPECT_EQ(d["fields"], Json::array());
    EXPECT_EQ(d["field"], "");
    const Json drawn = dialog_items(p);
    EXPECT_TRUE(drawn.contains("field") && drawn.contains("value")) << drawn.dump();
    EXPECT_FALSE(drawn.contains("then")) << "Skip Record If has no Then insert";
    EXPECT_FALSE(drawn.contains("else"));
    // OK with no field keeps the dialog open and inserts nothing.
    click_dialog_item(p, "confirm");
    ASSERT_TRUE(dialog_now(p).is_object());
    EXPECT_TRUE(instructions(p).empty());
    type_into_dialog_item(p, "field", "  Region ");
    type_into_dialog_item(p, "value", "North");
    EXPECT_EQ(dialog_now(p)["field"], "  Region ");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(instructions(p), std::vector<std::string>{"SKIPIF { MERGEFIELD Region } = \"North\""});
}

TEST(MailMergeControlsProgram, InsertMergeFieldAndFindRecipientTakeWhatTheirControlsHold) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "insertMergeField"), (Json{{"dialog", "insertMergeField"}}));
    EXPECT_EQ(dialog_now(p)["field"], "Name");
    const Json drawn = dialog_items(p);
    for (const char* control : {"fields.Name", "fields.City", "fields.Amount", "field", "confirm"})
        EXPECT_TRUE(drawn.contains(control)) << control << " in " << drawn.dump();
    // A row of the list fills the field box; the box takes a name the list lacks too.
    click_dialog_item(p, "fields.Amount");
    EXPECT_EQ(dialog_now(p)["field"], "Amount");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    ASSERT_EQ(open_dialog_by_name(p, "insertMergeField"), (Json{{"dialog", "insertMergeField"}}));
    type_into_dialog_item(p, "field", "Title");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    EXPECT_EQ(instructions(p), (std::vector<std::string>{"MERGEFIELD Amount", "MERGEFIELD Title"}));

    // Find Recipient: the typed text is searched for; a miss stays with the command's reason.
    ASSERT_EQ(open_dialog_by_name(p, "findRecipient"), (Json{{"dialog", "findRecipient"}}));
    EXPECT_EQ(dialog_now(p), (Json{{"dialog", "findRecipient"}, {"text", ""}, {"message", ""}}));
    type_into_dialog_item(p, "text", "Zed");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p),
              (Json{{"dialog", "findRecipient"}, {"text", "Zed"}, {"message", "no matching recipient"}}));
    type_into_dialog_item(p, "text", "Lyon");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);

    // The Field dialog's code box: what it holds is the field put in.
    ASSERT_EQ(run(p, "mailings.preview", {{"value", false}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "fieldCode"), (Json{{"dialog", "fieldCode"}}));
    EXPECT_TRUE(dialog_items(p).contains("code"));
    type_into_dialog_item(p, "code", "NUMPAGES");
    EXPECT_EQ(dialog_now(p)["code"], "NUMPAGES");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const std::vector<std::string> now = instructions(p);
    EXPECT_EQ(now.size(), 3u);
    EXPECT_NE(std::find(now.begin(), now.end(), "NUMPAGES"), now.end()) << "beside the two merge fields";
    EXPECT_EQ(run(p, "mailings.preview", {{"value", true}})["result"]["record"], 2) << "Bob lives in Lyon";
}

// Whether the open dialog reported every one of `names`; the first one missing otherwise.
bool has_all(const Json& drawn, std::initializer_list<const char*> names, std::string* missing) {
    for (const char* n : names)
        if (!drawn.contains(n)) {
            *missing = n;
            return false;
        }
    return true;
}

TEST(MailMergeControlsProgram, RecipientListIsTypedCellByCellAndItsFilterAndSortPicked) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("recipient-list-controls");
    ASSERT_EQ(open_dialog_by_name(p, "newRecipientList"), (Json{{"dialog", "recipientList"}}));
    Json d = dialog_now(p);
    EXPECT_EQ(d["fields"], Json::array({"First Name", "Last Name", "Address", "City", "Postal Code"}));
    EXPECT_EQ(d["rows"], Json::array({Json::array({"", "", "", "", ""})}));
    Json drawn = dialog_items(p);
    std::string missing;
    EXPECT_TRUE(has_all(drawn,
                        {"useExisting", "field.0", "field.4", "removeField.0", "removeField.4", "cell.0.0", "cell.0.4",
                         "removeRow.0", "newEntry", "addField", "filterSort", "confirm", "cancel"},
                        &missing))
        << missing << " in " << drawn.dump();
    EXPECT_FALSE(drawn.contains("addCondition")) << "the Filter and Sort panel starts closed";

    // Down to one field, whose "×" then stands disabled; a field added back is named by typing.
    // (The table is wider than the dialog: the last fields lie beyond its right edge at first.)
    for (int i = 0; i < 4; ++i) click_dialog_item(p, "removeField.1");
    EXPECT_EQ(dialog_now(p)["fields"], Json::array({"First Name"}));
    EXPECT_EQ(dialog_items(p)["removeField.0"]["enabled"], false);
    click_dialog_item(p, "addField");
    EXPECT_EQ(dialog_now(p)["rows"], Json::array({Json::array({"", ""})})) << "every row gets a cell";
    type_into_dialog_item(p, "field.1", "City");
    // Three recipients, typed into their cells.
    const char* people[][2] = {{"Ann", "Paris"}, {"Bob", "Lyon"}, {"Cy", "Paris"}};
    for (int r = 0; r < 3; ++r) {
        if (r > 0) click_dialog_item(p, "newEntry");
        type_into_dialog_item(p, "cell." + std::to_string(r) + ".0", people[r][0]);
        type_into_dialog_item(p, "cell." + std::to_string(r) + ".1", people[r][1]);
    }
    d = dialog_now(p);
    EXPECT_EQ(d["fields"], Json::array({"First Name", "City"}));
    EXPECT_EQ(d["rows"], Json::parse(R"([["Ann", "Paris"], ["Bob", "Lyon"], ["Cy", "Paris"]])"));

    // Filter and Sort: a condition on City and a descending sort by name.
    click_dialog_item(p, "filterSort");
    click_dialog_item(p, "addCondition");
    d = dialog_now(p);
    EXPECT_EQ(d["filter"]["rules"],
              Json::parse(R"([{"field": "First Name", "op": "equal", "value": "", "or": false}])"))
        << "a new condition names the first field";
    EXPECT_EQ(dialog_items(p)["rs_dir.0"]["enabled"], false) << "no direction without a sort field";
    click_dialog_item(p, "rf_field.0");
    click_dialog_item(p, "rf_field.0.City");
    click_dialog_item(p, "rf_op.0");
    click_dialog_item(p, "rf_op.0.notEqual");
    type_into_dialog_item(p, "rf_value.0", "Lyon");
    click_dialog_item(p, "rs_field.0");
    click_dialog_item(p, "rs_field.0.First Name");
    click_dialog_item(p, "rs_dir.0");
    click_dialog_item(p, "rs_dir.0.descending");
    d = dialog_now(p);
    EXPECT_EQ(d["filter"], Json::parse(R"({"open": true,
        "rules": [{"field": "City", "op": "notEqual", "value": "Lyon", "or": false}],
        "sort": [["First Name", true], ["", false], ["", false]]})"));
    // "Is blank" takes no value: the box is disabled and keeps what was typed.
    click_dialog_item(p, "rf_op.0");
    click_dialog_item(p, "rf_op.0.blank");
    EXPECT_EQ(dialog_items(p)["rf_value.0"]["enabled"], false);
    EXPECT_EQ(dialog_now(p)["filter"]["rules"][0]["value"], "Lyon");
    click_dialog_item(p, "rf_op.0");
    click_dialog_item(p, "rf_op.0.notEqual");
    ASSERT_TRUE(shots.take(p, "filtered"));

    // OK loads the typed list and then its filter and sort into the session.
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    ASSERT_EQ(open_dialog_by_name(p, "recipientList"), (Json{{"dialog", "recipientList"}}));
    d = dialog_now(p);
    EXPECT_EQ(d["fields"], Json::array({"First Name", "City"}));
    EXPECT_EQ(d["rows"].size(), 3u);
    EXPECT_EQ(d["filter"]["rules"],
              Json::parse(R"([{"field": "City", "op": "notEqual", "value": "Lyon", "or": false}])"));
    EXPECT_EQ(run(p, "mailings.checkErrors")["result"]["records"], 2) << "Bob, in Lyon, is left out of the merge";
    EXPECT_EQ(d["filter"]["sort"][0], Json::array({"First Name", true}));
    // Clear All empties the panel; Cancel leaves the session's filter as it was.
    click_dialog_item(p, "clearAll");
    EXPECT_EQ(dialog_now(p)["filter"]["rules"], Json::array());
    click_dialog_item(p, "cancel");
    ASSERT_EQ(open_dialog_by_name(p, "recipientList"), (Json{{"dialog", "recipientList"}}));
    EXPECT_EQ(dialog_now(p)["filter"]["rules"].size(), 1u);
}

// "Filter and Sort" is a button: framed and filled like "New Entry" while its panel is closed,
// where a list row would show only its caption on the dialog's background, and tinted while the
// panel is open.
TEST(MailMergeControlsProgram, FilterAndSortIsAButtonTintedWhileItsPanelIsOpen) {
    REQUIRE_DISPLAY();
    struct Look {
        uint32_t fill = 0, edge = 0, plain_fill = 0, plain_edge = 0, beside = 0;
    };
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("filter-sort-button");
    ASSERT_EQ(open_dialog_by_name(p, "newRecipientList"), (Json{{"dialog", "recipientList"}}));
    // Of the toggle and of "New Entry": a pixel inside the frame clear of the caption, and one on
    // the frame's left side half-way down; and the dialog's background left of the toggle.
    const auto look = [&](const char* name) {
        EXPECT_EQ(p.call("ui.move", {{"x", 5}, {"y", 5}})["ok"], true);  // nothing hovered
        frames(p, 3);
        const Json drawn = dialog_items(p);
        const auto pic = shots.take(p, name);
        Look l;
        EXPECT_TRUE(pic && drawn.contains("filterSort") && drawn.contains("newEntry")) << drawn.dump();
        if (!pic || !drawn.contains("filterSort") || !drawn.contains("newEntry")) return l;
        const Json t = drawn["filterSort"]["rect"], n = drawn["newEntry"]["rect"];
        const int tx = t[0].get<int>(), ty = t[1].get<int>() + t[3].get<int>() / 2;
        const int nx = n[0].get<int>(), ny = n[1].get<int>() + n[3].get<int>() / 2;
        l.fill = pic->at(tx + 3, t[1].get<int>() + 3);
        l.edge = pic->at(tx, ty);
        l.plain_fill = pic->at(nx + 3, n[1].get<int>() + 3);
        l.plain_edge = pic->at(nx, ny);
        l.beside = pic->at(tx - 4, ty);
        return l;
    };
    const Look closed = look("closed");
    EXPECT_EQ(closed.fill, closed.plain_fill) << "filled as a plain button";
    EXPECT_EQ(closed.edge, closed.plain_edge) << "framed as a plain button";
    EXPECT_NE(closed.edge, closed.beside) << "a frame on the dialog's background";
    click_dialog_item(p, "filterSort");
    EXPECT_EQ(dialog_now(p)["filter"]["open"], true);
    const Look open = look("open");
    EXPECT_NE(open.fill, closed.fill) << "tinted while the panel is open";
    EXPECT_EQ(open.plain_fill, closed.plain_fill);
    shots.keep("filter-sort-", {"closed", "open"});
}

}  // namespace mail_merge_controls_program_test

namespace mail_merge_controls_program_test {

// The entries of an open field list: the names after "<box>." among the drawn items ("" for
// "(none)").
std::vector<std::string> list_entries(const Json& drawn, const std::string& box) {
    std::vector<std::string> out;
    const std::string prefix = box + ".";
    for (const auto& [key, value] : drawn.items())
        if (key.starts_with(prefix)) out.push_back(key.substr(prefix.size()));
    std::sort(out.begin(), out.end());
    return out;
}

// A cell and a condition's value keep all of a long text when they are edited: typed at its end,
// the text grows by what is typed.
TEST(MailMergeControlsProgram, ALongCellAndConditionValueAreEditedWhole) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::string street(600, 'x'), value(300, 'v');
    ASSERT_EQ(run(p, "mailings.recipients", {{"fields", {"Street"}}, {"rows", {{street}, {"y"}}}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.filterRecipients",
                  {{"rules", {{{"field", "Street"}, {"op", "notEqual"}, {"value", value}, {"join", "and"}}}}})["ok"],
              true);
    ASSERT_EQ(open_dialog_by_name(p, "recipientList"), (Json{{"dialog", "recipientList"}}));
    EXPECT_EQ(dialog_now(p)["rows"], Json::array({Json::array({street}), Json::array({"y"})}));
    click_dialog_item(p, "cell.0.0");
    press_key(p, "End");
    type_text(p, "7");
    EXPECT_EQ(dialog_now(p)["rows"][0][0], street + "7");
    click_dialog_item(p, "rf_value.0");
    press_key(p, "End");
    type_text(p, "8");
    EXPECT_EQ(dialog_now(p)["filter"]["rules"][0]["value"], value + "8");
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
}

TEST(MailMergeControlsProgram, FieldListsOfferNoneFirst) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("recipient-field-chooser");
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "recipientList"), (Json{{"dialog", "recipientList"}}));
    click_dialog_item(p, "filterSort");
    click_dialog_item(p, "addCondition");
    click_dialog_item(p, "addCondition");
    click_dialog_item(p, "addCondition");
    ASSERT_EQ(dialog_now(p)["filter"]["rules"].size(), 3u);

    // A condition's list starts with "(none)", then the recipient fields.
    click_dialog_item(p, "rf_field.1");
    Json drawn = dialog_items(p);
    EXPECT_EQ(list_entries(drawn, "rf_field.1"), (std::vector<std::string>{"", "Amount", "City", "Name"}))
        << drawn.dump();
    EXPECT_TRUE(list_entries(drawn, "rf_field.0").empty()) << "each row has its own list";
    ASSERT_TRUE(drawn["rf_field.1."]["rect"].is_array() && drawn["rf_field.1.Amount"]["rect"].is_array());
    EXPECT_LT(drawn["rf_field.1."]["rect"][1].get<float>(), drawn["rf_field.1.Amount"]["rect"][1].get<float>())
        << "\"(none)\" comes first";
    ASSERT_TRUE(shots.take(p, "condition-list"));
    click_dialog_item(p, "rf_field.1.Amount");
    Json d = dialog_now(p);
    EXPECT_EQ(d["filter"]["rules"][1]["field"], "Amount");
    EXPECT_EQ(d["filter"]["rules"][0]["field"], "Name") << "the other row keeps its field";
    click_dialog_item(p, "rf_field.0");
    drawn = dialog_items(p);
    EXPECT_EQ(list_entries(drawn, "rf_field.0"), (std::vector<std::string>{"", "Amount", "City", "Name"}))
        << drawn.dump();
    click_dialog_item(p, "rf_field.0.City");
    EXPECT_EQ(dialog_now(p)["filter"]["rules"][0]["field"], "City");
    // "(none)" empties a condition's field; such a condition is not sent.
    click_dialog_item(p, "rf_field.2");
    click_dialog_item(p, "rf_field.2.");
    EXPECT_EQ(dialog_now(p)["filter"]["rules"][2]["field"], "");

    // A sort key's list starts with "(none)", which leaves or makes the key unused.
    click_dialog_item(p, "rs_field.2");
    drawn = dialog_items(p);
    EXPECT_EQ(list_entries(drawn, "rs_field.2"), (std::vector<std::string>{"", "Amount", "City", "Name"}))
        << drawn.dump();
    ASSERT_TRUE(shots.take(p, "sort-list"));
    click_dialog_item(p, "rs_field.2.City");
    EXPECT_EQ(dialog_now(p)["filter"]["sort"][2], Json::array({"City", false}));
    click_dialog_item(p, "rs_field.2");
    click_dialog_item(p, "rs_field.2.");
    EXPECT_EQ(dialog_now(p)["filter"]["sort"][2], Json::array({"", false}));
    click_dialog_item(p, "rs_field.2");
    click_dialog_item(p, "rs_field.2.");
    EXPECT_EQ(dialog_now(p)["filter"]["sort"][2], Json::array({"", false})) << "choosing (none) again keeps it empty";
    // OK sends the two conditions that name a field.
    click_dialog_item(p, "confirm");
    EXPECT_EQ(dialog_now(p), nullptr);
    const Json rules = run(p, "mailings.editRecipients")["result"]["rules"];
    ASSERT_EQ(rules.size(), 2u) << rules.dump();
    EXPECT_EQ(rules[0]["field"], "City");
    EXPECT_EQ(rules[1]["field"], "Amount");
}

}  // namespace mail_merge_controls_program_test
