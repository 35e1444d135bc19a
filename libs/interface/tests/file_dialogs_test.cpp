// Asking for files: one dialog at a time, answers that arrive later, the built-in browser when
// the system has no dialog, and what runs with the picked path.
#include <gtest/gtest.h>
#include <algorithm>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/layout_service.hpp"
#include "engine/pdf_service.hpp"
#include "engine/print/print.hpp"
#include "engine/session.hpp"
#include "engine/session/password.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/prompts.hpp"
#include "interface/file_view/file_browser.hpp"
#include "interface/file_view/file_browser_internal.hpp"
#include "interface/file_view/pdf_export.hpp"
#include "interface/file_view/state.hpp"
#include "interface/ribbon/ribbon.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::confirm::detail {
// The notice's OK: the notice goes, and the status line with it.
void dismiss_notice(dialogs::DialogContext& ctx);
}  // namespace quirewell::interface::confirm::detail
namespace quirewell::interface::confirm {
using detail::dismiss_notice;
}  // namespace quirewell::interface::confirm

namespace quirewell::interface {
namespace file_dialogs_test {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using namespace file_dialogs;

// A shell whose system dialogs are answered by the test.
struct Shell {
    std::vector<FileDialogRequest> asked;
    std::vector<std::shared_ptr<AnswerChannel>> replies;
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), hooks(), nullptr};

    Services hooks() {
        Services h;
        h.file_dialog = [this](const FileDialogRequest& r) {
            asked.push_back(r);
            replies.push_back(std::make_shared<AnswerChannel>());
            return replies.back();
        };
        return h;
    }
    void answer(Answer a) {
        replies.back()->send(std::move(a));
        replies.back()->close();
    }
};

TEST(FileDialogs, OneDialogAtATimeAndItsAnswerLater) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    Shell s;
    ASSERT_TRUE(s.app.run("file.saveAs", Json::object()));
    ASSERT_EQ(s.asked.size(), 1u) << "the command asked the interface for its Save As dialog";
    EXPECT_EQ(debug_form(s.asked[0]), R"(Save { name: "Document1.docx" })");
    EXPECT_EQ(s.app.inspect()["fileDialog"], R"(Save { name: "Document1.docx" })");

    // A second request while one is open is refused and its follow-up never runs.
    auto second = s.app.ask_file(Open{"document"}, after::OpenDocument{});
    EXPECT_TRUE(std::holds_alternative<asked::AlreadyOpen>(second));
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("A file dialog is already open."));
    EXPECT_EQ(s.asked.size(), 1u);

    EXPECT_FALSE(s.app.poll_file_dialog()) << "no answer yet";
    const std::string target = (folder / "saved.docx").string();
    s.answer(std::optional<std::string>(target));
    auto done = s.app.poll_file_dialog();
    ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
    EXPECT_EQ(**done, (Json{{"saved", true}}));
    EXPECT_EQ(s.app.session->path, std::optional<std::string>(target));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(s.app.pending_dialog);

    // A channel closed without an answer is a cancel.
    ASSERT_TRUE(s.app.run("file.open", Json::object()));
    s.replies.back()->close();
    auto cancelled = s.app.poll_file_dialog();
    ASSERT_TRUE(cancelled && *cancelled);
    EXPECT_EQ(**cancelled, (Json{{"cancelled", true}}));

    // Adding a font without a path asks for a font file.
    ASSERT_TRUE(s.app.run("font.add", Json::object()));
    EXPECT_EQ(debug_form(s.asked.back()), R"(Open { purpose: "font" })");
}

TEST(FileDialogs, WithoutASystemDialogTheBrowserPicks) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    std::ofstream(folder / "a.docx") << "";
    Shell s;
    s.app.browser_folder = folder.path();
    s.app.session->path = (folder / "draft.docx").string();
    s.app.export_dialog("wordml2003");
    EXPECT_EQ(debug_form(s.asked.back()), R"(Save { name: "draft.xml" })");
    s.answer(Failure{"QUIREWELL_FILE_DIALOG=builtin"});
    EXPECT_FALSE(s.app.poll_file_dialog());
    ASSERT_TRUE(s.app.file_browser);
    EXPECT_TRUE(s.app.file_browser->fallback);
    EXPECT_TRUE(s.app.file_browser->saving());
    EXPECT_EQ(s.app.file_browser->folder, folder.path());
    EXPECT_EQ(s.app.file_browser->file_name, "draft.xml");
    ASSERT_EQ(s.app.file_browser->filters.size(), 2u);
    EXPECT_EQ(s.app.file_browser->filters[0].label, "*.xml");
    EXPECT_EQ(s.app.file_browser->filters[1].label, "All files");
    // Its pick finishes the same follow-up: the export as 2003 XML.
    const fs::path out = folder / "draft.xml";
    auto r = s.app.finish_pick(std::move(s.app.file_browser->after), out.string());
    s.app.file_browser.reset();
    ASSERT_TRUE(r) << r.error().message();
    const std::string head = quirewell::testing::file_bytes(out).substr(0, 400);
    EXPECT_NE(head.find("wordDocument"), std::string::npos) << head;
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Exported " + out.string()));

    // ui.fileBrowser cancels a waiting system dialog first; purposes are compared exactly.
    s.app.open_dialog();
    ASSERT_TRUE(s.app.pending_dialog);
    auto opened = s.app.run("ui.fileBrowser", Json{{"purpose", "Picture"}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, (Json{{"open", true}}));
    EXPECT_FALSE(s.app.pending_dialog);
    EXPECT_EQ(s.app.file_browser->filters[0].label, "Documents");
    const auto& listing = std::get<file_browser::Listing>(s.app.file_browser->listing);
    ASSERT_EQ(listing.entries.size(), 2u) << "a.docx and draft.xml";
    EXPECT_EQ(listing.entries[0].name, "a.docx");
    auto again = s.app.run("ui.fileBrowser", Json{{"purpose", "picture"}});
    EXPECT_EQ(s.app.file_browser->filters[0].label, "Documents") << "a second request changes nothing";
}

// A name picked in a dialog that is not UTF-8 text is refused with the reason: nothing is
// written, neither under that name nor under a readable form of it, and nothing is opened.
TEST(FileDialogs, APickedNameThatIsNotUtf8IsRefused) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    const std::string raw = (folder / "caf\xE9.docx").string();
    std::ofstream(raw) << "";
    const std::string why = "the file name is not UTF-8 text; rename the file or pick another name";
    struct Case {
        const char* name;
        std::function<void(ZuvaApp&)> ask;
        const char* status;
    };
    const Case cases[] = {
        {"save as", [](ZuvaApp& app) { ASSERT_TRUE(app.run("file.saveAs", Json::object())); },
         "Couldn't save Document1, so it is still open and nothing was lost: "},
        {"export", [](ZuvaApp& app) { app.export_dialog("rtf"); },
         "Couldn't save Document1, so it is still open and nothing was lost: "},
        {"open", [](ZuvaApp& app) { ASSERT_TRUE(app.run("file.open", Json::object())); }, "Couldn't open "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shell s;
        c.ask(s.app);
        ASSERT_TRUE(s.app.pending_dialog);
        s.answer(std::optional<std::string>(raw));
        auto done = s.app.poll_file_dialog();
        ASSERT_TRUE(done);
        ASSERT_FALSE(*done) << "refused";
        EXPECT_NE(done->error().message().find(why), std::string::npos) << done->error().message();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.path())) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"caf\xE9.docx"}) << "nothing written";
        EXPECT_EQ(quirewell::testing::file_bytes(raw), "");
        EXPECT_FALSE(s.app.session->path);
        EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false), "words") << "nothing opened";
        ASSERT_TRUE(s.app.status_message);
        EXPECT_TRUE(s.app.status_message->starts_with(c.status)) << *s.app.status_message;
        EXPECT_NE(s.app.status_message->find(why), std::string::npos) << *s.app.status_message;
    }
}

// A document picked in the Open dialog is opened by the open command alone: a failure is told as
// the command tells it, with no second message under it, and the File view closes either way.
TEST(FileDialogs, APickedDocumentThatCannotBeOpenedTellsWhatTheOpenTells) {
    quirewell::testing::TempFolder folder("qw_dialogs_open_");
    const fs::path missing = folder / "missing.docx";
    ZuvaApp opener(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
    ASSERT_FALSE(opener.run("file.open", Json{{"path", missing.string()}}));
    ASSERT_TRUE(opener.notice) << "the open told nothing";

    Shell s;
    s.app.ui.backstage = true;
    s.app.open_dialog();
    ASSERT_TRUE(s.app.pending_dialog);
    s.answer(std::optional<std::string>(missing.string()));
    auto done = s.app.poll_file_dialog();
    ASSERT_TRUE(done);
    ASSERT_FALSE(*done);
    ASSERT_TRUE(s.app.notice) << "the failure was not told";
    EXPECT_EQ(s.app.notice->title, opener.notice->title);
    EXPECT_EQ(s.app.notice->message, opener.notice->message);
    EXPECT_EQ(s.app.status_message, opener.status_message) << "the pick told the failure a second time";
    EXPECT_FALSE(s.app.ui.backstage);
    EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false), "words");
}

// A Save As whose picked file cannot be written answers {"saved": false} and tells what the
// save itself tells, nothing more: the document stays as it was.
TEST(FileDialogs, APickedSaveThatFailsTellsWhatTheSaveTells) {
    quirewell::testing::TempFolder folder("qw_dialogs_save_");
    struct Case {
        const char* what;
        fs::path path;
    };
    const Case cases[] = {
        {"a folder that is not there", folder / "no such folder" / "saved.docx"},
        {"a format that is not written", folder / "saved.doc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZuvaApp saver(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
        ASSERT_FALSE(saver.run("file.save", Json{{"path", c.path.string()}}));
        ASSERT_TRUE(saver.status_message || saver.notice) << "the save told nothing";

        Shell s;
        ASSERT_TRUE(s.app.run("file.saveAs", Json::object()));
        ASSERT_TRUE(s.app.pending_dialog);
        s.answer(std::optional<std::string>(c.path.string()));
        auto done = s.app.poll_file_dialog();
        ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
        EXPECT_EQ(**done, (Json{{"saved", false}}));
        EXPECT_EQ(s.app.status_message, saver.status_message) << "the pick told the failure its own way";
        EXPECT_EQ(static_cast<bool>(s.app.notice), static_cast<bool>(saver.notice));
        EXPECT_FALSE(s.app.session->path);
        EXPECT_FALSE(fs::exists(c.path));
    }
}

// Insert › Pictures without a file asks for a picture, and the picked file goes in at the caret,
// selected; a cancel inserts nothing.
TEST(FileDialogs, InsertPicturesAsksForAPictureAndInsertsIt) {
    Shell s;
    ASSERT_TRUE(s.app.run("insert.picture", Json::object()));
    ASSERT_EQ(s.asked.size(), 1u) << "the command asked the interface for a picture";
    EXPECT_EQ(debug_form(s.asked[0]), R"(Open { purpose: "picture" })");
    EXPECT_EQ(open_filters("picture").front().label, "Pictures");
    s.replies.back()->close();
    auto cancelled = s.app.poll_file_dialog();
    ASSERT_TRUE(cancelled && *cancelled);
    EXPECT_TRUE(s.app.session->doc.media.empty());

    ASSERT_TRUE(s.app.run("insert.picture", Json::object()));
    ASSERT_EQ(s.asked.size(), 2u);
    const fs::path picture = fs::path(quirewell::testing::testdata_dir()) / "pictures" / "testPNG.png";
    s.answer(std::optional<std::string>(picture.string()));
    auto done = s.app.poll_file_dialog();
    ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
    EXPECT_EQ((**done)["media"], "image1.png") << (**done).dump();
    const engine::Selection& sel = s.app.session->selection;
    const auto* para = s.app.session->doc.para(sel.anchor.story, sel.anchor.path);
    ASSERT_TRUE(para);
    const auto* object = para->object_at(sel.anchor.off);
    ASSERT_TRUE(object && object->as<doc::para::obj::Image>()) << "the new picture is selected";
    EXPECT_EQ(sel.focus.off, sel.anchor.off + 3);
}

// Change Picture acts on the picture the Picture Format tab shows: with the caret just after a
// picture the pick replaces that picture; once another picture is selected the pick goes in as
// a new picture.
TEST(FileDialogs, ChangePictureReplacesThePictureAtTheCaret) {
    Shell s;
    const fs::path pictures = fs::path(quirewell::testing::testdata_dir()) / "pictures";
    ASSERT_TRUE(s.app.run("insert.picture", Json{{"path", (pictures / "testPNG.png").string()}}));
    engine::Selection& sel = s.app.session->selection;
    const doc::Pos placeholder = sel.anchor;
    sel = engine::Selection::caret(sel.focus);
    ASSERT_TRUE(ribbon::has_picture_selected(*s.app.session)) << "the Picture Format tab shows";
    EXPECT_EQ(s.app.selected_picture_media(), std::optional<std::string>("image1.png"));
    auto asked = s.app.run("ui.changePicture", Json::object());
    ASSERT_TRUE(asked) << asked.error().message();
    EXPECT_EQ(*asked, (Json{{"pending", true}}));
    ASSERT_EQ(s.asked.size(), 1u);
    s.answer(std::optional<std::string>((pictures / "testGIF.gif").string()));
    auto done = s.app.poll_file_dialog();
    ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
    auto objects = [&] {
        const auto* para = s.app.session->doc.para(placeholder.story, placeholder.path);
        std::vector<std::string> media;
        for (const auto& [off, o] : doc::para::placed_objects(*para))
            if (const auto* image = o->as<doc::para::obj::Image>()) media.push_back(image->media);
        return media;
    };
    const std::vector<std::string> changed = objects();
    ASSERT_EQ(changed.size(), 1u) << "replaced, not added";
    EXPECT_NE(changed[0], "image1.png");

    // The target is forgotten when another picture is selected: the pick is a new picture.
    sel = engine::Selection::caret(sel.focus);
    ASSERT_TRUE(s.app.run("ui.changePicture", Json::object()));
    ASSERT_TRUE(s.app.run("insert.picture", Json{{"path", (pictures / "testPNG.png").string()}}));
    sel = engine::Selection::caret(sel.focus);  // just after the new picture
    s.answer(std::optional<std::string>((pictures / "testBMP.bmp").string()));
    ASSERT_TRUE(s.app.poll_file_dialog());
    EXPECT_EQ(objects().size(), 3u) << Json(objects()).dump();
}

// The picture Change Picture is to replace is given up when another command runs before the
// file is picked, or when the selection stops holding that picture: the file is then inserted.
TEST(FileDialogs, ChangePictureForgetsItsPictureOnAnotherCommandOrSelection) {
    ToolkitContext toolkit;
    Shell s;
    const fs::path pictures = fs::path(quirewell::testing::testdata_dir()) / "pictures";
    ASSERT_TRUE(s.app.run("insert.picture", Json{{"path", (pictures / "testPNG.png").string()}}));
    engine::Selection& sel = s.app.session->selection;
    const doc::Pos placeholder = sel.anchor;
    const engine::Selection on_picture = engine::Selection::caret(sel.focus);
    auto pictures_in = [&] {
        const auto* para = s.app.session->doc.para(placeholder.story, placeholder.path);
        std::size_t n = 0;
        for (const auto& [off, o] : doc::para::placed_objects(*para)) n += o->as<doc::para::obj::Image>() != nullptr;
        return n;
    };
    auto pick = [&](const char* file) {
        s.answer(std::optional<std::string>((pictures / file).string()));
        auto done = s.app.poll_file_dialog();
        ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
    };

    // Another command first.
    sel = on_picture;
    ASSERT_TRUE(s.app.run("ui.changePicture", Json::object()));
    ASSERT_TRUE(s.app.change_picture);
    ASSERT_TRUE(s.app.run("view.zoom", Json{{"percent", 120}}));
    EXPECT_FALSE(s.app.change_picture);
    sel = on_picture;
    pick("testGIF.gif");
    EXPECT_EQ(pictures_in(), 2u) << "inserted, not replaced";

    // The selection moves off the picture, and back, before the pick.
    sel = on_picture;
    ASSERT_TRUE(s.app.run("ui.changePicture", Json::object()));
    // The end of the paragraph away from the picture's side of it.
    const std::size_t end = s.app.session->doc.para(placeholder.story, placeholder.path)->text.size();
    sel = engine::Selection::caret(doc::Pos{placeholder.story, placeholder.path, placeholder.off == 0 ? end : 0});
    ASSERT_NE(s.app.selected_picture_media(), s.app.change_picture);
    frame_with(false, [&] { s.app.logic(); });
    EXPECT_FALSE(s.app.change_picture);
    sel = on_picture;
    pick("testBMP.bmp");
    EXPECT_EQ(pictures_in(), 3u) << "inserted, not replaced";
}

// A platform whose pickers answer at once: the pick is settled in the same call, with the path
// they gave or as cancelled.
TEST(FileDialogs, PickersThatAnswerAtOnceSettleThePickThere) {
    quirewell::testing::TempFolder folder("qw_pickers_");
    std::vector<std::string> opened, saved;
    std::optional<std::string> answer;
    Services hooks;
    hooks.pick_open = [&](const std::string& purpose) {
        opened.push_back(purpose);
        return answer;
    };
    hooks.pick_save = [&](const std::string& name) {
        saved.push_back(name);
        return answer;
    };
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), std::move(hooks), nullptr};
    answer = (folder / "kept.docx").string();
    auto r = app.ask_file(Save{"Document1.docx"}, after::SaveDocument{after_save::Nothing{}});
    ASSERT_TRUE(std::holds_alternative<asked::Done>(r));
    ASSERT_TRUE(std::get<asked::Done>(r).result);
    EXPECT_EQ(*std::get<asked::Done>(r).result, (Json{{"saved", true}}));
    EXPECT_EQ(saved, (std::vector<std::string>{"Document1.docx"}));
    EXPECT_TRUE(fs::exists(folder / "kept.docx"));
    EXPECT_FALSE(app.pending_dialog);

    answer = std::nullopt;
    r = app.ask_file(Open{"document"}, after::OpenDocument{});
    EXPECT_EQ(opened, (std::vector<std::string>{"document"}));
    ASSERT_TRUE(std::holds_alternative<asked::Done>(r));
    ASSERT_TRUE(std::get<asked::Done>(r).result);
    EXPECT_EQ(*std::get<asked::Done>(r).result, (Json{{"cancelled", true}}));
}

// A platform that shows the document's unsaved-changes state itself is told it after each
// frame's logic.
TEST(FileDialogs, ThePlatformIsToldWhetherTheDocumentHasUnsavedChanges) {
    ToolkitContext toolkit;
    std::vector<bool> told;
    Services hooks;
    hooks.edited = [&](bool modified) { told.push_back(modified); };
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document::from_text("words")), std::move(hooks), nullptr};
    frame_with(false, [&] { app.logic(); });
    ASSERT_TRUE(app.execute("text.insert", Json{{"text", "more "}}));
    frame_with(false, [&] { app.logic(); });
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
}

TEST(FileDialogs, SaveFromThePromptRunsTheWaitingCommand) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    Shell s;
    s.app.session->dirty = true;
    EXPECT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
    EXPECT_EQ(*s.app.run("ui.saveChanges", Json{{"answer", "save"}}), (Json{{"pending", "saveAs"}}));
    ASSERT_EQ(s.asked.size(), 1u);
    // A PDF copy does not keep everything: the document stays open and modified.
    s.answer(std::optional<std::string>((folder / "copy.pdf").string()));
    auto kept = s.app.poll_file_dialog();
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ(**kept, (Json{{"done", false}}));
    EXPECT_TRUE(s.app.document_open());
    EXPECT_NE(s.app.status_message->find("doesn't keep everything"), std::string::npos);

    // A Dore document: saved, then the waiting command closes it.
    s.app.session->path.reset();
    s.app.session->dirty = true;
    (void)s.app.run("file.close", Json::object());
    (void)s.app.run("ui.saveChanges", Json{{"answer", "save"}});
    s.answer(std::optional<std::string>((folder / "kept.docx").string()));
    auto closed = s.app.poll_file_dialog();
    ASSERT_TRUE(closed && *closed) << (closed ? closed->error().message() : "none");
    EXPECT_EQ((**closed)["done"], true);
    EXPECT_FALSE(s.app.document_open());
    EXPECT_TRUE(fs::exists(folder / "kept.docx"));

    // A save that fails opens the prompt again with the reason.
    s.app.run("file.new", Json::object());
    s.app.session->dirty = true;
    (void)s.app.run("file.close", Json::object());
    (void)s.app.run("ui.saveChanges", Json{{"answer", "save"}});
    s.answer(std::optional<std::string>("/nonexistent-qw-folder/x.docx"));
    auto failed = s.app.poll_file_dialog();
    ASSERT_TRUE(failed && !*failed);
    EXPECT_TRUE(
        failed->error().message().starts_with("Couldn't save Document1, so it is still open and nothing was lost: "))
        << failed->error().message();
    ASSERT_TRUE(dialogs::save_changes_prompt(s.app));
    EXPECT_EQ(dialogs::save_changes_prompt(s.app)->then, "file.close");
}

// Frames until the PDF export beside the window has ended (at most a minute).
void finish_export(ZuvaApp& app) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (AppSteps::file_view_state(app).pdf_job && std::chrono::steady_clock::now() < until) {
        pdf_export::poll(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The page count pdfinfo reads from a PDF file, or -1.
int pdf_pages(const fs::path& path) {
    std::string out;
    if (FILE* f = ::popen(("pdfinfo '" + path.string() + "' 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        ::pclose(f);
    }
    const auto at = out.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 6);
}

// Save as PDF from the print page: the print settings travel with the request, and the
// picked path replaces any path among them; the file is written beside the window.
// Save As from the window into a format without room for the headers writes a copy: the document
// keeps its own file unsaved, which AutoSave (rewriting only a file the user saved to) then leaves
// alone.
TEST(FileDialogs, SaveAsACopyLeavesTheOwnFileToTheUser) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    const fs::path own = folder / "report.docx";
    fs::copy_file(fs::path(quirewell::testing::testdata_dir()) / "docx" / "Headers.docx", own);
    Shell s;
    ASSERT_TRUE(s.app.run("file.open", Json{{"path", own.string()}}));
    ASSERT_TRUE(s.app.autosave_block()) << "a file only opened is not rewritten";
    ASSERT_TRUE(s.app.run("text.insert", Json{{"text", "Edited "}}));
    for (const char* copy : {"report.md", "report.odt", "report.rtf"}) {
        ASSERT_TRUE(s.app.run("file.saveAs", Json::object())) << copy;
        s.answer(std::optional<std::string>((folder / copy).string()));
        auto done = s.app.poll_file_dialog();
        ASSERT_TRUE(done && *done) << copy << ": " << (done ? done->error().message() : "no answer");
        EXPECT_TRUE(fs::exists(folder / copy));
        EXPECT_EQ(s.app.session->path, std::optional<std::string>(own.string())) << copy;
        EXPECT_TRUE(s.app.session->dirty) << copy;
        EXPECT_TRUE(s.app.autosave_block()) << copy << ": AutoSave would rewrite " << own;
        EXPECT_FALSE(s.app.notice) << copy;
    }
    // Saved as the document's own kind of file, it is that file from now on, and AutoSave may
    // keep it.
    ASSERT_TRUE(s.app.run("file.saveAs", Json::object()));
    s.answer(std::optional<std::string>((folder / "kept.docx").string()));
    auto kept = s.app.poll_file_dialog();
    ASSERT_TRUE(kept && *kept);
    EXPECT_EQ(s.app.session->path, std::optional<std::string>((folder / "kept.docx").string()));
    EXPECT_FALSE(s.app.autosave_block());
}

// A copy of a document with a password says when anyone can open it.
TEST(FileDialogs, SaveAsACopyNamesAnUnencryptedPassword) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    const fs::path own = folder / "delins.docx";
    fs::copy_file(fs::path(quirewell::testing::testdata_dir()) / "docx" / "delins.docx", own);
    Shell s;
    ASSERT_TRUE(s.app.run("file.open", Json{{"path", own.string()}}));
    auto listed = s.app.run("review.changes", Json::object());
    ASSERT_TRUE(listed && listed->is_array() && !listed->empty());
    ASSERT_TRUE(s.app.execute("file.encrypt", Json{{"password", "pw"}}));
    ASSERT_TRUE(s.app.session->password);
    std::string kept_in;  // the copy that became the document's own file
    for (const char* copy : {"a.md", "a.txt", "a.html", "a.odt", "a.rtf", "a.xml", "a.tex", "a.json"}) {
        SCOPED_TRACE(copy);
        s.app.export_told.reset();  // told once for each document: each case asks anew
        s.app.notice.reset();
        ASSERT_TRUE(s.app.run("file.saveAs", Json::object()));
        s.answer(std::optional<std::string>((folder / copy).string()));
        auto done = s.app.poll_file_dialog();
        ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
        ASSERT_TRUE(s.app.notice);
        EXPECT_EQ(s.app.notice->title, std::string(copy) + " doesn't keep everything");
        const std::string& m = s.app.notice->message;
        EXPECT_NE(m.find("\u2022 The password: anyone can open this file"), std::string::npos) << m;
        // An XML or JSON copy is the document's file from then on; the others leave the document
        // as it was: unsaved at first (the password was set), then whole in the XML file.
        const bool adopted = std::string_view(copy).ends_with(".xml") || std::string_view(copy).ends_with(".json");
        const std::string closing = adopted ? "Save the document as .docx to keep everything."
                                    : kept_in.empty()
                                        ? "The document itself stays unsaved: save it as .docx to keep everything."
                                        : "The document itself is still saved whole in " + kept_in + ".";
        EXPECT_TRUE(m.ends_with(closing)) << m;
        EXPECT_EQ(s.app.session->dirty, kept_in.empty() && !adopted);
        if (adopted) kept_in = copy;
    }
    // Saved with its password kept, there is nothing to tell.
    s.app.export_told.reset();
    s.app.notice.reset();
    ASSERT_TRUE(s.app.run("file.saveAs", Json::object()));
    s.answer(std::optional<std::string>((folder / "sealed.docx").string()));
    auto sealed = s.app.poll_file_dialog();
    ASSERT_TRUE(sealed && *sealed);
    EXPECT_FALSE(s.app.notice);
    EXPECT_FALSE(quirewell::testing::file_bytes(folder / "sealed.docx").starts_with("PK")) << "encrypted";
}

// Save As a PDF of a document with a password: no PDF is encrypted, so once it is written a notice
// says that anyone can open it, as after a picture of a page; without a password the export says
// nothing.
TEST(FileDialogs, SaveAsPdfOfAnEncryptedDocumentSaysAnyoneCanOpenIt) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    Shell s;
    engine::Services services;
    services.layout = engine::page_layout_service();
    services.print.plan = engine::print::plan;
    services.print.write_pdf = engine::pdf_page_writer();
    s.app.session->set_services(std::move(services));
    ASSERT_TRUE(s.app.execute("document.setText", Json{{"text", "Salary table"}}));
    for (const bool password : {true, false}) {
        SCOPED_TRACE(password ? "with a password" : "without");
        ASSERT_TRUE(s.app.execute("file.encrypt", Json{{"password", password ? Json("pw") : Json(nullptr)}}));
        s.app.export_told.reset();
        s.app.notice.reset();
        const fs::path out = folder / (password ? "sealed.pdf" : "open.pdf");
        ASSERT_TRUE(s.app.run("file.saveAs", Json::object()));
        s.answer(std::optional<std::string>(out.string()));
        auto done = s.app.poll_file_dialog();
        ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
        finish_export(s.app);
        ASSERT_TRUE(quirewell::testing::file_bytes(out).starts_with("%PDF-"));
        ASSERT_EQ(static_cast<bool>(s.app.notice), password);
        if (!password) continue;
        EXPECT_EQ(s.app.notice->title, out.filename().string() + " doesn't keep everything");
        EXPECT_NE(s.app.notice->message.find("\u2022 The password: anyone can open this file"), std::string::npos)
            << s.app.notice->message;
        // A picture of a page says the same.
        s.app.export_told.reset();
        s.app.notice.reset();
        ASSERT_TRUE(s.app.run("file.exportPng", Json{{"path", (folder / "page.png").string()}, {"scale", 0.5}}));
        ASSERT_TRUE(s.app.notice);
        EXPECT_EQ(s.app.notice->title, "page.png doesn't keep everything");
    }
}

// A document from a file of a format that is read but not written is not saved where it is: the
// window's Save, a script's file.save and the Save Changes prompt's Save are all told why, and no
// file dialog opens.
TEST(FileDialogs, SavingAFileOfAFormatNotWrittenIsRefusedWithTheReason) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    const fs::path own = folder / "Lists.doc";
    fs::copy_file(fs::path(quirewell::testing::testdata_dir()) / "docbin" / "Lists.doc", own);
    const std::string before = quirewell::testing::file_bytes(own);
    Shell s;
    ASSERT_TRUE(s.app.run("file.open", Json{{"path", own.string()}}));
    ASSERT_TRUE(s.app.run("text.insert", Json{{"text", "Edited "}}));
    auto scripted = s.app.execute("file.save", Json::object());
    ASSERT_FALSE(scripted);
    EXPECT_NE(scripted.error().message().find("can't save as `.doc`"), std::string::npos) << scripted.error().message();
    EXPECT_TRUE(s.asked.empty()) << "a script is not shown a dialog";

    // Save from the window fails the same way.
    auto saving = s.app.run("file.save", Json::object());
    ASSERT_FALSE(saving);
    EXPECT_NE(saving.error().message().find("can't save as `.doc`"), std::string::npos) << saving.error().message();
    EXPECT_TRUE(s.asked.empty()) << "no file dialog is opened";
    EXPECT_TRUE(s.app.session->dirty);
    EXPECT_EQ(s.app.session->path, std::optional<std::string>(own.string()));

    // Closing asks about the changes; its Save saves where the document is, which cannot be
    // written: the prompt is shown again with the reason and the document stays open.
    auto closing = s.app.run("file.close", Json::object());
    ASSERT_TRUE(closing);
    EXPECT_EQ(*closing, (Json{{"pending", "saveChanges"}}));
    auto answered = s.app.answer_save_changes(SaveChoice::Save);
    ASSERT_FALSE(answered);
    EXPECT_TRUE(
        answered.error().message().starts_with("Couldn't save Lists.doc, so it is still open and nothing was lost: "))
        << answered.error().message();
    EXPECT_NE(answered.error().message().find("can't save as `.doc`"), std::string::npos);
    EXPECT_TRUE(s.asked.empty()) << "no file dialog is opened";
    const dialogs::SaveChangesForm* again = dialogs::save_changes_prompt(s.app);
    ASSERT_TRUE(again) << "the prompt is not shown again";
    EXPECT_EQ(again->message, answered.error().message());
    EXPECT_TRUE(s.app.document_open());
    EXPECT_TRUE(s.app.session->dirty);
    EXPECT_EQ(quirewell::testing::file_bytes(own), before) << "the .doc file stays as it was";
    auto discarded = s.app.answer_save_changes(SaveChoice::DontSave);
    ASSERT_TRUE(discarded) << discarded.error().message();
    EXPECT_FALSE(s.app.document_open());
}

TEST(FileDialogs, SaveAsPdfPrintsToThePickedPath) {
    quirewell::testing::TempFolder folder("qw_dialogs_");
    Shell s;
    engine::Services services;
    services.layout = engine::page_layout_service();
    services.print.plan = engine::print::plan;
    services.print.write_pdf = engine::pdf_page_writer();
    s.app.session->set_services(std::move(services));
    s.app.session->path = (folder / "Minutes.docx").string();

    // The Print page's choices as they stand when it asks.
    s.app.ui.print_settings.copies = 2;
    s.app.ui.print_settings.collate = false;
    s.app.print_pdf_dialog();
    s.app.ui.print_settings.copies = 1;
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_EQ(debug_form(s.asked[0]), R"(Save { name: "Minutes.pdf" })");
    const fs::path out = folder / "Minutes.pdf";
    s.answer(std::optional<std::string>(out.string()));
    auto done = s.app.poll_file_dialog();
    ASSERT_TRUE(done && *done) << (done ? done->error().message() : "no answer");
    EXPECT_EQ(**done, (Json{{"exporting", true}, {"path", out.string()}}));
    finish_export(s.app);
    ASSERT_FALSE(AppSteps::file_view_state(s.app).pdf_job);
    EXPECT_TRUE(quirewell::testing::file_bytes(out).starts_with("%PDF-"));
    EXPECT_EQ(pdf_pages(out), 2) << "two copies of the one page";
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Exported " + out.string()));

    // The picked path takes the place of a path the arguments carry.
    const fs::path again = folder / "Again.pdf";
    (void)s.app.ask_file(Save{"Again.pdf"}, after::PrintPdf{Json{{"range", "all"}, {"path", "/elsewhere.pdf"}}});
    s.answer(std::optional<std::string>(again.string()));
    auto replaced = s.app.poll_file_dialog();
    ASSERT_TRUE(replaced && *replaced) << (replaced ? replaced->error().message() : "no answer");
    EXPECT_EQ(**replaced, (Json{{"exporting", true}, {"path", again.string()}}));
    finish_export(s.app);
    EXPECT_EQ(pdf_pages(again), 1);
    EXPECT_FALSE(fs::exists("/elsewhere.pdf"));

    // Cancelled: nothing is written and the status line keeps what it showed.
    s.app.status_message.reset();
    s.app.print_pdf_dialog();
    s.answer(std::optional<std::string>());
    auto cancelled = s.app.poll_file_dialog();
    ASSERT_TRUE(cancelled && *cancelled);
    EXPECT_EQ(**cancelled, (Json{{"cancelled", true}}));
    EXPECT_FALSE(s.app.status_message);
}

TEST(FileDialogs, NamesProposedForTheDocument) {
    Shell s;
    auto& session = *s.app.session;
    struct Case {
        std::optional<std::string> path, renamed, title;
        std::string stem, proposal;
    };
    const Case cases[] = {
        {"/d/Report.final.DOCX", {}, {}, "Report.final", "Report.final.DOCX"},
        {"/d/notes.txt", {}, {}, "notes", "notes.docx"},
        {"/d/.profile", {}, {}, ".profile", ".profile.docx"},
        {{}, "Plan", {}, "Plan", "Plan.docx"},
        {{}, {}, "Budget", "Budget", "Budget.docx"},
        {{}, {}, {}, "Document1", "Document1.docx"},
        // A path without a file name stands for no name at all, whatever else the document has.
        {"/d/..", "Plan", "Budget", "Document1", "Document1.docx"},
        {"/", "Plan", "Budget", "Document1", "Document1.docx"},
    };
    for (const Case& c : cases) {
        session.path = c.path;
        session.display_name = c.renamed;
        session.doc.core.title = c.title.value_or("");
        EXPECT_EQ(s.app.title_stem(), c.stem) << c.path.value_or("");
        EXPECT_EQ(s.app.default_save_name(), c.proposal) << c.path.value_or("");
    }
}

TEST(FileBrowser, TypedPathsHomeAndListing) {
    quirewell::testing::TempFolder folder("qw_browser_");
    const char* old_home = std::getenv("HOME");
    const std::string kept_home = old_home ? old_home : "";
    ::setenv("HOME", "/home/someone", 1);
    const fs::path shown = "/srv/shown";
    struct Case {
        std::string typed;
        std::optional<fs::path> want;
    };
    const Case cases[] = {
        {"  ~  ", fs::path("/home/someone")},
        {"~/docs/a.docx", fs::path("/home/someone/docs/a.docx")},
        {"~other", fs::path("/srv/shown/~other")},
        {"/etc/hosts", fs::path("/etc/hosts")},
        {"sub/b.docx", fs::path("/srv/shown/sub/b.docx")},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(file_browser::resolve(shown, c.typed), c.want) << c.typed;
    ::setenv("HOME", "", 1);
    ::setenv("USERPROFILE", "/users/x", 1);
    EXPECT_EQ(file_browser::home(), std::nullopt) << "an empty HOME is no home";
    ::unsetenv("HOME");
    EXPECT_EQ(file_browser::home(), std::optional<fs::path>("/users/x"));
    ::unsetenv("USERPROFILE");
    if (old_home) ::setenv("HOME", kept_home.c_str(), 1);

    fs::create_directories(folder / "zeta");
    fs::create_directories(folder / "alpha");
    for (const char* name : {"b.DOCX", "a.png", ".hidden.docx", "c.txt", "Beta.docx", "alpha2.docx"})
        std::ofstream(folder / name) << "";
    file_browser::FileBrowser b;
    b.request = Open{"document"};
    b.filters = open_filters("document");
    b.filters.insert(b.filters.begin(), open_filters("picture").front());
    b.filter = 1;
    b.navigate(folder.path());
    std::vector<std::string> names;
    for (const auto& e : std::get<file_browser::Listing>(b.listing).entries) {
        names.push_back(e.name);
        EXPECT_EQ(e.path, folder / e.name) << "each entry holds its full path";
    }
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "zeta", "alpha2.docx", "b.DOCX", "Beta.docx", "c.txt"}))
        << "folders first, each group in letter order whatever the case";
    b.file_name = "zeta";
    EXPECT_FALSE(b.activate()) << "a folder name opens the folder";
    EXPECT_EQ(b.folder, folder / "zeta");
    EXPECT_EQ(b.file_name, "") << "and empties the name";
    b.file_name = "  missing.docx ";
    EXPECT_FALSE(b.activate());
    EXPECT_EQ(file_browser::message_text(b), "missing.docx wasn't found.");
    b.navigate(folder / "not-there");
    ASSERT_TRUE(std::holds_alternative<std::string>(b.listing)) << "the listing is the folder's error";
    EXPECT_EQ(std::get<std::string>(b.listing), "No such file or directory");
    EXPECT_EQ(file_browser::message_text(b), "This folder can't be read: No such file or directory");
    EXPECT_EQ(file_browser::save_filters("name").size(), 1u);
    // The proposed name's extension gives the first filter only when it is there and UTF-8.
    struct SaveCase {
        std::string proposed;
        std::vector<std::string> names;
    };
    const SaveCase save_cases[] = {
        {"Document1.docx", {"*.docx", "All files"}},
        {"caf\xE9.odt", {"*.odt", "All files"}},
        {"report.d\xE9", {"All files"}},
        {"name.", {"All files"}},
        {".hidden", {"All files"}},
        {"..", {"All files"}},
    };
    for (const SaveCase& c : save_cases) {
        std::vector<std::string> got;
        for (const auto& f : file_browser::save_filters(c.proposed)) got.push_back(f.label);
        EXPECT_EQ(got, c.names) << c.proposed;
    }

    // A name that is not UTF-8 is shown mended and opened by its own bytes.
    const fs::path latin1 = folder / fs::path(std::string("caf\xE9.docx"));
    std::ofstream(latin1) << "";
    b.navigate(folder.path());
    const auto& listed = std::get<file_browser::Listing>(b.listing).entries;
    const auto shown_entry = std::find_if(listed.begin(), listed.end(),
                                          [](const file_browser::Entry& e) { return e.name.starts_with("caf"); });
    ASSERT_NE(shown_entry, listed.end());
    EXPECT_EQ(shown_entry->name, "caf\uFFFD.docx");
    b.file_name = shown_entry->name;
    EXPECT_EQ(b.activate(), std::optional<fs::path>(latin1)) << file_browser::message_text(b);
}

// What a listing holds: hidden items never, files by the chosen type's extensions in any case,
// links by what they lead to, and at most 5,000 entries with a line that says so.
TEST(FileBrowser, ListingKeepsToTheTypeHidesDotNamesAndStopsAt5000) {
    quirewell::testing::TempFolder folder("qw_browser_");
    fs::create_directories(folder / ".secret");
    fs::create_directories(folder / "Letters");
    for (const char* name : {"REPORT.DOCX", "notes.docx.bak", ".docx", "plain"}) std::ofstream(folder / name) << "";
    fs::create_directory_symlink(folder / "Letters", folder / "to-letters");
    fs::create_symlink(folder / "gone.docx", folder / "dangling.docx");
    file_browser::FileBrowser b;
    b.request = Open{"document"};
    b.filters = open_filters("document");
    auto listed = [&](std::size_t filter) {
        b.filter = filter;
        b.navigate(folder.path());
        std::vector<std::string> names;
        for (const auto& e : std::get<file_browser::Listing>(b.listing).entries)
            names.push_back(e.folder ? e.name + "/" : e.name);
        return names;
    };
    ASSERT_EQ(b.filters[1].label, "Dore document");
    EXPECT_EQ(listed(1), (std::vector<std::string>{"Letters/", "to-letters/", "dangling.docx", "REPORT.DOCX"}));
    EXPECT_EQ(listed(2), (std::vector<std::string>{"Letters/", "to-letters/", "dangling.docx", "notes.docx.bak",
                                                   "plain", "REPORT.DOCX"}))
        << "All files lists every file";
    EXPECT_EQ(file_browser::message_text(b), "");
    b.filter = 7;
    b.navigate(folder.path());
    EXPECT_EQ(std::get<file_browser::Listing>(b.listing).entries.size(), 2u)
        << "a filter index past the list lists folders only";

    quirewell::testing::TempFolder many("qw_browser_many_");
    for (int i = 0; i < 6000; ++i) std::ofstream(many / ("f" + std::to_string(i) + ".docx")) << "";
    fs::create_directories(many / "zz-folder");
    b.filter = 0;
    b.navigate(many.path());
    const file_browser::Listing& listing = std::get<file_browser::Listing>(b.listing);
    ASSERT_EQ(listing.entries.size(), 5000u);
    EXPECT_TRUE(listing.truncated);
    EXPECT_EQ(file_browser::message_text(b), "Showing the first 5000 items.");
    bool danger = true;
    (void)file_browser::message_text(b, &danger);
    EXPECT_FALSE(danger) << "the count is no error";
    for (std::size_t i = 1; i < listing.entries.size(); ++i) {
        const auto& x = listing.entries[i - 1];
        const auto& y = listing.entries[i];
        ASSERT_TRUE(x.folder > y.folder || (x.folder == y.folder && x.name <= y.name)) << x.name << " " << y.name;
    }
}

// Save As: a name without an extension takes the chosen type's, a name that is taken asks once
// and is replaced on the second Save with the same path; Open of a missing name says so.
TEST(FileBrowser, SaveAsAddsTheExtensionAndAsksBeforeReplacing) {
    quirewell::testing::TempFolder folder("qw_browser_");
    std::ofstream(folder / "taken.docx") << "old";
    std::ofstream(folder / "other.docx") << "old";
    file_browser::FileBrowser b;
    b.request = Save{"Document1.docx"};
    b.filters = file_browser::save_filters("Document1.docx");
    b.navigate(folder.path());
    struct Case {
        std::size_t filter;
        std::string typed;
        fs::path want;
    };
    const Case cases[] = {
        {0, "draft", folder / "draft.docx"},
        {1, "draft", folder / "draft"},
        {0, ".profile", folder / ".profile.docx"},
        {0, "a.txt", folder / "a.txt"},
        {0, "  sub.dir/../spaced ", folder / "sub.dir/../spaced.docx"},
    };
    for (const Case& c : cases) {
        b.filter = c.filter;
        b.file_name = c.typed;
        EXPECT_EQ(b.activate(), std::optional<fs::path>(c.want)) << c.typed << " " << file_browser::message_text(b);
    }
    b.filter = 0;
    b.file_name = "taken";
    EXPECT_EQ(b.activate(), std::nullopt);
    EXPECT_EQ(file_browser::message_text(b), "taken.docx already exists. Choose Save again to replace it.");
    b.file_name = "other.docx";
    EXPECT_EQ(b.activate(), std::nullopt) << "another name asks again";
    EXPECT_EQ(file_browser::message_text(b), "other.docx already exists. Choose Save again to replace it.");
    EXPECT_EQ(b.activate(), std::optional<fs::path>(folder / "other.docx")) << "the second Save replaces it";
    b.navigate(folder.path());
    EXPECT_EQ(file_browser::message_text(b), "") << "navigating clears the question";
}

// Where a browser starts: the folder the last one showed, while it is still a folder; else the
// open document's folder, while it exists; else the home folder, unchecked.
TEST(FileBrowser, StartsInTheLastFolderThenTheDocumentsThenHome) {
    quirewell::testing::TempFolder folder("qw_browser_start_");
    const fs::path last = folder / "last", docs = folder / "docs", gone = folder / "gone", home = folder / "home";
    fs::create_directories(last);
    fs::create_directories(docs);
    std::ofstream(folder / "a-file") << "";
    const char* old_home = std::getenv("HOME");
    const std::string kept_home = old_home ? old_home : "";
    ::setenv("HOME", home.c_str(), 1);
    struct Case {
        std::optional<fs::path> remembered;
        std::optional<fs::path> document;
        fs::path start;
    };
    const Case cases[] = {
        {last, docs / "a.docx", last},
        {folder / "a-file", docs / "a.docx", docs},
        {gone, docs / "a.docx", docs},
        {std::nullopt, gone / "a.docx", home},
        {std::nullopt, fs::path("a.docx"), home},
        {std::nullopt, std::nullopt, home},
    };
    for (const Case& c : cases) {
        Shell s;
        s.app.browser_folder = c.remembered;
        if (c.document) s.app.session->path = c.document->string();
        auto opened = s.app.run("ui.fileBrowser", Json{{"purpose", "document"}});
        ASSERT_TRUE(opened && (*opened)["open"] == true);
        EXPECT_EQ(s.app.file_browser->folder, c.start) << c.remembered.value_or("-") << " " << c.document.value_or("-");
        EXPECT_TRUE(s.app.file_browser->file_name.empty());
        EXPECT_FALSE(s.app.file_browser->fallback);
    }
    // A Save browser proposes the document's name with its own type first.
    Shell s;
    s.app.browser_folder = last;
    ASSERT_TRUE(s.app.run("ui.fileBrowser", Json{{"purpose", "save"}}));
    ASSERT_TRUE(s.app.file_browser->saving());
    EXPECT_EQ(s.app.file_browser->file_name, "Document1.docx");
    ASSERT_EQ(s.app.file_browser->filters.size(), 2u);
    EXPECT_EQ(s.app.file_browser->filters[0].label, "*.docx");
    if (old_home)
        ::setenv("HOME", kept_home.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// Making the program the default app: without the platform's hook it cannot be done here; the
// hook's three answers each give their reply and status line, and a failure is the reply's error
// as well as the status line.
TEST(DefaultApp, EachAnswerOfThePlatformIsReportedItsOwnWay) {
    {
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), Services{}, nullptr);
        const auto r = app.make_default_app();
        ASSERT_FALSE(r) << r->dump();
        EXPECT_EQ(r.error().message(), "Velmarrow Dore can't change the default apps here; use your system's settings");
        EXPECT_EQ(app.status_message, std::nullopt);
    }
    struct Case {
        std::expected<bool, std::string> answer;
        std::optional<Json> reply;
        std::string status;
    };
    const Case cases[] = {
        {true, Json{{"default", true}}, "Velmarrow Dore is now the default app for Dore documents."},
        {false, Json{{"settingsOpened", true}},
         "In Default apps, choose Velmarrow Dore for the document types you want it to open."},
        {std::unexpected("the desktop's xdg-mime ended with status 4"), std::nullopt,
         "Couldn't make Velmarrow Dore the default: the desktop's xdg-mime ended with status 4"},
    };
    for (const Case& c : cases) {
        int asked = 0;
        Services hooks;
        hooks.default_app = [&] {
            ++asked;
            return c.answer;
        };
        ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("words")), std::move(hooks), nullptr);
        const auto r = app.make_default_app();
        EXPECT_EQ(asked, 1);
        if (c.reply) {
            ASSERT_TRUE(r) << r.error().message();
            EXPECT_EQ(*r, *c.reply);
        } else {
            ASSERT_FALSE(r) << r->dump();
            EXPECT_EQ(r.error().message(), c.status);
        }
        EXPECT_EQ(app.status_message, std::optional<std::string>(c.status));
        const auto scripted = app.run("ui.makeDefaultApp", Json::object());
        ASSERT_FALSE(scripted) << "a script never changes the default";
        EXPECT_EQ(asked, 1);
    }
}

}  // namespace file_dialogs_test
}  // namespace quirewell::interface
