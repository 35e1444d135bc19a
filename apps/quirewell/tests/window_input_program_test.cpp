// The real program under a display: where keys, text, clicks and wheel turns go. A dialog over the
// window takes them all; with none, what is typed after any shortcut reaches the document.
#include <signal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "window_shots.hpp"
#include "x_input.hpp"

namespace window_input_program_test {

using namespace quirewell::testing;

std::string document_text(Program& p) { return p.call("document.text")["result"]["text"].get<std::string>(); }

// The document "Alpha" with the caret after its last letter, drawn.
void alpha_with_the_caret_after_it(Program& p) {
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    frames(p, 3);
}

// The dialog the window shows, by its inspection: a dialog's name, "fileBrowser" for the built-in
// file browser, or empty.
std::string shown_dialog(Program& p) {
    const Json ui = p.call("ui.inspect")["result"];
    if (ui["fileBrowser"].is_object()) return "fileBrowser";
    const Json& d = ui["dialog"];
    if (!d.is_object()) return std::string();
    // A dialog names its kind by its tag, a family's dialog by its form; the Options page by
    // its name.
    if (d.contains("dialog") && d["dialog"].is_string())
        return d.contains("form") && d["form"].is_string() ? d["form"].get<std::string>()
                                                           : d["dialog"].get<std::string>();
    return d.value("name", std::string());
}

struct DialogCase {
    const char* what;
    const char* method;  // the request that opens it; none: the desktop asks the window to close
    Json params;
    const char* shows;  // what the inspection then names
};

// Every modal dialog in turn over a document: Mod+A, typing, Backspace, a zoom with Mod and the
// wheel and a click on the page reach nothing behind it.
TEST(WindowInputProgram, ModalDialogsTakeEveryKeyClickAndWheelTurn) {
    REQUIRE_DISPLAY();
    const std::vector<DialogCase> cases = {
        {"the built-in Open browser", "ui.fileBrowser", {{"purpose", "document"}}, "fileBrowser"},
        {"the built-in Save As browser", "ui.fileBrowser", {{"purpose", "save"}}, "fileBrowser"},
        {"the colour dialog", "ui.dialog", {{"name", "colors"}}, "colors"},
        {"About", "ui.dialog", {{"name", "about"}}, "about"},
        {"Find and Replace", "ui.dialog", {{"name", "replace"}}, "find"},
        {"Language", "ui.dialog", {{"name", "language"}}, "language"},
        {"Track Changes Options", "ui.dialog", {{"name", "trackChangesOptions"}}, "trackOptions"},
        {"Encrypt with Password", "ui.dialog", {{"name", "encryptPassword"}}, "encryptPassword"},
        {"the recipient list with its Filter and Sort", "ui.dialog", {{"name", "recipientList"}}, "recipientList"},
        {"a new recipient list", "ui.dialog", {{"name", "newRecipientList"}}, "recipientList"},
        {"Customize Keyboard", "tools.customizeKeyboard", Json::object(), "customizeKeyboard"},
        {"the unsaved-changes prompt", nullptr, Json::object(), "saveChanges"},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A program of its own for each: the file browser has no way out for scripts but its buttons.
        Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta gamma"}})["ok"], true);
        ASSERT_EQ(p.call("view.zoom", {{"value", 100}})["ok"], true);
        frames(p, 3);
        const std::string before = document_text(p);
        const Json view = p.call("ui.inspect")["result"];
        const float zoom = view["view"]["zoom"].get<float>();
        const Json page = view["pages"][0];

        if (c.method)
            ASSERT_EQ(p.call(c.method, c.params)["ok"], true);
        else
            ASSERT_EQ(::kill(p.pid(), SIGTERM), 0);
        ASSERT_TRUE(until([&] { return shown_dialog(p) == c.shows; })) << shown_dialog(p);
        frames(p);
        // The page's lower left, below where the dialogs stand.
        const float px = page[0].get<float>() + 20,
                    py = view["canvasRect"][1].get<float>() + view["canvasRect"][3].get<float>() - 30;
        ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"ctrl", true}})["ok"], true);
        ASSERT_EQ(p.call("ui.text", {{"text", "zz"}})["ok"], true);
        ASSERT_EQ(p.call("ui.key", {{"key", "BackSpace"}})["ok"], true);
        ASSERT_EQ(p.call("ui.wheel", {{"x", px}, {"y", py}, {"dy", 3}, {"unit", "line"}, {"ctrl", true}})["ok"], true);
        ASSERT_EQ(p.call("ui.text", {{"text", "q"}})["ok"], true);
        frames(p, 12);
        EXPECT_EQ(shown_dialog(p), c.shows) << "the dialog stays open";
        EXPECT_EQ(document_text(p), before) << "nothing typed reached the document";
        EXPECT_FLOAT_EQ(p.call("ui.inspect")["result"]["view"]["zoom"].get<float>(), zoom) << "nor the wheel";
        // A click beside the dialog (which may close it, as a click on the colour dialog's
        // backdrop does) does not reach the page either: the caret stays.
        const Json caret = p.call("ui.inspect")["result"]["caret"];
        ASSERT_EQ(p.call("ui.click", {{"x", px}, {"y", py}})["ok"], true);
        frames(p, 4);
        EXPECT_EQ(p.call("ui.inspect")["result"]["caret"], caret) << "the click moved the caret";
    }
}

// Without a dialog the same typing does reach the document: the test above sees the dialogs
// keep it, not a document that takes no keys.
TEST(WindowInputProgram, WithoutADialogTypingReachesTheDocument) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha beta gamma"}})["ok"], true);
    frames(p, 3);
    ASSERT_EQ(p.call("ui.key", {{"key", "A"}, {"ctrl", true}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "zz"}})["ok"], true);
    EXPECT_TRUE(until([&] { return document_text(p).starts_with("zz"); })) << document_text(p);
}

// Keys sent as soon as the window is up, before the pages were ever drawn, are not lost: the
// pages hold the keyboard from the start.
TEST(WindowInputProgram, TypingBeforeThePagesAreFirstDrawnReachesTheDocument) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.text", {{"text", "early"}})["ok"], true);
    ASSERT_EQ(p.call("ui.key", {{"key", "Home"}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "An "}})["ok"], true);
    EXPECT_TRUE(until([&] { return document_text(p) == "An early"; })) << document_text(p);
}

// While a pop-up is open over the pages (their right-click menu), the pages take no key: what is
// typed reaches nothing behind the menu. Once the menu is closed, typing reaches the document.
TEST(WindowInputProgram, ThePagesTakeNoKeysWhileAPopUpIsOpen) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    alpha_with_the_caret_after_it(p);
    ASSERT_EQ(inspect_after_frame(p)["keyboard"], "pages");
    const Json caret = inspect_after_frame(p)["caret"];
    ASSERT_TRUE(caret.is_object());
    ASSERT_EQ(p.call("ui.click", {{"x", caret["x"].get<float>() + 1},
                                  {"y", caret["y"].get<float>() + caret["h"].get<float>() / 2},
                                  {"button", "right"}})["ok"],
              true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["contextMenu"]["open"] == true; }));
    for (const char* key : {"Backspace", "Delete"}) ASSERT_EQ(p.call("ui.key", {{"key", key}})["ok"], true);
    ASSERT_EQ(p.call("ui.text", {{"text", "z"}})["ok"], true);
    frames(p, 4);
    EXPECT_EQ(document_text(p), "Alpha") << "nothing typed over the menu reaches the pages";
    ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
    ASSERT_TRUE(until([&] { return inspect_after_frame(p)["contextMenu"]["open"] != true; }));
    frames(p, 2);
    ASSERT_EQ(p.call("ui.text", {{"text", "z"}})["ok"], true);
    EXPECT_TRUE(until([&] { return document_text(p) == "Alphaz"; })) << document_text(p);
}

// A click on the bare chrome (the title bar's middle, the status bar's) gives the keyboard back
// to the pages: what is typed next reaches the document.
TEST(WindowInputProgram, AClickOnTheBareChromeGivesTheKeyboardBackToThePages) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha"}})["ok"], true);
    frames(p, 3);
    const Json ui = inspect_after_frame(p);
    const float width = ui["window"][0].get<float>();
    const Json& area = ui["canvasRect"];
    ASSERT_TRUE(area.is_array());
    const float below = area[1].get<float>() + area[3].get<float>() + 6;
    int typed = 0;
    for (const auto& [x, y] : {std::pair(width * 0.62f, 8.0f), std::pair(width * 0.45f, below)}) {
        ASSERT_EQ(p.call("ui.click", {{"x", x}, {"y", y}})["ok"], true);
        frames(p, 3);
        ASSERT_EQ(p.call("ui.text", {{"text", "z"}})["ok"], true);
        ++typed;
        EXPECT_TRUE(until([&] { return document_text(p).size() == 5u + typed; }))
            << "after a click at " << x << ", " << y << ": " << document_text(p);
    }
}

// A ribbon menu opened with a click and closed with Escape, no item chosen, gives the keyboard
// back to the pages: what is typed next reaches the document.
TEST(WindowInputProgram, EscapeOutOfARibbonMenuGivesTheKeyboardBackToThePages) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    alpha_with_the_caret_after_it(p);
    int typed = 0;
    for (const char* label : {"Change Case", "Line and Paragraph Spacing", "Text Effects and Typography"}) {
        SCOPED_TRACE(label);
        const Json ui = inspect_after_frame(p);
        std::optional<std::pair<float, float>> at;
        for (const Json& c : ui["ribbon"]["controls"])
            if (c["label"] == label)
                at = std::pair(c["rect"][0].get<float>() + c["rect"][2].get<float>() / 2,
                               c["rect"][1].get<float>() + c["rect"][3].get<float>() / 2);
        ASSERT_TRUE(at) << "the Home tab shows the button";
        ASSERT_EQ(p.call("ui.click", {{"x", at->first}, {"y", at->second}})["ok"], true);
        ASSERT_TRUE(inspect_after_frame(p)["menu"].is_object()) << "the click opened its menu";
        ASSERT_EQ(p.call("ui.key", {{"key", "Escape"}})["ok"], true);
        const Json closed = inspect_after_frame(p);
        EXPECT_TRUE(closed["menu"].is_null());
        EXPECT_EQ(closed["keyboard"], "pages");
        ASSERT_EQ(p.call("ui.text", {{"text", "z"}})["ok"], true);
        ++typed;
        EXPECT_TRUE(until([&] { return document_text(p) == "Alpha" + std::string(typed, 'z'); })) << document_text(p);
    }
}

// A shortcut pressed while a ribbon menu is up (the pages do not hold the keyboard then) runs as
// the window's shortcut: Ctrl+Z undoes the typing behind the open menu.
TEST(WindowInputProgram, ShortcutsWhileAMenuIsUpRunAsTheWindowsOwn) {
    REQUIRE_DISPLAY();
    Program p({"QUIREWELL_CARET_GLIDE_MS=0"});
    ASSERT_TRUE(p.started());
    ASSERT_EQ(run(p, "document.setText", {{"text", "Alpha"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    ASSERT_EQ(run(p, "text.insert", {{"text", " beta"}})["ok"], true);
    frames(p, 3);
    const Json ui = inspect_after_frame(p);
    std::optional<std::pair<float, float>> change_case;
    for (const Json& c : ui["ribbon"]["controls"])
        if (c["label"] == "Change Case")
            change_case = std::pair(c["rect"][0].get<float>() + c["rect"][2].get<float>() / 2,
                                    c["rect"][1].get<float>() + c["rect"][3].get<float>() / 2);
    ASSERT_TRUE(change_case);
    ASSERT_EQ(p.call("ui.click", {{"x", change_case->first}, {"y", change_case->second}})["ok"], true);
    frames(p, 3);
    ASSERT_TRUE(inspect_after_frame(p)["menu"].is_object()) << "the click opened the menu";
    ASSERT_EQ(p.call("ui.key", {{"key", "Z"}, {"ctrl", true}})["ok"], true);
    EXPECT_TRUE(until([&] { return document_text(p) == "Alpha"; })) << document_text(p);
}

// One chord of a shortcut text such as "Mod+Alt+1" as the parameters of ui.key; none for a chord
// a script cannot press (the Ctrl key of the key map is the Super key).
std::optional<Json> chord_keys(const std::string& chord) {
    Json keys = Json::object();
    std::string rest = chord;
    for (;;) {
        const std::size_t plus = rest.find('+', 1);
        if (plus == std::string::npos) break;
        const std::string mod = rest.substr(0, plus);
        if (mod == "Mod")
            keys["ctrl"] = true;
        else if (mod == "Alt")
            keys["alt"] = true;
        else if (mod == "Shift")
            keys["shift"] = true;
        else
            return std::nullopt;
        rest = rest.substr(plus + 1);
    }
    keys["key"] = rest;
    return keys;
}

// Every shortcut of the key map that styles or formats text (the Home tab's Font, Paragraph and
// Styles commands), pressed in turn: the text typed right after each with the X server's own keys
// (each character behind its key's press) reaches the document.
TEST(WindowInputProgram, TextTypedAfterEveryFormattingShortcutReachesTheDocument) {
    START_ON_OWN_DISPLAY(x, {"QUIREWELL_CARET_GLIDE_MS=0"});
    Program& p = x.program;
    ASSERT_EQ(run(p, "document.setText", {{"text", "Start"}})["ok"], true);
    ASSERT_EQ(run(p, "caret.set", {{"pos", {{"story", "body"}, {"path", {0}}, {"off", 5}}}})["ok"], true);
    frames(p, 3);
    // Those that open a dialog or a pane, or move the keyboard to a ribbon box, take the typing
    // themselves.
    const std::vector<std::string> elsewhere = {"format.font", "format.size", "format.fontDialog", "styles.pane"};
    struct Shortcut {
        std::string command;
        Json keys;
    };
    std::vector<Shortcut> shortcuts;
    const Json commands = p.call("engine.commands")["result"];
    for (const Json& c : commands) {
        auto field = [&](const char* name) { return c[name].is_string() ? c[name].get<std::string>() : std::string(); };
        const std::string location = field("location"), id = field("id"), shortcut = field("shortcut");
        const bool formats = location.starts_with("Home \u203A Font") ||
                             location.starts_with("Home \u203A Paragraph") ||
                             location.starts_with("Home \u203A Styles");
        if (!formats || shortcut.empty() || std::find(elsewhere.begin(), elsewhere.end(), id) != elsewhere.end())
            continue;
        if (auto keys = chord_keys(shortcut.substr(0, shortcut.find(" / ")))) shortcuts.push_back({id, *keys});
    }
    // The heading styles are among them, and more than a handful of others.
    for (const char* must : {"para.heading1", "para.heading2", "para.heading3", "format.bold", "para.alignCenter"})
        EXPECT_TRUE(std::any_of(shortcuts.begin(), shortcuts.end(), [&](const Shortcut& s) {
            return s.command == must;
        })) << must;
    EXPECT_GT(shortcuts.size(), 25u);

    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        const Shortcut& s = shortcuts[i];
        const std::string typed = "w" + std::to_string(i) + "q";
        ASSERT_EQ(p.call("ui.key", s.keys)["ok"], true) << s.keys.dump();
        for (const char c : typed) x.window->key(std::string(1, c));
        EXPECT_TRUE(until([&] { return document_text(p).find(typed) != std::string::npos; }))
            << "after " << s.command << " (" << s.keys.dump() << ") the text " << typed << " was lost";
        ASSERT_EQ(shown_dialog(p), "") << s.command << " opened a dialog";
    }
}

}  // namespace window_input_program_test
