// The shell's questions in the dialog slot, without a window: Rename Document, the Password
// dialog of a protected file, the answers of the button rows, and what the toolkit keeps of a
// typed password once the field or its dialog lets go of it.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/utf8.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/dialog.hpp"
#include "interface/dialogs/prompts.hpp"
#include "testing/files.hpp"
#include "toolkit_context.hpp"

// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// What OK does in each dialog; true when the dialog is done. On failure the form's message says
// why and the user's input stays (but for what the dialog empties).
//
// Rename: a name that is the document's own once trimmed runs nothing; another runs file.rename
// with the name as typed.
bool apply_rename(DialogContext& ctx, RenameForm& f);
// Password: an empty password runs nothing (false, no message); else file.open is repeated with
// it. A wrong password empties the field and says so in the user's words.
bool apply_password(DialogContext& ctx, PasswordForm& f);
// The first button of a row clicked in this frame, by its answer; none when none was.
std::optional<std::string_view> first_clicked(std::initializer_list<std::pair<bool, std::string_view>> row);
// The Save Changes answer of a frame: "cancel" on Escape, else the clicked button's, else "save"
// on Enter while no button has the keyboard focus.
std::optional<std::string_view> save_changes_choice(bool escape, std::optional<std::string_view> clicked, bool enter,
                                                    bool button_focused);
// The Discard Recovery answer of a frame: Cancel clicked, else Escape, else Discard clicked.
std::optional<std::string_view> discard_choice(bool cancel_clicked, bool escape, bool discard_clicked);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::apply_password;
using detail::apply_rename;
using detail::discard_choice;
using detail::first_clicked;
using detail::save_changes_choice;
}  // namespace quirewell::interface::dialogs

namespace quirewell::interface {
namespace prompt_dialogs_test {

using Json = nlohmann::json;
namespace fs = std::filesystem;

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    template <class Form>
    Form* form() {
        return app.dialog ? app.dialog->get<Form>() : nullptr;
    }
    Json dialog() { return app.inspect()["dialog"]; }
};

TEST(RenameDialog, OpensOnTheTitleAndRenamesOnlyToAnotherName) {
    Shell s;
    EXPECT_EQ(*s.app.run("file.rename", Json::object()), (Json{{"pending", "renameDocument"}}));
    EXPECT_EQ(s.dialog(),
              (Json{{"dialog", "renameDocument"}, {"focus", true}, {"message", ""}, {"name", "Document1"}}));
    auto* form = s.form<dialogs::RenameForm>();
    ASSERT_TRUE(form);

    // The same name, also with spaces around it, closes without renaming.
    for (const char* same : {"Document1", "  Document1\t"}) {
        form->name = same;
        EXPECT_TRUE(dialogs::apply_rename(s.app, *form)) << same;
        EXPECT_FALSE(s.app.session->display_name) << same << ": nothing ran";
    }
    // A name the command refuses keeps the dialog with its reason and what was typed.
    form->name = "notes/draft";
    EXPECT_FALSE(dialogs::apply_rename(s.app, *form));
    EXPECT_EQ(form->name, "notes/draft");
    EXPECT_NE(form->message.find("valid document name"), std::string::npos) << form->message;
    // Another name renames the document (the command trims it).
    form->name = " Plans ";
    EXPECT_TRUE(dialogs::apply_rename(s.app, *form));
    EXPECT_EQ(s.app.session->display_name, std::optional<std::string>("Plans"));
}

// A rename takes the document's old path out of the recent list, every entry of it, byte for
// byte; a rename to the same name takes nothing out, and the path stays as it was written.
TEST(RenameDocument, PrunesTheOldPathFromTheRecentListOnlyWhenItChanged) {
    quirewell::testing::TempFolder folder{"qw_rename_recent_"};
    const std::string dir = folder.path().string();
    struct Case {
        const char* what;
        std::string written;  // the document's path as the session holds it
        const char* name;     // the new name
        std::vector<std::string> recent, kept;
    };
    const std::string plain = dir + "/Plan.docx", dotted = dir + "/./Plan.docx", doubled = dir + "//Plan.docx";
    const Case cases[] = {
        {"another name", plain, "Final", {plain, "/x/a.docx", plain, doubled}, {"/x/a.docx", doubled}},
        {"the same name, through a current-folder component",
         dotted,
         "Plan",
         {"/x/a.docx", dotted, doubled},
         {"/x/a.docx", doubled}},
    };
    for (const Case& c : cases) {
        Shell s;
        ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", plain}})) << c.what;
        s.app.session->path = c.written;
        s.app.ui.recent = c.recent;
        ASSERT_TRUE(s.app.run("file.rename", Json{{"name", c.name}})) << c.what;
        std::vector<std::string> rest = s.app.ui.recent;
        // The document's own path goes to the front of the list.
        ASSERT_FALSE(rest.empty()) << c.what;
        EXPECT_EQ(rest.front(), base::utf8::sanitize(*s.app.session->path)) << c.what;
        rest.erase(rest.begin());
        EXPECT_EQ(rest, c.kept) << c.what;
        fs::remove(dir + "/Final.docx");
    }
}

// A Dore document saved with a password, in a folder of the test's own.
struct Protected {
    quirewell::testing::TempFolder folder{"qw_password_"};
    std::string path = (folder.path() / "Budget.docx").string();
    Protected() {
        Shell maker;
        EXPECT_TRUE(maker.app.run("file.encrypt", Json{{"password", "tulip7"}}));
        auto saved = maker.app.run("file.saveAs", Json{{"path", path}});
        EXPECT_TRUE(saved) << saved.error().message();
    }
};

TEST(PasswordDialog, OpeningAProtectedFileAsksAndTheRightPasswordOpensIt) {
    Protected file;
    Shell s;
    s.app.ui.backstage = true;
    EXPECT_EQ(*s.app.run("file.open", Json{{"path", file.path}}), (Json{{"pending", "password"}}));
    EXPECT_EQ(s.dialog(), (Json{{"dialog", "password"}, {"message", ""}, {"name", "Budget.docx"}}));
    auto* form = s.form<dialogs::PasswordForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->repeat, (Json{{"path", file.path}}));

    // Nothing typed: OK does nothing.
    EXPECT_FALSE(dialogs::apply_password(s.app, *form));
    EXPECT_EQ(form->message, "");
    // A wrong password is said plainly and emptied; the document stays.
    form->password.assign("Tulip7");
    EXPECT_FALSE(dialogs::apply_password(s.app, *form));
    EXPECT_EQ(form->message, "That password isn't right. Check it (passwords are case-sensitive) and try again.");
    EXPECT_TRUE(form->password.empty());
    EXPECT_EQ(s.app.status_message, std::nullopt) << "the library's text stays out of the status line";
    EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false), "words");
    EXPECT_EQ(s.app.inspect().dump().find("Tulip7"), std::string::npos);
    // The right one opens it and leaves the File view.
    form->password.assign("tulip7");
    EXPECT_TRUE(dialogs::apply_password(s.app, *form));
    EXPECT_EQ(s.app.session->path, std::optional<std::string>(file.path));
    EXPECT_FALSE(s.app.ui.backstage);
    EXPECT_EQ(form->repeat, (Json{{"path", file.path}})) << "the retry keeps no password";
}

TEST(PasswordDialog, OnlyTheNeedForAPasswordOpensIt) {
    Protected file;
    Shell s;
    // A password given with the request opens at once; a wrong one is the request's own failure.
    auto wrong = s.app.run("file.open", Json{{"path", file.path}, {"password", "nope"}});
    ASSERT_FALSE(wrong);
    EXPECT_NE(wrong.error().message().find("the password is incorrect"), std::string::npos);
    EXPECT_FALSE(s.form<dialogs::PasswordForm>());
    EXPECT_TRUE(s.app.run("file.open", Json{{"path", file.path}, {"password", "tulip7"}}));
    EXPECT_FALSE(s.app.dialog);
    // A script's own requests never meet the dialog.
    Shell t;
    EXPECT_FALSE(t.app.execute("file.open", Json{{"path", file.path}}));
    EXPECT_FALSE(t.app.dialog);
    // The name is the path's last part, the whole text without one, or empty without a path.
    struct Case {
        Json args;
        const char* name;
    };
    const std::expected<Json, UiError> asks = std::unexpected(UiError("x: this document is protected with a password"));
    for (const Case& c : {Case{Json{{"path", "/tmp/a/Plan.docx"}, {"password", "old"}}, "Plan.docx"},
                          Case{Json{{"path", "/"}}, "/"}, Case{Json{{"data", "AAAA"}}, ""}}) {
        ASSERT_TRUE(dialogs::ask_password(t.app, c.args, asks)) << c.args.dump();
        EXPECT_EQ(t.form<dialogs::PasswordForm>()->name, c.name) << c.args.dump();
        EXPECT_FALSE(t.form<dialogs::PasswordForm>()->repeat.contains("password"));
    }
    EXPECT_FALSE(dialogs::ask_password(t.app, Json::object(), std::unexpected(UiError("the file isn't there"))));
}

// The open the unsaved-changes prompt held back is the user's own: answered either way, a
// protected file asks for its password there too, and the reply carries the wait.
TEST(PasswordDialog, TheOpenAnUnsavedChangesAnswerLetsGoOnAsksForThePassword) {
    Protected file;
    quirewell::testing::TempFolder folder{"qw_password_prompt_"};
    for (const char* answer : {"dontSave", "save"}) {
        Shell s;
        const std::string own = (folder.path() / "Notes.docx").string();
        ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", own}})) << answer;
        s.app.session->dirty = true;
        EXPECT_EQ(*s.app.run("file.open", Json{{"path", file.path}}), (Json{{"pending", "saveChanges"}})) << answer;
        auto answered = s.app.answer_save_changes(*SaveChoice::parse(answer));
        ASSERT_TRUE(answered) << answer << ": " << answered.error().message();
        EXPECT_EQ(*answered, (Json{{"done", true}, {"result", {{"pending", "password"}}}})) << answer;
        EXPECT_EQ(s.dialog(), (Json{{"dialog", "password"}, {"message", ""}, {"name", "Budget.docx"}})) << answer;
        EXPECT_EQ(s.form<dialogs::PasswordForm>()->repeat, (Json{{"path", file.path}})) << answer;
        EXPECT_EQ(s.app.session->path, std::optional<std::string>(own)) << answer << ": the document stays";
    }
    // Straight through the user's way on: the wait for a protected file; any other failure is
    // the open's own error, with no dialog.
    Shell t;
    EXPECT_EQ(*t.app.execute_user("file.open", Json{{"path", file.path}}), (Json{{"pending", "password"}}));
    EXPECT_TRUE(t.form<dialogs::PasswordForm>());
    Shell u;
    auto missing = u.app.execute_user("file.open", Json{{"path", (folder.path() / "gone.docx").string()}});
    EXPECT_FALSE(missing);
    EXPECT_FALSE(u.app.dialog);
}

TEST(PromptRows, TheClickedButtonAndTheKeysGiveTheAnswer) {
    using dialogs::first_clicked;
    EXPECT_EQ(first_clicked({{false, "cancel"}, {false, "dontSave"}, {false, "save"}}), std::nullopt);
    EXPECT_EQ(first_clicked({{false, "cancel"}, {true, "dontSave"}, {true, "save"}}), "dontSave");
    struct Save {
        bool escape;
        std::optional<std::string_view> clicked;
        bool enter, focused;
        std::optional<std::string_view> answer;
    };
    for (const Save& c :
         {Save{true, "save", true, false, "cancel"}, Save{false, "dontSave", true, false, "dontSave"},
          Save{false, std::nullopt, true, false, "save"}, Save{false, std::nullopt, true, true, std::nullopt},
          Save{false, std::nullopt, false, false, std::nullopt}})
        EXPECT_EQ(dialogs::save_changes_choice(c.escape, c.clicked, c.enter, c.focused), c.answer);
    EXPECT_EQ(dialogs::discard_choice(false, true, true), "cancel") << "Escape wins over a click on Discard";
    EXPECT_EQ(dialogs::discard_choice(true, false, false), "cancel");
    EXPECT_EQ(dialogs::discard_choice(false, false, true), "discard");
    EXPECT_EQ(dialogs::discard_choice(false, false, false), std::nullopt);
}

// Frames of the dialog over a toolkit without a window: characters typed, keys pressed.
struct Frames {
    ToolkitContext toolkit;
    Shell s;
    void frame(std::string_view typed = {}, ImGuiKey key = ImGuiKey_COUNT) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        for (char c : typed) io.AddInputCharacter(static_cast<unsigned char>(c));
        for (bool& down : io.KeysDown) down = false;
        if (key != ImGuiKey_COUNT) io.KeysDown[io.KeyMap[key]] = true;
        ImGui::NewFrame();
        dialogs::show(s.app);
        ImGui::Render();
    }
};

// What the toolkit holds of the field's text, in both encodings and as it was on activation.
bool toolkit_holds(std::string_view text) {
    const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
    const std::string a(state.TextA.Data ? state.TextA.Data : "", state.TextA.Data ? state.TextA.Capacity : 0);
    std::u16string w;
    for (int i = 0; i < state.TextW.Capacity; ++i) w.push_back(static_cast<char16_t>(state.TextW.Data[i]));
    const std::u16string wide(text.begin(), text.end());
    return a.find(text) != std::string::npos || w.find(wide) != std::u16string::npos;
}

bool toolkit_state_zero() {
    const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
    auto zero = [](const auto& v) { return std::all_of(v.Data, v.Data + v.Capacity, [](auto c) { return c == 0; }); };
    const auto* stb = reinterpret_cast<const unsigned char*>(&state.Stb);
    return state.ID == 0 && zero(state.TextW) && zero(state.TextA) && zero(state.InitialTextA) &&
           std::all_of(stb, stb + sizeof state.Stb, [](unsigned char c) { return c == 0; });
}

TEST(SecretFields, TheToolkitForgetsATypedPasswordWhenTheDialogCloses) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "closed by the shell");
        Frames f;
        ASSERT_TRUE(f.s.app.run("ui.dialog", Json{{"name", "encryptPassword"}}));
        f.frame();
        f.frame();
        f.frame("hunter2");
        f.frame();
        auto* form = f.s.form<dialogs::EncryptForm>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->password.view(), "hunter2") << "the first field took the typing";
        EXPECT_TRUE(toolkit_holds("hunter2")) << "the toolkit edits its own copy";
        if (escape)
            f.frame({}, ImGuiKey_Escape);
        else
            f.s.app.close_dialogs();
        f.frame();
        EXPECT_FALSE(f.s.app.dialog);
        EXPECT_FALSE(toolkit_holds("hunter2"));
        EXPECT_TRUE(toolkit_state_zero());
    }
}

// The empty password box takes the keyboard back only while nothing else is being pressed: a
// click on Cancel completes and closes the dialog.
TEST(SecretFields, CancelCanBeClickedWhileThePasswordIsEmpty) {
    Frames f;
    ASSERT_TRUE(f.s.app.run("ui.dialog", Json{{"name", "encryptPassword"}}));
    f.frame();
    f.frame();
    const Json cancel = dialogs::drawn_items().value("cancel", Json())["rect"];
    ASSERT_TRUE(cancel.is_array());
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(cancel[0].get<float>() + cancel[2].get<float>() / 2,
                         cancel[1].get<float>() + cancel[3].get<float>() / 2);
    f.frame();
    io.MouseDown[0] = true;
    f.frame();
    f.frame();
    io.MouseDown[0] = false;
    f.frame();
    f.frame();
    EXPECT_FALSE(f.s.app.dialog);
}

TEST(SecretFields, TheToolkitForgetsAPasswordWhenItsFieldLetsGo) {
    Frames f;
    ASSERT_TRUE(f.s.app.run("ui.dialog", Json{{"name", "encryptPassword"}}));
    f.frame();
    f.frame();
    f.frame("hunter2");
    f.frame({}, ImGuiKey_Tab);  // on to the confirmation
    f.frame();
    f.frame("x");
    f.frame();
    auto* form = f.s.form<dialogs::EncryptForm>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->password.view(), "hunter2");
    EXPECT_EQ(form->confirmation.view(), "x");
    EXPECT_FALSE(toolkit_holds("hunter2")) << "the first field's text went when the focus left it";
    // Enter with entries that differ: the dialog stays, the typed text is nowhere in the toolkit.
    f.frame({}, ImGuiKey_Enter);
    f.frame();
    ASSERT_TRUE(f.s.form<dialogs::EncryptForm>());
    EXPECT_EQ(f.s.form<dialogs::EncryptForm>()->message, "The passwords don't match.");
    EXPECT_TRUE(toolkit_state_zero());
}

// The name field takes the focus at once, with the name selected so that typing replaces it,
// and refuses a 201st character, also of a wider script.
TEST(RenameDialog, TheNameFieldStopsAtTwoHundredCharacters) {
    Frames f;
    ASSERT_TRUE(f.s.app.run("ui.dialog", Json{{"name", "renameDocument"}}));
    f.frame();
    f.frame();
    f.frame(std::string(199, 'x'));
    f.frame();
    auto* form = f.s.form<dialogs::RenameForm>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->focus);
    EXPECT_EQ(form->name, std::string(199, 'x'));
    ImGui::GetIO().AddInputCharactersUTF8("\u00e9\u00e9");
    f.frame();
    f.frame();
    EXPECT_EQ(form->name, std::string(199, 'x') + "\u00e9");
    EXPECT_EQ(base::utf8::count_chars(form->name), 200u);
}

// The unsaved-changes prompt's keys: Enter saves and then runs what waited, Escape cancels.
TEST(SaveChangesDialog, KeysAnswerThroughTheShell) {
    quirewell::testing::TempFolder folder("qw_prompt_keys_");
    Frames f;
    ZuvaApp& app = f.s.app;
    app.session->path = (folder.path() / "Letter.docx").string();
    ASSERT_TRUE(app.run("document.setText", Json{{"text", "Dear all"}}));
    ASSERT_EQ(*app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
    EXPECT_EQ(f.s.dialog()["name"], "Letter.docx");
    f.frame();
    f.frame({}, ImGuiKey_Escape);
    EXPECT_FALSE(app.dialog);
    EXPECT_TRUE(app.document_open()) << "Cancel runs nothing";
    EXPECT_FALSE(fs::exists(*app.session->path));

    ASSERT_EQ(*app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
    f.frame();
    f.frame({}, ImGuiKey_Enter);
    EXPECT_FALSE(app.dialog);
    EXPECT_TRUE(fs::exists(folder.path() / "Letter.docx")) << "Save saved first";
    EXPECT_FALSE(app.document_open()) << "then the document closed";
}

TEST(DiscardDialog, EnterDoesNothingAndEscapeKeepsTheCopy) {
    Frames f;
    f.s.app.dialog = dialogs::Dialog(dialogs::DiscardForm{"0123", "Notes.docx"});
    f.frame();
    f.frame({}, ImGuiKey_Enter);
    EXPECT_TRUE(f.s.form<dialogs::DiscardForm>()) << "no button has the focus";
    f.frame({}, ImGuiKey_Escape);
    EXPECT_FALSE(f.s.app.dialog);
}

}  // namespace prompt_dialogs_test
}  // namespace quirewell::interface
