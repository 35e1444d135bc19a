// The real program under a display: the mail-merge dialogs opened from the Mailings tab's key
// tips and by name, edited with the keyboard, confirmed and cancelled, and their screenshots.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace mail_merge_dialogs_program_test {

using namespace quirewell::testing;

constexpr const char* kList = "Name,City,Amount\nAnn,Paris,30\nBob,Lyon,5\nCy,Paris,20";

Json dialog(Program& p) { return inspect_after_frame(p)["dialog"]; }

void key(Program& p, const std::string& name) {
    ASSERT_EQ(p.call("ui.key", {{"key", name}})["ok"], true);
    frames(p, 3);
}

void type(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p, 3);
}

// Runs a Mailings control through its key tip (F10, M, the control's code), as a user would:
// the command goes through the interface's command entry.
void mailings_key(Program& p, const std::string& code) {
    // Key tips never show over a dialog: the one just closed must be gone before F10.
    ASSERT_TRUE(until([&] { return dialog(p).is_null(); }));
    key(p, "F10");
    Json ui;
    ASSERT_TRUE(until([&] { return (ui = inspect_after_frame(p))["keytips"]["phase"] == "tabs"; }))
        << ui["keytips"].dump() << " keyboard " << ui["keyboard"].dump() << " focused " << ui["focused"];
    key(p, "M");
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["keytips"]["phase"] == "controls"; }));
    key(p, code);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["keytips"]["phase"] == "off"; }));
}

TEST(MailMergeDialogsProgram, RecipientListEditsTheFilterAndLoadsTheList) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("mail-merge-list");
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.filterRecipients",
                  {{"rules", {{{"field", "City"}, {"op", "equal"}, {"value", "Paris"}}}},
                   {"sort", {{{"field", "Amount"}, {"descending", true}}}}})["ok"],
              true);
    frames(p);

    // Edit Recipient List (F10, M, D) shows the list with its filter panel open.
    mailings_key(p, "D");
    Json d = dialog(p);
    ASSERT_EQ(d["dialog"], "recipientList") << d.dump();
    EXPECT_EQ(d["fields"], Json::array({"Name", "City", "Amount"}));
    EXPECT_EQ(d["rows"].size(), 3u);
    EXPECT_EQ(d["filter"], Json::parse(R"({"open": true,
        "rules": [{"field": "City", "op": "equal", "value": "Paris", "or": false}],
        "sort": [["Amount", true], ["", false], ["", false]]})"));
    ASSERT_TRUE(shots.take(p, "filtered"));

    // Tab reaches the condition's value; typing replaces it; Enter loads the list and the filter.
    key(p, "Tab");
    type(p, "Lyon");
    EXPECT_EQ(dialog(p)["filter"]["rules"][0]["value"], "Lyon");
    key(p, "Enter");
    EXPECT_TRUE(until([&] { return dialog(p).is_null(); }));
    ASSERT_EQ(p.call("ui.dialog", {{"name", "recipientList"}})["result"], (Json{{"dialog", "recipientList"}}));
    d = dialog(p);
    EXPECT_EQ(d["rows"].size(), 3u) << "the list was loaded again as the table showed it";
    EXPECT_EQ(d["filter"]["rules"][0]["value"], "Lyon") << "and the edited filter went to the session";
    EXPECT_EQ(d["filter"]["sort"][0], Json::array({"Amount", true}));

    // Cancel sends nothing: the session keeps its filter.
    key(p, "Tab");
    type(p, "Nice");
    key(p, "Escape");
    EXPECT_TRUE(dialog(p).is_null());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "recipientList"}})["ok"], true);
    EXPECT_EQ(dialog(p)["filter"]["rules"][0]["value"], "Lyon");
    key(p, "Escape");

    // A new list with nothing typed is refused and stays open.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "newRecipientList"}})["result"], (Json{{"dialog", "recipientList"}}));
    frames(p);
    key(p, "Enter");
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["message"], "Type at least one recipient.");
    EXPECT_EQ(d["fields"][0], "First Name");
    ASSERT_TRUE(shots.take(p, "refused"));
}

TEST(MailMergeDialogsProgram, FieldAndRuleDialogsSendWhatWasTyped) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("mail-merge-fields");
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    frames(p);

    // Insert Merge Field lists the recipients' fields; inserting closes it and puts the field in.
    mailings_key(p, "I");
    Json d = dialog(p);
    EXPECT_EQ(d, Json::parse(R"({"dialog": "insertMergeField", "fields": ["Name", "City", "Amount"],
                                 "field": "Name"})"));
    ASSERT_TRUE(shots.take(p, "insert-merge-field"));
    key(p, "Enter");
    Json ui = inspect_after_frame(p);
    EXPECT_TRUE(ui["dialog"].is_null());
    EXPECT_TRUE(ui["status"].is_null()) << ui["status"];
    const Json check = run(p, "mailings.checkErrors");
    EXPECT_EQ(check["ok"], true) << check;
    EXPECT_EQ(check["result"], Json::parse(R"({"ok": true, "unknownFields": [], "records": 3})")) << check;

    // Tab goes to Equals, the rule dialog's first text field, and walks on to Then insert.
    mailings_key(p, "R");
    key(p, "Tab");
    type(p, "Paris");
    key(p, "Tab");
    type(p, "Bonjour");
    d = dialog(p);
    EXPECT_EQ(d, Json::parse(R"({"dialog": "mergeRule", "rule": "IF", "fields": ["Name", "City", "Amount"],
                                 "field": "Name", "value": "Paris", "then": "Bonjour", "els": ""})"));
    ASSERT_TRUE(shots.take(p, "rule-if"));
    key(p, "Enter");
    EXPECT_TRUE(dialog(p).is_null()) << "the rule went in and the dialog closed";

    // Skip Record If shows no Then and Otherwise rows.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "ruleSkipIf"}})["result"], (Json{{"dialog", "ruleSkipIf"}}));
    EXPECT_EQ(dialog(p)["rule"], "SKIPIF");
    ASSERT_TRUE(shots.take(p, "rule-skip-if"));
    key(p, "Escape");

    // Find Recipient keeps the refusal on screen with the typed text; a match closes it.
    mailings_key(p, "F");
    key(p, "Tab");
    type(p, "Zed");
    key(p, "Enter");
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["text"], "Zed");
    EXPECT_EQ(d["message"], "no matching recipient") << d.dump();
    key(p, "Escape");
    mailings_key(p, "F");
    key(p, "Tab");
    type(p, "Bob");
    key(p, "Enter");
    EXPECT_TRUE(dialog(p).is_null());

    // The Field dialog's code box takes the typing at once; OK puts the field in and closes.
    ASSERT_EQ(run(p, "text.insert", {{"text", "ab "}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "fieldCode"}})["result"], (Json{{"dialog", "fieldCode"}}));
    frames(p);
    type(p, "NUMPAGES");
    d = dialog(p);
    EXPECT_EQ(d["code"], "NUMPAGES");
    EXPECT_EQ(d["edit"], false);
    key(p, "Enter");
    EXPECT_TRUE(dialog(p).is_null());
    const Json fields = run(p, "fields.selected")["result"];
    ASSERT_EQ(fields.size(), 1u) << fields.dump();
    EXPECT_EQ(fields[0]["instr"], "NUMPAGES");

    // Editing the code of the field behind the caret; a refusal stays on screen (the caret has
    // left the field meanwhile).
    ASSERT_EQ(p.call("ui.dialog", {{"name", "editFieldCode"}})["result"], (Json{{"dialog", "editFieldCode"}}));
    d = dialog(p);
    EXPECT_EQ(d["code"], "NUMPAGES");
    EXPECT_EQ(d["edit"], true);
    // Plain text typed behind the field takes the caret away from it (the paragraph begins with
    // the merge fields put in above).
    ASSERT_EQ(run(p, "text.insert", {{"text", " x"}})["ok"], true);
    key(p, "Enter");
    d = dialog(p);
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d["message"], "there is no field in the selection") << d.dump();
    ASSERT_TRUE(shots.take(p, "field-code"));
    key(p, "Escape");
    EXPECT_TRUE(dialog(p).is_null());
    // Away from the merge fields put in above, no field is at the caret.
    ASSERT_EQ(run(p, "text.insert", {{"text", " plain text"}})["ok"], true);
    EXPECT_EQ(p.call("ui.dialog", {{"name", "editFieldCode"}})["result"], (Json{{"dialog", nullptr}}))
        << "no field at the caret";
}

TEST(MailMergeDialogsProgram, TheChecksShowTheirReports) {
    REQUIRE_DISPLAY();
    START_ALONE(own);
    Program& p = own.program;
    Shots shots("mail-merge-checks");
    frames(p);
    // Without a recipient list the reports are empty.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "checkErrors"}})["result"], (Json{{"dialog", "checkErrors"}}));
    EXPECT_EQ(dialog(p), Json::parse(R"({"dialog": "checkErrors", "unknown": [], "records": 0})"));
    ASSERT_TRUE(shots.take(p, "check-errors"));
    key(p, "Enter");
    EXPECT_TRUE(dialog(p).is_null()) << "Close closes";
    ASSERT_EQ(p.call("ui.dialog", {{"name", "matchFields"}})["result"], (Json{{"dialog", "matchFields"}}));
    EXPECT_EQ(dialog(p), Json::parse(R"({"dialog": "matchFields", "fields": [], "address": {"address": null,
                                 "city": null, "company": null, "country": null, "firstName": null, "lastName": null,
                                 "postal": null, "state": null, "title": null}})"));
    ASSERT_TRUE(shots.take(p, "match-fields"));
    key(p, "Escape");
    EXPECT_TRUE(dialog(p).is_null());
    // Check for Errors from the ribbon runs the command and shows its report.
    mailings_key(p, "K");
    EXPECT_EQ(dialog(p), Json::parse(R"({"dialog": "checkErrors", "unknown": [], "records": 0})"));
}

Json centre_of(const Json& rect) {
    return Json{{"x", rect[0].get<double>() + rect[2].get<double>() / 2},
                {"y", rect[1].get<double>() + rect[3].get<double>() / 2}};
}

// A workbook of several sheets picked as the recipient list asks for the sheet: a click chooses a
// row, a double click chooses it and loads that sheet at once.
TEST(MailMergeDialogsProgram, SelectTablePicksTheSheetAndADoubleClickLoadsIt) {
    REQUIRE_DISPLAY();
    Shots shots("mail-merge-sheets");
    std::filesystem::copy_file(std::filesystem::path(quirewell::testing::testdata_dir()) / "sheets" / "any_sheets.xlsx",
                               shots.dir / "people.xlsx");
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "recipients"}})["result"]["open"], true);
    ASSERT_TRUE(browser_drawn(p).is_object());
    pick_typed_name(p, "people.xlsx");
    Json d;
    ASSERT_TRUE(until([&] { return (d = dialog(p)).is_object() && d["dialog"] == "selectTable"; })) << d.dump();
    EXPECT_EQ(d["sheets"], Json::array({"Visible", "Hidden", "VeryHidden"}));
    EXPECT_EQ(d["selected"], 0);
    EXPECT_EQ(d["headers"], true);
    const Json items = dialog_items(p);
    expect_dialog_items(items, {"sheets.0", "sheets.1", "sheets.2"});
    EXPECT_FALSE(items.contains("sheets.3"));
    // One row per sheet, top to bottom.
    EXPECT_LT(items["sheets.0"]["rect"][1].get<double>(), items["sheets.1"]["rect"][1].get<double>());
    EXPECT_LT(items["sheets.1"]["rect"][1].get<double>(), items["sheets.2"]["rect"][1].get<double>());
    ASSERT_TRUE(shots.take(p, "select-table"));

    // A single click only chooses.
    click_dialog_item(p, "sheets.1");
    d = dialog(p);
    EXPECT_EQ(d["dialog"], "selectTable");
    EXPECT_EQ(d["selected"], 1);

    // A double click on the third row loads the third sheet, which is empty: the dialog stays
    // with the refusal and the row chosen.
    Json at = centre_of(dialog_items(p)["sheets.2"]["rect"]);
    at["count"] = 2;
    ASSERT_EQ(p.call("ui.click", at)["ok"], true);
    ASSERT_TRUE(until([&] { return (d = dialog(p)).is_object() && d["message"] != ""; })) << d.dump();
    EXPECT_EQ(d["dialog"], "selectTable");
    EXPECT_EQ(d["selected"], 2);
    EXPECT_EQ(run(p, "mailings.checkErrors")["result"]["records"], 0) << "nothing was loaded";
    ASSERT_TRUE(shots.take(p, "select-table-empty-sheet"));

    // A double click on the first row loads it and closes the dialog.
    at = centre_of(dialog_items(p)["sheets.0"]["rect"]);
    at["count"] = 2;
    ASSERT_EQ(p.call("ui.click", at)["ok"], true);
    ASSERT_TRUE(until([&] { return dialog(p).is_null(); })) << dialog(p).dump();
    EXPECT_EQ(run(p, "mailings.checkErrors")["result"]["records"], 3);
}

// A list saved as "Unicode text" by a spreadsheet program (UTF-16 with a byte-order mark,
// tab-separated) picked in the file browser loads with its names and accents intact.
TEST(MailMergeDialogsProgram, AUnicodeTextListPickedInTheBrowserKeepsItsLetters) {
    REQUIRE_DISPLAY();
    Shots shots("mail-merge-unicode-text");
    {
        const std::u16string text = u"Name\tCity\r\nJos\u00E9\tM\u00FCnchen\r\n\u5C71\u7530\t\u6771\u4EAC\r\n";
        std::ofstream out(shots.dir / "people.txt", std::ios::binary);
        out.write("\xFF\xFE", 2);
        for (char16_t c : text) {
            const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
            out.write(bytes, 2);
        }
    }
    Program p({"QUIREWELL_FILE_DIALOG=builtin", "HOME=" + shots.dir.string()});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "recipients"}})["result"]["open"], true);
    ASSERT_TRUE(browser_drawn(p).is_object());
    pick_typed_name(p, "people.txt");
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["fileBrowser"].is_null(); }));
    EXPECT_EQ(run(p, "mailings.checkErrors")["result"]["records"], 2);

    ASSERT_EQ(p.call("ui.dialog", {{"name", "recipientList"}})["ok"], true);
    Json d;
    ASSERT_TRUE(until([&] { return (d = dialog(p)).is_object() && d["dialog"] == "recipientList"; })) << d.dump();
    EXPECT_EQ(d["fields"], Json::array({"Name", "City"}));
    EXPECT_EQ(d["rows"], Json::parse(R"([["Jos\u00e9", "M\u00fcnchen"], ["\u5c71\u7530", "\u6771\u4eac"]])"));
    frames(p, 3);
    const Json cell = dialog_items(p)["cell.1.0"]["rect"];
    ASSERT_TRUE(cell.is_array()) << dialog_items(p).dump();
    const auto letters = shots.take(p, "recipient-list");
    // The same list with question marks for the East Asian names: the cell must not look alike,
    // or the names were drawn as the toolkit's stand-ins.
    key(p, "Escape");
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", "Name,City\nJos\u00e9,M\u00fcnchen\n??,??\n"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "recipientList"}})["ok"], true);
    ASSERT_TRUE(until([&] { return dialog(p)["rows"][1][0] == "??"; }));
    frames(p, 3);
    const auto marks = shots.take(p, "recipient-list-marks");
    ASSERT_TRUE(letters && marks);
    const auto band = [&](const Picture& pic) {
        std::vector<uint32_t> out;
        const int x0 = cell[0].get<int>(), y0 = cell[1].get<int>();
        for (int y = y0; y < y0 + cell[3].get<int>() && y < pic.height; ++y)
            for (int x = x0; x < x0 + cell[2].get<int>() && x < pic.width; ++x) out.push_back(pic.at(x, y));
        return out;
    };
    EXPECT_NE(band(*letters), band(*marks)) << "the names are drawn as question marks";
}

// Check for Errors lists every missing field as a red bullet line; past 200 points the list
// scrolls: the lines within its first 200 points show in red, the later ones wait below.
TEST(MailMergeDialogsProgram, CheckErrorsShowsEveryMissingFieldInRed) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("mail-merge-errors");
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    std::vector<std::string> missing;
    for (int i = 1; i <= 16; ++i) missing.push_back("Missing" + std::to_string(i));
    for (const std::string& name : missing)
        ASSERT_EQ(run(p, "mailings.insertField", {{"field", name}})["ok"], true) << name;
    ASSERT_EQ(run(p, "mailings.insertField", {{"field", "City"}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "checkErrors"), (Json{{"dialog", "checkErrors"}}));
    const Json ui = inspect_now(p);
    ASSERT_EQ(ui["dialog"]["unknown"], Json(missing));
    EXPECT_EQ(ui["dialog"]["records"], 3);
    const Json& items = ui["dialogItems"];
    const auto pic = shots.take(p, "check-errors-many");
    ASSERT_TRUE(pic);
    expect_dialog_inside(ui, *pic);
    const Json box = ui["dialogRect"];
    double last_top = -1;
    const double list_top = items["unknown.0"]["rect"][1].get<double>();
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const std::string name = "unknown." + std::to_string(i);
        ASSERT_TRUE(items.contains(name)) << name << " in " << items.dump();
        const Json r = items[name]["rect"];
        EXPECT_GT(r[1].get<double>(), last_top) << name << " below the one before";
        last_top = r[1].get<double>();
        EXPECT_LE(r[1].get<double>() + r[3].get<double>(), box[1].get<double>() + box[3].get<double>()) << name;
        // The line is drawn, in the theme's red (D13B3B in the light theme), where it was laid out.
        int red = 0;
        const int x0 = static_cast<int>(r[0].get<double>()), y0 = static_cast<int>(r[1].get<double>());
        for (int y = y0; y < y0 + static_cast<int>(r[3].get<double>()) && y < pic->height; ++y)
            for (int x = x0; x < x0 + static_cast<int>(r[2].get<double>()) && x < pic->width; ++x) {
                // Anti-aliased red strokes: red well above green and blue, which stay close.
                const uint32_t c = pic->at(x, y);
                const int r8 = int(c >> 16), g8 = int((c >> 8) & 0xFF), b8 = int(c & 0xFF);
                if (r8 > g8 + 50 && r8 > b8 + 50 && std::abs(g8 - b8) < 24) ++red;
            }
        EXPECT_GT(red, 15) << name << " is shown in red";
    }
    // The list is as tall as its lines: the last of sixteen lies well below the first.
    EXPECT_GT(last_top - list_top, 200.0) << "no line is hidden behind a scroll";
}

// The colour behind the right end of each field row of Insert Merge Field, where no text is.
std::vector<uint32_t> row_fills(Program& p, Shots& shots, const std::string& name) {
    const Json items = dialog_items(p);
    const auto pic = shots.take(p, name);
    std::vector<uint32_t> out;
    if (!pic) return out;
    for (const char* row : {"fields.Name", "fields.City", "fields.Amount"}) {
        EXPECT_TRUE(items.contains(row)) << row;
        if (!items.contains(row)) continue;
        const Json r = items[row]["rect"];
        out.push_back(pic->at(static_cast<int>(r[0].get<double>() + r[2].get<double>() - 6),
                              static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2)));
    }
    return out;
}

// The field list marks the entry whose name is the one in the box, spelt exactly: a name that
// differs only in letter case marks none.
TEST(MailMergeDialogsProgram, InsertMergeFieldMarksOnlyTheExactName) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("mail-merge-field-rows");
    ASSERT_EQ(p.call("ui.theme", {{"value", "light"}})["ok"], true);
    ASSERT_EQ(run(p, "mailings.recipients", {{"csv", kList}})["ok"], true);
    ASSERT_EQ(open_dialog_by_name(p, "insertMergeField"), (Json{{"dialog", "insertMergeField"}}));
    type_into_dialog_item(p, "field", "City");
    ASSERT_EQ(dialog(p)["field"], "City");
    auto fills = row_fills(p, shots, "exact");
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0], fills[2]) << "Name and Amount look alike";
    EXPECT_NE(fills[1], fills[0]) << "City is marked";
    const uint32_t plain = fills[0];

    type_into_dialog_item(p, "field", "city");
    ASSERT_EQ(dialog(p)["field"], "city");
    fills = row_fills(p, shots, "other-case");
    ASSERT_EQ(fills.size(), 3u);
    for (std::size_t i = 0; i < fills.size(); ++i) EXPECT_EQ(fills[i], plain) << "row " << i << " is not marked";

    type_into_dialog_item(p, "field", "Amount");
    fills = row_fills(p, shots, "amount");
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0], plain);
    EXPECT_EQ(fills[1], plain);
    EXPECT_NE(fills[2], plain) << "Amount is marked";
}

}  // namespace mail_merge_dialogs_program_test
