// What a save killed midway leaves beside a document, in the real program: opening the document
// removes it, a save another program is still writing stays, and the file browser lists neither.
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame_waits.hpp"
#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"

namespace leftover_saves_program_test {

using namespace quirewell::testing;

pid_t ended_process() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

std::string temporary_of(pid_t pid) { return ".quirewell-save-" + std::to_string(pid) + "-0.tmp"; }

TEST(LeftoverSaves, OpeningTheDocumentRemovesWhatAKilledSaveLeftBesideIt) {
    REQUIRE_DISPLAY();
    TempFolder dir("qw_leftover_open_");
    const fs::path doc = dir / "report.docx";
    fs::copy_file(fs::path(testdata_dir()) / "docx" / "Comment002.docx", doc);
    const fs::path left = dir / temporary_of(ended_process());
    std::ofstream(left, std::ios::binary) << std::string(4u << 20, 'p');
    // Another program's save in progress: its temporary file, held locked while it is written.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t saving = ::fork();
    ASSERT_GE(saving, 0);
    if (saving == 0) {
        const int fd = ::open((dir / temporary_of(::getpid())).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    const fs::path in_progress = dir / temporary_of(saving);

    Program p;
    ASSERT_TRUE(p.started());
    const Json opened = p.call("engine.execute", {{"command", "file.open"}, {"params", {{"path", doc.string()}}}});
    ASSERT_EQ(opened["ok"], true) << opened.dump();
    EXPECT_FALSE(fs::exists(left)) << "the killed save's temporary file is still there";
    EXPECT_TRUE(fs::exists(in_progress)) << "another program's save in progress was removed";

    // The file browser shows the document and not the save in progress.
    ASSERT_EQ(p.call("ui.fileBrowser", {{"purpose", "document"}})["result"]["open"], true);
    Json browser;
    EXPECT_TRUE(until([&] {
        browser = inspect_after_frame(p)["fileBrowser"];
        return browser.is_object() && browser["folder"] == dir.path().string();
    })) << browser.dump();
    EXPECT_EQ(browser["entries"], Json::array({"report.docx"}));

    ::kill(saving, SIGKILL);
    int status = 0;
    ::waitpid(saving, &status, 0);
}

}  // namespace leftover_saves_program_test
