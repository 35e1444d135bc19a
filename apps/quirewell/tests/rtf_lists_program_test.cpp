// RTF lists and notes in the real program, as its text export writes them: each item labelled by
// its kind and level, and a footnote left out with its mark. Driven through the control channel
// under a display; QW_KEEP_SHOTS keeps the pictures.
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "program_driver.hpp"
#include "testing/files.hpp"
#include "testing/testdata.hpp"
#include "window_shots.hpp"

namespace rtf_lists_program_test {

using namespace quirewell::testing;

TEST(RtfListsProgram, ListLabelsAndTheNoteMarkOfRealFiles) {
    REQUIRE_DISPLAY();
    TempFolder folder("qw_rtf_lists_program_");
    Shots shots("rtf_lists");
    struct Case {
        const char* file;
        std::vector<std::string> lines;  // lines of the program's text export
    } cases[] = {
        {"testRTFListDesktop.rtf", {"\ta.\ta\r\n", "\ta.\tb\r\n", "\tb.\tc", "1.\tone\r\n", "3.\tthree\r\n"}},
        {"testRTFVarious.rtf", {"Footnote appears here\r\n", "1.\tNumber bullet 1\r\n", "3.\tNumber bullet 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path rtf = folder / c.file;
        fs::copy_file(fs::path(testdata_dir()) / "rtf" / c.file, rtf);
        Program p({}, {rtf.string()});
        ASSERT_TRUE(p.started());
        frames(p);
        // The notice of the text box the file's reading passes over.
        if (inspect_after_frame(p)["dialog"]["name"] == "notice") click_dialog_item(p, "ok");
        auto shot = shots.take(p, fs::path(c.file).stem().string());
        ASSERT_TRUE(shot);
        const Json page =
            p.call("ui.render", {{"page", 1},
                                 {"scale", 1},
                                 {"path", (shots.dir / (fs::path(c.file).stem().string() + "-page1.png")).string()}});
        EXPECT_EQ(page["ok"], true) << page.dump();
        const fs::path copy = folder / (fs::path(c.file).stem().string() + ".txt");
        const Json saved = run(p, "file.save", {{"path", copy.string()}});
        ASSERT_EQ(saved["ok"], true) << saved.dump();
        const std::string text = file_bytes(copy);
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace rtf_lists_program_test
