// Encrypt with Password (file.encrypt without a password), the question before a recovery copy
// is discarded (ui.recoveryDiscard), both in the dialog slot, the notices of files that could not
// be opened or were opened in part, the question before a save loses columns and the Support
// button's web page (ui.discord), without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "doc/model/block.hpp"
#include "doc/model/table.hpp"
#include "docjson/snapshot.hpp"
#include "engine/recovery/service.hpp"
#include "engine/recovery/store.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "interface/app.hpp"
#include "interface/chrome/i18n.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/prompts.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "testing/zip_builder.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::confirm::detail {
// The user's words for why a file could not be opened, from the file layer's failure text.
std::string open_failure_reason(std::string_view error);
// The user's words for why a save failed, from the file layer's failure text: the system's
// reason said as a person would, and what to do next.
std::string save_failure_reason(std::string_view error);
// The notice's OK: the notice goes, and the status line with it.
void dismiss_notice(dialogs::DialogContext& ctx);
// The question's buttons, "save" (Save Anyway), "saveAs" or "cancel": saves over the file all the
// same (then runs the waiting command), asks for another name, or leaves everything as it is.
std::expected<nlohmann::json, UiError> answer_loss(dialogs::DialogContext& ctx, std::string_view choice);
}  // namespace quirewell::interface::confirm::detail
namespace quirewell::interface::confirm {
using detail::answer_loss;
using detail::dismiss_notice;
using detail::open_failure_reason;
using detail::save_failure_reason;
}  // namespace quirewell::interface::confirm
// Steps of the dialog that its own interface cannot show on their own.
namespace quirewell::interface::dialogs::detail {
// Encrypt: entries that differ say so and empty the confirmation; equal ones run file.encrypt
// with the text, or with null when both are empty (the password is removed).
bool apply_encrypt(DialogContext& ctx, EncryptForm& f);
}  // namespace quirewell::interface::dialogs::detail
namespace quirewell::interface::dialogs {
using detail::apply_encrypt;
}  // namespace quirewell::interface::dialogs

namespace quirewell::interface {
namespace confirm_dialogs_test {

using Json = nlohmann::json;
namespace fs = std::filesystem;

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr};
    std::string run_error(std::string_view id, const Json& args) {
        auto r = app.run(id, args);
        return r ? "success: " + r->dump() : r.error().message();
    }
    dialogs::EncryptForm* encrypt_form() { return app.dialog ? app.dialog->get<dialogs::EncryptForm>() : nullptr; }
    dialogs::DiscardForm* discard_form() { return app.dialog ? app.dialog->get<dialogs::DiscardForm>() : nullptr; }
};

void type(base::Secret& field, std::string_view text) {
    ASSERT_LT(text.size(), field.capacity());
    field.assign(text);
}

TEST(EncryptDialog, OpensWhenThePasswordIsMissing) {
    Shell s;
    EXPECT_EQ(*s.app.run("file.encrypt", Json::object()), (Json{{"pending", "encryptPassword"}}));
    ASSERT_TRUE(s.encrypt_form());
    EXPECT_TRUE(s.app.modal_open());
    EXPECT_EQ(s.app.inspect()["dialog"], (Json{{"dialog", "encryptPassword"}, {"message", ""}}));
    EXPECT_FALSE(s.app.session->password) << "opening the dialog changes nothing";
    EXPECT_EQ(*s.app.run("ui.closeDialog", Json::object()), Json::object());
    EXPECT_FALSE(s.encrypt_form());

    // Any other argument runs the command: a null password removes the password.
    EXPECT_EQ(*s.app.run("file.encrypt", Json{{"password", "secret"}}), (Json{{"encrypted", true}}));
    EXPECT_EQ(*s.app.run("file.encrypt", Json{{"password", nullptr}}), (Json{{"encrypted", false}}));
    EXPECT_FALSE(s.encrypt_form());
    EXPECT_EQ(*s.app.run("file.encrypt", Json{{"other", 1}}), (Json{{"pending", "encryptPassword"}}));
    EXPECT_EQ(*s.app.run("ui.dialog", Json{{"name", "encryptPassword"}}), (Json{{"dialog", "encryptPassword"}}));
    EXPECT_TRUE(s.encrypt_form());
}

TEST(EncryptDialog, OkComparesTheEntriesAndSetsOrRemovesThePassword) {
    struct Case {
        const char* what;
        std::string password, confirmation;
        bool done;
        std::optional<std::string> session_password;
        const char* message;                  // the dialog's message, or the status line's when done
        const char* confirmation_after = "";  // what the confirmation holds when the dialog stays
    };
    const std::string long_password(256, 'x');
    const Case cases[] = {
        {"different entries", "secret", "Secret", false, std::nullopt, "The passwords don't match."},
        {"only the first", "secret", "", false, std::nullopt, "The passwords don't match."},
        {"only the second", "", "secret", false, std::nullopt, "The passwords don't match."},
        {"equal entries", "secret", "secret", true, "secret",
         "The document will be saved with a password. Save it to protect it."},
        {"both empty", "", "", true, std::nullopt, "The password is removed. Save the document to keep the change."},
        {"too long", long_password, long_password, false, std::nullopt,
         "bad parameters: encrypted document: passwords are at most 255 characters", long_password.c_str()},
    };
    for (const Case& c : cases) {
        Shell s;
        s.app.run("file.encrypt", Json::object());
        ASSERT_TRUE(s.encrypt_form()) << c.what;
        dialogs::EncryptForm& form = *s.encrypt_form();
        type(form.password, c.password);
        type(form.confirmation, c.confirmation);
        EXPECT_EQ(dialogs::apply_encrypt(s.app, form), c.done) << c.what;
        EXPECT_EQ(s.app.session->password ? std::optional<std::string>(s.app.session->password->view()) : std::nullopt,
                  c.session_password)
            << c.what;
        if (c.done) {
            EXPECT_EQ(s.app.status_message, std::optional<std::string>(c.message)) << c.what;
        } else {
            EXPECT_EQ(form.message, c.message) << c.what;
            EXPECT_EQ(form.password.view(), c.password) << c.what << ": the password stays";
            // Entries that differ leave only the confirmation to type again; a refused command
            // keeps both.
            EXPECT_EQ(form.confirmation.view(), std::string_view(c.confirmation_after)) << c.what;
        }
    }
}

// OK gives file.encrypt as the user's own command: one given while an earlier command waits for
// the layout waits behind it, and the password is set when its turn comes.
TEST(EncryptDialog, OkWaitsBehindACommandHeldForTheLayout) {
    Shell s;
    s.app.run("file.encrypt", Json::object());
    ASSERT_TRUE(s.encrypt_form());
    s.app.held_commands.push_back(ZuvaApp::HeldCommand{"caret.right", engine::JsonBox(Json::object()),
                                                       s.app.session->document_generation, nullptr, nullptr});
    type(s.encrypt_form()->password, "held secret");
    type(s.encrypt_form()->confirmation, "held secret");
    EXPECT_TRUE(dialogs::apply_encrypt(s.app, *s.encrypt_form()));
    ASSERT_EQ(s.app.held_commands.size(), 2u);
    EXPECT_EQ(s.app.held_commands.back().id, "file.encrypt");
    EXPECT_FALSE(s.app.session->password) << "the earlier command goes first";
    AppSteps::run_held_commands(s.app);
    EXPECT_TRUE(s.app.held_commands.empty());
    ASSERT_TRUE(s.app.session->password);
    EXPECT_EQ(s.app.session->password->view(), "held secret");
    EXPECT_EQ(s.app.session->selection.focus.off, 1u) << "the caret moved first";
}

TEST(EncryptDialog, ThePasswordRemovesAnEarlierOneAndNeverReachesTheInspection) {
    Shell s;
    ASSERT_TRUE(s.app.run("file.encrypt", Json{{"password", "earlier"}}));
    s.app.run("file.encrypt", Json::object());
    ASSERT_TRUE(s.encrypt_form());
    type(s.encrypt_form()->password, "typed secret");
    type(s.encrypt_form()->confirmation, "typed secret");
    EXPECT_EQ(s.app.inspect().dump().find("typed secret"), std::string::npos);
    type(s.encrypt_form()->password, "");
    type(s.encrypt_form()->confirmation, "");
    EXPECT_TRUE(dialogs::apply_encrypt(s.app, *s.encrypt_form()));
    EXPECT_FALSE(s.app.session->password) << "empty entries remove the password";
}

constexpr const char* kId = "0123456789abcdef0123456789abcdef";

// A session whose recovery service lists one copy a crashed run left.
void serve_one_copy(engine::Session& s, const fs::path& root) {
    fs::create_directories(root);
    {
        // The crashed run's store is gone before the service looks.
        engine::recovery::desktop::Store store(root);
        docjson::Snapshot snap;
        snap.version = 1;
        snap.info = {kId, "Left behind.docx", "2026-01-02T03:04:05Z"};
        snap.document = doc::Document::from_text("what the crash left");
        ASSERT_TRUE(store.write_snapshot(snap));
    }
    auto started = engine::recovery::Recovery::start(root, {});
    ASSERT_TRUE(started) << started.error().message();
    s.recovery = *started;
    for (int i = 0; i < 500 && s.recovery->busy && s.recovery->alive; ++i) {
        s.recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(s.recovery->documents.size(), 1u) << s.recovery->error.value_or("");
}

TEST(RecoveryDiscard, FailuresChangeNothing) {
    Shell s;
    struct Case {
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {Json::object(), "`id` is required"},
        {Json{{"id", 5}}, "`id` is required"},
        {Json{{"id", kId}}, "no such recovery copy"},  // no recovery service
        {Json{{"answer", "discard"}}, "no recovery discard is pending"},
        {Json{{"answer", "cancel"}, {"id", kId}}, "no recovery discard is pending"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.run_error("ui.recoveryDiscard", c.args), c.error) << c.args.dump();
    EXPECT_FALSE(s.discard_form());
}

TEST(RecoveryDiscard, AsksThenDiscardsOrKeepsTheCopy) {
    quirewell::testing::TempFolder folder("qw_discard_");
    Shell s;
    serve_one_copy(*s.app.session, folder.path() / "recovery");
    EXPECT_EQ(s.run_error("ui.recoveryDiscard", Json{{"id", "ffff"}}), "no such recovery copy");

    EXPECT_EQ(*s.app.run("ui.recoveryDiscard", Json{{"id", kId}}), (Json{{"pending", "discardRecovery"}}));
    ASSERT_TRUE(s.discard_form());
    EXPECT_TRUE(s.app.modal_open());
    EXPECT_EQ(s.app.inspect()["dialog"],
              (Json{{"dialog", "discardRecovery"}, {"id", kId}, {"name", "Left behind.docx"}}));
    EXPECT_EQ(s.run_error("ui.recoveryDiscard", Json{{"answer", "Discard"}}), "`answer` must be discard or cancel");
    EXPECT_TRUE(s.discard_form()) << "a bad answer leaves the question open";
    EXPECT_EQ(*s.app.run("ui.recoveryDiscard", Json{{"answer", "cancel"}}), (Json{{"discarded", false}}));
    EXPECT_FALSE(s.discard_form());
    EXPECT_EQ(s.app.session->recovery->documents.size(), 1u) << "cancel keeps the copy";

    // Another dialog opened since: the answer is not taken for it.
    s.app.run("ui.recoveryDiscard", Json{{"id", kId}});
    s.app.run("file.encrypt", Json::object());
    EXPECT_FALSE(s.discard_form()) << "the new dialog replaced the question";
    EXPECT_EQ(s.run_error("ui.recoveryDiscard", Json{{"answer", "discard"}}), "no recovery discard is pending");
    EXPECT_TRUE(s.encrypt_form()) << "and the other dialog stays open";

    s.app.run("ui.recoveryDiscard", Json{{"id", kId}});
    auto discarded = s.app.run("ui.recoveryDiscard", Json{{"answer", "discard"}});
    ASSERT_TRUE(discarded) << discarded.error().message();
    EXPECT_TRUE(discarded->contains("documents")) << "the reply is file.recover's: " << discarded->dump();
    EXPECT_FALSE(s.discard_form());
    for (int i = 0; i < 500 && s.app.session->recovery->busy; ++i) {
        s.app.session->recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(s.app.session->recovery->documents.empty()) << "the copy is gone";
}

// The open document's own copy is among the copies the question may be asked of, as file.recover
// lists it.
TEST(RecoveryDiscard, TheOpenDocumentsOwnCopyCanBeDiscarded) {
    quirewell::testing::TempFolder folder("qw_discard_own_");
    Shell s;
    engine::Session& session = *s.app.session;
    serve_one_copy(session, folder.path() / "recovery");
    session.dirty = true;
    session.edit_generation += 1;
    ASSERT_TRUE(session.recovery->tick(session, engine::recovery::Clock::now() + std::chrono::seconds(11)));
    for (int i = 0; i < 500 && session.recovery->busy; ++i) {
        session.recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(session.recovery->record);
    const std::string own = *session.recovery->record;
    ASSERT_EQ(session.recovery->documents.size(), 2u);

    EXPECT_EQ(*s.app.run("ui.recoveryDiscard", Json{{"id", own}}), (Json{{"pending", "discardRecovery"}}));
    ASSERT_TRUE(s.discard_form());
    EXPECT_EQ(s.discard_form()->id, own);
    auto discarded = s.app.run("ui.recoveryDiscard", Json{{"answer", "discard"}});
    ASSERT_TRUE(discarded) << discarded.error().message();
    EXPECT_FALSE(s.discard_form());
}

// A copy restored in the document's place takes the window back to it: the open dialogs close
// (the colour dialog among them, which showed the replaced document's colour), so does the File
// view, the pages take the keyboard, and a save made of the replaced document no longer counts
// for AutoSave.
TEST(RecoveryRestore, ARestoredCopyTakesTheWindowBackToTheDocument) {
    quirewell::testing::TempFolder folder("qw_restore_");
    Shell s;
    serve_one_copy(*s.app.session, folder.path() / "recovery");
    s.app.recovery_tick();
    EXPECT_TRUE(s.app.ui.backstage);
    EXPECT_EQ(s.app.ui.backstagePage, "recover") << "the copy is offered once its list has come";

    s.app.user_saved_path = "/tmp/Report.docx";
    ASSERT_EQ(*s.app.run("ui.dialog", Json{{"name", "zoom"}}), Json({{"dialog", "zoom"}}));
    ASSERT_TRUE(s.app.run("ui.dialog", Json{{"name", "colors"}}));
    s.app.canvas.focus_request = false;
    ASSERT_TRUE(s.app.session->run("file.recover", Json{{"restore", kId}}));
    auto text = [&] { return s.app.session->doc.story_text(doc::StoryRef::Body(), false); };
    for (int i = 0; i < 500 && text() != "what the crash left"; ++i) {
        s.app.recovery_tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(text(), "what the crash left");
    EXPECT_FALSE(s.app.dialog);
    EXPECT_FALSE(s.app.colors);
    EXPECT_FALSE(s.app.ui.backstage);
    EXPECT_TRUE(s.app.canvas.focus_request);
    EXPECT_FALSE(s.app.user_saved_path);
}

fs::path fixture(const char* relative) { return fs::path(quirewell::testing::testdata_dir()) / relative; }

// A flat OpenDocument text: the whole document in one XML file, as the office suite writes it,
// which no reader here takes.
constexpr std::string_view kFlatOdt =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\" "
    "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
    "<text:p>Shopping list</text:p></office:text></office:body></office:document>\n";

void put(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(FileNotice, AFileThatCannotBeOpenedIsToldOfInTheUsersWords) {
    quirewell::testing::TempFolder folder("qw_notice_");
    const std::string damaged = "This file is damaged, or it is not a document Velmarrow Dore can open.";
    const std::string whole = quirewell::testing::file_bytes(fixture("docx/equation.docx"));
    put(folder / "cut.docx", whole.substr(0, whole.size() / 2));
    put(folder / "notes.docx", "Shopping list: eggs, milk\n");
    put(folder / "notes.rtf", "Shopping list: eggs, milk\n");
    // Bytes that are neither a document nor text.
    const std::string_view blob("\x01\x02\x00\x03\xfe\xff\x00\x10", 8);
    put(folder / "flat.fodt", blob);
    put(folder / "flat", blob);
    fs::copy_file(fixture("docbin/v95.doc"), folder / "old.doc");
    fs::create_directory(folder / "folder.docx");
    struct Case {
        const char* name;
        std::string reason;
    };
    const Case cases[] = {
        {"cut.docx", damaged},
        {"notes.docx", damaged},
        {"notes.rtf", damaged},
        {"old.doc", damaged},  // a 6.0/95 document, which the legacy reader refuses
        // A format no reader takes is named as such: nothing in it is damaged.
        {"flat.fodt", "Velmarrow Dore doesn't open .fodt files: that is not a format it can read."},
        {"flat", "This file is not in a format Velmarrow Dore can read."},
        {"missing.docx", "The file isn't there. It may have been moved, renamed or deleted."},
        {"folder.docx", "This is a folder, not a file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell s;
        const std::string path = (folder / c.name).string();
        auto r = s.app.run("file.open", Json{{"path", path}});
        ASSERT_FALSE(r);
        EXPECT_TRUE(s.app.modal_open());
        EXPECT_EQ(s.app.inspect()["dialog"],
                  (Json{{"name", "notice"},
                        {"dialog", "notice"},
                        {"form",
                         {{"title", std::string("Couldn't open ") + c.name}, {"message", c.reason}, {"path", path}}}}));
        EXPECT_EQ(s.app.inspect()["status"], nullptr) << "the library's text stays out of the status line";
        EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false), "words") << "the document stays";
        confirm::dismiss_notice(s.app);
        EXPECT_FALSE(s.app.modal_open());
    }
    // Text under a name no reader takes opens as text, markup too: a flat OpenDocument file shows
    // its tags.
    for (const char* name : {"text.fodt", "text"}) {
        SCOPED_TRACE(name);
        put(folder / name, kFlatOdt);
        Shell s;
        auto r = s.app.run("file.open", Json{{"path", (folder / name).string()}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_FALSE(s.app.modal_open());
        EXPECT_TRUE(s.app.session->doc.story_text(doc::StoryRef::Body(), false).starts_with("<?xml"));
    }
    // A password the document asks for is said plainly too.
    EXPECT_EQ(confirm::open_failure_reason("a.docx: this document is protected with a password"),
              "This document is protected with a password. Open it again and enter the password.");
    // An encryption the reader cannot undo is no damage either, and no password would open it.
    for (const char* kind : {"this file uses Standard encryption (Office 2007), which Velmarrow Dore can't open yet",
                             "this file uses extensible encryption, which Velmarrow Dore can't open"})
        EXPECT_EQ(confirm::open_failure_reason(std::string("encrypted document: ") + kind),
                  "This document is encrypted in a way Velmarrow Dore can't open yet. Remove the password in the "
                  "program that made it, then open it again.")
            << kind;
    EXPECT_EQ(confirm::open_failure_reason("a.docx: Permission denied (os error 13)"),
              "You don't have permission to open this file.");
    // A package that expands past its limits, and a binary document past the reading budget,
    // are too large to open, not damaged.
    EXPECT_EQ(
        confirm::open_failure_reason("a.docx: limit exceeded: part word/document.xml decompresses past the size limit"),
        "This document is too large to open (part word/document.xml decompresses past the size limit).");
    EXPECT_EQ(confirm::open_failure_reason("a.docx: limit exceeded: part word/media/a.png declares 300000000 bytes"),
              "This document is too large to open (part word/media/a.png declares 300000000 bytes).");
    EXPECT_EQ(confirm::open_failure_reason("a.doc: limit exceeded: too large to open: more than 1,000,000 paragraphs"),
              "This document is too large to open (more than 1,000,000 paragraphs).");
}

// A save refused because opening would refuse the file names opening's limit in words, not the
// package writer's text.
TEST(FileNotice, ASaveOpeningWouldRefuseSaysSoInWords) {
    const char* const tail = "Make the document smaller, or save it in another format with Save As.";
    EXPECT_EQ(confirm::save_failure_reason("limit exceeded: part word/document.xml declares 313500179 bytes"),
              std::string("The file would be too large to open again (part word/document.xml declares 313500179 "
                          "bytes). ") +
                  tail);
    EXPECT_EQ(
        confirm::save_failure_reason("too large to open: a paragraph of more than 4 MiB of text"),
        std::string("The file would be too large to open again (a paragraph of more than 4 MiB of text). ") + tail);
}

// A document whose file name is not UTF-8 (opened from the command line) that cannot be saved is
// named in the notice with a replacement character for each bad byte, and a script still sees
// the window with the notice open.
TEST(FileNotice, AFileNameThatIsNotUtf8IsNamedReadably) {
    Shell s;
    s.app.session->path = "/nonexistent-qw-folder/caf\xE9.docx";
    s.app.session->dirty = true;
    ASSERT_FALSE(s.app.run("file.save", Json::object()));
    ASSERT_TRUE(s.app.notice);
    EXPECT_EQ(s.app.notice->title, "Couldn't save caf\uFFFD.docx");
    EXPECT_EQ(s.app.notice->path, "/nonexistent-qw-folder/caf\uFFFD.docx");
    Json seen;
    ASSERT_NO_THROW(seen = s.app.inspect());
    EXPECT_EQ(seen["dialog"]["form"]["title"], "Couldn't save caf\uFFFD.docx");
}

// The key that opened the file (Enter in a file browser drawn before the notice in the same
// frame) does not dismiss the notice; Enter pressed afterwards does.
TEST(FileNotice, EnterDismissesItOnlyOnceItIsShown) {
    ToolkitContext toolkit;
    Shell s;
    auto frame = [&](bool enter) {
        ImGuiIO& io = ImGui::GetIO();
        io.DeltaTime = 1.0f / 60;
        io.KeysDown[io.KeyMap[ImGuiKey_Enter]] = enter;
        ImGui::NewFrame();
        confirm::show(s.app);
        ImGui::Render();
    };
    s.app.notice = std::make_unique<confirm::NoticeForm>(
        confirm::NoticeForm{"Couldn't open notes.docx", "This file is damaged.", "/tmp/notes.docx"});
    frame(true);
    EXPECT_TRUE(s.app.notice) << "the opening key is not taken";
    frame(false);
    EXPECT_TRUE(s.app.notice);
    frame(true);
    EXPECT_FALSE(s.app.notice);
}

// A status message stays for its time whatever is done meanwhile, until a newer one takes its
// place: a failing command leaves its own reason there.
TEST(FileNotice, AStatusMessageStaysUntilANewerOneReplacesIt) {
    Shell s;
    s.app.status("Exported copy.pdf");
    EXPECT_EQ(s.app.inspect()["status"], "Exported copy.pdf");
    EXPECT_TRUE(s.app.run("ui.tab", Json{{"tab", "Insert"}}));
    EXPECT_TRUE(s.app.execute("file.info", Json::object()));
    ASSERT_TRUE(s.app.run("document.setText", Json{{"text", "typed"}}));
    EXPECT_EQ(s.app.inspect()["status"], "Exported copy.pdf");
    const auto failed = s.app.run("document.setText", Json{{"text", 5}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(s.app.inspect()["status"], failed.error().message());
}

// A document with a header, a footnote and a comment besides its text.
doc::Document with_parts() {
    doc::Document d = doc::Document::from_text("More words");
    auto part = [&](std::uint32_t id, doc::PartKind kind, const char* text) {
        doc::Part p;
        p.kind = kind;
        p.blocks = doc::Blocks({doc::para_block(doc::para::Paragraph::with_text(text, {}))});
        d.parts[id] = std::move(p);
    };
    part(901, doc::PartKind::header, "Head");
    part(902, doc::PartKind::footnote, "Note");
    part(903, doc::PartKind::comment, "Check");
    d.comments[1].part = 903;
    return d;
}

// A copy of a document that has a password, in a file that cannot be encrypted, is told once for
// each document and format: anyone can open the file. The document stays unsaved under its own
// name. A copy that leaves out other things, or of a document without a password, is saved
// without a word.
TEST(FileNotice, ACopyOfADocumentWithAPasswordSaysAnyoneCanOpenIt) {
    quirewell::testing::TempFolder folder("qw_export_");
    Shell s;
    s.app.session->set_document(with_parts());
    ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", (folder / "plain.md").string()}}));
    EXPECT_FALSE(s.app.notice) << "a copy without its header, note and comment is the user's choice";
    ASSERT_TRUE(s.app.run("file.encrypt", Json{{"password", "pw"}}));
    ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", (folder / "copy.docx").string()}}));
    EXPECT_FALSE(s.app.notice) << "a document format is encrypted again";
    ASSERT_TRUE(s.app.run("document.setText", Json{{"text", "Edited words"}}));
    auto saved = s.app.run("file.saveAs", Json{{"path", (folder / "notes.md").string()}});
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ(*saved, (Json{{"encrypted", false}, {"path", (folder / "notes.md").string()}, {"saved", true}}));
    const Json dialog = s.app.inspect()["dialog"];
    EXPECT_EQ(dialog["form"]["title"], "notes.md doesn't keep everything");
    EXPECT_EQ(dialog["form"]["message"],
              "Markdown files have no place for these, so they are not in notes.md:\n\u2022 The password: anyone can "
              "open this file\n\nThe document itself stays unsaved: save it as .docx to keep everything.");
    EXPECT_TRUE(s.app.session->dirty) << "the document itself is not saved";
    ASSERT_TRUE(s.app.notice);
    confirm::dismiss_notice(s.app);
    ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", (folder / "again.md").string()}}));
    EXPECT_FALSE(s.app.notice) << "told already for the document in that format";
    // Another format is told of.
    ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", (folder / "page.html").string()}}));
    ASSERT_TRUE(s.app.notice) << "a copy in another format";
    EXPECT_EQ(s.app.notice->message,
              "HTML files have no place for these, so they are not in page.html:\n\u2022 The password: anyone can open "
              "this file\n\nThe document itself stays unsaved: save it as .docx to keep everything.");
    confirm::dismiss_notice(s.app);
    ASSERT_EQ(*s.app.run("file.new", Json::object()), (Json{{"pending", "saveChanges"}}));
    ASSERT_TRUE(s.app.run("ui.saveChanges", Json{{"answer", "dontSave"}}));
    s.app.session->set_document(with_parts());
    ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", (folder / "other.txt").string()}}));
    EXPECT_FALSE(s.app.notice) << "the new document has no password";
    s.app.session->password = engine::Password("pw");
    ASSERT_TRUE(s.app.run("file.saveAs", Json{{"path", (folder / "other.txt").string()}}));
    ASSERT_TRUE(s.app.notice) << "another document is told again";
    EXPECT_EQ(s.app.notice->message,
              "Plain text files have no place for these, so they are not in other.txt:\n\u2022 The password: anyone "
              "can open this file\n\nThe document itself is not saved yet: save it as .docx to keep everything.");
    EXPECT_FALSE(s.app.session->path) << "the title says \"Not saved\"";
}

// The notice on opening and the question before a save over the file name the cut tables and
// each kind the reading left out, in the language in force.
TEST(FileNotice, WhatAReaderLeftOutIsNamedByKindAndCount) {
    quirewell::testing::TempFolder folder("qw_left_out_");
    const std::string path = (folder / "notes.rtf").string();
    std::string row = "\\trowd", cells;
    for (int i = 1; i <= 70; ++i) {
        row += "\\cellx" + std::to_string(100 * i);
        cells += "\\intbl c" + std::to_string(i) + "\\cell ";
    }
    // Notes in a header are not read (those in the body are).
    put(path, "{\\rtf1\\ansi {\\header\\pard H{\\footnote\\pard One}{\\footnote\\pard Two}\\par}" + row + cells +
                  "\\row\\pard A{\\*\\annotation\\pard C}\\par}");
    Shell s;
    ASSERT_TRUE(s.app.run("file.open", Json{{"path", path}}));
    EXPECT_EQ(
        s.app.inspect()["dialog"]["form"]["message"],
        "Table 1 (\u201cc1\u201d) has 70 columns. Velmarrow Dore keeps at most 63 columns in a table, so only its "
        "first 63 are shown.\n\nNot brought in from notes.rtf:\n\u2022 2 footnotes\n\u2022 1 comment\n\nSaving "
        "over notes.rtf would lose these for good. To keep them, save your changes under another name (Save As).");
    ASSERT_TRUE(s.app.notice);
    confirm::dismiss_notice(s.app);
    EXPECT_EQ(*s.app.run("file.save", Json::object()), (Json{{"pending", "saveLoss"}}));
    EXPECT_EQ(
        s.app.inspect()["dialog"]["form"]["message"],
        "Table 1 (\u201cc1\u201d) has 70 columns. Velmarrow Dore keeps at most 63 columns in a table, so only its "
        "first 63 are shown.\n\nNot brought in from notes.rtf:\n\u2022 2 footnotes\n\u2022 1 comment\n\nThese "
        "are still in notes.rtf. Saving over it loses them for good.");
    ASSERT_TRUE(confirm::answer_loss(s.app, "cancel"));
    // In Russian the counts take their plural forms.
    i18n::CURRENT = *i18n::Lang::from_code("ru");
    ASSERT_TRUE(s.app.run("file.open", Json{{"path", path}}));
    const std::string ru = s.app.inspect()["dialog"]["form"]["message"].get<std::string>();
    i18n::CURRENT = i18n::english();
    EXPECT_NE(ru.find("Не перенесено из notes.rtf:\n\u2022 2 сноски\n\u2022 1 примечание"), std::string::npos) << ru;
}

// A damaged file and one with bodies after its first are named on opening as what they lack, in
// the language in force; a save over either asks first.
TEST(FileNotice, ADamagedFileAndFurtherBodiesAreNamed) {
    quirewell::testing::TempFolder folder("qw_damaged_");
    struct Case {
        const char* name;
        std::string body;
        const char* line;  // in English
        const char* ru;    // in Russian
    };
    const Case cases[] = {
        {"damaged.docx", "<w:p><w:r><w:t>if a<b then</w:t></w:r></w:p><w:p><w:r><w:t>after</w:t></w:r></w:p>",
         "What follows the damage in the file (the file is damaged)",
         "То, что следует в файле за повреждением (файл повреждён)"},
        {"bodies.docx",
         "<w:p><w:r><w:t>first</w:t></w:r></w:p></w:body><w:body><w:p><w:r><w:t>second</w:t></w:r></w:p></w:body>"
         "<w:body><w:p><w:r><w:t>third</w:t></w:r></w:p>",
         "2 further document bodies (a document has one; the first was read)", "2 дополнительных тела документа"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / c.name).string();
        const std::string bytes = quirewell::testing::package_with_body(c.body);
        put(path, bytes);
        Shell s;
        ASSERT_TRUE(s.app.run("file.open", Json{{"path", path}}));
        const Json dialog = s.app.inspect()["dialog"];
        EXPECT_EQ(dialog["name"], "notice");
        EXPECT_EQ(dialog["form"]["title"], std::string("Part of ") + c.name + " couldn't be read");
        EXPECT_EQ(dialog["form"]["message"], std::string("Not brought in from ") + c.name + ":\n\u2022 " + c.line +
                                                 "\n\nSaving over " + c.name +
                                                 " would lose these for good. To keep them, save your changes "
                                                 "under another name (Save As).");
        ASSERT_TRUE(s.app.notice);
        confirm::dismiss_notice(s.app);
        EXPECT_EQ(*s.app.run("file.save", Json::object()), (Json{{"pending", "saveLoss"}}));
        EXPECT_EQ(s.app.inspect()["dialog"]["form"]["message"], std::string("Not brought in from ") + c.name +
                                                                    ":\n\u2022 " + c.line + "\n\nThese are still in " +
                                                                    c.name + ". Saving over it loses them for good.");
        ASSERT_TRUE(confirm::answer_loss(s.app, "cancel"));
        EXPECT_EQ(quirewell::testing::file_bytes(path), bytes);
        i18n::CURRENT = *i18n::Lang::from_code("ru");
        ASSERT_TRUE(s.app.run("file.open", Json{{"path", path}}));
        const std::string ru = s.app.inspect()["dialog"]["form"]["message"].get<std::string>();
        i18n::CURRENT = i18n::english();
        EXPECT_NE(ru.find(std::string("\u2022 ") + c.ru), std::string::npos) << ru;
    }
}

TEST(FileNotice, AWideTableIsNamedOnOpeningAndASaveOverItsFileAsksFirst) {
    quirewell::testing::TempFolder folder("qw_loss_");
    const std::string path = (folder / "wide.docx").string();
    const std::string bytes = quirewell::testing::wide_table_package(70);
    put(path, bytes);
    Shell s;
    ASSERT_TRUE(s.app.run("file.open", Json{{"path", path}}));
    const Json dialog = s.app.inspect()["dialog"];
    EXPECT_EQ(dialog["name"], "notice");
    EXPECT_EQ(dialog["form"]["title"], "Part of wide.docx couldn't be read");
    EXPECT_EQ(
        dialog["form"]["message"],
        "Table 1 (\u201cc1\u201d) has 70 columns. Velmarrow Dore keeps at most 63 columns in a table, "
        "so only its first 63 are shown.\n\nSaving over wide.docx would lose the other columns for good. To keep them, save your "
        "changes under another name (Save As).");
    ASSERT_TRUE(s.app.notice);
    confirm::dismiss_notice(s.app);

    // Save asks; Cancel leaves the file as it was.
    ASSERT_TRUE(s.app.run("document.setText", Json{{"text", "edited"}}));
    EXPECT_EQ(*s.app.run("file.save", Json::object()), (Json{{"pending", "saveLoss"}}));
    const Json asked = s.app.inspect()["dialog"];
    EXPECT_EQ(asked["name"], "saveLoss");
    EXPECT_EQ(asked["form"]["name"], "wide.docx");
    EXPECT_EQ(asked["form"]["then"], nullptr);
    EXPECT_EQ(*confirm::answer_loss(s.app, "cancel"), (Json{{"saved", false}}));
    EXPECT_EQ(quirewell::testing::file_bytes(path), bytes);
    EXPECT_TRUE(s.app.session->dirty);

    // Closing with unsaved changes and choosing Save is refused with the reason, in the prompt
    // shown again; the file stays as it was. Save Anyway from the window then writes over it.
    EXPECT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
    auto refused = s.app.run("ui.saveChanges", Json{{"answer", "save"}});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(
        refused.error().message().starts_with("Couldn't save wide.docx, so it is still open and nothing was lost: "))
        << refused.error().message();
    EXPECT_FALSE(s.app.loss_form) << "the prompt's Save asks nothing more";
    const dialogs::SaveChangesForm* again = dialogs::save_changes_prompt(s.app);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->message, refused.error().message());
    EXPECT_EQ(quirewell::testing::file_bytes(path), bytes);
    ASSERT_TRUE(s.app.run("ui.saveChanges", Json{{"answer", "cancel"}}));
    EXPECT_EQ(*s.app.run("file.save", Json::object()), (Json{{"pending", "saveLoss"}}));
    auto saved = confirm::answer_loss(s.app, "save");
    ASSERT_TRUE(saved) << saved.error().message();
    EXPECT_EQ((*saved)["saved"], true);
    EXPECT_NE(quirewell::testing::file_bytes(path), bytes);
    ASSERT_TRUE(s.app.run("file.close", Json::object()));
    EXPECT_FALSE(s.app.document_open());

    // Once saved over, the file holds what the document holds: later saves do not ask.
    ASSERT_TRUE(s.app.run("file.open", Json{{"path", path}}));
    EXPECT_FALSE(s.app.notice);
    ASSERT_TRUE(s.app.run("document.setText", Json{{"text", "again"}}));
    EXPECT_EQ((*s.app.run("file.save", Json::object()))["saved"], true);
}

TEST(SupportButton, AsksTheNextFrameToOpenTheIssueListOnce) {
    Shell s;
    EXPECT_FALSE(s.app.canvas.pending_link);
    EXPECT_EQ(*s.app.run("ui.discord", Json::object()), Json::object());
    ASSERT_TRUE(s.app.canvas.pending_link);
    EXPECT_TRUE(s.app.canvas.pending_link->starts_with("https://")) << *s.app.canvas.pending_link;
    EXPECT_TRUE(s.app.canvas.pending_link->ends_with("/issues")) << *s.app.canvas.pending_link;
}

}  // namespace confirm_dialogs_test
}  // namespace quirewell::interface
