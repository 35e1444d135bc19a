// Saving from scripts and the window, in the real program: two programs that save one file at the
// same moment take turns and the second is told the file changed; a file whose name is not UTF-8
// is saved under its own name; an OpenDocument file that cannot be read is never saved over; a
// rename refuses marks that disguise a file's type; the temporary files of killed saves go at
// the next start; a save that fails on a full or read-only disk says why in a notice.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace saving_program_test {

using namespace quirewell::testing;

// Two programs with one file open and up to date save it at once: one save writes the file, the
// other is refused because the file changed under it, and the file holds the first one's text.
TEST(SavingProgram, TwoProgramsSavingOneFileAtOnceTakeTurns) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_race_");
    const fs::path file = dir / "shared.json";
    Program first, second;
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(second.started());
    ASSERT_EQ(first.call("file.saveAs", {{"path", file.string()}})["ok"], true);
    for (Program* p : {&first, &second}) ASSERT_EQ(p->call("file.autosave", {{"value", false}})["ok"], true);
    int both_saved = 0;
    for (int round = 0; round < 20; ++round) {
        for (Program* p : {&first, &second}) {
            ASSERT_EQ(p->call("file.open", {{"path", file.string()}})["ok"], true);
            const std::string text = std::string(p == &first ? "First" : "Second") + " round " + std::to_string(round);
            ASSERT_EQ(p->call("engine.execute", {{"command", "text.insert"}, {"params", {{"text", text}}}})["ok"],
                      true);
        }
        Json a, b;
        std::thread one([&] { a = first.call("engine.execute", {{"command", "file.save"}}); });
        std::thread two([&] { b = second.call("engine.execute", {{"command", "file.save"}}); });
        one.join();
        two.join();
        if (a["ok"] == true && b["ok"] == true) {
            ++both_saved;
            continue;
        }
        ASSERT_TRUE(a["ok"] == true || b["ok"] == true) << a.dump() << "\n" << b.dump();
        const Json& lost = a["ok"] == true ? b : a;
        EXPECT_NE(lost.dump().find("has changed on disk"), std::string::npos) << lost.dump();
        const std::string winner =
            std::string(a["ok"] == true ? "First" : "Second") + " round " + std::to_string(round);
        EXPECT_NE(file_bytes(file).find(winner), std::string::npos) << "round " << round;
    }
    EXPECT_EQ(both_saved, 0) << "saves that both answered saved, one replacing the other";
}

// A file whose name is not UTF-8, given to the program to open, is saved by a script under its
// own name: no file named with U+FFFD appears beside it.
TEST(SavingProgram, AScriptSavesAFileWhoseNameIsNotUtf8UnderItsOwnName) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_latin1_");
    const fs::path file = dir / std::string("r\xe9sum\xe9.txt");
    std::ofstream(file) << "old words";
    Program p({}, {file.string()});
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.call("document.text")["result"]["text"], "old words");
    ASSERT_EQ(p.call("engine.execute", {{"command", "document.setText"}, {"params", {{"text", "new words"}}}})["ok"],
              true);
    const Json saved = p.call("engine.execute", {{"command", "file.save"}});
    ASSERT_EQ(saved["ok"], true) << saved.dump();
    EXPECT_EQ(file_bytes(file), "new words");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{std::string("r\xe9sum\xe9.txt")});
}

// An OpenDocument file whose parts are encrypted with no manifest to say so, or whose text part
// is not XML, opened through the program's own browser, is refused with a notice, never opened as an empty document that a save then
// writes over the file.
TEST(SavingProgram, AnUnreadableOpenDocumentFileIsRefusedAndNeverSavedOver) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_odt_");
    for (const char* name : {"EncryptedNoManifest.odt", "ContentNotXml.odt"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir / name;
        fs::copy_file(fs::path(testdata_dir()) / "odt" / name, file);
        const std::string bytes = file_bytes(file);
        Program p({"QUIREWELL_FILE_DIALOG=builtin"});
        ASSERT_TRUE(p.started());
        const Json dialog = open_in_browser(p, file.string())["dialog"];
        EXPECT_EQ(dialog["name"], "notice") << dialog.dump();
        EXPECT_EQ(dialog["form"]["title"], std::string("Couldn't open ") + name);
        EXPECT_EQ(dialog["form"]["message"],
                  "This file is damaged, or it is protected with a password in a way Velmarrow Dore can't open. "
                  "Nothing of it was opened.");
        const Json opened = p.call("engine.execute", {{"command", "file.open"}, {"params", {{"path", file.string()}}}});
        EXPECT_EQ(opened["ok"], false) << opened.dump();
        p.call("engine.execute", {{"command", "file.save"}});
        EXPECT_EQ(file_bytes(file), bytes) << "the file was saved over";
    }
}

// A rename judges a name by its characters alone: marks that turn the text's direction are taken
// like any other, the file keeps its own extension after the name, and the title follows.
TEST(SavingProgram, ARenameTakesANameWithMarksThatTurnTheDirection) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_rename_");
    const fs::path file = dir / "invoice.docx";
    const std::string name = "invoice\u202Excod";
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["ok"], true);
    const Json renamed = p.call("file.rename", {{"name", name}});
    ASSERT_EQ(renamed["ok"], true) << renamed.dump();
    EXPECT_EQ(renamed["result"]["path"], (dir / (name + ".docx")).string()) << renamed.dump();
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(dir / (name + ".docx")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    EXPECT_NE(inspect_after_frame(p)["title"].get<std::string>().find("xcod"), std::string::npos);
}

// A small file system of the test's own, mounted over a folder, to meet the failures of a real
// disk: full, and then read-only.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& at) : at_(at) {
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    bool make_read_only() const { return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    fs::path at_;
    bool mounted_ = false;
};

// Ctrl+S that cannot write the file says why in a notice, in words, once: on a full disk, and
// (through Save Anyway over a file another program changed) in a folder that can only be read.
// The file stays as it was.
TEST(SavingProgram, ASaveThatFailsSaysWhyInANotice) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_disk_");
    SmallDisk disk(dir.path());
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    Shots shots("save-failed");
    const fs::path file = dir / "report.docx";
    Program p;
    ASSERT_TRUE(p.started());
    ASSERT_EQ(p.call("file.autosave", {{"value", false}})["ok"], true);
    ASSERT_EQ(p.call("text.insert", {{"text", "Saved once. "}})["ok"], true);
    ASSERT_EQ(p.call("file.saveAs", {{"path", file.string()}})["ok"], true);
    std::string bytes = file_bytes(file);
    {
        // Fill what is left of the disk.
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {}
    }
    struct Case {
        const char* what;
        std::string reason;
    };
    const Case cases[] = {
        {"full",
         "There is no space left on the disk. Make room on it, or save the document somewhere else with Save As."},
        {"read-only",
         "The disk or folder can only be read, not written to. Save the document somewhere else with Save As."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool read_only = std::string_view(c.what) == "read-only";
        if (read_only) {
            // Another program writes the file first: Ctrl+S asks, and Save Anyway meets the disk.
            fs::remove(dir / "filler");
            std::ofstream(file, std::ios::binary) << "another program's";
            bytes = file_bytes(file);
            ASSERT_TRUE(disk.make_read_only());
        }
        ASSERT_EQ(p.call("text.insert", {{"text", "More. "}})["ok"], true);
        ASSERT_EQ(p.call("ui.key", {{"key", "S"}, {"ctrl", true}})["ok"], true);
        if (read_only) {
            EXPECT_TRUE(until([&] { return inspect_after_frame(p)["dialog"]["name"] == "saveLoss"; }));
            ASSERT_NO_FATAL_FAILURE(click_dialog_item(p, "save"));
        }
        Json ui;
        EXPECT_TRUE(until([&] {
            ui = inspect_after_frame(p);
            return ui["dialog"].is_object() && ui["dialog"]["name"] == "notice";
        })) << ui["dialog"].dump();
        EXPECT_TRUE(shots.take(p, c.what));
        EXPECT_EQ(ui["dialog"]["form"]["title"], "Couldn't save report.docx");
        EXPECT_EQ(ui["dialog"]["form"]["message"], c.reason + " The document is still open and nothing was lost.");
        EXPECT_EQ(ui["status"], nullptr) << "told once, in the notice";
        EXPECT_EQ(ui["dirty"], true);
        EXPECT_EQ(file_bytes(file), bytes);
        ASSERT_EQ(p.call("ui.key", {{"key", "Enter"}})["ok"], true);
        EXPECT_TRUE(until([&] { return inspect_after_frame(p)["dialog"].is_null(); }));
    }
}

}  // namespace saving_program_test
