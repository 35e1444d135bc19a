#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/session.hpp"
#include "interface/app.hpp"
#include "interface/dialogs/prompts.hpp"

namespace quirewell::interface {
namespace save_prompt_test {

using Json = nlohmann::json;

struct Shell {
    ZuvaApp app{std::make_unique<engine::Session>(doc::Document{}), Services{}, nullptr};
    Shell() {
        (void)app.execute("document.setText", Json{{"text", "unsaved words"}});
        app.session->dirty = true;
    }
    Json answer(const char* choice) {
        auto r = app.run("ui.saveChanges", Json{{"answer", choice}});
        return r ? *r : Json(r.error().message());
    }
    const dialogs::SaveChangesForm* prompt() const { return dialogs::save_changes_prompt(app); }
};

TEST(SavePrompt, CommandsThatWouldLoseChangesAskFirst) {
    Shell s;
    EXPECT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
    ASSERT_TRUE(s.prompt());
    EXPECT_EQ(s.app.inspect()["dialog"],
              (Json{{"dialog", "saveChanges"}, {"name", "Document1"}, {"then", "file.close"}, {"message", ""}}));
    EXPECT_EQ(s.answer("cancel"), (Json{{"done", false}}));
    EXPECT_FALSE(s.prompt());
    EXPECT_TRUE(s.app.session->dirty) << "cancel runs nothing";
    EXPECT_EQ(s.answer("cancel"), "no Save Changes prompt is open");

    // file.open asks only with a path; a script's own requests never ask.
    EXPECT_NE(*s.app.run("file.open", Json::object()), (Json{{"pending", "saveChanges"}}));
    EXPECT_EQ(*s.app.run("file.open", Json{{"path", nullptr}}), (Json{{"pending", "saveChanges"}}));
    EXPECT_EQ(s.app.run("ui.saveChanges", Json{{"answer", "Save"}}).error(),
              "`answer` must be save, dontSave or cancel");
    EXPECT_TRUE(s.prompt()) << "a bad answer leaves the prompt open";
    s.app.dialog.reset();

    // Don't Save runs the waiting command.
    EXPECT_EQ(*s.app.run("file.new", Json::object()), (Json{{"pending", "saveChanges"}}));
    EXPECT_EQ(s.answer("cancel")["done"], false);
    EXPECT_EQ(*s.app.run("file.close", Json::object()), (Json{{"pending", "saveChanges"}}));
    Json done = s.answer("dontSave");
    ASSERT_TRUE(done.is_object()) << done;
    EXPECT_EQ(done["done"], true) << done.dump();
    EXPECT_FALSE(s.app.document_open());
}

// The three answers are read exactly as written: another letter case, another spelling or blanks
// around them are no answer.
TEST(SavePrompt, AnAnswerIsOneOfThreeTextsExactly) {
    struct Case {
        const char* text;
        std::optional<SaveChoice> choice;
    };
    for (const Case& c :
         {Case{"save", SaveChoice::Save}, Case{"dontSave", SaveChoice::DontSave}, Case{"cancel", SaveChoice::Cancel},
          Case{"Save", std::nullopt}, Case{"dont_save", std::nullopt}, Case{"dontsave", std::nullopt},
          Case{"CANCEL", std::nullopt}, Case{" save", std::nullopt}, Case{"", std::nullopt}})
        EXPECT_EQ(SaveChoice::parse(c.text), c.choice) << c.text;
}

// A macro that closes the document ends the program: with unsaved changes it asks first, even
// when its step carries "force" (only a script's own close through the control channel may
// discard them), and the answer that closes the document ends the program; with none it ends at
// once.
TEST(SavePrompt, AMacroThatClosesTheDocumentAsksFirstOrEndsTheProgram) {
    const Json macro = {{"define",
                         {{"name", "Shut"},
                          {"steps",
                           {{{"command", "text.insert"}, {"params", {{"text", "more "}}}},
                            {{"command", "file.close"}, {"params", {{"force", true}}}}}}}},
                        {"run", "Shut"}};
    for (const bool by_window : {true, false}) {
        SCOPED_TRACE(by_window ? "run from the window" : "run by a script");
        Shell s;
        const auto r = by_window ? s.app.run("tools.macros", macro) : s.app.execute("tools.macros", macro);
        ASSERT_TRUE(r) << r.error().message();
        ASSERT_TRUE(s.prompt()) << "the unsaved words are asked about";
        EXPECT_EQ(s.prompt()->then, "file.close");
        EXPECT_TRUE(s.app.document_open());
        EXPECT_FALSE(s.app.quit_requested);
        EXPECT_EQ(s.answer("dontSave")["done"], true);
        EXPECT_FALSE(s.app.document_open());
        EXPECT_TRUE(s.app.quit_requested);
    }
    Shell cancelled;
    ASSERT_TRUE(cancelled.app.run("tools.macros", macro));
    EXPECT_EQ(cancelled.answer("cancel")["done"], false);
    EXPECT_TRUE(cancelled.app.document_open());
    EXPECT_FALSE(cancelled.app.quit_requested) << "Cancel keeps the program";
    Shell s;
    s.app.session->dirty = false;
    const Json clean = {{"define", {{"name", "Shut"}, {"steps", {{{"command", "file.close"}}}}}}, {"run", "Shut"}};
    ASSERT_TRUE(s.app.run("tools.macros", clean));
    EXPECT_FALSE(s.prompt());
    EXPECT_TRUE(s.app.quit_requested) << "nothing to lose: the program ends at once";
    // The window's own Close leaves the window without a document and the program running.
    Shell own;
    own.app.session->dirty = false;
    ASSERT_TRUE(own.app.run("file.close", Json::object()));
    EXPECT_FALSE(own.app.document_open());
    EXPECT_FALSE(own.app.quit_requested);
}

// A new document from a template takes the open one's place: the user is asked first.
TEST(SavePrompt, NewFromTemplateAsksFirst) {
    Shell s;
    EXPECT_EQ(*s.app.run("file.newFromTemplate", Json{{"path", "/nowhere/letter.dotx"}}),
              (Json{{"pending", "saveChanges"}}));
    EXPECT_EQ(s.app.inspect()["dialog"]["then"], "file.newFromTemplate");
}

// So does a comparison with an original opened from a file; one with the open document doesn't ask.
TEST(SavePrompt, CompareWithAnotherOriginalAsksFirst) {
    for (const char* id : {"review.compare", "review.combine"}) {
        Shell s;
        EXPECT_EQ(*s.app.run(id, Json{{"text", "revised"}, {"original", "/nowhere/first.docx"}}),
                  (Json{{"pending", "saveChanges"}}))
            << id;
        EXPECT_EQ(s.app.inspect()["dialog"]["then"], id);
        // Not saving runs it as the user asked, the unsaved changes let go: what stops it now is
        // the file that isn't there.
        const Json done = s.answer("dontSave");
        EXPECT_EQ(done, "/nowhere/first.docx: No such file or directory (os error 2)");
        EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false), "unsaved words");
        s.app.dialog.reset();
        const auto r = s.app.run(id, Json{{"text", "unsaved words, revised"}});
        ASSERT_TRUE(r) << r.error().message();
        EXPECT_EQ((*r)["changes"], 1) << id;
    }
}

// A comparison shown in the revised or a new document leaves an untitled result in the open
// document's place, so unsaved changes are asked about first; one shown in the original isn't.
TEST(SavePrompt, CompareIntoANewDocumentAsksFirst) {
    for (const char* show_in : {"new", "revised"}) {
        Shell s;
        s.app.session->path = "/nowhere/kept.docx";
        const Json args{{"text", "unsaved words, revised"}, {"showIn", show_in}};
        EXPECT_EQ(*s.app.run("review.compare", args), (Json{{"pending", "saveChanges"}})) << show_in;
        ASSERT_TRUE(s.prompt());
        EXPECT_EQ(s.prompt()->then, "review.compare");
        EXPECT_EQ(s.answer("cancel"), (Json{{"done", false}}));
        EXPECT_EQ(s.app.session->path, std::optional<std::string>("/nowhere/kept.docx")) << "cancel compares nothing";
        EXPECT_EQ(*s.app.run("review.compare", args), (Json{{"pending", "saveChanges"}}));
        const Json done = s.answer("dontSave");
        ASSERT_TRUE(done.is_object()) << done.dump();
        EXPECT_EQ(done["result"]["changes"], 1) << done.dump();
        EXPECT_FALSE(s.app.session->path) << "the result is untitled";
    }
    Shell s;
    const auto r = s.app.run("review.compare", Json{{"text", "unsaved words, revised"}, {"showIn", "original"}});
    ASSERT_TRUE(r) << r.error().message();
    EXPECT_EQ((*r)["changes"], 1);
}

// The commands that put another document in place of the open one refuse over unsaved changes
// by themselves; answered Don't Save, each goes on and the unsaved words are let go.
TEST(SavePrompt, NotSavingLetsEachCommandThatReplacesTheDocumentGoOn) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qw-save-prompt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string original = (dir / "first.docx").string();
    const std::string letter = (dir / "letter.dotx").string();
    {
        Shell files;
        ASSERT_TRUE(files.app.execute("document.setText", Json{{"text", "the first words"}}));
        ASSERT_TRUE(files.app.execute("file.saveAs", Json{{"path", original}}));
        ASSERT_TRUE(files.app.execute("file.saveTemplate", Json{{"path", letter}}));
    }
    struct Case {
        const char* id;
        Json args;
        const char* shown;  // a member of the command's own result
    };
    for (const Case& c :
         {Case{"file.newFromTemplate", Json{{"path", letter}}, "focus"},
          Case{"review.compare", Json{{"text", "the first words, revised"}, {"original", original}}, "changes"},
          Case{"mailings.envelopes", Json{{"size", "c5"}}, "width"},
          Case{"mailings.labels", Json{{"product", "letter-3x10"}}, "labels"},
          Case{"mailings.finish", Json::object(), "records"}}) {
        SCOPED_TRACE(c.id);
        Shell s;
        if (std::string_view(c.id) == "mailings.finish") {
            ASSERT_TRUE(s.app.execute("mailings.recipients", Json{{"csv", "Name\nAnn\n"}}));
            s.app.session->dirty = true;
        }
        const uint64_t before = s.app.session->document_generation;
        EXPECT_EQ(*s.app.run(c.id, c.args), (Json{{"pending", "saveChanges"}}));
        const Json done = s.answer("dontSave");
        ASSERT_TRUE(done.is_object()) << done.dump();
        EXPECT_EQ(done["done"], true);
        EXPECT_TRUE(done["result"].contains(c.shown)) << done.dump();
        EXPECT_NE(s.app.session->document_generation, before) << "another document is in its place";
        // A merge's output repeats the main document's text for each recipient.
        if (std::string_view(c.id) != "mailings.finish") {
            EXPECT_EQ(s.app.session->doc.story_text(doc::StoryRef::Body(), false).find("unsaved words"),
                      std::string::npos);
        }
    }
    std::filesystem::remove_all(dir);
}

// A failure told in the status line is no longer so once the next command works: a save that
// failed and then worked leaves no word of the failure.
TEST(SavePrompt, ASaveThatWorksAfterAFailedOneTakesTheFailureAway) {
    Shell s;
    const auto failed = s.app.execute("file.saveAs", Json{{"path", "/nonexistent-qw-folder/Document1.docx"}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(s.app.inspect()["status"], failed.error().message());
    ASSERT_TRUE(s.app.execute("document.inspect", Json::object()));
    EXPECT_EQ(s.app.inspect()["status"], failed.error().message()) << "a question about the document is no action";
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qw-save-prompt-" + std::to_string(::getpid()) + ".docx")).string();
    ASSERT_TRUE(s.app.execute("file.saveAs", Json{{"path", path}}));
    EXPECT_EQ(s.app.inspect()["status"], nullptr);
    std::filesystem::remove(path);
}

TEST(SavePrompt, AFailedSaveKeepsTheDocumentAndAsksAgain) {
    Shell s;
    s.app.session->path = "/nonexistent-qw-folder/Document1.docx";  // a folder that does not exist
    s.app.run("file.close", Json::object());
    Json failed = s.answer("save");
    ASSERT_TRUE(failed.is_string()) << failed.dump();
    EXPECT_TRUE(failed.get<std::string>().starts_with(
        "Couldn't save Document1.docx, so it is still open and nothing was lost: "))
        << failed;
    ASSERT_TRUE(s.prompt());
    EXPECT_EQ(s.prompt()->message, failed.get<std::string>());
    EXPECT_TRUE(s.app.session->dirty);
    EXPECT_TRUE(s.app.document_open());
    EXPECT_EQ(s.answer("dontSave")["done"], true);
    EXPECT_FALSE(s.app.document_open());
}

// A document whose file name is not UTF-8 (opened from the command line) is named in the prompt
// and its messages with a replacement character for each bad byte: the prompt can be shown to
// a script and its failure sent as a reply.
TEST(SavePrompt, AFileNameThatIsNotUtf8IsNamedReadably) {
    Shell s;
    s.app.session->path = "/nonexistent-qw-folder/caf\xE9.docx";
    EXPECT_EQ(s.app.prompt_name(), "caf\uFFFD.docx");
    s.app.run("file.close", Json::object());
    ASSERT_TRUE(s.prompt());
    EXPECT_EQ(s.app.inspect()["dialog"]["name"], "caf\uFFFD.docx");
    Json failed = s.answer("save");
    ASSERT_TRUE(failed.is_string()) << failed.dump();
    EXPECT_TRUE(failed.get<std::string>().starts_with("Couldn't save caf\uFFFD.docx, so it is still open")) << failed;
    EXPECT_NO_THROW((void)failed.dump());
}

TEST(SavePrompt, ClosingTheWindowAsksThenQuits) {
    Shell s;
    EXPECT_FALSE(s.app.close_requested());
    ASSERT_TRUE(s.prompt());
    EXPECT_EQ(s.prompt()->then, "file.close");
    EXPECT_EQ(s.answer("cancel")["done"], false);
    EXPECT_FALSE(s.app.quit_requested);
    EXPECT_FALSE(s.app.close_requested());
    EXPECT_EQ(s.answer("dontSave")["done"], true);
    EXPECT_TRUE(s.app.quit_requested);
    EXPECT_TRUE(s.app.close_requested());

    // A document replaced while the prompt is open is not the one the answer is about.
    Shell t;
    t.app.run("file.close", Json::object());
    t.app.session->set_document(t.app.session->blank_document());
    EXPECT_EQ(t.answer("dontSave"), "the document the prompt asked about has been replaced");
    EXPECT_TRUE(t.app.document_open());
}

}  // namespace save_prompt_test
}  // namespace quirewell::interface
