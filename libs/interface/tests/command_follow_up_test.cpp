// What the interface does after a command that fails: the dialogs it asked for open, the view
// flags follow it, and the status line says why until the next command works.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"

namespace quirewell::interface {
namespace command_follow_up_test {

using Json = nlohmann::json;

// An outline command that asks for the Font dialog and then fails, in place of the real one.
engine::CmdResult failing_outline(engine::Session& s, const Json&) {
    s.ui_requests.push_back(Json{{"open", "font"}});
    return std::unexpected(engine::CmdError::plain("the outline couldn't be shown"));
}

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), PlatformHooks{}, nullptr};
    Shell() {
        std::vector<engine::CommandSpec> records = app.session->registry->records();
        records.push_back(
            engine::CommandSpec{"view.outline", "Outline", "View", "", "{}", engine::always, failing_outline, false});
        app.session->registry = base::Shared<engine::Registry>(engine::Registry(std::move(records)));
    }
};

TEST(CommandFollowUp, AFailedOutlineStillShowsHeadingsOpensItsDialogAndSaysWhy) {
    for (const bool from_window : {false, true}) {
        SCOPED_TRACE(from_window ? "from the window" : "from a script");
        Shell s;
        s.app.ui.navTab = "pages";
        auto r =
            from_window ? s.app.run("view.outline", Json::object()) : s.app.execute("view.outline", Json::object());
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "the outline couldn't be shown");
        EXPECT_EQ(s.app.ui.navTab, "headings");
        ASSERT_TRUE(s.app.dialog);
        EXPECT_EQ(s.app.inspect()["dialog"]["dialog"], "font");
        EXPECT_EQ(s.app.status_message, std::optional<std::string>("the outline couldn't be shown"));
        EXPECT_TRUE(s.app.session->ui_requests.empty());
        // The next command that works takes the failure's message away.
        ASSERT_TRUE(s.app.execute("view.zoom", Json{{"percent", 150}}));
        EXPECT_EQ(s.app.status_message, std::nullopt);
    }
}

// A message that tells of no failure is left by the next command; the same failure again while
// it shows is one message.
TEST(CommandFollowUp, OnlyAFailuresMessageGoesWithTheNextCommand) {
    Shell s;
    s.app.status("Exported report.pdf");
    ASSERT_TRUE(s.app.execute("view.zoom", Json{{"percent", 150}}));
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Exported report.pdf"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.app.execute("table.deleteRow", Json::object()));
    ASSERT_TRUE(s.app.status_message);
    EXPECT_EQ(*s.app.status_message, "not available: table.deleteRow: the cursor isn't in a table");
    ASSERT_TRUE(s.app.execute("document.text", Json::object()));
    EXPECT_TRUE(s.app.status_message) << "a query of the document does nothing to take it away";
    ASSERT_TRUE(s.app.execute("ui.tab", Json{{"tab", "Insert"}}));
    EXPECT_EQ(s.app.status_message, std::nullopt);
}

// The command entry refuses nothing itself: a command whose enabled test fails goes on to the
// session, which refuses it with its own words, also when a dialog would otherwise have opened.
TEST(CommandFollowUp, TheEntryLeavesARefusalToTheSession) {
    for (const char* id : {"table.deleteRow", "table.properties"}) {
        SCOPED_TRACE(id);
        Shell s;
        auto r = s.app.run(id, Json::object());
        ASSERT_FALSE(r);
        const std::string expected = std::string("not available: ") + id + ": the cursor isn't in a table";
        EXPECT_EQ(r.error(), expected);
        EXPECT_EQ(s.app.status_message, std::optional<std::string>(expected));
        EXPECT_FALSE(s.app.dialog) << "no dialog for a command that cannot run";
    }
}

}  // namespace command_follow_up_test
}  // namespace quirewell::interface
