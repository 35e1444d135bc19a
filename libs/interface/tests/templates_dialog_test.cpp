// The Templates dialog: what OK runs for each change of the path and the automatic update, and the
// dialog driven through its window, down to the document's settings, the organizer it opens on
// the typed path and back; and two hand-overs of other dialogs (Modify Style from the contents
// styles page, the layout dialogs of commands sent without arguments).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "dialog_clicks.hpp"
#include "doc/model/document.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/families.hpp"
#include "interface/dialogs/organizer.hpp"
#include "interface/dialogs/styles.hpp"
#include "interface/dialogs/templates.hpp"
#include "interface/file_view/file_dialogs.hpp"
#include "template_folder.hpp"

namespace quirewell::interface::dialogs_templates::detail {
// What OK runs for the form: (command id, arguments), or none when nothing changed.
std::optional<std::pair<std::string, nlohmann::json>> ok_command(const TemplatesForm& f);
}  // namespace quirewell::interface::dialogs_templates::detail

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
using dialogs::TemplatesForm;

// Each row holds the form as edited, the values it was opened with, and the command expected from
// ok_command. The function is called on a bare TemplatesForm, so no app, dialog or document takes
// part.
TEST(TemplatesForm, OkRunsOneCommandForWhatChanged) {
    using Sent = std::optional<std::pair<std::string, Json>>;
    struct Case {
        const char* path;
        bool link;
        const char* was_path;
        bool was_link;
        Sent sent;
    };
    // The switch fills both linkStyles and update. That is why an unchanged "a.dotx" with the
    // switch on still expects a command, while the same path with the switch off and unchanged
    // expects none.
    const auto attach = [](const char* path, bool link) {
        return Sent{{"tools.attachTemplate", Json{{"path", path}, {"linkStyles", link}, {"update", link}}}};
    };
    // The trimmed path decides first. If it is not empty, attach is sent when the path or the
    // switch changed, or when the switch is on. If it is empty but there was a path, only detach
    // is sent. If both are empty, just a changed switch counts: " " and "  " both trim to nothing
    // and the switch stays on, so that row expects no command.
    const Case cases[] = {
        {"a.dotx", false, "a.dotx", false, std::nullopt},
        {"a.dotx", true, "a.dotx", true, attach("a.dotx", true)},  // the styles are taken again
        {"a.dotx", false, "a.dotx", true, attach("a.dotx", false)},
        {"  b.dotx\t", false, "a.dotx", false, attach("b.dotx", false)},
        {"b.dotx", true, "", false, attach("b.dotx", true)},
        {"", true, "a.dotx", false, Sent{{"tools.detachTemplate", Json::object()}}},  // the switch is not sent
        {"   ", false, "a.dotx", false, Sent{{"tools.detachTemplate", Json::object()}}},
        {"", true, "", false, Sent{{"tools.linkStyles", Json{{"value", true}}}}},
        {"", false, "", true, Sent{{"tools.linkStyles", Json{{"value", false}}}}},
        {"", false, "", false, std::nullopt},
        {" ", true, "  ", true, std::nullopt},
    };
    for (const Case& c : cases) {
        TemplatesForm f;
        f.path = c.path;
        f.link = c.link;
        f.was_path = c.was_path;
        f.was_link = c.was_link;
        EXPECT_EQ(dialogs_templates::detail::ok_command(f), c.sent)
            << "'" << c.path << "' " << c.link << " from '" << c.was_path << "' " << c.was_link;
    }
}

// Members are destroyed before bases, so the app and its session are gone by the time
// TemplateFolder removes the directory. Likewise reply is declared before app and outlives it.
struct TemplatesShell : DialogClicks, TemplateFolder {
    // The host's file dialogs, answered by the test.
    std::shared_ptr<file_dialogs::AnswerChannel> reply;
    // hooks() runs while the app is being initialised. It only stores a lambda holding this; reply
    // is not touched until a file dialog is requested.
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("Mine")), hooks(), nullptr};
    Services hooks() {
        Services h;
        // Each request makes a new channel that the app and the test share, whatever the request
        // says. A null reply therefore means that no file dialog was asked for.
        h.file_dialog = [this](const file_dialogs::FileDialogRequest&) {
            reply = std::make_shared<file_dialogs::AnswerChannel>();
            return reply;
        };
        return h;
    }
    // The language is a global, and the title check below compares English text.
    TemplatesShell() : DialogClicks(app), TemplateFolder("templates") { i18n::CURRENT = i18n::english(); }
    // Needs an open Templates dialog: neither the dialog nor the form type is checked here. Fetch
    // the form again after a click that may close or replace the dialog. Writing through the
    // reference sets a field without going through its widget.
    TemplatesForm& templates() { return *app.dialog->get<TemplatesForm>(); }
    const doc::Settings& settings() const { return app.session->doc.settings; }
};

TEST(TemplatesDialog, OpensOnTheAttachedTemplateAndForgetsAFilePickedBefore) {
    TemplatesShell sh;
    sh.app.session->doc.settings.attachedTemplate = "/t/Letters.dotx";
    sh.app.session->doc.settings.linkStyles = true;
    // A leftover pick. If opening did not drop it, the next frame would put this path over the
    // attached one.
    sh.app.picked_template = "/t/Old.dotx";
    // Without arguments this command opens the dialog and answers with its name under "pending";
    // nothing is attached yet.
    auto r = sh.app.run("tools.templates", Json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (Json{{"pending", "templates"}}));
    EXPECT_FALSE(sh.app.picked_template);
    EXPECT_EQ(sh.form(), (Json{{"dialog", "templates"},
                               {"form",
                                {{"path", "/t/Letters.dotx"},
                                 {"link", true},
                                 {"was_path", "/t/Letters.dotx"},
                                 {"was_link", true},
                                 {"message", ""}}}}));
    EXPECT_EQ(sh.app.dialog->title(), "Templates and Add-ins");
    // Attach… asks the host for a file and cannot ask again while it is open; the file picked
    // replaces the path in the next frame.
    sh.settle();
    EXPECT_EQ(sh.item("templates.attach")["enabled"], true);
    sh.click("templates.attach");
    ASSERT_TRUE(sh.reply);
    EXPECT_EQ(sh.item("templates.attach")["enabled"], false);
    // The answer travels in two steps: poll_file_dialog moves it from the channel to
    // picked_template, then the next frame moves it into the form's path and empties
    // picked_template. Both stages are checked, and Attach is enabled again at the end.
    sh.reply->send(file_dialogs::Answer(std::optional<std::string>(sh.templ.string())));
    sh.reply->close();
    (void)sh.app.poll_file_dialog();
    EXPECT_EQ(sh.app.picked_template, sh.templ.string());
    sh.frame();
    EXPECT_EQ(sh.templates().path, sh.templ.string());
    EXPECT_FALSE(sh.app.picked_template);
    EXPECT_EQ(sh.item("templates.attach")["enabled"], true);
}

TEST(TemplatesDialog, WithoutFileDialogsAttachIsDisabled) {
    TemplatesShell sh;
    // Removed before the dialog opens. The click on the disabled button must then leave reply
    // null, since the removed hook is the only place that sets it.
    sh.app.services.file_dialog = nullptr;
    sh.open("templates");
    EXPECT_EQ(sh.item("templates.attach")["enabled"], false);
    sh.click("templates.attach");
    EXPECT_FALSE(sh.reply);
}

TEST(TemplatesDialog, AttachingDetachingAndTheSwitchReachTheSettings) {
    TemplatesShell sh;
    // Compared after an OK on an untouched form: an equal generation shows that no edit was made,
    // which a closed dialog alone would not prove.
    const std::uint64_t before = sh.app.session->edit_generation;
    sh.open("templates");
    sh.click("confirm");
    EXPECT_FALSE(sh.app.dialog) << "nothing changed: OK only closes";
    EXPECT_EQ(sh.app.session->edit_generation, before);

    sh.open("templates");
    // The blanks around the path must not reach the settings, which are compared with the bare
    // path below.
    sh.templates().path = "  " + sh.templ.string() + " ";
    sh.click("templates.link");
    EXPECT_EQ(sh.templates().link, true);
    sh.click("confirm");
    EXPECT_FALSE(sh.app.dialog);
    EXPECT_EQ(sh.settings().attachedTemplate, sh.templ.string());
    EXPECT_TRUE(sh.settings().linkStyles);
    // "Fancy" exists only in the template written by TemplateFolder, so finding it here means the
    // file was read and its styles were copied.
    EXPECT_TRUE(sh.app.session->doc.styles.find("Fancy")) << "the update took the template's styles";

    // Cleared path: detached, whatever the switch says.
    sh.open("templates");
    // The switch is still on from the previous OK. Only the detach command is sent for an emptied
    // path, so the linkStyles value of false checked below is the work of that command and not of
    // a second one.
    sh.templates().path.clear();
    sh.click("confirm");
    EXPECT_FALSE(sh.app.dialog);
    EXPECT_EQ(sh.settings().attachedTemplate, std::nullopt);
    EXPECT_FALSE(sh.settings().linkStyles);

    // With no path before or after, the switch is the only change, and it is sent by a command of
    // its own that attaches nothing.
    sh.open("templates");
    sh.click("templates.link");
    sh.click("confirm");
    EXPECT_TRUE(sh.settings().linkStyles);
    EXPECT_EQ(sh.settings().attachedTemplate, std::nullopt);

    sh.open("templates");
    sh.templates().path = "elsewhere.dotx";
    sh.click("cancel");
    EXPECT_FALSE(sh.app.dialog);
    EXPECT_EQ(sh.settings().attachedTemplate, std::nullopt) << "Cancel runs nothing";
}

TEST(TemplatesDialog, ARefusedAttachKeepsTheDialogOpenWithTheReason) {
    TemplatesShell sh;
    sh.open("templates");
    sh.templates().path = (sh.dir / "missing.dotx").string();
    sh.templates().link = true;  // the update reads the file
    sh.click("confirm");
    ASSERT_TRUE(sh.app.dialog);
    // Taken after the click, so it shows the form as the failed command left it: a reason in
    // message, and the path untouched.
    const Json form = sh.form()["form"];
    EXPECT_NE(form["message"], "");
    EXPECT_EQ(form["path"], (sh.dir / "missing.dotx").string()) << "the form stays as edited";
    EXPECT_EQ(sh.settings().attachedTemplate, std::nullopt) << "a failed command changes nothing";
}

TEST(TemplatesDialog, TheOrganizerOpensOnTheTypedPathAndClosingItComesBack) {
    TemplatesShell sh;
    sh.open("templates");
    // The leading blank tells two values apart: the organizer gets the trimmed path as its file,
    // while the form kept under "back" holds the text exactly as typed and returns with it. The
    // old message is set to show that it is dropped on the way.
    sh.templates().path = " " + sh.templ.string();
    sh.templates().message = "an old failure";
    sh.click("templates.organizer");
    ASSERT_TRUE(sh.app.dialog);
    Json j = sh.form();
    EXPECT_EQ(j["dialog"], "organizer");
    EXPECT_EQ(j["form"]["file"], sh.templ.string());
    EXPECT_NE(j["form"]["other"].dump().find("Fancy"), std::string::npos);
    EXPECT_EQ(j["form"]["back"]["path"], " " + sh.templ.string());
    EXPECT_EQ(j["form"]["back"]["message"], "");
    EXPECT_EQ(sh.settings().attachedTemplate, std::nullopt) << "the typed path is not attached";
    // Browse… asks for a file as Attach… does, and cannot ask again while the file dialog is open.
    EXPECT_EQ(sh.item("browse")["enabled"], true);
    sh.click("browse");
    ASSERT_TRUE(sh.reply);
    EXPECT_EQ(sh.item("browse")["enabled"], false);
    // An answer without a path means that no file was chosen. The organizer has to stay open after
    // it, because its Close button is clicked next.
    sh.reply->send(file_dialogs::Answer(std::optional<std::string>()));
    sh.reply->close();
    sh.settle();

    sh.click("close");
    ASSERT_TRUE(sh.app.dialog);
    j = sh.form();
    EXPECT_EQ(j["dialog"], "templates");
    EXPECT_EQ(j["form"]["path"], " " + sh.templ.string());
    EXPECT_EQ(j["form"]["message"], "");
}

TEST(TemplatesDialog, TheOrganizerForgetsAFilePickedBeforeItOpened) {
    TemplatesShell sh;
    // This names a real template with a style in it, so a pick that survived the opening would
    // show up as a file name and a filled list after the frames have run.
    sh.app.picked_template = sh.templ.string();
    ASSERT_TRUE(dialogs::open_named(sh.app, "organizer"));
    EXPECT_FALSE(sh.app.picked_template);
    sh.settle();
    const Json j = sh.form();
    EXPECT_EQ(j["form"]["file"], "") << "no template attached and none picked since";
    EXPECT_EQ(j["form"]["other"], Json::array());
}

// ---- hand-overs of other dialogs ----

TEST(TocStylesPage, ModifyStyleComesBackToThePageItWasOpenedFrom) {
    // The shell serves here only for its app and clicks; the template folder plays no part.
    TemplatesShell sh;
    sh.open("toc");
    sh.click("toc.modify");
    sh.click("toc.level.2");
    EXPECT_EQ(sh.form()["level"], 2);
    sh.click("toc.modifyStyle");
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_EQ(sh.app.dialog->name(), "modifyStyle");
    EXPECT_EQ(sh.form()["id"], "TOC2");
    // Cancel must lead back to the contents styles page with level 2 still chosen, not close
    // everything or fall back to the first level.
    sh.click("cancel");
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_EQ(sh.app.dialog->name(), "tocStyles");
    EXPECT_EQ(sh.form()["level"], 2);

    // The second round starts from the page that came back, which shows that it still works, and
    // this time the change is confirmed.
    sh.click("toc.modifyStyle");
    sh.click("bold");
    sh.click("confirm");
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_EQ(sh.app.dialog->name(), "tocStyles");
    // Builds a separate dialog from the document's style and leaves app.dialog alone, so the bold
    // flag read from it is the stored one and not a value left in a form.
    const auto toc2 = dialogs::Dialog::modify_style(sh.app, "TOC2");
    ASSERT_TRUE(toc2);
    EXPECT_TRUE(toc2->get<dialogs::ModifyStyleForm>()->bold) << "the change reached the style";
    sh.click("confirm");
    EXPECT_EQ(sh.app.dialog->name(), "toc");
}

// Line Numbers and Hyphenation are no dialog-backed commands: without arguments they run, as
// their own defaults say (numbering switched on, automatic hyphenation toggled); their dialogs
// open from the menus' Options items.
TEST(LayoutCommands, WithoutArgumentsLineNumbersAndHyphenationRun) {
    // Missing arguments can arrive as an empty object or as null, and both must act alike. Each
    // gets a new shell, so the toggle and the numbering start from a fresh document.
    for (const Json& args : {Json::object(), Json(nullptr)}) {
        TemplatesShell sh;
        // Read first because the command toggles: the check is that the value flipped, whatever it
        // was at the start.
        const bool hyphenating = sh.settings().autoHyphenation;
        auto r = sh.app.run("layout.hyphenation", args);
        ASSERT_TRUE(r);
        // A "pending" key would mean that a dialog was opened instead of the command being run, as
        // tools.templates answers above.
        EXPECT_FALSE(r->contains("pending")) << *r;
        EXPECT_FALSE(sh.app.dialog);
        EXPECT_NE(sh.settings().autoHyphenation, hyphenating) << "automatic hyphenation toggled";
        r = sh.app.run("layout.lineNumbers", args);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->contains("pending")) << *r;
        EXPECT_FALSE(sh.app.dialog);
        ASSERT_TRUE(sh.app.session->doc.lastSection.lineNumbers) << "numbering switched on";
        EXPECT_EQ(sh.app.session->doc.lastSection.lineNumbers->restart, doc::section::LineNumberRestart::continuous);
    }
    // The menus' Options items open the dialogs.
    TemplatesShell sh;
    ASSERT_TRUE(sh.app.run("ui.dialog", Json{{"name", "lineNumbers"}}));
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_EQ(sh.app.dialog->name(), "lineNumbers");
    // The Line Numbers dialog is still open at this point, and the new one takes its place.
    ASSERT_TRUE(sh.app.run("ui.dialog", Json{{"name", "hyphenation"}}));
    ASSERT_TRUE(sh.app.dialog);
    EXPECT_EQ(sh.app.dialog->name(), "hyphenation");
}

}  // namespace
}  // namespace quirewell::interface
