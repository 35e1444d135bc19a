// What is typed straight after a dialog opens whose field asks for the keyboard (the rename name,
// the search text of Find and Replace, the field code, the search of Search Commands and Icons):
// it lands in that field, however the dialog was opened, and nowhere else; Enter and Escape still
// act on the dialog.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "window_shots.hpp"

namespace quirewell::testing {
namespace dialog_typing_program_test {

constexpr const char* kTyped = "qz7";

std::string document_text(Program& p) { return p.call("document.text")["result"]["text"].get<std::string>(); }

// Whether the window shows a dialog within the wait, and whether it shows none.
bool dialog_opens(Program& p) {
    return until([&] { return inspect_after_frame(p)["dialog"].is_object(); });
}
bool dialog_closes(Program& p) {
    return until([&] { return inspect_after_frame(p)["dialog"].is_null(); });
}

// Every member path of a form ("url", "rows/0/0") whose text holds the typed marker.
void find_marker(const Json& j, const std::string& at, std::vector<std::string>& found) {
    if (j.is_string() && j.get<std::string>().find(kTyped) != std::string::npos) found.push_back(at);
    if (j.is_object())
        for (const auto& [k, v] : j.items()) find_marker(v, at.empty() ? k : at + "/" + k, found);
    if (j.is_array())
        for (std::size_t i = 0; i < j.size(); ++i) find_marker(j[i], at + "/" + std::to_string(i), found);
}

std::vector<std::string> marker_in(const Json& dialog) {
    std::vector<std::string> found;
    find_marker(dialog, "", found);
    return found;
}

// The centre of a control the open dialog drew, by its name.
std::optional<std::pair<float, float>> item_centre(const Json& ui, const std::string& item) {
    const Json& items = ui["dialogItems"];
    if (!items.contains(item)) return std::nullopt;
    const Json& r = items[item]["rect"];
    return std::pair(r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2);
}

struct OpenCase {
    const char* what;
    const char* method;  // ui.key for a shortcut, ui.dialog by name
    Json params;
    const char* field;  // the form member the typing must land in
};

// Opened by its shortcut or by name, each dialog whose field asks for the keyboard takes what is
// typed at once into that field, the document keeping its text; Escape then closes it as before.
TEST(DialogTypingProgram, TypingRightAfterADialogOpensLandsInTheFieldThatAsksForTheKeyboard) {
    REQUIRE_DISPLAY();
    const std::vector<OpenCase> cases = {
        {"Replace by Ctrl+H: the search text", "ui.key", {{"key", "H"}, {"ctrl", true}}, "query"},
        {"Find by name", "ui.dialog", {{"name", "find"}}, "query"},
        {"Rename", "ui.dialog", {{"name", "renameDocument"}}, "name"},
        {"Field code", "ui.dialog", {{"name", "fieldCode"}}, "code"},
        {"Icons", "ui.dialog", {{"name", "icons"}}, "query"},
    };
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta"}})["ok"], true);
    ASSERT_EQ(run(p, "select.range",
                  {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 0}}},
                   {"focus", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"],
              true);
    frames(p, 3);
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(p.call(c.method, c.params)["ok"], true);
        ASSERT_TRUE(dialog_opens(p));
        ASSERT_EQ(p.call("ui.text", {{"text", kTyped}})["ok"], true);
        const Json ui = inspect_after_frame(p);
        const std::vector<std::string> found = marker_in(ui["dialog"]);
        ASSERT_EQ(found.size(), 1u) << ui["dialog"].dump();
        // A family's dialog keeps its form one level down.
        EXPECT_EQ(found[0], c.field);
        EXPECT_EQ(document_text(p), "Alpha beta");
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        EXPECT_TRUE(dialog_closes(p));
        EXPECT_EQ(document_text(p), "Alpha beta");
    }
}

// A dialog none of whose fields asks for the keyboard gives it to none when it opens: what is
// typed at once lands in no field and not in the document.
TEST(DialogTypingProgram, ADialogWithoutAFieldAskingForTheKeyboardTakesNoTyping) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta"}})["ok"], true);
    frames(p, 3);
    for (const char* name : {"link", "bookmark", "watermark", "newRecipientList", "newStyle", "newTableStyle"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(p.call("ui.dialog", {{"name", name}})["ok"], true);
        ASSERT_TRUE(dialog_opens(p));
        ASSERT_EQ(p.call("ui.text", {{"text", kTyped}})["ok"], true);
        const Json ui = inspect_after_frame(p);
        EXPECT_TRUE(marker_in(ui["dialog"]).empty()) << ui["dialog"].dump();
        EXPECT_EQ(document_text(p), "Alpha beta");
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        EXPECT_TRUE(dialog_closes(p));
    }
}

// Opened from the ribbon (Home › Replace), the dialog takes the typing at once as well: the click
// on the ribbon does not keep the keyboard from its search text.
TEST(DialogTypingProgram, ADialogOpenedFromTheRibbonTakesTypingAtOnce) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta"}})["ok"], true);
    ASSERT_EQ(p.call("ui.tab", {{"tab", "Home"}})["ok"], true);
    frames(p, 3);
    bool clicked = false;
    const Json shown = inspect_after_frame(p);
    for (const Json& c : shown["ribbon"]["controls"])
        if (c["label"] == "Replace") {
            const Json& r = c["rect"];
            clicked = p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                          {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"] == true;
            break;
        }
    ASSERT_TRUE(clicked) << "the ribbon shows Replace";
    ASSERT_TRUE(dialog_opens(p));
    ASSERT_EQ(p.call("ui.text", {{"text", kTyped}})["ok"], true);
    const Json ui = inspect_after_frame(p);
    const std::vector<std::string> found = marker_in(ui["dialog"]);
    ASSERT_EQ(found.size(), 1u) << ui["dialog"].dump();
    EXPECT_EQ(found[0], "query");
    EXPECT_EQ(ui["keyboard"], "dialog");
    EXPECT_EQ(document_text(p), "Alpha beta");
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    EXPECT_TRUE(dialog_closes(p));
    EXPECT_EQ(document_text(p), "Alpha beta") << "Escape dropped what was typed";
}

// Where a case's typing must land, read from an inspection: a member of the open dialog's form,
// the file browser's name, the navigation pane's search box.
using FieldOf = std::function<std::string(const Json& ui)>;

FieldOf dialog_member(std::string member) {
    return [member](const Json& ui) {
        const Json& d = ui["dialog"];
        if (!d.is_object()) return std::string("(no dialog)");
        const Json& form = d.contains("form") && d["form"].is_object() ? d["form"] : d;
        return form.contains(member) && form[member].is_string() ? form[member].get<std::string>()
                                                                 : std::string("(no ") + member + ")";
    };
}

std::string file_name_box(const Json& ui) {
    const Json& b = ui["fileBrowser"];
    return b.is_object() ? b.value("fileName", std::string("(no name)")) : std::string("(no file browser)");
}

std::string search_box(const Json& ui) {
    for (const Json& pane : ui["panes"])
        if (pane.value("id", "") == "nav_pane") return pane.value("query", std::string("(no query)"));
    return "(no navigation pane)";
}

// What opens a case's dialog: a shortcut as ui.key takes it, or a click on a ribbon control.
using Opener = std::function<void(Program&)>;

Opener shortcut(Json key) {
    return [key](Program& p) { ASSERT_EQ(p.call("ui.key", key)["ok"], true); };
}

Opener ribbon_click(std::string tab, std::string label) {
    return [tab, label](Program& p) {
        ASSERT_EQ(p.call("ui.tab", {{"tab", tab}})["ok"], true);
        const Json ui = inspect_after_frame(p);
        for (const Json& c : ui["ribbon"]["controls"])
            if (c["label"] == label) {
                const Json& r = c["rect"];
                ASSERT_EQ(p.call("ui.click", {{"x", r[0].get<float>() + r[2].get<float>() / 2},
                                              {"y", r[1].get<float>() + r[3].get<float>() / 2}})["ok"],
                          true);
                return;
            }
        FAIL() << "the ribbon shows " << label;
    };
}

struct TypeaheadCase {
    const char* what;
    Opener open;
    FieldOf field;
    bool dialog;  // a dialog or the file browser, whose field `dialogField` reports
};

// A shortcut or a click on the ribbon and the typing straight after it, with no frame between
// them: the typing lands, in order and whole, in the field that asks for the keyboard in what they
// open, on a fast machine and on a loaded one whose every frame is late; what was typed before the
// shortcut stays the document's.
TEST(DialogTypingProgram, TypingInTheFrameADialogOpensLandsInTheFieldThatAsksForTheKeyboard) {
    REQUIRE_DISPLAY();
    const std::vector<TypeaheadCase> cases = {
        {"Find and Replace by Ctrl+H", shortcut({{"key", "H"}, {"ctrl", true}}), dialog_member("query"), true},
        {"Save As by F12: the file name", shortcut({{"key", "F12"}}), file_name_box, true},
        {"the navigation pane's search by Ctrl+F", shortcut({{"key", "F"}, {"ctrl", true}}), search_box, false},
        {"Find and Replace by a click on Home > Replace", ribbon_click("Home", "Replace"), dialog_member("query"),
         true},
    };
    for (const int slow_ms : {0, 150}) {
        for (const TypeaheadCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (slow_ms ? ", slow frames" : ""));
            Program p({"QUIREWELL_CARET_GLIDE_MS=0", "QUIREWELL_FILE_DIALOG=builtin"});
            ASSERT_TRUE(p.started());
            ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta"}})["ok"], true);
            const Json start = {{"story", "body"}, {"path", {0}}, {"off", 0}};
            ASSERT_EQ(run(p, "select.range", {{"anchor", start}, {"focus", start}})["ok"], true);
            frames(p, 2);
            ASSERT_EQ(p.call("ui.slowFrames", {{"ms", slow_ms}})["ok"], true);
            ASSERT_EQ(p.call("ui.text", {{"text", "ab"}})["ok"], true);
            c.open(p);
            ASSERT_EQ(p.call("ui.text", {{"text", "qz"}})["ok"], true);
            ASSERT_EQ(p.call("ui.text", {{"text", "7"}})["ok"], true);
            // The file browser comes once the system's file dialog has said no, from a thread of
            // its own, which on a loaded machine may take more frames than the typing does.
            Json ui;
            until([&] { return c.field(ui = inspect_after_frame(p)) == kTyped; });
            EXPECT_EQ(c.field(ui), kTyped);
            if (c.dialog) {
                EXPECT_EQ(ui["dialogField"], true) << "the field holds the keys";
            }
            EXPECT_EQ(document_text(p), "abAlpha beta");
        }
    }
}

// The typing that waited for the Find and Replace dialog shows in its search box: the box holds
// more ink than the empty box of the same dialog.
TEST(DialogTypingProgram, TheTypingThatWaitedShowsInTheField) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta"}})["ok"], true);
    frames(p, 2);
    Shots shots("dialog-typing-typeahead");
    // The ink of the name box, inside its frame.
    const auto box_ink = [&](const std::string& shot) {
        const Json ui = inspect_after_frame(p);
        const auto pic = shots.take(p, shot);
        EXPECT_TRUE(pic);
        const Json& r = ui["dialogItems"]["query"]["rect"];
        EXPECT_TRUE(r.is_array()) << ui["dialogItems"].dump();
        if (!pic || !r.is_array()) return -1;
        int n = 0;
        const int x0 = static_cast<int>(r[0].get<double>()) + 3, y0 = static_cast<int>(r[1].get<double>()) + 3;
        const int x1 = static_cast<int>(r[0].get<double>() + r[2].get<double>()) - 3,
                  y1 = static_cast<int>(r[1].get<double>() + r[3].get<double>()) - 3;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pic->ink(x, y, 400) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(p.call("ui.dialog", {{"name", "replace"}})["ok"], true);
    frames(p, 3);
    const int empty = box_ink("empty");
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(dialog_closes(p));
    ASSERT_EQ(p.call("ui.key", {{"key", "H"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "Marker"}})["ok"], true);
    ASSERT_EQ(dialog_member("query")(inspect_after_frame(p)), "Marker");
    const int typed = box_ink("typed");
    EXPECT_GE(empty, 0);
    EXPECT_GT(typed, empty + 40) << "the name shows in its box";
    shots.keep("dialog_typing_", {"empty", "typed"});
}

// A comment a script makes takes the keyboard into its box, as one made from the window does:
// the typed text becomes the comment's, not the document's, and goes after the text the script
// gave the comment.
TEST(DialogTypingProgram, AScriptsNewCommentTakesTheKeyboard) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta"}})["ok"], true);
    const std::vector<std::pair<std::string, std::string>> cases = {{"", "Check this"}, {"Seen: ", "Seen: Check this"}};
    std::vector<std::string> want;
    Shots shots("dialog-typing-comment");
    for (const auto& [given, made] : cases) {
        SCOPED_TRACE(given);
        ASSERT_EQ(run(p, "select.range",
                      {{"anchor", {{"story", "body"}, {"path", {0}}, {"off", 0}}},
                       {"focus", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"],
                  true);
        frames(p, 3);
        ASSERT_EQ(p.call("engine.execute", {{"command", "review.newComment"}, {"params", {{"text", given}}}})["ok"],
                  true);
        EXPECT_TRUE(until([&] { return inspect_after_frame(p)["keyboard"] == "field"; }));
        ASSERT_EQ(p.call("ui.text", {{"text", "Check this"}})["ok"], true);
        frames(p, 2);
        if (!given.empty()) {
            EXPECT_TRUE(shots.take(p, "typed_after_given"));
        }
        // A click on the page lets go of the card, which sends its text.
        const Json page = inspect_after_frame(p)["pages"][0];
        ASSERT_EQ(p.call("ui.click", {{"x", page[0].get<double>() + page[2].get<double>() / 3},
                                      {"y", page[1].get<double>() + page[3].get<double>() / 2}})["ok"],
                  true);
        frames(p, 3);
        want.push_back(made);
    }
    const Json comments = run(p, "review.comments")["result"];
    std::vector<std::string> texts;
    const Json& list = comments.is_array() ? comments : comments.value("comments", Json::array());
    for (const auto& c : list) texts.push_back(c.value("text", ""));
    std::sort(texts.begin(), texts.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(texts, want) << comments.dump();
    EXPECT_EQ(document_text(p), "Alpha beta");
    shots.keep("dialog_typing_", {"typed_after_given"});
}

// Ctrl+Z in a dialog's field takes back what was typed in one go, not its last letter, and
// leaves the document alone; a caret move in between keeps the earlier typing for a second press.
TEST(DialogTypingProgram, CtrlZInAFieldTakesBackTheTypingRun) {
    REQUIRE_DISPLAY();
    struct Case {
        const char* what;
        const char* dialog;
        const char* member;
    };
    const std::vector<Case> cases = {{"the Find box", "find", "query"}, {"the icon search", "icons", "query"}};
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta"}})["ok"], true);
    frames(p, 3);
    auto field = [&](const Case& c) {
        const Json d = inspect_after_frame(p)["dialog"];
        const Json& form = d.contains("form") && d["form"].is_object() ? d["form"] : d;
        return form.value(c.member, std::string("?"));
    };
    auto press = [&](Json keys) {
        ASSERT_EQ(p.call("ui.key", keys)["ok"], true);
        frames(p, 2);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(p.call("ui.dialog", {{"name", c.dialog}})["ok"], true);
        ASSERT_TRUE(dialog_opens(p));
        for (const char* part : {"Head", "in", "g"}) {
            ASSERT_EQ(p.call("ui.text", {{"text", part}})["ok"], true);
            frames(p, 2);
        }
        ASSERT_EQ(field(c), "Heading");
        press({{"key", "Z"}, {"ctrl", true}});
        EXPECT_EQ(field(c), "");
        press({{"key", "Y"}, {"ctrl", true}});
        EXPECT_EQ(field(c), "Heading");
        press({{"key", "Left"}});
        ASSERT_EQ(p.call("ui.text", {{"text", "s"}})["ok"], true);
        frames(p, 2);
        ASSERT_EQ(field(c), "Headinsg");
        press({{"key", "Z"}, {"ctrl", true}});
        EXPECT_EQ(field(c), "Heading");
        press({{"key", "Z"}, {"ctrl", true}});
        EXPECT_EQ(field(c), "");
        EXPECT_EQ(document_text(p), "Alpha beta");
        press({{"key", "Escape"}});
        EXPECT_TRUE(dialog_closes(p));
    }
}

}  // namespace dialog_typing_program_test
}  // namespace quirewell::testing
