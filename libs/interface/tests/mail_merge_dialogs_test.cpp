// The mail-merge dialogs without a window: what each opens with and shows to scripts, the reports
// built from the merge checks, the arguments OK sends, and the commands that open them.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "engine/cmd/records.hpp"
#include "engine/session.hpp"
#include "interface/a11y/access.hpp"
#include "interface/app.hpp"
#include "interface/chrome/fonts.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/mail_merge.hpp"
#include "interface/dialogs/recipient_filter_steps.hpp"
#include "toolkit_context.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// The width of the dialog's content for a number of fields and the horizontal item spacing:
// the table's width, at least 340 and at most 720 points.
float recipient_list_width(std::size_t fields, float spacing);
// "Add Condition": a condition on the first name offered (none when none is), below 64 only.
void add_condition(RecipientFilter& form, const std::vector<std::string>& fields);
// "Clear All": no condition and three empty ascending slots; the panel stays as it is.
void clear_filter(RecipientFilter& form);
// The command and arguments OK sends for a field code ("fields.setCode" {"code"} when editing,
// else "insert.field" {"instr"}, the code trimmed); none for a blank code.
std::optional<std::pair<std::string, Json>> field_code_command(const FieldCodeForm& f);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::add_condition;
using detail::clear_filter;
using detail::field_code_command;
using detail::recipient_list_width;
}  // namespace quirewell::interface::dialogs

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace dialogs = interface::dialogs;

// The commands the dialogs send, recorded instead of run: each answers what `merge_replies` holds for
// it (an empty object by default), or fails with the text `merge_failures` holds.
constexpr std::array<const char*, 9> kMergeRecorded = {
    "mailings.recipients", "mailings.filterRecipients", "mailings.insertField",
    "mailings.rules",      "mailings.findRecipient",    "insert.field",
    "fields.setCode",      "mailings.checkErrors",      "mailings.matchFields",
};
std::vector<std::pair<std::string, Json>> merge_sent;
std::map<std::string, Json> merge_replies;
std::map<std::string, std::string> merge_failures;

template <std::size_t I>
engine::CmdResult recorded(engine::Session&, const Json& args) {
    const std::string id = kMergeRecorded[I];
    merge_sent.emplace_back(id, args);
    if (const auto f = merge_failures.find(id); f != merge_failures.end())
        return std::unexpected(engine::CmdError::plain(f->second));
    const auto r = merge_replies.find(id);
    return r != merge_replies.end() ? r->second : Json::object();
}

template <std::size_t... I>
void add_recorders(std::vector<engine::CommandSpec>& records, std::index_sequence<I...>) {
    (records.push_back({kMergeRecorded[I], "Recorded", "Mailings", "", "{}", engine::always, recorded<I>, false}), ...);
}

engine::Registry recording_registry() {
    std::vector<engine::CommandSpec> records = engine::cmd::registry().records();
    add_recorders(records, std::make_index_sequence<kMergeRecorded.size()>());
    return engine::Registry(std::move(records));
}

// The interface over a document; `recording` puts the recorders in place of the real commands.
struct MergeShell {
    explicit MergeShell(bool recording = false)
        : app(recording ? std::make_unique<engine::Session>(doc::Document::from_text("Dear"), recording_registry())
                        : std::make_unique<engine::Session>(doc::Document::from_text("Dear")),
              Services{}, nullptr) {
        merge_sent.clear();
        merge_replies.clear();
        merge_failures.clear();
    }
    // The dialog a name opens, as scripts read it; null for none.
    Json open(std::string_view name) { return dialogs::open_named(app, name) ? app.dialog->to_json() : Json(); }
    // Draws the dialog once, then presses Enter on it.
    void confirm() {
        confirm_with([this] { dialogs::show(app); });
    }
    void load(const char* csv) { ASSERT_TRUE(app.run("mailings.recipients", Json{{"csv", csv}})); }
    std::string name() const { return app.dialog ? std::string(app.dialog->name()) : std::string(); }
    ZuvaApp app;
};

TEST(MailMergeDialogs, TheRecipientListOpensWithTheSessionsListOrANewOne) {
    MergeShell s;
    const Json fresh = Json::parse(R"({"dialog": "recipientList",
        "fields": ["First Name", "Last Name", "Address", "City", "Postal Code"],
        "rows": [["", "", "", "", ""]], "message": "",
        "filter": {"open": false, "rules": [], "sort": [["", false], ["", false], ["", false]]}})");
    EXPECT_EQ(s.open("recipientList"), fresh) << "no list loaded: a new one";
    s.load("Name,City\nAnn,Paris\nBob,Lyon");
    ASSERT_TRUE(s.app.run("mailings.filterRecipients",
                          Json{{"rules", {{{"field", "City"}, {"op", "contains"}, {"value", "ar"}, {"join", "and"}}}},
                               {"sort", {{{"field", "Name"}, {"descending", true}}}}}));
    EXPECT_EQ(s.open("recipientList"), Json::parse(R"({"dialog": "recipientList",
        "fields": ["Name", "City"], "rows": [["Ann", "Paris"], ["Bob", "Lyon"]], "message": "",
        "filter": {"open": true, "rules": [{"field": "City", "op": "contains", "value": "ar", "or": false}],
                   "sort": [["Name", true], ["", false], ["", false]]}})"));
    EXPECT_EQ(s.name(), "recipientList");
    EXPECT_EQ(s.open("newRecipientList"), fresh) << "a new list whatever the session holds";
    EXPECT_EQ(s.name(), "recipientList");
}

TEST(MailMergeDialogs, TheOtherKindsOpenWithTheirPrefill) {
    MergeShell s;
    struct Case {
        const char* name;
        const char* kind;  // the kind name the open dialog answers to
        const char* json;
    };
    const Case empty[] = {
        {"insertMergeField", "insertMergeField", R"({"dialog": "insertMergeField", "fields": [], "field": ""})"},
        {"ruleIf", "ruleIf",
         R"({"dialog": "mergeRule", "rule": "IF", "fields": [], "field": "", "value": "", "then": "", "els": ""})"},
        {"fieldCode", "fieldCode", R"({"dialog": "fieldCode", "code": "", "edit": false, "message": ""})"},
        {"findRecipient", "findRecipient", R"({"dialog": "findRecipient", "text": "", "message": ""})"},
        // The checks are not available yet: their reports are built from null.
        {"matchFields", "matchFields",
         R"({"dialog": "matchFields", "fields": [], "address": {"address": null, "city": null, "company": null,
             "country": null, "firstName": null, "lastName": null, "postal": null, "state": null, "title": null}})"},
        {"checkErrors", "checkErrors", R"({"dialog": "checkErrors", "unknown": [], "records": 0})"},
    };
    for (const Case& c : empty) {
        EXPECT_EQ(s.open(c.name), Json::parse(c.json)) << c.name;
        EXPECT_EQ(s.name(), c.kind);
    }
    EXPECT_EQ(s.open("editFieldCode"), Json()) << "no field at the caret: nothing opens";
    EXPECT_FALSE(s.app.dialog);

    s.load("Title,Name\nDr,Ann");
    EXPECT_EQ(s.open("insertMergeField"),
              Json::parse(R"({"dialog": "insertMergeField", "fields": ["Title", "Name"], "field": "Title"})"));
    const Json skip = s.open("ruleSkipIf");
    EXPECT_EQ(skip["rule"], "SKIPIF");
    EXPECT_EQ(skip["fields"], Json::array({"Title", "Name"}));
    EXPECT_EQ(skip["field"], "Title");
    EXPECT_EQ(s.name(), "ruleSkipIf");
    EXPECT_EQ(s.app.dialog->title(), "Skip Record If");
}

TEST(MailMergeDialogs, EditFieldCodeShowsTheCodeOfTheFieldAtTheCaret) {
    MergeShell s;
    auto para = s.app.session->doc.para_mut(doc::StoryRef::Body(), doc::Path::top(0));
    ASSERT_TRUE(para);
    ASSERT_TRUE((*para)->insert_object(4, doc::para::obj::Field{"AUTHOR \\* Upper", "", false, false, ""}, {}));
    s.app.session->selection = engine::Selection::caret(doc::Pos::body(0, 5));
    EXPECT_EQ(s.open("editFieldCode"),
              Json::parse(R"({"dialog": "fieldCode", "code": "AUTHOR \\* Upper", "edit": true, "message": ""})"));
    EXPECT_EQ(s.name(), "editFieldCode");
    EXPECT_EQ(s.app.dialog->title(), "Edit Field Code");
}

TEST(MailMergeDialogs, ReportsAreBuiltFromTheChecksResults) {
    struct Case {
        const char* id;
        const char* result;
        const char* json;  // null: no dialog
    };
    const Case cases[] = {
        {"mailings.checkErrors", R"({"unknownFields": ["Title", 3], "records": -1})",
         R"({"dialog": "checkErrors", "unknown": ["Title"], "records": 0})"},
        {"mailings.checkErrors", R"({"unknownFields": [], "records": 12})",
         R"({"dialog": "checkErrors", "unknown": [], "records": 12})"},
        {"mailings.checkErrors", R"({"unknownFields": "Title", "records": 2.5})",
         R"({"dialog": "checkErrors", "unknown": [], "records": 0})"},
        {"mailings.checkErrors", "null", R"({"dialog": "checkErrors", "unknown": [], "records": 0})"},
        {"mailings.matchFields", R"({"fields": ["Name", null, "City"], "address": {"city": "City", "title": 4}})",
         R"({"dialog": "matchFields", "fields": ["Name", "City"], "address": {"city": "City", "title": 4}})"},
        {"mailings.matchFields", R"({"fields": ["Name"]})",
         R"({"dialog": "matchFields", "fields": ["Name"], "address": null})"},
        {"mailings.matchFields", "[1, 2]", R"({"dialog": "matchFields", "fields": [], "address": null})"},
        {"mailings.preview", R"({"unknownFields": ["Title"]})", nullptr},
    };
    for (const Case& c : cases) {
        const auto d = dialogs::Dialog::report(c.id, Json::parse(c.result));
        if (!c.json) {
            EXPECT_FALSE(d) << c.id;
            continue;
        }
        ASSERT_TRUE(d) << c.id;
        EXPECT_EQ(d->to_json(), Json::parse(c.json)) << c.id << " " << c.result;
    }
}

TEST(MailMergeDialogs, RuleAndFieldCodeArguments) {
    dialogs::MergeRuleForm rule;
    rule.field = "  ";
    EXPECT_FALSE(dialogs::rule_params(rule)) << "a blank field sends nothing";
    rule.field = " City ";
    rule.value = " Paris ";
    rule.then = "Bonjour";
    rule.els = "Hello ";
    EXPECT_EQ(*dialogs::rule_params(rule), Json::parse(R"({"rule": "IF", "field": "City", "value": " Paris ",
                                                          "then": "Bonjour", "else": "Hello "})"));
    rule.rule = "SKIPIF";
    EXPECT_EQ(*dialogs::rule_params(rule), Json::parse(R"({"rule": "SKIPIF", "field": "City", "value": " Paris "})"))
        << "Skip Record If sends no then and no else";
    rule.rule = "skipif";
    EXPECT_EQ((*dialogs::rule_params(rule))["rule"], "IF") << "only SKIPIF itself skips";

    dialogs::FieldCodeForm code;
    code.code = " \t";
    EXPECT_FALSE(dialogs::field_code_command(code));
    code.code = "  PAGE \\* roman ";
    EXPECT_EQ(*dialogs::field_code_command(code),
              (std::pair<std::string, Json>{"insert.field", Json{{"instr", "PAGE \\* roman"}}}));
    code.edit = true;
    EXPECT_EQ(*dialogs::field_code_command(code),
              (std::pair<std::string, Json>{"fields.setCode", Json{{"code", "PAGE \\* roman"}}}));
}

TEST(MailMergeDialogs, FilterPanelButtons) {
    dialogs::RecipientFilter f;
    dialogs::add_condition(f, {});
    ASSERT_EQ(f.rules.size(), 1u);
    EXPECT_EQ(f.rules[0].field, "") << "no field offered: a condition without a field";
    EXPECT_EQ(f.params(), Json::parse(R"({"rules": [], "sort": []})"));
    const std::vector<std::string> offered = dialogs::offered_fields({"  ", " City ", "Name"});
    dialogs::add_condition(f, offered);
    EXPECT_EQ(f.rules[1].field, "City");
    EXPECT_EQ(f.rules[1].op, engine::cmd::mailings::FilterOp::equal);
    while (f.rules.size() < 64) dialogs::add_condition(f, offered);
    dialogs::add_condition(f, offered);
    EXPECT_EQ(f.rules.size(), 64u) << "the 65th condition is not added";
    f.open = true;
    f.sort[1] = {"Name", true};
    dialogs::clear_filter(f);
    EXPECT_TRUE(f.rules.empty());
    EXPECT_EQ(f.sort[1], (std::pair<std::string, bool>{}));
    EXPECT_TRUE(f.open) << "Clear All leaves the panel shown";
}

TEST(MailMergeDialogs, RecipientListWidthFollowsTheFields) {
    EXPECT_FLOAT_EQ(dialogs::recipient_list_width(1, 8), 340);  // 230 raised
    EXPECT_FLOAT_EQ(dialogs::recipient_list_width(3, 8), 8 + 34 + 3 * 154 + 18 + 16);
    EXPECT_FLOAT_EQ(dialogs::recipient_list_width(20, 8), 720);
}

// OK on the Recipient List: the table is checked first, then loaded, then filtered when the
// filter names a field; a failure keeps the dialog open with what was typed.
TEST(MailMergeDialogs, RecipientListOkChecksLoadsAndFilters) {
    ToolkitContext toolkit;
    MergeShell s(true);
    s.open("newRecipientList");
    auto* form = s.app.dialog->get<dialogs::RecipientListForm>();
    s.confirm();
    ASSERT_TRUE(s.app.dialog) << "nothing typed: the dialog stays";
    form = s.app.dialog->get<dialogs::RecipientListForm>();
    EXPECT_EQ(form->message, "Type at least one recipient.");
    form->fields[1] = " first name";
    form->rows[0][0] = "Ann";
    s.confirm();
    form = s.app.dialog->get<dialogs::RecipientListForm>();
    EXPECT_EQ(form->message, "Field names must be different.");
    EXPECT_EQ(form->rows[0][0], "Ann");
    EXPECT_TRUE(merge_sent.empty()) << "a refused table never reaches the engine";

    form->fields = {"Name", "City"};
    form->rows = {{"Ann", "Paris"}, {" ", ""}, {"Bob", "Lyon"}};
    form->filter.rules.push_back({"City", engine::cmd::mailings::FilterOp::contains, "ar", false});
    form->filter.rules.push_back({"", engine::cmd::mailings::FilterOp::equal, "x", true});
    form->filter.sort[2] = {"Name", true};
    merge_failures["mailings.filterRecipients"] = "the filter failed";
    s.confirm();
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->get<dialogs::RecipientListForm>()->message, "the filter failed");
    ASSERT_EQ(merge_sent.size(), 2u);
    EXPECT_EQ(merge_sent[0],
              (std::pair<std::string, Json>{
                  "mailings.recipients",
                  Json::parse(R"({"fields": ["Name", "City"], "rows": [["Ann", "Paris"], ["Bob", "Lyon"]]})")}));
    EXPECT_EQ(merge_sent[1], (std::pair<std::string, Json>{"mailings.filterRecipients", Json::parse(R"({
        "rules": [{"field": "City", "op": "contains", "value": "ar", "join": "and"}],
        "sort": [{"field": "Name", "descending": true}]})")}));

    merge_failures.clear();
    merge_sent.clear();
    s.confirm();
    EXPECT_FALSE(s.app.dialog) << "loaded and filtered: closed";
    EXPECT_EQ(merge_sent.size(), 2u);

    // Without a field in the filter only the list is loaded.
    s.open("newRecipientList");
    s.app.dialog->get<dialogs::RecipientListForm>()->rows[0][2] = "1 Main St";
    s.app.dialog->get<dialogs::RecipientListForm>()->filter.rules.push_back(
        {"", engine::cmd::mailings::FilterOp::equal, "x", false});
    merge_sent.clear();
    s.confirm();
    EXPECT_FALSE(s.app.dialog);
    ASSERT_EQ(merge_sent.size(), 1u);
    EXPECT_EQ(merge_sent[0].first, "mailings.recipients");
}

// "Filter and Sort" is a toggle button: a button, not a list row, shown on while its panel is
// open, and a click flips it.
TEST(MailMergeDialogs, FilterAndSortIsAToggleButtonOnWhileItsPanelIsOpen) {
    struct Listening final : a11y::Outlet {
        bool listening() const override { return true; }
        void publish(std::shared_ptr<const a11y::Snapshot>) override {}
    };
    MergeShell s;
    DialogClicks clicks(s.app);
    clicks.open("newRecipientList");
    s.app.a11y = std::make_shared<a11y::State>();
    s.app.a11y->outlet = std::make_shared<Listening>();
    a11y::end_frame(s.app);  // controls are noted from the next frame on
    // How the toggle shows to a screen reader in the next frame: not drawn, off or on.
    const auto toggle = [&]() -> std::optional<bool> {
        clicks.frame();
        std::optional<bool> shown;
        for (const auto& [id, node] : a11y::noted())
            if (node.label.value_or("").starts_with("Filter and Sort")) {
                EXPECT_EQ(node.role, a11y::Role::toggle_button);
                shown = node.checked;
            }
        a11y::end_frame(s.app);
        return shown;
    };
    EXPECT_EQ(toggle(), std::optional<bool>(false));
    EXPECT_FALSE(clicks.item("addCondition").is_object()) << "the panel is closed";
    clicks.click("filterSort");
    EXPECT_EQ(clicks.form()["filter"]["open"], true);
    EXPECT_EQ(toggle(), std::optional<bool>(true));
    EXPECT_TRUE(clicks.item("addCondition").is_object()) << "the panel is open";
    clicks.click("filterSort");
    EXPECT_EQ(clicks.form()["filter"]["open"], false);
    EXPECT_EQ(toggle(), std::optional<bool>(false));
}

// The filter panel's header row is in the weak (dimmed) text colour, and 4 points of space stand
// between the row of "Add Condition" and "Clear All" and the sort grid.
TEST(MailMergeDialogs, TheFilterPanelsHeadingsAreWeakAndTheSortGridStandsApart) {
    MergeShell s;
    DialogClicks clicks(s.app);
    clicks.open("newRecipientList");
    clicks.click("filterSort");
    clicks.settle();
    const Json toggle = clicks.item("filterSort")["rect"], add = clicks.item("addCondition")["rect"];
    const Json buttons = clicks.item("clearAll")["rect"], sort = clicks.item("rs_field.0")["rect"];
    ASSERT_TRUE(toggle.is_array() && add.is_array() && buttons.is_array() && sort.is_array())
        << dialogs::drawn_items().dump();
    const auto colours =
        DialogClicks::text_colours_between(toggle[1].get<float>() + toggle[3].get<float>(), add[1].get<float>());
    ASSERT_NE(ImGui::GetColorU32(ImGuiCol_TextDisabled), ImGui::GetColorU32(ImGuiCol_Text));
    EXPECT_EQ(colours, (std::set<ImU32>{ImGui::GetColorU32(ImGuiCol_TextDisabled)}));
    const float gap = sort[1].get<float>() - (buttons[1].get<float>() + buttons[3].get<float>());
    // The window's item spacing, the 4 points, then the grid's cell padding of 2 above its first
    // row.
    EXPECT_NEAR(gap, ImGui::GetStyle().ItemSpacing.y + 4 + 2, 0.5f);
}

// The table's text fields are 120 by 20 points, the "×" buttons 18 square, and the cells of a
// row stand under their field names.
TEST(MailMergeDialogs, TheTablesFieldsAreTwentyPointsHighUnderTheirNames) {
    MergeShell s;
    DialogClicks clicks(s.app);
    clicks.open("newRecipientList");
    for (const char* key : {"field.0", "field.4", "cell.0.0", "cell.0.4", "removeField.0", "removeRow.0"}) {
        SCOPED_TRACE(key);
        const Json r = clicks.item(key)["rect"];
        ASSERT_TRUE(r.is_array()) << dialogs::drawn_items().dump();
        const bool cross = std::string_view(key).starts_with("remove");
        EXPECT_FLOAT_EQ(r[2].get<float>(), cross ? 18 : 120);
        EXPECT_FLOAT_EQ(r[3].get<float>(), cross ? 18 : 20);
    }
    EXPECT_FLOAT_EQ(clicks.item("cell.0.4")["rect"][0].get<float>(), clicks.item("field.4")["rect"][0].get<float>());
}

// A long list lays out only the rows the table's scroll area shows: with a thousand rows the
// first rows are drawn and the last are not, and the rows drawn fill at most its 260 points.
TEST(MailMergeDialogs, ALongRecipientListLaysOutOnlyTheVisibleRows) {
    MergeShell s;
    DialogClicks clicks(s.app);
    clicks.open("newRecipientList");
    auto* form = s.app.dialog->get<dialogs::RecipientListForm>();
    ASSERT_NE(form, nullptr);
    form->rows.assign(1000, std::vector<std::string>(form->fields.size()));
    clicks.settle();
    const Json items = dialogs::drawn_items();
    EXPECT_TRUE(clicks.item("cell.0.0").is_object()) << items.dump();
    EXPECT_FALSE(clicks.item("cell.999.0").is_object());
    std::size_t drawn = 0;
    for (std::size_t r = 0; r < 1000; ++r) drawn += clicks.item("removeRow." + std::to_string(r)).is_object();
    const float line = 24 + ImGui::GetStyle().ItemSpacing.y;
    EXPECT_GE(drawn, 2u);
    EXPECT_LE(static_cast<float>(drawn), 260 / line + 2) << "one row partly shown at each end at most";
}

// A workbook of several sheets asks for the sheet; the choice loads it with the sheet's number.
TEST(MailMergeDialogs, SelectTableLoadsTheChosenSheet) {
    ToolkitContext toolkit;
    MergeShell s(true);
    merge_replies["mailings.recipients"] = Json{{"sheets", {"Staff", 7, "Clients", "Old"}}, {"chooseSheet", true}};
    s.app.status_message.reset();
    const auto asked = s.app.load_recipients(Json{{"path", "/tmp/people.xlsx"}});
    ASSERT_TRUE(asked);
    ASSERT_TRUE(s.app.dialog);
    EXPECT_FALSE(s.app.status_message) << "nothing is loaded yet";
    EXPECT_EQ(s.app.dialog->to_json(), Json::parse(R"({"dialog": "selectTable",
        "sheets": ["Staff", "Clients", "Old"], "selected": 0, "headers": true, "message": ""})"));
    s.app.dialog->get<dialogs::SelectTableForm>()->selected = 2;
    s.app.dialog->get<dialogs::SelectTableForm>()->headers = false;
    merge_failures["mailings.recipients"] = "that sheet is empty";
    s.confirm();
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.dialog->get<dialogs::SelectTableForm>()->message, "that sheet is empty");
    EXPECT_EQ(merge_sent.back().second, Json::parse(R"({"path": "/tmp/people.xlsx", "sheet": 3, "headers": false})"));
    merge_failures.clear();
    EXPECT_NE(s.app.status_message.value_or("").rfind("Recipients", 0), 0u) << "a failed load counts nothing";
    merge_replies["mailings.recipients"] = Json{{"fields", {"Name"}}, {"records", 4}};
    s.confirm();
    EXPECT_FALSE(s.app.dialog);
    EXPECT_EQ(s.app.status_message, "Recipients: 4");  // the chosen sheet's count

    // A list loaded at once tells its count too; an answer without one counts 0.
    for (const auto& [reply, shown] :
         {std::pair{Json{{"records", 12}}, "Recipients: 12"}, std::pair{Json{{"fields", {"Name"}}}, "Recipients: 0"},
          std::pair{Json{{"records", -3}}, "Recipients: 0"}}) {
        merge_replies["mailings.recipients"] = reply;
        s.app.status_message.reset();
        ASSERT_TRUE(s.app.load_recipients(Json{{"path", "/tmp/people.csv"}}));
        EXPECT_EQ(s.app.status_message, shown) << reply.dump();
    }
}

// Each small dialog's confirm button: the arguments it sends and whether it stays open.
TEST(MailMergeDialogs, ConfirmingSendsTheTrimmedArguments) {
    ToolkitContext toolkit;
    struct Case {
        const char* name;
        void (*fill)(dialogs::Dialog&);
        const char* fails;  // the recorded command fails with this text; null: it succeeds
        const char* command;
        const char* args;
        const char* message;  // the dialog stays open showing it; null: it closes
    };
    const Case cases[] = {
        {"insertMergeField", [](dialogs::Dialog& d) { d.get<dialogs::MergeFieldForm>()->field = " Last Name "; },
         nullptr, "mailings.insertField", R"({"field": "Last Name"})", nullptr},
        // The merge field and rule dialogs close whatever their command answered.
        {"insertMergeField", [](dialogs::Dialog& d) { d.get<dialogs::MergeFieldForm>()->field = "City"; }, "no merge",
         "mailings.insertField", R"({"field": "City"})", nullptr},
        {"ruleIf",
         [](dialogs::Dialog& d) {
             auto* f = d.get<dialogs::MergeRuleForm>();
             f->field = "City ";
             f->value = "Paris";
             f->then = "Bonjour";
         },
         "no rules", "mailings.rules", R"({"rule": "IF", "field": "City", "value": "Paris", "then": "Bonjour",
                                           "else": ""})",
         nullptr},
        {"ruleSkipIf",
         [](dialogs::Dialog& d) {
             auto* f = d.get<dialogs::MergeRuleForm>();
             f->field = "Paid";
             f->value = "no";
             f->then = "left from an If rule";
         },
         nullptr, "mailings.rules", R"({"rule": "SKIPIF", "field": "Paid", "value": "no"})", nullptr},
        {"fieldCode", [](dialogs::Dialog& d) { d.get<dialogs::FieldCodeForm>()->code = " NUMPAGES "; }, nullptr,
         "insert.field", R"({"instr": "NUMPAGES"})", nullptr},
        {"fieldCode", [](dialogs::Dialog& d) { d.get<dialogs::FieldCodeForm>()->code = "BOGUS"; }, "unknown field",
         "insert.field", R"({"instr": "BOGUS"})", "unknown field"},
        {"findRecipient", [](dialogs::Dialog& d) { d.get<dialogs::FindRecipientForm>()->text = "  Ann "; },
         "no recipient matches", "mailings.findRecipient", R"({"text": "Ann"})", "no recipient matches"},
        {"findRecipient", [](dialogs::Dialog& d) { d.get<dialogs::FindRecipientForm>()->text = "Bob"; }, nullptr,
         "mailings.findRecipient", R"({"text": "Bob"})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        MergeShell s(true);
        s.open(c.name);
        ASSERT_TRUE(s.app.dialog);
        c.fill(*s.app.dialog);
        if (c.fails) merge_failures[c.command] = c.fails;
        s.confirm();
        ASSERT_EQ(merge_sent.size(), 1u);
        EXPECT_EQ(merge_sent[0], (std::pair<std::string, Json>{c.command, Json::parse(c.args)}));
        if (c.message) {
            ASSERT_TRUE(s.app.dialog) << "a refusal keeps the dialog open";
            EXPECT_EQ(s.app.dialog->to_json()["message"], c.message);
        } else {
            EXPECT_FALSE(s.app.dialog);
        }
    }
    // Blank fields and texts send nothing and keep the dialog.
    for (const char* name : {"insertMergeField", "ruleIf", "fieldCode", "findRecipient"}) {
        MergeShell s(true);
        s.open(name);
        if (auto* f = s.app.dialog->get<dialogs::FindRecipientForm>()) f->text = " \t ";
        if (auto* f = s.app.dialog->get<dialogs::MergeRuleForm>()) f->field = "   ";
        s.confirm();
        EXPECT_TRUE(merge_sent.empty()) << name;
        EXPECT_EQ(s.name(), name);
    }
}

TEST(MailMergeDialogs, TheReportsCloseWithEitherButton) {
    ToolkitContext toolkit;
    MergeShell s(true);
    merge_replies["mailings.checkErrors"] = Json{{"unknownFields", {"Title", "Nickname"}}, {"records", 3}};
    EXPECT_EQ(s.open("checkErrors"),
              Json::parse(R"({"dialog": "checkErrors", "unknown": ["Title", "Nickname"], "records": 3})"));
    s.confirm();
    EXPECT_FALSE(s.app.dialog);
    EXPECT_EQ(merge_sent.size(), 1u) << "opening asked once; closing runs nothing";
}

// The fields the list lacks are listed in an area as tall as they are: every name, short list or
// long, shows above the buttons, none hidden behind a scroll.
TEST(MailMergeDialogs, EveryUnknownFieldShowsAboveTheButtons) {
    ToolkitContext toolkit;
    for (const std::size_t count : {std::size_t{3}, std::size_t{40}}) {
        MergeShell s(true);
        Json names = Json::array();
        for (std::size_t i = 0; i < count; ++i) names.push_back("Field" + std::to_string(i));
        merge_replies["mailings.checkErrors"] = Json{{"unknownFields", names}, {"records", 3}};
        ASSERT_TRUE(s.open("checkErrors").is_object());
        frame_with(false, [&] { dialogs::show(s.app); });
        const Json items = dialogs::drawn_items();
        const Json first = items.value("unknown.0", Json())["rect"];
        const Json last = items.value("unknown." + std::to_string(count - 1), Json())["rect"];
        const Json close = items.value("confirm", Json())["rect"];
        ASSERT_TRUE(first.is_array() && last.is_array() && close.is_array()) << items.dump();
        EXPECT_LT(last[1].get<float>() + last[3].get<float>(), close[1].get<float>() + 1) << count;
        EXPECT_GT(last[1].get<float>(), first[1].get<float>() + static_cast<float>(count - 2) * 12) << count;
    }
}

// The command entry: a merge check that succeeds shows its report in place of the open dialog,
// and the dialog-backed commands without their arguments open their dialogs.
TEST(MailMergeDialogs, TheCommandEntryOpensTheDialogs) {
    {
        MergeShell s(true);
        s.open("findRecipient");
        merge_replies["mailings.matchFields"] = Json{{"fields", {"Name"}}, {"address", {{"firstName", "Name"}}}};
        ASSERT_TRUE(s.app.run("mailings.matchFields", Json::object()));
        EXPECT_EQ(s.app.dialog->to_json(), Json::parse(R"({"dialog": "matchFields", "fields": ["Name"],
                                                          "address": {"firstName": "Name"}})"));
        merge_replies["mailings.checkErrors"] = Json{{"unknownFields", Json::array()}, {"records", 1}};
        ASSERT_TRUE(s.app.run("mailings.checkErrors", Json::object()));
        EXPECT_EQ(s.name(), "checkErrors");
        merge_failures["mailings.matchFields"] = "no list";
        EXPECT_FALSE(s.app.run("mailings.matchFields", Json::object()));
        EXPECT_EQ(s.name(), "checkErrors") << "a failed check leaves the open dialog";
        ASSERT_TRUE(s.app.run("mailings.insertField", Json{{"field", "Name"}}));
        EXPECT_EQ(s.name(), "checkErrors") << "other commands show no report";
    }
    MergeShell s;
    s.load("Name,City\nAnn,Paris");
    struct Case {
        const char* id;
        const char* args;
        const char* pending;
    };
    const Case cases[] = {
        {"mailings.recipients", "{}", "recipientList"},
        {"mailings.editRecipients", "{}", "recipientList"},
        {"mailings.insertField", "{}", "insertMergeField"},
        {"mailings.findRecipient", "{}", "findRecipient"},
        {"mailings.rules", "{}", "ruleIf"},
        {"mailings.rules", R"({"rule": "SKIPIF"})", "ruleSkipIf"},
    };
    for (const Case& c : cases) {
        s.app.dialog.reset();
        const auto r = s.app.run(c.id, Json::parse(c.args));
        ASSERT_TRUE(r) << c.id;
        EXPECT_EQ(*r, (Json{{"pending", c.pending}})) << c.id;
        EXPECT_EQ(s.name(), c.pending) << c.id;
    }
    EXPECT_EQ(s.app.dialog->to_json()["fields"], Json::array({"Name", "City"}));
    // Edit Field Code with no field at the caret answers pending and opens nothing.
    const auto r = s.app.run("fields.setCode", Json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Json{{"pending", "editFieldCode"}}));
    EXPECT_FALSE(s.app.dialog);
}

// Match Fields lists every address part, with the recipients' field names or without them;
// without names the note to select recipients follows the list, and a part that a string fills
// is never "(not matched)".
TEST(MailMergeDialogs, MatchFieldsListsEveryPartWithOrWithoutFieldNames) {
    ToolkitContext toolkit;
    struct Case {
        const char* reply;
        bool note;
    };
    for (const Case& c : {Case{R"({"fields": [], "address": {"city": "Town"}})", true},
                          Case{R"({"fields": [], "address": null})", true},
                          Case{R"({"fields": ["Name", "Town"], "address": {"city": "Town"}})", false}}) {
        MergeShell s(true);
        merge_replies["mailings.matchFields"] = Json::parse(c.reply);
        ASSERT_TRUE(s.app.run("mailings.matchFields", Json::object())) << c.reply;
        ASSERT_EQ(s.name(), "matchFields") << c.reply;
        for (int i = 0; i < 2; ++i) frame_with(false, [&] { dialogs::show(s.app); });
        const Json items = dialogs::drawn_items();
        float below = 0;
        for (const char* part :
             {"title", "firstName", "lastName", "company", "address", "city", "state", "postal", "country"}) {
            const Json rect = items.value(std::string("part.") + part, Json())["rect"];
            ASSERT_TRUE(rect.is_array()) << c.reply << " " << part << " " << items.dump();
            EXPECT_GT(rect[1].get<float>(), below) << c.reply << " " << part << ": in the table's order";
            below = rect[1].get<float>();
        }
        EXPECT_EQ(items.contains("note"), c.note) << c.reply;
        if (c.note) {
            EXPECT_GT(items["note"]["rect"][1].get<float>(), below) << "the note follows the list";
        }
        ASSERT_TRUE(items.contains("confirm"));
        EXPECT_GT(items["confirm"]["rect"][1].get<float>(), below);
    }
}

// Match Fields draws each matched recipient-list field in the semibold face and the labels and
// "(not matched)" in the plain one: a glyph of the matched name is drawn from the semibold face.
TEST(MailMergeDialogs, MatchFieldsDrawsTheMatchedNamesInTheStrongStyle) {
    ToolkitContext toolkit;
    fonts::set_pixels_per_point(1.0f);
    fonts::ensure(i18n::english(), "");
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    MergeShell s(true);
    // Whether a glyph quad of `c` from `font` was drawn in the last frame.
    const auto drawn = [](const ImFont* font, ImWchar c) {
        const ImFontGlyph* g = font->FindGlyphNoFallback(c);
        EXPECT_NE(g, nullptr) << static_cast<int>(c);
        if (!g) return false;
        const ImDrawData* data = ImGui::GetDrawData();
        for (int l = 0; l < data->CmdListsCount; ++l)
            for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
                if (v.uv.x == g->U0 && v.uv.y == g->V0) return true;
        return false;
    };
    const ImFont* strong = nullptr;
    const ImFont* plain = nullptr;
    const auto draw = [&] {
        fonts::push(fonts::Family::semibold, 13);
        strong = ImGui::GetFont();
        fonts::pop();
        plain = ImGui::GetFont();  // the body text's
        dialogs::show(s.app);
    };
    for (const auto& [address, matched] :
         {std::pair<Json, bool>{Json{{"city", "Quay"}}, true}, std::pair<Json, bool>{Json{{"city", 4}}, false}}) {
        merge_replies["mailings.matchFields"] = Json{{"fields", {"Quay"}}, {"address", address}};
        ASSERT_TRUE(s.app.run("mailings.matchFields", Json::object()));
        for (int i = 0; i < 3; ++i) frame_with(false, draw);
        ASSERT_NE(strong, plain) << "the two faces are loaded";
        EXPECT_EQ(drawn(strong, 'Q'), matched) << address.dump();
        EXPECT_FALSE(drawn(plain, 'Q')) << address.dump();
        EXPECT_TRUE(drawn(plain, '(')) << "the other parts are \"(not matched)\" " << address.dump();
    }
}

}  // namespace
}  // namespace quirewell::interface
