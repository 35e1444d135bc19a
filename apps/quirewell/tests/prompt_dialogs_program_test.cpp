// The shell's questions in the real program, driven through the control channel under a
// display: Rename Document, the unsaved-changes prompt, Encrypt with Password, the Password
// dialog of a protected file and the question before a recovery copy is discarded. Typed
// passwords reach neither the inspection nor the log file, which the program writes at its most
// verbose here. QW_KEEP_SHOTS keeps the pictures.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "recovery_copies.hpp"
#include "testing/files.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

// Whether a name is a record id of the recovery store: 32 hexadecimal digits.
namespace quirewell::engine::recovery::desktop::detail {
bool valid_id(std::string_view id);
}  // namespace quirewell::engine::recovery::desktop::detail

namespace prompt_dialogs_program_test {

using namespace quirewell::testing;

const std::vector<std::string> kVerbose = {"QUIREWELL_LOG=trace"};

Json dialog(Program& p) { return p.call("ui.inspect")["result"]["dialog"]; }

std::string log_text(Program& p) {
    std::ifstream in(p.profile() / "logs" / "quirewell.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Neither the inspection nor the log file holds the text.
void kept_secret(Program& p, const std::string& secret) {
    EXPECT_EQ(p.call("ui.inspect")["result"].dump().find(secret), std::string::npos) << "in the inspection";
    EXPECT_EQ(log_text(p).find(secret), std::string::npos) << "in the log file";
}

void key(Program& p, const std::string& name, bool ctrl = false) {
    Json params = {{"key", name}};
    if (ctrl) params["ctrl"] = true;
    ASSERT_EQ(p.call("ui.key", params)["ok"], true);
    frames(p);
}

// A file saved by a program of its own, with a password when one is given.
void make_file(const fs::path& file, const std::string& text, const std::string& password = {}) {
    Program maker;
    ASSERT_TRUE(maker.started());
    ASSERT_EQ(maker.call("document.setText", {{"text", text}})["ok"], true);
    if (!password.empty()) {
        ASSERT_EQ(maker.call("file.encrypt", {{"password", password}})["ok"], true);
    }
    ASSERT_EQ(maker.call("file.saveAs", {{"path", file.string()}})["ok"], true);
}

TEST(PromptDialogsProgram, RenameDocumentRenamesWhatIsTyped) {
    REQUIRE_DISPLAY();
    Shots shots("rename-dialog");
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("ui.dialog", {{"name", "renameDocument"}})["result"], (Json{{"dialog", "renameDocument"}}));
    frames(p);
    EXPECT_EQ(dialog(p),
              (Json{{"dialog", "renameDocument"}, {"focus", false}, {"message", ""}, {"name", "Document1"}}));
    key(p, "A", true);  // the name field has the focus: select its text and type over it
    type_text(p, "Quarterly plan");
    EXPECT_EQ(dialog(p)["name"], "Quarterly plan");
    EXPECT_TRUE(shots.take(p, "typed"));
    key(p, "Return");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(p.call("ui.inspect")["result"]["title"], "Quarterly plan");

    // A name the command refuses stays in the dialog with the reason.
    ASSERT_EQ(p.call("ui.dialog", {{"name", "renameDocument"}})["ok"], true);
    frames(p);
    type_text(p, "/");
    key(p, "Return");
    const Json refused = dialog(p);
    EXPECT_EQ(refused["name"], "Quarterly plan/");
    EXPECT_NE(refused["message"].get<std::string>().find("valid document name"), std::string::npos) << refused;
    EXPECT_TRUE(shots.take(p, "refused"));
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(p.call("ui.inspect")["result"]["title"], "Quarterly plan");
}

TEST(PromptDialogsProgram, TheUnsavedChangesPromptAnswersKeysAndScripts) {
    REQUIRE_DISPLAY();
    Shots shots("save-prompt");
    TempFolder folder("qw_prompt_program_");
    const fs::path file = folder.path() / "Minutes.docx";
    ASSERT_NO_FATAL_FAILURE(make_file(file, "First draft"));
    // A file opened, not saved, in this run: AutoSave leaves it to the prompt.
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(until([&] { return p.call("document.text")["result"]["text"] == "First draft"; }));
    ASSERT_EQ(p.call("document.setText", {{"text", "Second draft"}})["ok"], true);
    auto ask = [&] {
        ASSERT_EQ(::kill(p.pid(), SIGTERM), 0);  // the desktop asks the window to close
        ASSERT_TRUE(until([&] {
            const Json d = dialog(p);
            return d.is_object() && d["dialog"] == "saveChanges";
        })) << dialog(p);
        frames(p);
    };
    ask();
    EXPECT_EQ(dialog(p),
              (Json{{"dialog", "saveChanges"}, {"message", ""}, {"name", "Minutes.docx"}, {"then", "file.close"}}));
    EXPECT_TRUE(shots.take(p, "asked"));
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_TRUE(p.running()) << "Cancel keeps the window";

    // A script answers a prompt the user's action opened.
    ask();
    EXPECT_EQ(p.call("ui.saveChanges", {{"answer", "cancel"}})["result"], (Json{{"done", false}}));
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(p.call("ui.saveChanges", {{"answer", "save"}})["error"], "no Save Changes prompt is open");

    // Enter saves, then the window closes.
    ask();
    ASSERT_EQ(p.call("ui.key", {{"key", "Return"}})["ok"], true);
    EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
    EXPECT_NE(file_bytes(file).size(), 0u);
    Program again({}, {file.string()});
    ASSERT_TRUE(again.started());
    EXPECT_TRUE(until([&] { return again.call("document.text")["result"]["text"] == "Second draft"; }));
}

// A macro whose step closes the document ends the program. With unsaved changes the prompt asks
// first, whatever the step's arguments say: Cancel keeps the document open, Don't Save ends the
// program. With none the program ends at once.
TEST(PromptDialogsProgram, AMacroThatClosesTheDocumentEndsTheProgramAskingFirst) {
    REQUIRE_DISPLAY();
    Shots shots("macro-close");
    const Json macro = {
        {"define", {{"name", "Shut"}, {"steps", {{{"command", "file.close"}, {"params", {{"force", true}}}}}}}},
        {"run", "Shut"}};
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Unsaved words"}})["ok"], true);
    for (const char* answer : {"cancel", "dontSave"}) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(p.call("tools.macros", macro)["ok"], true);
        ASSERT_TRUE(until([&] {
            const Json d = dialog(p);
            return d.is_object() && d["dialog"] == "saveChanges";
        })) << dialog(p);
        frames(p);
        EXPECT_EQ(dialog(p)["then"], "file.close");
        EXPECT_EQ(p.call("document.text")["result"]["text"], "Unsaved words");
        if (std::string_view(answer) == "cancel") {
            EXPECT_TRUE(shots.take(p, "asked"));
            EXPECT_EQ(p.call("ui.saveChanges", {{"answer", answer}})["result"]["done"], false);
            frames(p);
            EXPECT_EQ(dialog(p), nullptr);
            EXPECT_EQ(p.call("document.text")["result"]["text"], "Unsaved words") << "the program goes on";
        } else {
            EXPECT_EQ(p.call("ui.saveChanges", {{"answer", answer}})["result"]["done"], true);
        }
    }
    EXPECT_EQ(p.wait_exit(std::chrono::seconds(20)), std::optional<int>(0)) << "Don't Save ended the program";

    Program clean;
    ASSERT_TRUE(clean.started());
    ASSERT_EQ(clean.call("tools.macros", macro)["ok"], true);
    EXPECT_EQ(clean.wait_exit(std::chrono::seconds(20)), std::optional<int>(0)) << "nothing to lose: it ended at once";
}

// The paragraphs of a DOCX file as python-docx reads them, a line each.
std::string docx_text(const fs::path& file) {
    const auto [status, out] = quirewell::testing::run(
        "/usr/bin/python3 -c \"import sys, docx; "
        "print('\\n'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\" '" +
        file.string() + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    return out;
}

// AutoSave writes nothing while the Save Changes prompt asks about the changes, however long the
// answer takes: Don't Save then leaves the file as it was last saved, without the words it
// discarded. Before its first save the document's AutoSave switch is not turned on at all.
TEST(PromptDialogsProgram, AutoSaveWaitsWhileThePromptAsksAndDontSaveLeavesTheFileAsSaved) {
    REQUIRE_DISPLAY();
    Shots shots("autosave-prompt");
    TempFolder folder("qw_prompt_program_");
    const fs::path file = folder.path() / "Minutes.docx";
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("document.setText", {{"text", "Saved words"}})["ok"], true);
    const Json never_saved = p.call("file.autosave");
    EXPECT_EQ(never_saved["ok"], false) << never_saved.dump();
    EXPECT_EQ(never_saved["error"], "Save the document to turn on AutoSave");
    ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["ok"], true);
    EXPECT_EQ(p.call("file.autosave", {{"value", true}})["result"], (Json{{"value", true}}));
    const std::string saved = file_bytes(file);

    ASSERT_EQ(p.call("text.insert", {{"text", "Typed later. "}})["ok"], true);
    ASSERT_EQ(::kill(p.pid(), SIGTERM), 0);  // the desktop asks the window to close
    ASSERT_TRUE(until([&] {
        const Json d = dialog(p);
        return d.is_object() && d["dialog"] == "saveChanges";
    })) << dialog(p);
    // AutoSave writes a second and a half after the last edit: four seconds of frames would see it.
    const auto end = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < end) {
        frames(p);
        ASSERT_TRUE(file_bytes(file) == saved) << "AutoSave wrote while the prompt asked";
    }
    EXPECT_TRUE(shots.take(p, "asked"));
    EXPECT_EQ(dialog(p)["dialog"], "saveChanges");
    EXPECT_EQ(p.call("ui.saveChanges", {{"answer", "dontSave"}})["result"]["done"], true);
    EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
    EXPECT_EQ(docx_text(file), "Saved words\n");
}

// A document closed without saving keeps its crash-recovery copy: one a script closes with
// {"force": true} and one whose window closes with Don't Save, so the next start offers both.
TEST(PromptDialogsProgram, ADocumentClosedWithoutSavingKeepsItsRecoveryCopy) {
    REQUIRE_DISPLAY();
    TempFolder settings("qw_closed_copies_");
    {
        Program p;
        ASSERT_TRUE(p.started());
        const fs::path root = p.profile() / "recovery";
        auto records = [&] {
            std::size_t n = 0;
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(root, ec))
                n += quirewell::engine::recovery::desktop::detail::valid_id(e.path().filename().native());
            return n;
        };
        auto idle = [&] {
            const Json st = p.call("file.recover")["result"];
            return st["enabled"] == true && st["busy"] == false;
        };
        ASSERT_TRUE(until(idle));
        // A copy is written ten seconds after the start, or after the copy before, once changed.
        ASSERT_EQ(p.call("text.insert", {{"text", "Words a script gives up. "}})["ok"], true);
        ASSERT_TRUE(until([&] { return records() == 1 && idle(); })) << "no copy was written";
        ASSERT_EQ(p.call("file.close", {{"force", true}})["ok"], true);
        EXPECT_EQ(records(), 1u) << "the copy of the closed document went";

        ASSERT_EQ(p.call("file.new")["ok"], true);
        ASSERT_EQ(p.call("text.insert", {{"text", "Words the user gives up. "}})["ok"], true);
        ASSERT_TRUE(until([&] { return records() == 2 && idle(); })) << "no copy was written";
        ASSERT_EQ(::kill(p.pid(), SIGTERM), 0);
        ASSERT_TRUE(until([&] {
            const Json d = dialog(p);
            return d.is_object() && d["dialog"] == "saveChanges";
        })) << dialog(p);
        EXPECT_EQ(p.call("ui.saveChanges", {{"answer", "dontSave"}})["result"]["done"], true);
        EXPECT_EQ(p.wait_exit(10s), std::optional<int>(0));
        EXPECT_EQ(records(), 2u) << "the copy of the document closed with Don't Save went";
        if (fs::exists(root)) fs::copy(root, settings.path() / "recovery", fs::copy_options::recursive);
    }
    Program again({}, {}, settings.path());
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(until([&] {
        const Json st = again.call("file.recover")["result"];
        return st["enabled"] == true && st["busy"] == false;
    }));
    EXPECT_EQ(again.call("file.recover")["result"]["documents"].size(), 2u);
    EXPECT_EQ(inspect_after_frame(again)["ui"]["backstage"], true) << "the next start offers no copy";
}

TEST(PromptDialogsProgram, EncryptWithPasswordTakesMatchingEntriesOnly) {
    REQUIRE_DISPLAY();
    Shots shots("encrypt-dialog");
    Program p(kVerbose);
    ASSERT_TRUE(p.started());
    auto encrypted = [&] { return p.call("file.info")["result"]["encrypted"]; };
    ASSERT_EQ(p.call("document.setText", {{"text", "Salaries"}})["ok"], true);
    ASSERT_EQ(p.call("ui.dialog", {{"name", "encryptPassword"}})["ok"], true);
    frames(p);
    type_text(p, "marigold5");
    key(p, "Tab");
    type_text(p, "marigold6");
    EXPECT_TRUE(shots.take(p, "typed"));
    key(p, "Return");
    EXPECT_EQ(dialog(p), (Json{{"dialog", "encryptPassword"}, {"message", "The passwords don't match."}}));
    EXPECT_EQ(encrypted(), false);
    EXPECT_TRUE(shots.take(p, "mismatch"));
    // The password stays and the confirmation is emptied: typed again into it (a click puts the
    // keyboard there), the entries match.
    const Json items = p.call("ui.inspect")["result"]["dialogItems"];
    EXPECT_TRUE(items.contains("confirmation")) << items.dump();
    click_dialog_item(p, "confirmation");
    type_text(p, "marigold5");
    frames(p);
    key(p, "Return");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(encrypted(), true);
    EXPECT_EQ(p.call("ui.inspect")["result"]["status"],
              "The document will be saved with a password. Save it to protect it.");
    kept_secret(p, "marigold");
}

TEST(PromptDialogsProgram, AProtectedFileAsksForItsPassword) {
    REQUIRE_DISPLAY();
    Shots shots("password-dialog");
    TempFolder folder("qw_protected_");
    const fs::path file = folder.path() / "Budget.docx";
    ASSERT_NO_FATAL_FAILURE(make_file(file, "Numbers", "saffron9"));
    Program p(kVerbose, {file.string()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(until([&] { return dialog(p).is_object(); }));
    frames(p);
    EXPECT_EQ(dialog(p), (Json{{"dialog", "password"}, {"message", ""}, {"name", "Budget.docx"}}));
    EXPECT_TRUE(shots.take(p, "asked"));
    // OK without a password does nothing.
    key(p, "Return");
    EXPECT_EQ(dialog(p), (Json{{"dialog", "password"}, {"message", ""}, {"name", "Budget.docx"}}));
    // A wrong password says so and leaves the field empty, with the focus in it.
    type_text(p, "Saffron9");
    key(p, "Return");
    EXPECT_EQ(dialog(p)["message"],
              "That password isn't right. Check it (passwords are case-sensitive) and try again.");
    EXPECT_TRUE(shots.take(p, "wrong"));
    kept_secret(p, "Saffron9");
    type_text(p, "saffron9");
    key(p, "Return");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(p.call("document.text")["result"]["text"], "Numbers");
    EXPECT_EQ(p.call("file.info")["result"]["encrypted"], true);
    kept_secret(p, "saffron9");
    kept_secret(p, "affron");
}

// The empty password box takes the keyboard back whenever it lost it, but not from a button held
// down: a click on Cancel, pressed and then let go, closes the Password dialog without opening
// the file.
TEST(PromptDialogsProgram, CancelTakesAClickWhileThePasswordBoxIsEmpty) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_protected_");
    const fs::path file = folder.path() / "Budget.docx";
    ASSERT_NO_FATAL_FAILURE(make_file(file, "Numbers", "saffron9"));
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(until([&] { return dialog(p).is_object(); }));
    frames(p);
    ASSERT_EQ(dialog(p)["dialog"], "password");
    const Json cancel = p.call("ui.inspect")["result"]["dialogItems"]["cancel"]["rect"];
    ASSERT_TRUE(cancel.is_array());
    const Json at = {{"x", cancel[0].get<float>() + cancel[2].get<float>() / 2},
                     {"y", cancel[1].get<float>() + cancel[3].get<float>() / 2}};
    // Held down over some frames, as a hand clicks.
    ASSERT_EQ(p.call("ui.press", at)["ok"], true);
    frames(p);
    frames(p);
    EXPECT_EQ(dialog(p)["dialog"], "password");
    ASSERT_EQ(p.call("ui.release", at)["ok"], true);
    frames(p);
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_NE(p.call("document.text")["result"]["text"], "Numbers") << "the file stays closed";
}

// The question before a recovery copy another run left is discarded: Enter alone does nothing,
// Escape keeps the copy, and the answer "discard" deletes it.
TEST(PromptDialogsProgram, DiscardingARecoveryCopyAsksFirst) {
    REQUIRE_DISPLAY();
    Shots shots("discard-dialog");
    Program p;
    ASSERT_TRUE(p.started());
    const std::string id = "00112233445566778899aabbccddeeff";
    auto listed = [&] { return recovery_copies_listed(p); };
    ASSERT_TRUE(leave_and_list_recovery_copy(p, id));
    ASSERT_EQ(p.call("ui.recoveryDiscard", {{"id", id}})["result"], (Json{{"pending", "discardRecovery"}}));
    frames(p);
    EXPECT_EQ(dialog(p), (Json{{"dialog", "discardRecovery"}, {"id", id}, {"name", "Notes.docx"}}));
    EXPECT_TRUE(shots.take(p, "asked"));
    key(p, "Return");
    EXPECT_EQ(dialog(p)["dialog"], "discardRecovery") << "no button has the focus";
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_EQ(listed(), 1u) << "Cancel keeps the copy";

    ASSERT_EQ(p.call("ui.recoveryDiscard", {{"id", id}})["ok"], true);
    frames(p);
    ASSERT_EQ(p.call("ui.recoveryDiscard", {{"answer", "discard"}})["ok"], true);
    EXPECT_EQ(dialog(p), nullptr);
    EXPECT_TRUE(until([&] { return listed() == 0; }));
}

// The question before a copy is discarded takes only the open dialog's place: a colour dialog
// stays beside it. When the copy is gone by the time the answer comes, the discard fails and the
// question stays, as after any failed discard.
TEST(PromptDialogsProgram, TheDiscardQuestionTakesOnlyTheDialogsPlace) {
    REQUIRE_DISPLAY();
    Program p;
    ASSERT_TRUE(p.started());
    const std::string id = "00112233445566778899aabbccddeeff";
    ASSERT_TRUE(leave_and_list_recovery_copy(p, id));
    ASSERT_EQ(p.call("ui.dialog", {{"name", "colors"}})["ok"], true);
    ASSERT_EQ(p.call("ui.recoveryDiscard", {{"id", id}})["result"], (Json{{"pending", "discardRecovery"}}));
    frames(p);
    EXPECT_EQ(dialog(p)["dialog"], "colors") << "the colour dialog stays open";
    ASSERT_EQ(p.call("ui.closeDialog")["ok"], true);
    frames(p);
    ASSERT_EQ(dialog(p), nullptr);

    ASSERT_EQ(p.call("ui.recoveryDiscard", {{"id", id}})["ok"], true);
    frames(p);
    ASSERT_EQ(dialog(p)["dialog"], "discardRecovery");
    ASSERT_EQ(p.call("engine.execute", {{"command", "file.recover"}, {"params", {{"discard", id}}}})["ok"], true);
    ASSERT_TRUE(until([&] { return recovery_copies_listed(p) == 0; }));
    const Json late = p.call("ui.recoveryDiscard", {{"answer", "discard"}});
    EXPECT_EQ(late["error"], "no such recovery copy") << late.dump();
    frames(p);
    EXPECT_EQ(dialog(p)["dialog"], "discardRecovery") << "the question stays";
    key(p, "Escape");
    EXPECT_EQ(dialog(p), nullptr);
}

}  // namespace prompt_dialogs_program_test
