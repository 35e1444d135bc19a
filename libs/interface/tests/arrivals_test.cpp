#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/arrivals.hpp"

namespace quirewell::interface {
namespace {

using Json = nlohmann::json;
using arrivals::AutoSaveBlock;

TEST(Arrivals, DroppedFilesGoWhereTheirNamesSay) {
    struct Case {
        const char* path;
        const char* command;
    };
    const Case cases[] = {
        {"/tmp/Photo.JPEG", "insert.picture"},
        {"/tmp/a.webp", "insert.picture"},
        {"/tmp/chart.emf", "insert.picture"},
        {"/tmp/List.XLSX", "mailings.recipients"},
        {"/tmp/old.xls", "mailings.recipients"},
        {"/tmp/Face.ttf", "font.add"},
        {"/tmp/letter.csv", "file.open"},
        {"/tmp/report.docx", "file.open"},
        {"png", "file.open"},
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
              "AutoSave only keeps .docx, .odt and .rtf files; Old Letter.DOC can't keep all formatting. "
              "Save as .docx to turn on AutoSave.");
    EXPECT_EQ(arrivals::autosave_block(std::string("/home/u/x/.."), std::nullopt)->name, "");
    EXPECT_EQ(arrivals::autosave_block(std::string("/home/u/a.docx"), std::nullopt)->kind, K::opened_only);
    EXPECT_EQ(arrivals::autosave_block(std::string("/home/u/a.docx"), std::string("/home/u/b.docx"))->kind,
              K::opened_only);
    EXPECT_FALSE(arrivals::autosave_block(std::string("/home/u/a.docx"), std::string("/home/u/a.docx")));
    EXPECT_FALSE(arrivals::autosave_block(std::string("/home/u/a.ODT"), std::string("/home//u/./a.ODT")))
        << "the same file written another way";
}

TEST(Arrivals, AFailedAutoSaveSaysSoOnceAndStops) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), PlatformHooks{}, nullptr);
    app.session->path = "/nonexistent-folder/report.docx";
    app.user_saved_path = app.session->path;
    app.session->dirty = true;
    ASSERT_FALSE(app.autosave_blocked());
    app.last_command_ms = ZuvaApp::now_ms();
    app.autosave_tick();
    EXPECT_FALSE(app.status_message) << "no AutoSave while commands keep arriving";
    app.last_command_ms = ZuvaApp::now_ms() - 2000;
    app.autosave_tick();
    ASSERT_TRUE(app.status_message);
    EXPECT_TRUE(app.status_message->starts_with("AutoSave failed: ")) << *app.status_message;
    EXPECT_TRUE(app.status_message->ends_with(". Save the document to turn AutoSave back on.")) << *app.status_message;
    EXPECT_EQ(app.autosave_blocked(),
              "Save the document to turn on AutoSave (a file you have only opened isn't rewritten until you save it)");
}

TEST(Arrivals, PrintCommandOpensThePrintPage) {
    ZuvaApp app(std::make_unique<engine::Session>(doc::Document{}), PlatformHooks{}, nullptr);
    auto r = app.run("file.print", Json::object());
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_TRUE(app.ui.backstage);
    EXPECT_EQ(app.ui.backstagePage, "print");
    EXPECT_TRUE(app.session->ui_requests.empty());
}

}  // namespace
}  // namespace quirewell::interface
