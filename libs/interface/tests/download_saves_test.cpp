// Saving on a platform that writes files only through its own save picker: the document's bytes
// go to the platform's download hook, a save it finishes later is followed until it reports, and
// AutoSave cannot run there.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app_steps.hpp"
#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/prompts.hpp"
#include "testing/files.hpp"

namespace quirewell::interface {
namespace download_saves_test {

using Json = nlohmann::json;

struct Handed {
    std::string name, bytes;
};

// The names the saves are given are relative: were one written as a file after all, it would land
// in a folder of the test's own.
// The folder is the test's alone: tests run side by side in processes of their own.
struct InTempFolder {
    std::filesystem::path before = std::filesystem::current_path();
    quirewell::testing::TempFolder folder{"quirewell_download_saves_"};
    InTempFolder() { std::filesystem::current_path(folder.path()); }
    ~InTempFolder() { std::filesystem::current_path(before); }
};

struct Shell {
    InTempFolder here;
    std::vector<Handed> handed;
    std::optional<std::string> refuse;  // the hook's error, if it fails
    std::optional<uint64_t> later;      // the save id of a save the platform finishes later
    std::shared_ptr<async_saves::State> cell = std::make_shared<async_saves::State>();
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), hooks(), nullptr};

    Services hooks() {
        Services h;
        h.async_saves = cell;
        h.download = [this](const std::string& name, std::string bytes) -> std::expected<void, std::string> {
            if (refuse) return std::unexpected(*refuse);
            handed.push_back({name, std::move(bytes)});
            if (later) cell->save_id = *later;
            return {};
        };
        return h;
    }
    Shell() {
        (void)app.execute("document.setText", Json{{"text", "words to keep"}});
        app.session->dirty = true;
    }
    Json run(std::string_view id, const Json& args) {
        auto r = app.execute(id, args);
        return r ? *r : Json(r.error().message());
    }
    void report(uint64_t id, async_saves::SaveOutcome outcome) {
        cell->outcomes.emplace_back(id, std::move(outcome));
        AppSteps::take_save_outcomes(app);
    }
};

TEST(DownloadSaves, SavesAndExportsHandTheirBytesToThePlatform) {
    struct Case {
        const char* id;
        Json args;
        const char* name;
        const char* magic;  // how the bytes begin
        bool saved;         // the document counts as saved afterwards
    };
    const Case cases[] = {
        {"file.save", Json::object(), "Document1.docx", "PK", true},
        {"file.saveAs", Json{{"path", "notes.txt"}}, "notes.txt", "words", false},
        {"file.exportPdf", Json{{"path", "report"}}, "report.pdf", "%PDF", false},
        {"file.exportPdf", Json{{"path", "report.pdf"}}, "report.pdf", "%PDF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.args.dump());
        Shell s;
        const Json r = s.run(c.id, c.args);
        ASSERT_EQ(s.handed.size(), 1u) << r;
        EXPECT_EQ(s.handed[0].name, c.name);
        EXPECT_TRUE(s.handed[0].bytes.starts_with(c.magic));
        EXPECT_EQ(r, (Json{{"downloaded", c.name}, {"bytes", s.handed[0].bytes.size()}}));
        EXPECT_EQ(s.app.session->dirty, !c.saved);
        EXPECT_FALSE(s.app.session->path) << "the document has no file of its own";
        EXPECT_TRUE(s.app.saves_in_flight.empty());
    }
}

TEST(DownloadSaves, APasswordNeedsADoreNameAndTextAndAFailingHookIsTold) {
    {
        Shell s;
        for (const Json& args : {Json{{"path", "a.odt"}, {"password", "pw"}}, Json{{"password", ""}},
                                 Json{{"path", "a.docx"}, {"password", 3}}}) {
            SCOPED_TRACE(args.dump());
            EXPECT_EQ(s.run("file.saveAs", args),
                      "only Dore documents (.docx, .docm, .dotx, .dotm) can be saved with a password, and it can't "
                      "be empty");
        }
        EXPECT_TRUE(s.handed.empty());
        const Json r = s.run("file.save", Json{{"path", "a.docx"}, {"password", "pw"}});
        ASSERT_EQ(s.handed.size(), 1u) << r;
        EXPECT_TRUE(s.app.session->password) << "the password is the document's";
        EXPECT_FALSE(s.handed[0].bytes.starts_with("PK")) << "an encrypted package is a compound file";
    }
    {
        Shell s;
        s.refuse = "the picker is busy";
        EXPECT_EQ(s.run("file.save", Json{{"path", "a.docx"}}), "Couldn't download a.docx: the picker is busy");
        EXPECT_EQ(s.app.status_message, std::optional<std::string>("Couldn't download a.docx: the picker is busy"));
        EXPECT_TRUE(s.app.session->dirty);
    }
}

TEST(DownloadSaves, ASaveFinishedLaterIsFollowedUntilItReports) {
    Shell s;
    s.later = 7;
    const Json r = s.run("file.save", Json::object());
    EXPECT_EQ(r["pendingSave"], 7) << r;
    ASSERT_EQ(s.app.saves_in_flight.size(), 1u);
    EXPECT_EQ(s.app.saves_in_flight[0].name, "Document1.docx");
    EXPECT_TRUE(s.app.saves_in_flight[0].keeps_everything);
    EXPECT_FALSE(s.app.session->dirty);
    // A cancelled save leaves the document unsaved again; a failed one also says why.
    s.report(7, async_saves::Cancelled{});
    EXPECT_TRUE(s.app.saves_in_flight.empty());
    EXPECT_TRUE(s.app.session->dirty);
    s.later = 8;
    (void)s.run("file.save", Json::object());
    s.report(8, async_saves::Failed{"disk full"});
    EXPECT_TRUE(s.app.session->dirty);
    EXPECT_EQ(s.app.status_message, std::optional<std::string>("Couldn't download Document1.docx: disk full"));
    s.later = 9;
    (void)s.run("file.save", Json::object());
    // Until it reports, the document is not safely saved: closing it asks first.
    ASSERT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
    s.app.dialog.reset();
    s.report(9, async_saves::Saved{});
    EXPECT_FALSE(s.app.session->dirty);
    EXPECT_TRUE(s.cell->outcomes.empty());
    EXPECT_TRUE(s.app.run("file.close", Json::object())->is_object());
    EXPECT_FALSE(s.app.document_open()) << "nothing is left to ask about";
}

// The Save Changes prompt saves through the platform even for a document never saved, and the
// command waits for a save the platform finishes later.
TEST(DownloadSaves, TheSaveChangesPromptWaitsForThePlatformsSave) {
    {
        Shell s;
        s.later = 3;
        ASSERT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
        EXPECT_EQ(*s.app.run("ui.saveChanges", Json{{"answer", "save"}}), (Json{{"pending", "save"}}));
        EXPECT_FALSE(s.app.dialog);
        ASSERT_TRUE(s.app.awaiting_save);
        EXPECT_EQ(s.app.status_message, std::optional<std::string>("Waiting for the save to finish\u2026"));
        s.report(3, async_saves::Saved{});
        EXPECT_FALSE(s.app.awaiting_save);
        EXPECT_FALSE(s.app.document_open()) << "the close ran once the save was done";
    }
    {
        Shell s;
        s.later = 4;
        ASSERT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
        ASSERT_EQ(*s.app.run("ui.saveChanges", Json{{"answer", "save"}}), (Json{{"pending", "save"}}));
        (void)s.app.execute("text.insert", Json{{"text", " more"}});  // typed while the save was under way
        s.report(4, async_saves::Saved{});
        EXPECT_TRUE(s.app.document_open());
        ASSERT_TRUE(dialogs::save_changes_prompt(s.app));
        EXPECT_EQ(s.app.inspect()["dialog"]["message"], "");
    }
    {
        Shell s;
        s.later = 5;
        ASSERT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
        ASSERT_EQ(*s.app.run("ui.saveChanges", Json{{"answer", "save"}}), (Json{{"pending", "save"}}));
        s.report(5, async_saves::Cancelled{});
        EXPECT_TRUE(s.app.document_open());
        ASSERT_TRUE(dialogs::save_changes_prompt(s.app));
        EXPECT_EQ(s.app.inspect()["dialog"]["message"],
                  "Saving Document1 was cancelled, so it is still open and nothing was lost.");
        EXPECT_TRUE(s.app.session->dirty);
    }
}

TEST(DownloadSaves, AutoSaveCannotBeSwitchedOnAndWithoutTheHookTheSessionSaves) {
    Shell s;
    const char* browser =
        "AutoSave isn't available in the browser: it can't write to your files. Save downloads a copy.";
    EXPECT_EQ(s.run("file.autosave", Json{{"value", true}}), browser);
    EXPECT_EQ(s.run("file.autosave", Json::object()), browser);
    EXPECT_EQ(s.app.autosave_block().transform(&AutoSaveBlock::reason), std::optional<std::string>(browser));

    ZuvaApp plain{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    auto r = plain.execute("file.save", Json::object());
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["saved"], false) << "a document never saved asks where to go";
    EXPECT_FALSE(r->contains("downloaded"));
}

}  // namespace download_saves_test
}  // namespace quirewell::interface
