// The interface's own commands: what each sets, what it answers, and the texts of its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"

namespace quirewell::interface {
namespace ui_commands_tests {

using Json = nlohmann::json;

// Runs commands by id through the app's command entry with JSON arguments, and compares the JSON
// answer or the refusal's message, and in places the app's state afterwards. GoogleTest builds the
// fixture anew for each test, so no state passes between tests. Within one test the commands share
// one app, and several expectations rest on what the call before them left, so their order
// matters.
class UiCommands : public ::testing::Test {
protected:
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("text")), Services{}, nullptr};
    // An unexpected refusal is recorded with its message and the test goes on with a null value,
    // so a comparison with the expected answer then fails as well.
    Json ok(std::string_view id, const Json& args = Json::object()) {
        auto r = app.run(id, args);
        EXPECT_TRUE(r) << id << " " << args.dump() << ": " << (r ? "" : r.error().message());
        return r ? *r : Json();
    }
    // A command that succeeds against expectation comes back as "(succeeded: …)" with its answer,
    // so the failed comparison shows what the command did.
    std::string refused(std::string_view id, const Json& args) {
        auto r = app.run(id, args);
        return r ? "(succeeded: " + r->dump() + ")" : r.error().message();
    }
};

TEST_F(UiCommands, TabsFileViewAndRibbon) {
    ok("ui.tab", {{"tab", "Insert"}});
    // "File" opens the backstage and is not kept as the tab: the answer still names "Insert",
    // chosen by the call before.
    EXPECT_EQ(ok("ui.tab", {{"tab", "File"}}), Json({{"tab", "Insert"}}));
    EXPECT_TRUE(app.ui.backstage);
    // A tab name that is not known is taken as it is, and choosing it closes the backstage again.
    EXPECT_EQ(ok("ui.tab", {{"tab", "Nowhere"}}), Json({{"tab", "Nowhere"}}));
    EXPECT_FALSE(app.ui.backstage);
    EXPECT_EQ(ok("ui.backstage", {{"page", "options"}, {"pane", "proofing"}}), Json({{"backstage", true}}));
    EXPECT_EQ(app.ui.backstagePage, "options");
    EXPECT_EQ(app.ui.optionsPane, "proofing");
    // The backstage is open from the call before, so the toggle answers false.
    EXPECT_EQ(ok("ui.backstage", {{"value", "yes"}}), Json({{"backstage", false}})) << "not a boolean: toggles";
    // A page and a pane given as texts are taken as they are, empty ones too.
    EXPECT_EQ(ok("ui.backstage", {{"value", true}, {"page", ""}, {"pane", ""}}), Json({{"backstage", true}}));
    EXPECT_EQ(app.ui.backstagePage, "");
    EXPECT_EQ(app.ui.optionsPane, "");
    // Read before the call, so the check holds whichever way the ribbon starts.
    const bool collapsed = app.ui.ribbonCollapsed;
    EXPECT_EQ(ok("ui.collapseRibbon"), Json({{"collapsed", !collapsed}}));
}

TEST_F(UiCommands, SettingsAndTheirRefusals) {
    EXPECT_EQ(ok("ui.theme", {{"value", "  SYSTEM "}})["theme"], "system");
    // The refusal must leave the theme that the line above set, which the next check reads back.
    EXPECT_EQ(refused("ui.theme", {{"value", "teal"}}), "unknown theme \"teal\"; use light, dark or system");
    EXPECT_EQ(app.ui.theme, Appearance::system);
    EXPECT_EQ(ok("ui.dark", {{"value", true}}), Json({{"dark", true}, {"theme", "dark"}}));
    // Without a value the command toggles: dark was just set to true, so it becomes false and the
    // theme follows to light.
    EXPECT_EQ(ok("ui.dark"), Json({{"dark", false}, {"theme", "light"}}));
    EXPECT_EQ(ok("ui.animations", {{"value", "Off"}})["enabled"], false);
    EXPECT_EQ(refused("ui.animations", {{"value", "fast"}}),
              "unknown animations setting \"fast\"; use system, on or off");
    struct Size {
        Json value;
        int percent;
    };
    // Texts may carry a percent sign and white space around them. Numbers are rounded and held to
    // 50 to 300: 20 gives 50, 1000 gives 300, 112.5 gives 113.
    for (const Size& c : {Size{"125 %", 125}, Size{"\t125\n", 125}, Size{"\r\n90 %\n", 90}, Size{20, 50},
                          Size{1000, 300}, Size{112.5, 113}}) {
        const Json r = ok("ui.interfaceSize", {{"value", c.value}});
        EXPECT_EQ(r, Json({{"auto", false}, {"percent", c.percent}})) << c.value.dump();
    }
    EXPECT_EQ(ok("ui.interfaceSize", {{"percent", " +150%% "}}), Json({{"auto", false}, {"percent", 150}}));
    // The size is read from `value` or `percent`, but the refusal names `percent` either way.
    EXPECT_EQ(refused("ui.interfaceSize", {{"value", true}}), "`percent` must be \"auto\" or a number from 50 to 300");
    // Hexadecimal, a space between digits, infinity, a sign without a number and another unit are
    // all refused.
    for (const char* text : {"0x7D", "12 5", "inf", "%", "125 px"})
        EXPECT_EQ(refused("ui.interfaceSize", {{"percent", text}}),
                  "`percent` must be \"auto\" or a number from 50 to 300")
            << text;
    EXPECT_EQ(ok("ui.interfaceSize", {{"percent", "AUTO"}})["auto"], true);
    EXPECT_EQ(refused("ui.keytips", {{"value", 1}}), "`value` must be a boolean");
    EXPECT_EQ(ok("ui.keytips", {{"value", false}}), Json({{"enabled", false}}));
    // Unlike "ui.dark", this command does not toggle when the value is left out.
    EXPECT_EQ(ok("ui.keytips"), Json({{"enabled", false}})) << "no value reports";
    for (const char* id : {"ui.caretAnimation", "ui.alignmentGuides", "ui.startScreen"}) {
        EXPECT_EQ(refused(id, {{"value", "no"}}), "`value` must be true or false") << id;
        // The answer's key is the id without its three characters "ui.": "ui.startScreen" answers
        // under "startScreen".
        const std::string name = std::string(id).substr(3);
        EXPECT_EQ(ok(id, {{"value", false}}), Json({{name, false}})) << id;
        EXPECT_EQ(ok(id), Json({{name, false}})) << id;
    }
    EXPECT_EQ(refused("ui.makeDefaultApp", Json::object()),
              "making Velmarrow Dore the default app needs a click in File › Options › General; scripts and agents "
              "can't change system defaults");
    EXPECT_EQ(refused("ui.changePicture", Json::object()), "select a picture first");
    EXPECT_EQ(refused("ui.linkTextBox", Json::object()), "select a text box that isn't linked yet first");
    EXPECT_EQ(ok("ui.openRecipientList"), Json({{"pending", false}}));
}

TEST_F(UiCommands, LanguagesAndDialogs) {
    const Json r = ok("ui.language", {{"value", "de"}});
    EXPECT_EQ(r["language"], "de");
    EXPECT_EQ(r["effective"], "de");
    EXPECT_EQ(r["available"].size(), 20u);
    // Finding the text at position 0 checks only how the message begins, so the list of codes
    // after it can change freely.
    EXPECT_EQ(
        refused("ui.language", {{"value", "klingon"}}).rfind("unknown language `klingon`; use auto or one of ", 0), 0u);
    EXPECT_EQ(ok("ui.dialog", {{"name", "zoom"}}), Json({{"dialog", "zoom"}}));
    EXPECT_EQ(ok("ui.dialog", {{"name", "colors"}, {"tab", "custom"}}), Json({{"dialog", "colors"}}));
    // An unknown dialog name is not refused; the answer names no dialog.
    EXPECT_EQ(ok("ui.dialog", {{"name", "no such dialog"}}), Json({{"dialog", nullptr}}));
    EXPECT_EQ(ok("ui.closeDialog"), Json::object());
}

// The citation manager's ids begin with "ui." but are not the interface's own commands: the
// interface's handler leaves them alone and the command entry takes them to the citation-manager
// link, whose refusals the status line tells.
TEST_F(UiCommands, CitationManagerIdsGoPastTheInterfaceCommands) {
    EXPECT_FALSE(app.ui_command("ui.zotero.status", Json::object()).has_value()) << "not handled here";
    ASSERT_TRUE(app.ui_command("ui.collapseRibbon", Json::object()).has_value());
    // The expected text comes from the engine's own error, so the two cannot drift apart in
    // wording.
    EXPECT_EQ(refused("ui.noSuchCommand", Json::object()),
              engine::CmdError::unknown_command("ui.noSuchCommand").message());
    const Json status = ok("ui.zotero.status");
    EXPECT_TRUE(status.is_object()) << status.dump();
    // The missing `button` brings the refusal, and the status line must then hold that same text
    // in full.
    const std::string refusal = refused("ui.zotero.answer", Json::object());
    EXPECT_EQ(refusal.rfind("give `button`", 0), 0u) << refusal;
    EXPECT_EQ(app.status_message, std::optional<std::string>(refusal));
}

}  // namespace ui_commands_tests
}  // namespace quirewell::interface
