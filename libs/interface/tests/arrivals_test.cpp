#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "doc/model/inline_object.hpp"
#include "doc/model/paragraph.hpp"
#include "doc/model/placed_objects.hpp"
#include "engine/io/io.hpp"
#include "engine/layout_service.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/arrivals.hpp"
#include "interface/availability.hpp"
#include "interface/dialogs/confirm_dialogs.hpp"
#include "interface/dialogs/prompts.hpp"
#include "layout/page/records.hpp"
#include "layout/para/face.hpp"
#include "render/render.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "texture_host.hpp"
#include "toolkit_context.hpp"

namespace quirewell::interface::confirm::detail {
// The notice's OK: the notice goes, and the status line with it.
void dismiss_notice(dialogs::DialogContext& ctx);
}  // namespace quirewell::interface::confirm::detail
namespace quirewell::interface::confirm {
using detail::dismiss_notice;
}  // namespace quirewell::interface::confirm
namespace quirewell::render::pixel_memory::detail {
std::size_t kept_bytes() noexcept;
}  // namespace quirewell::render::pixel_memory::detail

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using arrivals::AutoSaveBlock;

TEST(Arrivals, DroppedFilesGoWhereTheirNamesSay) {
    struct Case {
        const char* path;
        const char* command;
    };
    const Case cases[] = {
        {"/tmp/Photo.JPEG", "insert.picture"},   {"/tmp/a.webp", "insert.picture"},
        {"/tmp/chart.emf", "insert.picture"},    {"/tmp/List.XLSX", "mailings.recipients"},
        {"/tmp/old.xls", "mailings.recipients"}, {"/tmp/.xlsx", "file.open"},
        {"/tmp/Face.ttf", "font.add"},           {"/tmp/letter.csv", "file.open"},
        {"/tmp/report.docx", "file.open"},       {"png", "file.open"},
        {"/tmp/notes.txt", "file.open"},
    };
    for (const auto& c : cases) {
        auto cmd = arrivals::dropped_file(c.path);
        EXPECT_EQ(cmd.id, c.command) << c.path;
        EXPECT_EQ(cmd.args, (Json{{"path", c.path}})) << c.path;
    }
    EXPECT_TRUE(arrivals::is_picture_name("a.gif"));
    EXPECT_FALSE(arrivals::is_picture_name("gif"));
    EXPECT_FALSE(arrivals::is_picture_name("a.pn"));
    EXPECT_TRUE(arrivals::is_picture_name(".BMP"));
}

TEST(Arrivals, AutoSaveRunsOnlyForFilesTheUserSavedThatKeepEverything) {
    using K = AutoSaveBlock::Kind;
    EXPECT_EQ(arrivals::autosave_block(std::nullopt, std::nullopt)->kind, K::never_saved);
    auto doc = arrivals::autosave_block(std::string("/home/u/Old Letter.DOC"), std::string("/home/u/Old Letter.DOC"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->kind, K::format);
    EXPECT_EQ(doc->name, "Old Letter.DOC");
    EXPECT_EQ(doc->reason(),
              "AutoSave only keeps .docx files; Old Letter.DOC can't keep all formatting. "
              "Save as .docx to turn on AutoSave.");
    EXPECT_EQ(arrivals::autosave_block(std::string("/home/u/x/.."), std::nullopt)->name, "");
    // A name that is not UTF-8 is shown with a replacement character for each bad byte: the
    // reason goes to a script as the switch's error.
    const auto raw = arrivals::autosave_block(std::string("/home/u/caf\xE9.txt"), std::nullopt);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->name, "caf\uFFFD.txt");
    EXPECT_NO_THROW((void)Json(raw->reason()).dump());
    EXPECT_EQ(arrivals::autosave_block(std::string("/home/u/a.docx"), std::nullopt)->kind, K::opened_only);
    EXPECT_EQ(arrivals::autosave_block(std::string("/home/u/a.docx"), std::string("/home/u/b.docx"))->kind,
              K::opened_only);
    EXPECT_FALSE(arrivals::autosave_block(std::string("/home/u/a.docx"), std::string("/home/u/a.docx")));
    EXPECT_FALSE(arrivals::autosave_block(std::string("/home/u/a.DOCM"), std::string("/home//u/./a.DOCM")))
        << "the same file written another way";
    EXPECT_FALSE(arrivals::autosave_block(std::string("/home/u/a.docx"), std::string("/home/u/a.docx/")));
    const auto elsewhere =
        arrivals::autosave_block(std::string("/home/u/a.docx"), std::string("/home/u/link/../a.docx"));
    ASSERT_TRUE(elsewhere) << "a parent-folder component may lead elsewhere";
    EXPECT_EQ(elsewhere->kind, K::opened_only);
    // A save to OpenDocument or RTF writes a copy and leaves the document unsaved: AutoSave would
    // write that copy again and again and never make the document saved.
    for (const char* copy : {"/home/u/a.odt", "/home/u/b.RTF"}) {
        auto block = arrivals::autosave_block(std::string(copy), std::string(copy));
        ASSERT_TRUE(block) << copy;
        EXPECT_EQ(block->kind, K::format) << copy;
    }
}

// Only the file's own name counts: a folder's dot or a name that is all extension keeps nothing.
TEST(Arrivals, KeepsEverythingByTheExtensionOfTheFileName) {
    struct Case {
        const char* path;
        bool keeps;
    };
    const Case cases[] = {
        {"REPORT.DOCX", true},      {"/d/archive.tar.docx", true},
        {"notes.Json", true},       {"/d/a.odt", false},
        {"b.rtf", false},           {"c.xml", true},
        {"t.dotm", true},           {"report.doc", false},
        {"notes.txt", false},       {"page.html", false},
        {"/d/plain", false},        {"/dir/.docx", false},
        {".docx", false},           {"/d/report.", false},
        {"/d/site.docx/", false},   {"/d/site.docx/..", false},
        {"/d/x.docx/notes", false}, {"", false},
        {"/d/caf\xE9.DOCX", true},
    };
    for (const Case& c : cases) EXPECT_EQ(arrivals::keeps_everything(c.path), c.keeps) << c.path;
}

// The commands that run with no document: the table matched whole and case-sensitively, and
// every id that begins with "help.".
TEST(Arrivals, CommandsThatWorkWithoutADocument) {
    for (const char* id : {"file.new",
                           "file.open",
                           "file.close",
                           "file.options",
                           "file.setAuthor",
                           "font.add",
                           "font.list",
                           "font.remove",
                           "view.marks",
                           "view.ruler",
                           "view.numeral",
                           "view.darkMode",
                           "readAloud.speed",
                           "readAloud.skipCitations",
                           "tools.customizeRibbon",
                           "tools.customizeKeyboard",
                           "ui.tab",
                           "ui.dark",
                           "ui.theme",
                           "ui.dialog",
                           "ui.keytips",
                           "ui.discord",
                           "ui.language",
                           "ui.backstage",
                           "ui.animations",
                           "ui.closeDialog",
                           "ui.saveChanges",
                           "ui.fileBrowser",
                           "ui.startScreen",
                           "ui.interfaceSize",
                           "ui.collapseRibbon",
                           "ui.openFileDialog",
                           "ui.makeDefaultApp",
                           "ui.caretAnimation",
                           "help.",
                           "help.about",
                           "help.x.y"})
        EXPECT_TRUE(works_without_document(id)) << id;
    for (const char* id : {"", "help", "Help.about", "file.Open", "ui.backstageX", "file.saveAs", "file.save",
                           "file.print", "file.info", "file.recover", "text.insert", "format.bold", "insert.table",
                           "ui.zoom", "ui.print", "view.zoom", "ui.", "ui.notice"})
        EXPECT_FALSE(works_without_document(id)) << id;
}

// Once the document is closed, the empty session behind it takes no typing or formatting: the
// command is refused with the reason in the status line until a document is created.
TEST(Arrivals, ClosedDocumentRefusesCommandsThatNeedOne) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    ASSERT_TRUE(app.run("file.close", Json{{"force", true}}));
    ASSERT_FALSE(app.document_open());
    const std::string refusal = "No document is open. Create a document or open one first.";
    for (const auto& [id, args] : std::vector<std::pair<const char*, Json>>{{"text.insert", Json{{"text", "typed"}}},
                                                                            {"format.bold", Json::object()},
                                                                            {"file.save", Json::object()},
                                                                            {"ui.print", Json::object()}}) {
        app.status_message.reset();
        const auto r = app.run(id, args);
        ASSERT_FALSE(r) << id;
        EXPECT_EQ(r.error().message(), refusal) << id;
        EXPECT_EQ(app.status_message, std::optional<std::string>(refusal)) << id;
        EXPECT_FALSE(app.execute(id, args)) << id;
    }
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "")
        << "the hidden session keeps its empty document untouched";
    EXPECT_FALSE(app.session->dirty);
    EXPECT_TRUE(app.run("ui.tab", Json{{"tab", "Insert"}})) << "the interface's own switches still work";
    ASSERT_TRUE(app.run("file.new", Json::object()));
    ASSERT_TRUE(app.document_open());
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "typed"}}));
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "typed");
}

// Closing lets go of the closed document: the session behind the closed window holds an empty
// document with no path and no undo or redo step, and the closed document's
// text, layout and undo steps are freed (nothing else holds them), with its shaped words and the
// pixel buffers its pages were drawn in. Opening another afterwards works as from a new window.
TEST(Arrivals, ClosingLetsGoOfTheDocument) {
    quirewell::testing::TempFolder folder("qw_close_");
    const fs::path other = folder / "other.txt";
    std::ofstream(other) << "Another file";
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("first\nsecond\nthird")), Services{},
                nullptr);
    engine::Services services;
    services.layout = engine::page_layout_service();
    app.session->set_services(std::move(services));
    engine::Session& s = *app.session;
    s.path = (folder / "kept.docx").string();
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "typed "}}));
    ASSERT_TRUE(app.run("para.justify", Json::object()));
    ASSERT_TRUE(app.run("edit.undo", Json::object()));
    ASSERT_FALSE(s.undo_stack.empty());
    ASSERT_FALSE(s.redo_stack.empty());
    const std::weak_ptr<const layout::DocLayout> laid = s.layout();
    ASSERT_FALSE(laid.expired());
    const std::weak_ptr<engine::Undo> step = s.undo_stack.front();
    // A paragraph of the closed document, shared by the document and its undo steps.
    const auto paragraph = s.doc.body.at(1);
    ASSERT_GT(paragraph.use_count(), 1u);
    ASSERT_GT(layout::fontsvc::word_cache_stats().words, 0u) << "the layout shaped the words";
    // A page drawn as the window draws it, its image then handed to a texture and dropped: the
    // drawing keeps the page-sized buffer for the next page.
    (void)render::render_list(s.doc, layout::display::DrawList{}, 794, 1123, render::Affine::scale(1.3333, 1.3333),
                              render::RenderOptions{}, 0, 595, 842);
    ASSERT_GT(render::pixel_memory::detail::kept_bytes(), 0u) << "the drawing keeps the buffer of the page it drew";

    // As a script's forced close runs it: the unsaved edits are dropped without a question.
    ASSERT_TRUE(app.execute("file.close", Json{{"force", true}}));
    AppSteps::wait_let_go(app);
    ASSERT_FALSE(app.document_open());
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "");
    EXPECT_EQ(s.doc.paragraph_count(), 1u);
    EXPECT_FALSE(s.path);
    EXPECT_TRUE(s.undo_stack.empty());
    EXPECT_TRUE(s.redo_stack.empty());
    EXPECT_FALSE(s.dirty);
    EXPECT_TRUE(laid.expired()) << "the closed document's layout is kept";
    EXPECT_TRUE(step.expired()) << "an undo step of the closed document is kept";
    EXPECT_EQ(paragraph.use_count(), 1u) << "the closed document's paragraphs are kept";
    EXPECT_EQ(layout::fontsvc::word_cache_stats().words, 0u) << "the closed document's shaped words are kept";
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), 0u) << "the buffers its pages were drawn in are kept";
    EXPECT_FALSE(app.run("file.save", Json::object())) << "still no document to save";

    ASSERT_TRUE(app.run("file.open", Json{{"path", other.string()}}));
    ASSERT_TRUE(app.document_open());
    EXPECT_EQ(s.doc.story_text(doc::StoryRef::Body(), false), "Another file");
    ASSERT_TRUE(s.layout());
    EXPECT_EQ(s.layout()->pages.size(), 1u);
}

// A document opened over another draws its pages in the buffers the other's pages were drawn
// in (a long one read beside the window has its first page drawn already): they are not let go
// with the document that is gone, only once no page has been drawn for a while.
TEST(Arrivals, ADocumentOpenedOverAnotherKeepsThePixelBuffers) {
    quirewell::testing::TempFolder folder("qw_over_");
    const fs::path other = folder / "other.txt";
    std::ofstream(other) << "Another file";
    TextureHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("first")), Services{}, &host);
    render::pixel_memory::release();
    (void)render::render_list(app.session->doc, layout::display::DrawList{}, 794, 1123,
                              render::Affine::scale(1.3333, 1.3333), render::RenderOptions{}, 0, 595, 842);
    const std::size_t kept = render::pixel_memory::detail::kept_bytes();
    ASSERT_GT(kept, 0u);
    ASSERT_TRUE(app.run("file.open", Json{{"path", other.string()}}));
    AppSteps::wait_let_go(app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), kept) << "kept for the pages of the document opened";
    app.pixel_buffers_idle = std::chrono::milliseconds(0);
    AppSteps::memory_tick(app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), 0u) << "idle past its time";
}

// The page-sized pixel buffers that drawing pages keeps for the next page are given back once
// no page has been drawn for a while, the document still open: until then the window asks for a
// frame at the time they are due, so that an idle window, which draws no frames, lets them go too.
TEST(Arrivals, PixelBuffersKeptFromDrawingPagesGoOnceIdle) {
    render::pixel_memory::release();
    TextureHost host;
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("first\nsecond")), Services{}, &host);
    // A page drawn as the window draws it, its image then handed to a texture and dropped.
    (void)render::render_list(app.session->doc, layout::display::DrawList{}, 794, 1123,
                              render::Affine::scale(1.3333, 1.3333), render::RenderOptions{}, 0, 595, 842);
    ASSERT_GT(render::pixel_memory::detail::kept_bytes(), 0u) << "the drawing keeps the buffer of the page it drew";
    const int repaints = host.repaints;
    AppSteps::memory_tick(app);
    EXPECT_GT(render::pixel_memory::detail::kept_bytes(), 0u) << "a page drawn just now: kept for the next one";
    EXPECT_GT(host.repaints, repaints) << "a frame is asked for when the buffer is due";
    app.pixel_buffers_idle = std::chrono::milliseconds(0);
    AppSteps::memory_tick(app);
    EXPECT_EQ(render::pixel_memory::detail::kept_bytes(), 0u) << "kept past the idle time";
    EXPECT_TRUE(app.document_open());
    const int after = host.repaints;
    AppSteps::memory_tick(app);
    EXPECT_EQ(host.repaints, after) << "nothing kept: no frame is asked for";
}

// Opening another document over one with found matches leaves none of them: they were
// positions in the document that is gone.
TEST(Arrivals, OpeningAnotherDropsTheMatchesFoundInTheFirst) {
    quirewell::testing::TempFolder folder("qw_replace_");
    const fs::path other = folder / "other.txt";
    std::ofstream(other) << "Nothing alike";
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("word word word")), Services{}, nullptr);
    engine::Session& s = *app.session;
    ASSERT_TRUE(app.run("edit.advancedFind", Json{{"text", "word"}, {"highlight", true}}));
    ASSERT_FALSE(s.find_highlights().empty());
    ASSERT_TRUE(app.run("file.open", Json{{"path", other.string()}}));
    EXPECT_TRUE(s.find.matches.empty());
    EXPECT_TRUE(s.find_highlights().empty()) << "the highlights are found in the new document";
}

// With no document open, opening a file that cannot be read tells why in a notice, and that
// notice goes when it is answered (before, the window refused the answer for want of a document
// and the notice stayed over it for good).
TEST(Arrivals, AFailedOpenWithNoDocumentCanBeDismissed) {
    quirewell::testing::TempFolder folder("qw_nodoc_");
    const fs::path broken = folder / "broken.docx";
    std::ofstream(broken) << "PK not really a package";
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    ASSERT_TRUE(app.run("file.close", Json{{"force", true}}));
    ASSERT_FALSE(app.document_open());
    confirm::after_open(app, broken.string(), std::unexpected(std::string("broken.docx: not a zip archive")));
    ASSERT_TRUE(app.notice);
    confirm::dismiss_notice(app);
    EXPECT_FALSE(app.notice);
    EXPECT_FALSE(app.document_open());
}

// A document dropped while the File view shows is opened by its command alone: the File view is
// left as that command leaves it.
TEST(Arrivals, ADroppedDocumentLeavesTheFileViewToItsCommand) {
    quirewell::testing::TempFolder folder("qw_drop_view_");
    const fs::path other = folder / "other.docx";
    {
        ZuvaApp writer(std::make_unique<engine::Session>(doc::Document::from_text("the dropped file")), Services{},
                       nullptr);
        ASSERT_TRUE(writer.run("file.saveAs", Json{{"path", other.string()}}));
    }
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.ui.backstage = true;
    app.ui.backstagePage = "open";
    app.dropped_files.push_back(other.string());
    AppSteps::take_dropped_files(app);
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "the dropped file");
    EXPECT_TRUE(app.ui.backstage) << "the dropped file's step closed the File view itself";
    EXPECT_EQ(app.ui.backstagePage, "open");
}

// A platform without file paths hands files over by name and bytes: each goes where its name
// says (a text file is a recipient list only while one was asked for), and a pasted picture is
// inserted only while the document is what the user edits.
TEST(Arrivals, DeliveredFilesAndPicturesGoWhereTheirNamesSay) {
    auto files = std::make_shared<Services::Delivered>();
    auto pictures = std::make_shared<Services::Delivered>();
    std::vector<std::string> asked;
    Services hooks;
    hooks.delivered_files = files;
    hooks.delivered_pictures = pictures;
    hooks.pick_file = [&](const std::string& purpose) { asked.push_back(purpose); };
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), std::move(hooks), nullptr);
    auto deliver = [&](const std::shared_ptr<Services::Delivered>& list, std::string name, std::string bytes) {
        {
            const std::lock_guard lock(list->mutex);
            list->items.emplace_back(std::move(name), std::move(bytes));
        }
        AppSteps::take_delivered(app);
        EXPECT_TRUE(list->items.empty());
    };
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto body = [&] { return app.session->doc.story_text(doc::StoryRef::Body(), false); };
    auto pictures_in_body = [&] {
        std::size_t n = 0;
        const doc::para::Paragraph* para = app.session->doc.para(doc::StoryRef::Body(), doc::Path::top(0));
        if (!para) return n;
        for (const auto& [off, o] : doc::para::placed_objects(*para)) n += o->as<doc::para::obj::Image>() != nullptr;
        return n;
    };

    // A document opens from its bytes and the File view closes.
    quirewell::testing::TempFolder folder("qw_delivered_");
    {
        ZuvaApp writer(std::make_unique<engine::Session>(doc::Document::from_text("delivered letter")), Services{},
                       nullptr);
        ASSERT_TRUE(writer.run("file.saveAs", Json{{"path", (folder / "letter.docx").string()}}));
    }
    app.ui.backstage = true;
    deliver(files, "letter.docx", read(folder / "letter.docx"));
    EXPECT_EQ(body(), "delivered letter");
    EXPECT_FALSE(app.ui.backstage);

    // A .csv file is a recipient list; a .txt one only while a list was asked for.
    deliver(files, "people.csv", "Name,City\nAda,London\nBob,Paris\n");
    EXPECT_EQ(app.status_message, std::optional<std::string>("Recipients: 2"));
    deliver(files, "notes.txt", "Name\nCy\n");
    if (dialogs::save_changes_prompt(app)) {
        // The recipients are unsaved changes of the document: replacing it asks first.
        ASSERT_TRUE(app.run("ui.saveChanges", Json{{"answer", "dontSave"}}));
    }
    EXPECT_EQ(body(), "Name\nCy\n") << "opened as a document";
    ASSERT_EQ(*app.run("ui.openRecipientList", Json::object()), (Json{{"pending", true}}));
    EXPECT_EQ(asked, (std::vector<std::string>{"recipients"}));
    EXPECT_TRUE(app.recipients_pending);
    deliver(files, "names.TXT", "Name\nDee\nEd\nFlo\n");
    EXPECT_EQ(app.status_message, std::optional<std::string>("Recipients: 3"));
    EXPECT_FALSE(app.recipients_pending) << "the list asked for has come";
    EXPECT_EQ(body(), "Name\nCy\n");

    // A picture file is inserted; the pickers ask the platform.
    const std::string png = read(fs::path(quirewell::testing::testdata_dir()) / "pictures" / "grey-10x10.png");
    deliver(files, "photo.PNG", png);
    EXPECT_EQ(pictures_in_body(), 1u);
    app.open_dialog();
    app.pick_picture();
    EXPECT_EQ(asked, (std::vector<std::string>{"recipients", "document", "picture"}));
    EXPECT_FALSE(app.pending_dialog) << "no dialog of the interface's own";

    // A pasted picture goes in only while the pages hold the keyboard (beside the first one, which
    // the insertion left selected).
    app.session->selection = engine::Selection::caret(app.session->selection.focus);
    app.canvas.had_focus = false;
    deliver(pictures, "pasted.png", png);
    EXPECT_EQ(pictures_in_body(), 1u);
    app.canvas.had_focus = true;
    deliver(pictures, "pasted.png", png);
    EXPECT_EQ(pictures_in_body(), 2u);
}

// In a frame in which AutoSave is due and a document is dropped, AutoSave writes the open one
// first: the dropped document then replaces a saved one without asking.
TEST(Arrivals, AutoSaveDueInTheFrameOfADropWritesFirst) {
    ToolkitContext toolkit;
    quirewell::testing::TempFolder folder("qw_autosave_drop_");
    const fs::path other = folder / "other.docx";
    {
        ZuvaApp writer(std::make_unique<engine::Session>(doc::Document::from_text("the dropped file")), Services{},
                       nullptr);
        ASSERT_TRUE(writer.run("file.saveAs", Json{{"path", other.string()}}));
    }
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    const std::string path = (folder / "report.docx").string();
    ASSERT_TRUE(app.run("file.saveAs", Json{{"path", path}}));
    ASSERT_TRUE(app.run("file.autosave", Json{{"value", true}}));
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "typed "}}));
    ASSERT_FALSE(app.autosave_block());
    ASSERT_TRUE(app.session->dirty);
    app.canvas.last_activity_ms = ZuvaApp::now_ms() - 2000;
    app.last_autosave_ms = 0;
    app.dropped_files.push_back(other.string());
    frame_with(false, [&] { app.logic(); });
    EXPECT_FALSE(dialogs::save_changes_prompt(app)) << "the work was saved, nothing to ask";
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "the dropped file");
    ZuvaApp reader(std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr);
    ASSERT_TRUE(reader.run("file.open", Json{{"path", path}}));
    EXPECT_EQ(reader.session->doc.story_text(doc::StoryRef::Body(), false), "typed kept");
}

// A document file dropped on the window with unsaved work in it asks about that work first, as
// File › Open does; the work stays until it is answered.
TEST(Arrivals, ADroppedDocumentAsksBeforeReplacingUnsavedWork) {
    quirewell::testing::TempFolder folder("qw_drop_");
    const fs::path other = folder / "other.docx";
    {
        ZuvaApp writer(std::make_unique<engine::Session>(doc::Document::from_text("the dropped file")), Services{},
                       nullptr);
        ASSERT_TRUE(writer.run("file.saveAs", Json{{"path", other.string()}}));
    }
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "unsaved "}}));
    ASSERT_TRUE(app.session->dirty);
    app.dropped_files.push_back(other.string());
    AppSteps::take_dropped_files(app);
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "unsaved kept") << "the work was replaced";
    ASSERT_TRUE(dialogs::save_changes_prompt(app)) << "no question about the unsaved work";
    auto r = app.run("ui.saveChanges", Json{{"answer", "dontSave"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "the dropped file");
}

// A dropped workbook is loaded as a picked one is: one with several sheets asks which of them
// holds the list, one with a single sheet loads it and the status line counts its records.
TEST(Arrivals, ADroppedWorkbookAsksForItsSheetOrCountsItsRecipients) {
    const fs::path sheets = fs::path(quirewell::testing::testdata_dir()) / "sheets";
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("letter")), Services{}, nullptr);
    app.dropped_files.push_back((sheets / "SampleSS.xlsx").string());
    AppSteps::take_dropped_files(app);
    ASSERT_TRUE(app.dialog) << "no question which sheet";
    EXPECT_EQ(app.dialog->kind(), dialogs::Kind::selectTable);
    const Json form = app.dialog->to_json();
    EXPECT_NE(form.dump().find("Sheet Number 2"), std::string::npos) << form.dump();

    app.dialog.reset();
    app.status_message.reset();
    app.dropped_files.push_back((sheets / "date.xlsx").string());
    AppSteps::take_dropped_files(app);
    EXPECT_FALSE(app.dialog);
    ASSERT_TRUE(app.status_message) << "the recipients were not counted";
    EXPECT_TRUE(app.status_message->starts_with("Recipients: ")) << *app.status_message;
}

// A dropped document that cannot be opened tells what its command tells, nothing of its own; the
// paths dropped after it are still opened.
TEST(Arrivals, ADroppedFileThatCannotBeOpenedTellsWhatItsCommandTells) {
    quirewell::testing::TempFolder folder("qw_drop_");
    const fs::path missing = folder / "missing.docx";
    const fs::path other = folder / "other.docx";
    {
        ZuvaApp writer(std::make_unique<engine::Session>(doc::Document::from_text("the dropped file")), Services{},
                       nullptr);
        ASSERT_TRUE(writer.run("file.saveAs", Json{{"path", other.string()}}));
    }
    ZuvaApp opener(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    ASSERT_FALSE(opener.run("file.open", Json{{"path", missing.string()}}));
    ASSERT_TRUE(opener.notice) << "the command told nothing";

    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.ui.backstage = true;
    app.dropped_files.push_back(missing.string());
    AppSteps::take_dropped_files(app);
    ASSERT_TRUE(app.notice) << "the failure was not told";
    EXPECT_EQ(app.notice->title, opener.notice->title);
    EXPECT_EQ(app.status_message, opener.status_message) << "the dropped file's step told the failure itself";
    EXPECT_TRUE(app.ui.backstage);
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "kept");

    app.dropped_files = {missing.string(), other.string()};
    AppSteps::take_dropped_files(app);
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "the dropped file");
}

// A dropped path that is not UTF-8 is passed over without a message, even where a file of that
// name exists; the paths dropped with it are still opened.
TEST(Arrivals, ADroppedPathThatIsNotUtf8IsPassedOverSilently) {
    quirewell::testing::TempFolder folder("qw_drop_bytes_");
    const std::string bad = (folder / "caf").string() + "\xE9.txt";
    std::ofstream(bad) << "the unreadable name";
    const fs::path other = folder / "other.txt";
    std::ofstream(other) << "the dropped file";
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.dropped_files.push_back(bad);
    AppSteps::take_dropped_files(app);
    EXPECT_FALSE(app.notice) << app.notice->title;
    EXPECT_FALSE(app.status_message) << *app.status_message;
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "kept");

    app.dropped_files = {bad, other.string()};
    AppSteps::take_dropped_files(app);
    EXPECT_FALSE(app.notice);
    EXPECT_EQ(app.session->doc.story_text(doc::StoryRef::Body(), false), "the dropped file");
}

TEST(Arrivals, AFailedAutoSaveSaysSoOnceAndStops) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr);
    app.session->autosave = true;
    app.session->path = "/nonexistent-folder/report.docx";
    app.user_saved_path = app.session->path;
    app.session->dirty = true;
    ASSERT_FALSE(app.autosave_block());
    app.canvas.last_activity_ms = ZuvaApp::now_ms();
    AppSteps::autosave_tick(app);
    EXPECT_FALSE(app.status_message) << "no AutoSave while commands keep arriving";
    app.canvas.last_activity_ms = ZuvaApp::now_ms() - 2000;
    AppSteps::autosave_tick(app);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->starts_with("AutoSave failed: ")) << *app.status_message;
    EXPECT_TRUE(app.status_message->ends_with(". Save the document to turn AutoSave back on.")) << *app.status_message;
    // The next frame's steps keep that line; the bare failure text does not replace it.
    app.recovery_tick();
    AppSteps::autosave_tick(app);
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->starts_with("AutoSave failed: ")) << *app.status_message;
    EXPECT_EQ(app.autosave_block().transform(&AutoSaveBlock::reason),
              "Save the document to turn on AutoSave (a file you have only opened isn't rewritten until you save it)");
}

// What the session leaves for the status line between commands (a recovery failure, which the
// frame's recovery step copies there at every step) waits for the next command: the frame's
// steps put nothing on the status line of their own accord.
TEST(Arrivals, TheSessionsStatusReachesTheStatusLineAfterTheNextCommand) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    const std::string held = "Recovery cancelled: the document changed while the copy was loading.";
    app.session->message = held;
    app.recovery_tick();
    AppSteps::autosave_tick(app);
    EXPECT_FALSE(app.status_message) << *app.status_message;
    ASSERT_TRUE(app.run("select.all", Json::object()));
    EXPECT_EQ(app.status_message, held);
    EXPECT_EQ(app.session->message, "");
}

// AutoSave is on from the start: once a Save As has given the document its own file, the next
// pause writes what is typed after it; switched off, it leaves the file as saved however long the
// window waits.
TEST(Arrivals, AutoSaveIsOnFromTheStartAndWritesWhatFollowsASaveAs) {
    quirewell::testing::TempFolder folder("qw_autosave_");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    EXPECT_TRUE(app.session->autosave) << "on when the program starts";
    const std::string path = (folder / "report.docx").string();
    ASSERT_TRUE(app.run("file.saveAs", Json{{"path", path}}));
    ASSERT_FALSE(app.autosave_block()) << "saved to its own file";
    const auto written = [&] {
        auto back = engine::io::open_path(path);
        return back ? back->story_text(doc::StoryRef::Body(), false) : std::string("(unreadable)");
    };
    const auto idle_tick = [&] {
        app.canvas.last_activity_ms = ZuvaApp::now_ms() - 2000;
        app.last_autosave_ms = 0;
        AppSteps::autosave_tick(app);
    };
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "typed "}}));
    idle_tick();
    EXPECT_EQ(written(), "typed kept");
    EXPECT_FALSE(app.session->dirty);
    ASSERT_TRUE(app.run("file.autosave", Json::object()));
    EXPECT_FALSE(app.session->autosave);
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "trying "}}));
    idle_tick();
    EXPECT_EQ(written(), "typed kept") << "written with AutoSave off";
    EXPECT_TRUE(app.session->dirty);
}

// AutoSave writes a file once an edit, not again every few seconds while nothing changes; the next
// edit is.
TEST(Arrivals, AutoSaveWritesEachEditOnce) {
    quirewell::testing::TempFolder folder("qw_autosave_");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    const std::string path = (folder / "report.docx").string();
    ASSERT_TRUE(app.run("file.saveAs", Json{{"path", path}}));
    ASSERT_TRUE(app.run("file.open", Json{{"path", path}}));
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "typed "}}));
    ASSERT_TRUE(app.run("file.save", Json::object()));
    ASSERT_FALSE(app.autosave_block()) << "saved to its own file";
    ASSERT_TRUE(app.run("file.autosave", Json{{"value", true}}));
    auto idle_tick = [&] {
        app.canvas.last_activity_ms = ZuvaApp::now_ms() - 2000;
        app.last_autosave_ms = 0;
        AppSteps::autosave_tick(app);
    };
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "again "}}));
    fs::remove(path);
    idle_tick();
    ASSERT_TRUE(fs::exists(path)) << "an edit not yet written is written";
    EXPECT_FALSE(app.session->dirty);
    fs::remove(path);
    idle_tick();
    EXPECT_FALSE(fs::exists(path)) << "written again with nothing changed";
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "more "}}));
    idle_tick();
    EXPECT_TRUE(fs::exists(path)) << "the next edit is written";
}

// An OpenDocument save is a copy (its reader brings no notes or comments back): the document
// stays unsaved, and AutoSave, blocked by the format, does not write the copy behind its back.
TEST(Arrivals, AutoSaveLeavesAnOpenDocumentCopyToTheUser) {
    quirewell::testing::TempFolder folder("qw_autosave_");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    app.session->autosave = true;
    const std::string path = (folder / "report.odt").string();
    ASSERT_TRUE(app.run("file.saveAs", Json{{"path", path}}));
    ASSERT_TRUE(app.run("file.open", Json{{"path", path}}));
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "typed "}}));
    ASSERT_TRUE(app.run("file.save", Json::object()));
    ASSERT_TRUE(fs::exists(path));
    EXPECT_TRUE(app.session->dirty) << "the format leaves the document marked unsaved";
    ASSERT_TRUE(app.autosave_block());
    EXPECT_NE(app.autosave_block()->reason().find("AutoSave only keeps .docx files; report.odt"), std::string::npos)
        << app.autosave_block()->reason();
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "again "}}));
    fs::remove(path);
    app.canvas.last_activity_ms = ZuvaApp::now_ms() - 2000;
    app.last_autosave_ms = 0;
    AppSteps::autosave_tick(app);
    EXPECT_FALSE(fs::exists(path)) << "AutoSave wrote the copy";
}

// The AutoSave switch of a document AutoSave cannot write (never saved) is not turned on: the
// request answers why and changes nothing, and a switch that is on but blocked counts as off, so
// turning it over tries to switch it on. Switching off always works; a saved document's switch
// turns over both ways, a `value` that is no Boolean turning it over too. The switch is on when
// the program starts.
TEST(Arrivals, TheAutoSaveSwitchOfANeverSavedDocumentAnswersWhyItStaysOff) {
    const std::string never_saved = "Save the document to turn on AutoSave";
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("draft")), Services{}, nullptr);
    ASSERT_EQ(app.autosave_block().transform(&AutoSaveBlock::reason), never_saved);
    ASSERT_TRUE(app.session->autosave) << "on when the program starts";
    struct Step {
        Json args;
        std::optional<bool> value;  // the reply's value; none: the block's reason
        bool after;                 // the switch afterwards
    };
    auto check = [&](const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            auto r = app.execute("file.autosave", s.args);
            if (s.value) {
                ASSERT_TRUE(r) << s.args.dump() << ": " << r.error().message();
                EXPECT_EQ(*r, (Json{{"value", *s.value}})) << s.args.dump();
            } else {
                ASSERT_FALSE(r) << s.args.dump() << ": " << r->dump();
                EXPECT_EQ(r.error().message(), never_saved) << s.args.dump();
            }
            EXPECT_EQ(app.session->autosave, s.after) << s.args.dump();
        }
    };
    // On but blocked counts as off: turning it over tries to switch it on.
    check({{Json::object(), std::nullopt, true},
           {Json{{"value", true}}, std::nullopt, true},
           {Json{{"value", "on"}}, std::nullopt, true},
           {Json{{"value", false}}, false, false},
           {Json::object(), std::nullopt, false},
           {Json{{"value", true}}, std::nullopt, false}});

    quirewell::testing::TempFolder folder("qw_autosave_");
    ASSERT_TRUE(app.run("file.saveAs", Json{{"path", (folder / "draft.docx").string()}}));
    ASSERT_FALSE(app.autosave_block());
    check({{Json::object(), true, true},
           {Json::object(), false, false},
           {Json{{"value", "on"}}, true, true},
           {Json{{"value", true}}, true, true},
           {Json{{"value", false}}, false, false}});
}

// While the Save Changes prompt asks about the unsaved changes, AutoSave leaves the file as it
// was: Don't Save then leaves the file without what it discarded.
TEST(Arrivals, AutoSaveWaitsWhileThePromptAsksAboutTheChanges) {
    quirewell::testing::TempFolder folder("qw_autosave_");
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document::from_text("kept")), Services{}, nullptr);
    const std::string path = (folder / "report.docx").string();
    ASSERT_TRUE(app.run("file.saveAs", Json{{"path", path}}));
    ASSERT_TRUE(app.run("file.autosave", Json{{"value", true}}));
    ASSERT_FALSE(app.autosave_block());
    const std::string saved = quirewell::testing::file_bytes(path);
    ASSERT_TRUE(app.run("text.insert", Json{{"text", "discarded "}}));
    auto asked = app.run("file.close", Json::object());
    ASSERT_TRUE(asked);
    ASSERT_EQ(*asked, (Json{{"pending", "saveChanges"}}));
    app.canvas.last_activity_ms = ZuvaApp::now_ms() - 2000;
    app.last_autosave_ms = 0;
    AppSteps::autosave_tick(app);
    EXPECT_TRUE(app.session->dirty) << "AutoSave saved the changes the prompt asks about";
    EXPECT_EQ(quirewell::testing::file_bytes(path), saved);
    auto answered = app.run("ui.saveChanges", Json{{"answer", "dontSave"}});
    ASSERT_TRUE(answered) << answered.error().message();
    EXPECT_EQ((*answered)["done"], true);
    EXPECT_EQ(quirewell::testing::file_bytes(path), saved) << "the file holds what Don't Save discarded";
}

TEST(Arrivals, PrintCommandOpensThePrintPage) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr);
    auto r = app.run("file.print", Json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(app.ui.backstage);
    EXPECT_EQ(app.ui.backstagePage, "print");
    EXPECT_TRUE(app.session->ui_requests.empty());
}

}  // namespace
}  // namespace quirewell::interface
