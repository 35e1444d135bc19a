// The real program under a display: the Restrict Editing pane opened through the control channel,
// its switches clicked and its passwords typed, the protection started and stopped and checked in
// the document, in a saved file and in screenshots. The typed password reaches neither the
// inspection nor the log file, which the program writes at its most verbose.
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "saved_docx.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace restrict_pane_program_test {

using namespace quirewell::testing;

const std::vector<std::string> kTrace = {"QUIREWELL_LOG=trace"};

Json restrict_pane(Program& p) {
    frames(p);
    const Json ui = p.call("ui.inspect");
    for (const Json& e : ui["result"]["panes"])
        if (e["id"] == "restrict_pane") return e;
    return nullptr;
}

// Clicks a control the pane drew last.
void click(Program& p, const std::string& item) {
    const Json pane = restrict_pane(p);
    ASSERT_TRUE(pane.is_object()) << "the pane is not shown";
    ASSERT_TRUE(pane["items"].contains(item)) << item << " in " << pane.dump();
    const Json r = pane["items"][item]["rect"];
    const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
    frames(p, 3);
}

void type(Program& p, const std::string& text) {
    ASSERT_EQ(p.call("ui.text", {{"text", text}})["ok"], true);
    frames(p);
}

Json protection(Program& p) { return run(p, "review.restrict", {{"report", true}})["result"]; }

std::string log_text(Program& p) {
    std::ifstream in(p.profile() / "logs" / "quirewell.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Json pos(int off) { return {{"story", "body"}, {"path", {0}}, {"off", off}}; }

TEST(RestrictPaneProgram, SetsUpAnExceptionStartsWithAPasswordAndStops) {
    REQUIRE_DISPLAY();
    Program p(kTrace);
    ASSERT_TRUE(p.started());
    Shots shots("restrict-pane");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Fixed words. Open words."}})["ok"], true);

    // The pane opens no dialog; its set-up face waits for a restriction.
    EXPECT_EQ(p.call("ui.dialog", {{"name", "restrictEditing"}})["result"], (Json{{"dialog", nullptr}}));
    Json pane = restrict_pane(p);
    ASSERT_TRUE(pane.is_object());
    EXPECT_EQ(pane["face"], "setup");
    EXPECT_EQ(pane["items"]["start"]["enabled"], false);
    EXPECT_FALSE(pane["items"].contains("everyone"));

    click(p, "limitEditing");
    pane = restrict_pane(p);
    EXPECT_EQ(pane["limitEditing"], true);
    EXPECT_EQ(pane["items"]["start"]["enabled"], true);
    EXPECT_EQ(pane["items"]["everyone"]["enabled"], false) << "a caret outside any exception";

    // "Open words." stays editable for everyone.
    ASSERT_EQ(run(p, "select.range", {{"anchor", pos(13)}, {"focus", pos(24)}})["ok"], true);
    EXPECT_EQ(restrict_pane(p)["items"]["everyone"]["enabled"], true);
    click(p, "everyone");
    pane = restrict_pane(p);
    EXPECT_EQ(pane["everyone"], true);
    EXPECT_EQ(pane["message"], "");
    EXPECT_EQ(protection(p)["exceptions"], 1);
    ASSERT_TRUE(shots.take(p, "setup"));

    // Start: passwords that differ are refused, then equal ones start the protection.
    click(p, "start");
    EXPECT_EQ(restrict_pane(p)["prompting"], true);
    type(p, "Tr0ub4dor");  // the password field has the keyboard
    click(p, "confirm");
    type(p, "Tr0ub4dX");
    click(p, "ok");
    pane = restrict_pane(p);
    EXPECT_EQ(pane["message"], "The passwords don't match.");
    EXPECT_EQ(pane["prompting"], true);
    EXPECT_TRUE(protection(p)["protection"].is_null());
    click(p, "confirm");
    type(p, "Tr0ub4dor");
    ASSERT_TRUE(shots.take(p, "prompt"));
    click(p, "ok");
    pane = restrict_pane(p);
    EXPECT_EQ(pane["face"], "enforced");
    EXPECT_EQ(pane["prompting"], false);
    EXPECT_EQ(pane["message"], "");
    Json state = protection(p);
    EXPECT_EQ(state["protection"], "readOnly");
    EXPECT_EQ(state["password"], true);
    ASSERT_TRUE(shots.take(p, "enforced"));

    // Find Next Editable Region selects the exception.
    ASSERT_EQ(run(p, "caret.set", {{"pos", pos(0)}})["ok"], true);
    click(p, "findNext");
    const Json region = state["regions"][0];
    const Json sel = p.call("document.selection")["result"];
    EXPECT_EQ(sel["anchor"], region["start"]) << sel.dump();
    EXPECT_EQ(sel["focus"], region["end"]) << sel.dump();

    // The saved file holds the protection with its hash and the exception.
    const Json saved = saved_and_read(p, shots.dir, R"(
prot = d.settings.element.find(qn('w:documentProtection'))
body = d.element.body
perm = body.find('.//' + qn('w:permStart'))
print(json.dumps({"edit": prot.get(qn('w:edit')), "enforced": prot.get(qn('w:enforcement')),
                  "hashed": prot.get(qn('w:hashValue')) is not None,
                  "group": perm.get(qn('w:edGrp')) if perm is not None else None}))
)");
    EXPECT_EQ(saved, (Json{{"edit", "readOnly"}, {"enforced", "1"}, {"hashed", true}, {"group", "everyone"}}));

    // Stop: a wrong password keeps the protection and the prompt, the right one lifts it.
    click(p, "stop");
    EXPECT_EQ(restrict_pane(p)["prompting"], true);
    type(p, "guess");
    click(p, "ok");
    pane = restrict_pane(p);
    EXPECT_EQ(pane["face"], "enforced");
    EXPECT_EQ(pane["prompting"], true);
    EXPECT_EQ(pane["message"], "bad parameters: the password is incorrect");
    click(p, "password");
    type(p, "Tr0ub4dor");
    click(p, "ok");
    pane = restrict_pane(p);
    EXPECT_EQ(pane["face"], "setup");
    EXPECT_EQ(pane["message"], "");
    EXPECT_TRUE(protection(p)["protection"].is_null());

    EXPECT_EQ(p.call("ui.inspect")["result"].dump().find("Tr0ub4dor"), std::string::npos) << "in the inspection";
    EXPECT_EQ(log_text(p).find("Tr0ub4dor"), std::string::npos) << "in the log file";
}

TEST(RestrictPaneProgram, FormattingOnlyLocksTheUntickedStylesAndStopsWithoutAPrompt) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("restrict-styles");
    ASSERT_EQ(run(p, "document.setText", {{"text", "Styled"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "restrictEditing"}})["ok"], true);
    click(p, "limitFormatting");
    click(p, "settings");
    Json pane = restrict_pane(p);
    ASSERT_TRUE(pane["styles"].is_array());
    ASSERT_GE(pane["styles"].size(), 3u);
    EXPECT_EQ(pane["allowedStyles"], pane["styles"]) << "no style of a new document is locked";
    const Json listed = pane["styles"];
    for (const char* theme : {"light", "dark"}) {
        ASSERT_EQ(p.call("ui.theme", {{"value", theme}})["ok"], true);
        ASSERT_TRUE(shots.take(p, std::string("styles-") + theme));
    }
    click(p, "none");
    EXPECT_EQ(restrict_pane(p)["allowedStyles"], Json::array());
    click(p, "start");
    click(p, "ok");  // no password
    pane = restrict_pane(p);
    EXPECT_EQ(pane["face"], "enforced");
    const Json state = protection(p);
    EXPECT_EQ(state["protection"], "none");
    EXPECT_EQ(state["formatting"], true);
    EXPECT_EQ(state["password"], false);
    std::vector<std::string> locked = state["lockedStyles"], every = listed;  // the sheet's order, the pane's
    std::sort(locked.begin(), locked.end());
    std::sort(every.begin(), every.end());
    EXPECT_EQ(locked, every);
    EXPECT_FALSE(pane["items"].contains("findNext")) << "nothing is editable";

    click(p, "stop");  // no password: at once
    pane = restrict_pane(p);
    EXPECT_EQ(pane["face"], "setup");
    EXPECT_EQ(pane["prompting"], false);
    EXPECT_TRUE(protection(p)["protection"].is_null());

    // Closing keeps the switches for the next opening.
    click(p, "close");
    EXPECT_TRUE(restrict_pane(p).is_null());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "restrictEditing"}})["ok"], true);
    EXPECT_EQ(restrict_pane(p)["limitFormatting"], true);
}

// The kind-of-editing box is 220 points wide however narrow the pane is dragged: it is not
// squeezed to the pane.
TEST(RestrictPaneProgram, TheEditingKindBoxKeepsItsWidthInANarrowPane) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    Shots shots("restrict-narrow");
    ASSERT_EQ(p.call("ui.dialog", {{"name", "restrictEditing"}})["ok"], true);
    click(p, "limitEditing");
    Json pane = restrict_pane(p);
    ASSERT_TRUE(pane.is_object());
    EXPECT_EQ(pane["items"]["mode"]["rect"][2], 220) << pane.dump();
    // The pane's inner edge dragged 110 points outwards: 160 points wide.
    const Json r = pane["rect"];
    ASSERT_TRUE(r.is_array()) << pane.dump();
    const float x = r[0].get<float>() - 2, y = r[1].get<float>() + r[3].get<float>() / 2;
    ASSERT_EQ(p.call("ui.drag", {{"x", x}, {"y", y}, {"toX", x + 110}, {"toY", y}})["ok"], true);
    frames(p, 3);
    pane = restrict_pane(p);
    EXPECT_NEAR(pane["rect"][2].get<float>(), r[2].get<float>() - 110, 1) << pane.dump();
    EXPECT_EQ(pane["items"]["mode"]["rect"][2], 220) << pane.dump();
    EXPECT_EQ(pane["items"]["mode"]["enabled"], true);
    ASSERT_TRUE(shots.take(p, "narrow"));
}

// A form the office suite wrote, protected for filling in: a field picked has its whole content
// selected, the drop-down list showing its button, typing replaces the field's placeholder, a
// space typed on the check box is refused with the way to tick it, the list's button opens its
// list and closes it again, and an entry is chosen from it. Tab is a key like any other: in the fixed text it changes nothing, in a
// field it types a tab character there.
TEST(RestrictPaneProgram, AProtectedFormIsFilledInAndTabTypesOnlyIntoAField) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "ContentControlsOffice.docx", "form-tab",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("form-tab");
    ASSERT_EQ(run(p, "review.restrict", {{"mode", "forms"}})["result"]["formFields"], 3);
    auto selected = [&] { return p.call("document.selection")["result"].value("text", std::string("?")); };
    auto paragraphs = [&] {
        std::vector<std::string> out;
        const Json doc = p.call("document.inspect");
        for (const Json& b : doc["result"]["blocks"]) out.push_back(b.value("text", ""));
        return out;
    };
    // A field's content, between its markers: paragraph, first and end offset.
    auto pick = [&](int para, int from, int to) {
        const Json at = {{"story", "body"}, {"path", {para}}, {"off", from}};
        const Json end = {{"story", "body"}, {"path", {para}}, {"off", to}};
        ASSERT_EQ(run(p, "select.range", {{"anchor", at}, {"focus", end}})["ok"], true);
    };
    pick(0, 9, 19);
    EXPECT_EQ(selected(), "Click here");
    type_text(p, "Zoe");
    pick(1, 10, 13);
    EXPECT_EQ(selected(), "\u2610");
    type_text(p, " ");  // a check box takes no typing: the box stays as it was, selected
    EXPECT_EQ(selected(), "\u2610");
    EXPECT_EQ(inspect_now(p)["status"], "Click the check box (or use Toggle Check Box) to change it.");
    pick(2, 11, 14);
    EXPECT_EQ(selected(), "Red");
    const Json ui = inspect_now(p);
    EXPECT_FALSE(ui["contentControls"]["dropdown"].is_null()) << ui["contentControls"].dump();
    ASSERT_TRUE(shots.take(p, "drop-down"));
    // The button opens the list, and a second click on it closes it.
    const Json button = ui["contentControls"]["dropdown"];
    const Json at_button = {{"x", button[0].get<float>() + button[2].get<float>() / 2},
                            {"y", button[1].get<float>() + button[3].get<float>() / 2}};
    ASSERT_EQ(p.call("ui.click", at_button)["ok"], true);
    ASSERT_TRUE(inspect_now(p)["contentControls"]["popup"].is_object()) << "the list is open";
    ASSERT_TRUE(shots.take(p, "list"));
    ASSERT_EQ(p.call("ui.click", at_button)["ok"], true);
    EXPECT_TRUE(inspect_now(p)["contentControls"]["popup"].is_null()) << "the button closes the list";
    ASSERT_EQ(run(p, "developer.chooseItem", {{"index", 1}})["ok"], true);
    const std::vector<std::string> filled = {"Name: Zoe", "Agree: \u2610", "Colour: Green", "Fixed text after."};
    EXPECT_EQ(paragraphs(), filled);

    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {3}}, {"off", 2}}}})["ok"], true);
    press_key(p, "Tab");
    EXPECT_EQ(paragraphs(), filled) << "the fixed text takes no tab";
    ASSERT_EQ(run(p, "caret.set", {{"pos", pos(12)}})["ok"], true);  // after "Zoe", inside the field
    press_key(p, "Tab");
    EXPECT_EQ(paragraphs(),
              (std::vector<std::string>{"Name: Zoe\t", "Agree: \u2610", "Colour: Green", "Fixed text after."}));
    ASSERT_TRUE(shots.take(p, "tab-in-field"));
    shots.keep("form-tab-", {"drop-down", "list", "tab-in-field"});
}

// A form of legacy form fields the office suite wrote, protected for filling in: its check
// boxes show as boxes and its drop-down as its entry, but it has no content control to fill in,
// so a space on a box, typing on the text box and Backspace are all refused; the page and the
// saved file hold what the file came with.
TEST(RestrictPaneProgram, LegacyFormFieldsAreShownAndStayAsTheFileHasThem) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "FormFieldsOffice.docx", "legacy-form",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("legacy-form");
    ASSERT_TRUE(shots.take(p, "opened"));
    ASSERT_EQ(run(p, "review.restrict", {{"mode", "forms"}})["result"]["formFields"], 0);
    // Each field picked whole: paragraph, offset of its character (after the three bookmark
    // marks the office suite puts before each box and the list).
    auto pick = [&](int para, int off) {
        const Json at = {{"story", "body"}, {"path", {para}}, {"off", off}};
        const Json to = {{"story", "body"}, {"path", {para}}, {"off", off + 3}};
        ASSERT_EQ(run(p, "select.range", {{"anchor", at}, {"focus", to}})["ok"], true);
    };
    pick(0, 16);
    type_text(p, " ");
    pick(0, 35);
    type_text(p, " ");
    pick(1, 17);
    EXPECT_EQ(run(p, "developer.chooseItem", {{"index", 2}})["ok"], false);
    pick(2, 6);
    type_text(p, "Zo");
    press_key(p, "Backspace");
    // A legacy check box offers no click zone: a click on it is a click on the text.
    EXPECT_TRUE(inspect_now(p)["contentControls"]["zones"].empty());
    ASSERT_TRUE(shots.take(p, "tried"));
    const fs::path pdf = shots.dir / "form.pdf";
    ASSERT_EQ(p.call("file.exportPdf", {{"path", pdf.string()}})["ok"], true);
    const auto [status, laid] = quirewell::testing::run("pdftotext '" + pdf.string() + "' - 2>&1");
    ASSERT_EQ(status, 0) << laid;
    for (const char* line : {"Agree: \u2612 Spam: \u2610", "Colour: Green", "Name: Ann Lee"})
        EXPECT_NE(laid.find(line), std::string::npos) << line << " in " << laid;
    const Json saved = saved_and_read(p, shots.dir, R"(
out = []
body = d.element.body
for ff in body.iter(qn('w:ffData')):
    cb = ff.find(qn('w:checkBox'))
    if cb is not None:
        c = cb.find(qn('w:checked'))
        out.append('box ' + ('on' if c is not None and c.get(qn('w:val')) not in ('0', 'false') else 'off'))
    dd = ff.find(qn('w:ddList'))
    if dd is not None:
        r = dd.find(qn('w:result'))
        out.append('list ' + (r.get(qn('w:val')) if r is not None else '-'))
print(json.dumps({'fields': out, 'paragraphs': [x.text for x in d.paragraphs]}))
)");
    EXPECT_EQ(saved["fields"], Json({"box on", "box off", "list 1"}));
    EXPECT_EQ(saved["paragraphs"], Json({"Agree:  Spam: ", "Colour: ", "Name: Ann Lee"}));
    shots.keep("legacy-form-", {"opened", "tried"});
}

// Filling in a protected form, the mini toolbar and the ribbon offer formatting inside a field and
// over the fixed text alike: their commands' own tests allow it. Over the fixed text the document's
// protection refuses it when it runs, which the status bar says, and nothing changes.
TEST(RestrictPaneProgram, FormattingOverTheFixedTextOfAProtectedFormIsRefusedWhenItRuns) {
    REQUIRE_DISPLAY();
    ProgramWithFile p(fs::path(testdata_dir()) / "docx" / "ContentControlsOffice.docx", "form-mini",
                      {"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.ready()) << p.opened().dump();
    Shots shots("form-mini");
    ASSERT_EQ(run(p, "review.restrict", {{"mode", "forms"}})["result"]["formFields"], 3);
    // Whether each control of the mini toolbar (and the ribbon's bold) is enabled, by id.
    auto enabled = [&](const Json& ui) {
        std::map<std::string, bool> out;
        for (const Json& c : ui["miniControls"])
            if (!c["id"].get<std::string>().empty()) out[c["id"].get<std::string>()] = c["enabled"].get<bool>();
        for (const Json& c : ui["ribbon"]["controls"])
            if (c["id"] == "format.bold") out["ribbon format.bold"] = c["enabled"].get<bool>();
        return out;
    };
    const std::vector<std::string> formatting = {"mini_font",        "mini_size",         "format.bold",
                                                 "format.italic",    "format.color",      "format.highlight",
                                                 "para.alignCenter", "ribbon format.bold"};
    struct Case {
        const char* what;
        bool field;
    };
    for (const Case& c : {Case{"the name field", true}, Case{"the fixed text", false}}) {
        SCOPED_TRACE(c.what);
        // The name field's content, selected whole, or a word of the fixed text.
        const Json at = {{"story", "body"}, {"path", {c.field ? 0 : 3}}, {"off", c.field ? 9 : 0}};
        const Json to = {{"story", "body"}, {"path", {c.field ? 0 : 3}}, {"off", c.field ? 19 : 5}};
        ASSERT_EQ(p.call("select.range", {{"anchor", at}, {"focus", to}})["ok"], true);
        Json ui;
        ASSERT_TRUE(until([&] { return (ui = inspect_after_frame(p))["miniControls"].size() > 0; })) << "shown";
        const auto on = enabled(ui);
        for (const std::string& id : formatting) {
            ASSERT_TRUE(on.contains(id)) << id;
            EXPECT_TRUE(on.at(id)) << id;
        }
        ASSERT_TRUE(shots.take(p, c.field ? "field" : "fixed"));
    }
    // A click on bold over the fixed text is refused by the protection: the status bar says so and
    // the text stays as it was.
    const Json ui = inspect_after_frame(p);
    for (const Json& c : ui["miniControls"])
        if (c["id"] == "format.bold") {
            const Json r = c["rect"];
            p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                {"y", r[1].get<float>() + r[3].get<float>() / 2}});
        }
    Json status;
    ASSERT_TRUE(until([&] { return (status = inspect_after_frame(p)["status"]).is_string(); })) << status.dump();
    EXPECT_NE(status.get<std::string>().find("protected"), std::string::npos) << status.dump();
    EXPECT_EQ(run(p, "format.state")["result"]["bold"], false);
    shots.keep("form-mini-", {"field", "fixed"});
}

}  // namespace restrict_pane_program_test
