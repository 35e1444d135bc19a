// The real program under a display: the Options page's Save pane. Its privacy boxes change the
// open document's settings, one command each, and the saved file leaves out the names and dates;
// its AutoSave box turns AutoSave off for this run only: the next start has it on again.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frame_waits.hpp"
#include "testing/tools.hpp"
#include "window_shots.hpp"

namespace options_save_pane_program_test {

using namespace quirewell::testing;

Json privacy(Program& p) { return run(p, "file.privacy")["result"]; }

// One part of a saved DOCX file, as text.
std::string part_of(const fs::path& docx, const std::string& part) {
    const auto [status, out] = quirewell::testing::run(
        "/usr/bin/python3 -c \"import sys, zipfile; "
        "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2])"
        ".decode())\" '" +
        docx.string() + "' '" + part + "' 2>&1");
    EXPECT_EQ(status, 0) << out;
    return out;
}

void open_save_pane(Program& p) {
    ASSERT_EQ(p.call("ui.backstage", {{"value", true}, {"page", "options"}, {"pane", "save"}})["ok"], true);
    frames(p, 3);
}

TEST(OptionsSavePaneProgram, PrivacyBoxesReachTheSavedFileAndAutoSaveIsOnAtEveryStart) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("qw-save-pane-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path settings;
    {
        Program p;
        ASSERT_TRUE(p.started());
        ASSERT_EQ(run(p, "document.setText", {{"text", "Some words to comment on"}})["ok"], true);
        ASSERT_EQ(run(p, "select.all")["ok"], true);
        ASSERT_EQ(run(p, "review.newComment", {{"text", "A remark"}})["ok"], true);
        open_save_pane(p);
        const Json items = dialog_items(p);
        expect_dialog_items(items, {"autosave", "removePersonalInfo", "removeDateTime"});
        EXPECT_EQ(privacy(p), (Json{{"removePersonalInfo", false}, {"removeDateTime", false}}));

        // Each box changes its own setting only.
        click_dialog_item(p, "removePersonalInfo");
        EXPECT_EQ(privacy(p), (Json{{"removePersonalInfo", true}, {"removeDateTime", false}}));
        click_dialog_item(p, "removeDateTime");
        EXPECT_EQ(privacy(p), (Json{{"removePersonalInfo", true}, {"removeDateTime", true}}));
        Shots shots("options-save-pane");
        ASSERT_TRUE(shots.take(p, "both-checked"));

        // The saved file has the comment without its author's name or a date.
        const fs::path file = dir / "private.docx";
        ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["ok"], true);
        const std::string comments = part_of(file, "word/comments.xml");
        EXPECT_NE(comments.find("A remark"), std::string::npos) << comments;
        EXPECT_NE(comments.find("w:author=\"Author\""), std::string::npos) << comments;
        EXPECT_EQ(comments.find("Velmarrow Dore User"), std::string::npos) << comments;
        EXPECT_EQ(comments.find("w:date="), std::string::npos) << comments;

        // Unchecked again, the next save keeps them.
        click_dialog_item(p, "removePersonalInfo");
        click_dialog_item(p, "removeDateTime");
        EXPECT_EQ(privacy(p), (Json{{"removePersonalInfo", false}, {"removeDateTime", false}}));
        const fs::path open_file = dir / "open.docx";
        ASSERT_EQ(p.call("file.saveAs", {{"path", open_file.string()}})["ok"], true);
        const std::string kept = part_of(open_file, "word/comments.xml");
        EXPECT_NE(kept.find("w:date="), std::string::npos) << kept;
        EXPECT_EQ(kept.find("w:author=\"Author\""), std::string::npos) << kept;

        // AutoSave off from the pane: the shell's switch follows (the command toggles it back on).
        click_dialog_item(p, "autosave");
        EXPECT_EQ(run(p, "file.autosave")["result"]["value"], true) << "the pane had turned AutoSave off";
        click_dialog_item(p, "autosave");
        EXPECT_EQ(run(p, "file.autosave", {{"value", false}})["result"]["value"], false);
        click_dialog_item(p, "autosave");
        EXPECT_EQ(run(p, "file.autosave")["result"]["value"], false) << "the pane had turned AutoSave on";
        click_dialog_item(p, "autosave");
        ASSERT_TRUE(p.quit());
        settings = dir / "settings";
        fs::create_directories(settings);
        ASSERT_TRUE(fs::exists(p.profile() / "ui.json"));
        fs::copy_file(p.profile() / "ui.json", settings / "ui.json");
    }
    // The next start, with the same settings: AutoSave is on again (the switch is not kept in the
    // settings), and once the new document is saved toggling turns it off; a document never saved
    // is not switched at all.
    Program again({}, {}, settings);
    ASSERT_TRUE(again.started());
    EXPECT_EQ(run(again, "file.autosave")["error"], "Save the document to turn on AutoSave");
    ASSERT_EQ(run(again, "file.saveAs", {{"path", (dir / "again.docx").string()}})["ok"], true);
    EXPECT_EQ(run(again, "file.autosave")["result"]["value"], false);
    fs::remove_all(dir);
}

}  // namespace options_save_pane_program_test
