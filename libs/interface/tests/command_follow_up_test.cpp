// What the interface does after a command that fails: the dialogs it asked for open, the view
// flags follow it, and the status line says why until the next command works.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/command.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/chrome/i18n_internal.hpp"
#include "interface/frame_times.hpp"

namespace quirewell::interface {
namespace detail {
double ms_since_epoch(std::chrono::system_clock::time_point at);
}
namespace command_follow_up_test {

using Json = nlohmann::json;

// An outline command that asks for the Font dialog and then fails, in place of the real one.
engine::CmdResult failing_outline(engine::Session& s, const Json&) {
    s.ui_requests.push_back(Json{{"open", "font"}});
    return std::unexpected(engine::CmdError::plain("the outline couldn't be shown"));
}

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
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

// The citation manager's refusals are told in the status line, as its buttons drop the answer;
// the other interface commands' refusals are answered only.
TEST(CommandFollowUp, ACitationManagerRefusalIsToldInTheStatusLine) {
    Shell s;
    for (const char* id : {"ui.zotero.cancel", "ui.zotero.answer"}) {
        s.app.status_message.reset();
        auto r = s.app.run(id, Json::object());
        ASSERT_FALSE(r) << id;
        EXPECT_EQ(s.app.status_message, std::optional<std::string>(r.error().message())) << id;
    }
    s.app.status_message.reset();
    ASSERT_FALSE(s.app.execute("ui.theme", Json{{"value", "purple"}}));
    EXPECT_EQ(s.app.status_message, std::nullopt);
}

// The notes commands leave for the status line reach it: the column selection's hint, and Replace
// All's count after the replacement.
TEST(CommandFollowUp, ACommandsStatusNoteIsShown) {
    Shell s;
    ASSERT_TRUE(s.app.execute("text.insert", Json{{"text", "a a a"}}));
    ASSERT_TRUE(s.app.execute("edit.replaceAll", Json{{"text", "a"}, {"with", "b"}}));
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("All done. We made 3 replacements."));
    EXPECT_TRUE(s.app.session->status_note.empty()) << "shown once";
    ASSERT_TRUE(s.app.execute("select.column", Json::object()));
    EXPECT_EQ(s.app.status_message,
              std::optional<std::string>("Column selection: the arrow keys extend the block, Esc ends it"));
}

// What a command tells on the status line beside its result comes in the interface's language.
TEST(CommandFollowUp, ACommandsMessageIsShownInTheInterfacesLanguage) {
    Shell s;
    i18n::CURRENT = *i18n::Lang::from_code("ru");
    ASSERT_TRUE(s.app.execute("text.insert", Json{{"text", "Plain words."}}));
    const auto done = s.app.execute("review.spelling", Json::object());
    ASSERT_TRUE(done);
    ASSERT_EQ(*done, (Json{{"done", true}}));
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Проверка правописания завершена."));
    ASSERT_TRUE(s.app.execute("design.setDefault", Json::object()));
    EXPECT_EQ(s.app.status_message,
              std::optional<std::string>("Эти параметры будут использоваться для новых документов."));
    // The languages a check passed over are named as the checker names them.
    EXPECT_EQ(i18n::t_pieces("The spelling and grammar check is complete. Text in these languages couldn't be checked: "
                             "fr-FR (no spelling checker for this language)."),
              "Проверка правописания завершена. Текст на этих языках проверить не удалось: fr-FR (no spelling "
              "checker for this language).");
    i18n::CURRENT = i18n::english();
}

// A note that tells a number is shown in the interface's language with the form that number
// takes there; a note written over it afterwards is shown as itself, not with the old number.
TEST(CommandFollowUp, ANoteThatTellsANumberIsShownInTheInterfacesLanguage) {
    Shell s;
    i18n::CURRENT = *i18n::Lang::from_code("ru");
    ASSERT_TRUE(s.app.execute("text.insert", Json{{"text", "a a a a a a a a a a a a"}}));
    ASSERT_TRUE(s.app.execute("edit.replaceAll", Json{{"text", "a"}, {"with", "b"}}));
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Готово. Выполнено 12 замен."));
    EXPECT_FALSE(s.app.session->status_count) << "taken with the note";
    // In English one replacement is one.
    i18n::CURRENT = i18n::english();
    ASSERT_TRUE(s.app.execute("edit.replaceAll", Json{{"text", "b b b b b b b b b b b b"}, {"with", "c"}}));
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("All done. We made 1 replacement."));
    i18n::CURRENT = *i18n::Lang::from_code("ru");
    engine::counted_note(*s.app.session, "All done. We made {count} replacement.",
                         "All done. We made {count} replacements.", 4);
    ASSERT_TRUE(s.app.execute("select.column", Json::object()));
    EXPECT_EQ(s.app.status_message,
              std::optional<std::string>(i18n::t("Column selection: the arrow keys extend the block, Esc ends it")));
    EXPECT_NE(*s.app.status_message, "Column selection: the arrow keys extend the block, Esc ends it");
    i18n::CURRENT = i18n::english();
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

// Font commands in place of the real ones, which would change the fonts of the whole process.
engine::CmdResult added_font(engine::Session&, const Json&) { return Json{{"file", "Face.ttf"}}; }
engine::CmdResult removed_fonts(engine::Session&, const Json&) {
    return Json{{"removed", Json::array({Json{{"file", "A.ttf"}}, 3, Json{{"file", 5}}, Json{{"file", "B.otf"}}})}};
}

// A platform that keeps the user's fonts itself is handed each font added from data, decoded,
// and told the files of the fonts removed.
TEST(CommandFollowUp, APlatformThatKeepsTheFontsIsToldOfThem) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> added;
    std::vector<std::string> removed;
    Services hooks;
    hooks.add_font = [&](const std::string& file, std::vector<std::uint8_t> bytes) {
        added.emplace_back(file, std::move(bytes));
    };
    hooks.remove_font = [&](const std::string& file) { removed.push_back(file); };
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), std::move(hooks), nullptr};
    std::vector<engine::CommandSpec> records = app.session->registry->records();
    records.push_back(engine::CommandSpec{"font.add", "Add Font", "Home", "", "{}", engine::always, added_font, false});
    records.push_back(
        engine::CommandSpec{"font.remove", "Remove Font", "Home", "", "{}", engine::always, removed_fonts, false});
    app.session->registry = base::Shared<engine::Registry>(engine::Registry(std::move(records)));

    ASSERT_TRUE(app.execute("font.add", Json{{"name", "Face.ttf"}, {"data", "AAEC"}}));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].first, "Face.ttf");
    EXPECT_EQ(added[0].second, (std::vector<std::uint8_t>{0, 1, 2}));
    ASSERT_TRUE(app.execute("font.add", Json{{"path", "/fonts/Face.ttf"}}));
    ASSERT_TRUE(app.execute("font.add", Json{{"data", "not base64!"}}));
    EXPECT_EQ(added.size(), 1u) << "a font from a path, or data that does not decode, is not handed over";
    ASSERT_TRUE(app.execute("font.remove", Json{{"family", "Face"}}));
    EXPECT_EQ(removed, (std::vector<std::string>{"A.ttf", "B.otf"}));
}

// Commands that take a while, one that works and one that fails, in place of real ones.
constexpr int kSlowMs = 60;
engine::CmdResult slow_command(engine::Session&, const Json& args) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSlowMs));
    if (args.value("fail", false)) return std::unexpected(engine::CmdError::plain("it took long and failed"));
    return Json::object();
}

// Idle time (AutoSave waits for it, the caret's blink starts again from it) counts from the
// moment the last command ended, whether it worked or not: a long command is no idle time.
TEST(CommandFollowUp, TheTimeOfTheLastCommandIsWhenItEnded) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    std::vector<engine::CommandSpec> records = app.session->registry->records();
    records.push_back(
        engine::CommandSpec{"tools.slow", "Slow", "Tools", "", "{}", engine::always, slow_command, false});
    app.session->registry = base::Shared<engine::Registry>(engine::Registry(std::move(records)));
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failing" : "working");
        const double started = ZuvaApp::now_ms();
        EXPECT_EQ(app.execute("tools.slow", Json{{"fail", fail}}).has_value(), !fail);
        EXPECT_GE(app.canvas.last_activity_ms, started + kSlowMs);
        EXPECT_LE(app.canvas.last_activity_ms, ZuvaApp::now_ms());
    }
}

// The clock reading in milliseconds: whole seconds and nanoseconds since the epoch, a reading
// before the epoch as 0.
TEST(CommandFollowUp, TheClockReadsAsMillisecondsWithTheirNanoseconds) {
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    const std::chrono::system_clock::time_point epoch{};
    struct Case {
        std::chrono::system_clock::duration since;
        double ms;
    };
    const Case cases[] = {
        {seconds(0), 0.0},
        {seconds(1) + nanoseconds(500), 1000.0005},
        {seconds(2) + nanoseconds(999'999'999), 2999.999999},
        {-nanoseconds(1), 0.0},
        {-seconds(86'400), 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(interface::detail::ms_since_epoch(epoch + c.since), c.ms) << c.since.count();
}

// A command that asks for a dialog of a name no dialog has, in place of a real one.
engine::CmdResult asks_for_no_dialog(engine::Session& s, const Json&) {
    s.ui_requests.push_back(Json{{"open", "noSuchDialog"}});
    return Json::object();
}

// A dialog a command asks for takes the place of the open one; when there is none of that name
// (or it declines), no dialog is left open.
TEST(CommandFollowUp, ADialogACommandAsksForReplacesTheOpenOneOrLeavesNone) {
    Shell s;
    std::vector<engine::CommandSpec> records = s.app.session->registry->records();
    records.push_back(engine::CommandSpec{"tools.noDialog", "No Dialog", "Tools", "", "{}", engine::always,
                                          asks_for_no_dialog, false});
    s.app.session->registry = base::Shared<engine::Registry>(engine::Registry(std::move(records)));
    ASSERT_FALSE(s.app.execute("view.outline", Json::object()));  // asks for the Font dialog
    ASSERT_TRUE(s.app.dialog);
    ASSERT_TRUE(s.app.execute("edit.findReplace", Json{{"tab", "goto"}}));
    ASSERT_TRUE(s.app.dialog);
    EXPECT_EQ(s.app.inspect()["dialog"]["dialog"], "find");
    ASSERT_TRUE(s.app.execute("tools.noDialog", Json::object()));
    EXPECT_FALSE(s.app.dialog);
}

// An interface id the interface does not know is the session's unknown command, and fails as
// every command does: the status line says so and the interface's requests are still handled.
TEST(CommandFollowUp, AnUnknownInterfaceIdFailsAsAnUnknownCommand) {
    Shell s;
    s.app.session->ui_requests.push_back(Json{{"open", "font"}});
    auto r = s.app.execute("ui.noSuchThing", Json::object());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "unknown command `ui.noSuchThing`");
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("unknown command `ui.noSuchThing`"));
    EXPECT_TRUE(s.app.dialog) << "a request left in the queue is handled after the failure";
    EXPECT_TRUE(s.app.session->ui_requests.empty());
    // A known interface id that is refused keeps its own answer.
    EXPECT_FALSE(s.app.execute("ui.changePicture", Json::object()));
}

// After a command the view follows the caret unless the command only looked at the view or the
// document, or the whole story is selected; a caret in a story left empty (all its text deleted) is followed, or the view would stay where the caret no longer is.
TEST(CommandFollowUp, TheViewFollowsTheCaretAfterCommandsThatMoveIt) {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("one two three")), Services{}, nullptr};
    struct Step {
        const char* id;
        Json args;
        bool before, after;
    };
    const Step steps[] = {
        {"text.insert", Json{{"text", "x"}}, false, true},
        {"view.zoom", Json{{"value", 150}}, false, false},
        {"view.zoom", Json{{"value", 100}}, true, true},
        {"document.inspect", Json::object(), false, false},
        {"format.state", Json::object(), false, false},
        {"select.all", Json::object(), true, false},
        {"format.bold", Json::object(), true, false},
        {"caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 2}}}}, false, true},
        {"references.footnote", Json::object(), false, true},
        {"caret.set", Json{{"pos", {{"story", "body"}, {"path", {0}}, {"off", 0}}}}, false, true},
        {"select.all", Json::object(), true, false},
        {"text.delete", Json::object(), false, true},
    };
    for (const Step& st : steps) {
        app.canvas.keep_caret_visible = st.before;
        const auto r = app.execute(st.id, st.args);
        ASSERT_TRUE(r) << st.id << ": " << r.error().message();
        EXPECT_EQ(app.canvas.keep_caret_visible, st.after) << st.id;
    }
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "");
    EXPECT_TRUE(app.session->selects_whole_story()) << "the caret spans the empty body";
}

}  // namespace command_follow_up_test
}  // namespace quirewell::interface
